// Edits of a GUID partition table in an image file, for the damage cases: raw
// byte changes, with or without the CRCs made to match again.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using sector_bytes = std::vector<std::uint8_t>;

enum class crc_repair { none, recompute };

// Changes the header at sector lba; with recompute its CRC matches afterwards.
void edit_gpt_header(const std::string& path, std::uint64_t lba, const std::function<void(sector_bytes&)>& change,
                     crc_repair repair);

// Changes the 128 bytes of one entry of the array that the header at lba
// names; the array's and the header's CRCs are made to match.
void edit_gpt_entry(const std::string& path, std::uint64_t lba, std::uint32_t slot,
                    const std::function<void(sector_bytes&)>& change);

// A copy of an image under the scratch folder.
std::string scratch_copy(const std::string& source, const std::string& name);

std::vector<std::uint8_t> read_file_bytes(const std::string& path, std::uint64_t offset, std::size_t length);
void write_file_bytes(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes);

void put_le32(sector_bytes& bytes, std::size_t offset, std::uint32_t value);
void put_le64(sector_bytes& bytes, std::size_t offset, std::uint64_t value);
