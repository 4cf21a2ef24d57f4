// luks_bytes: reads of a LUKS device checked against its size, for its parsers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_bytes.h"

// size bytes at offset, or luks_error naming what when they lie past the end or cannot be read.
std::vector<std::uint8_t> read_luks_range(partition_bytes& device, std::uint64_t offset, std::uint64_t size,
                                          const std::string& what);

// Base64 as the LUKS2 metadata writes its salts and digests; throws luks_error naming what.
std::vector<std::uint8_t> decode_base64(const std::string& text, const std::string& what);

// A NUL-padded text field.
std::string fixed_text(const std::uint8_t* p, std::size_t size);
