/*
 * Rewrites parts of a GUID partition table inside an image file, so that a test can spoil one
 * field and leave the rest consistent. An edit reads the bytes, lets the caller's function change
 * them in memory, repairs checksums from the inside out and writes them back. Sectors are taken as
 * 512 bytes throughout.
 */
#include "tests/disk/gpt_edit.h"

#include <filesystem>
#include <fstream>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "tests/disk/test_images.h"

// Bytes past the end of the file, or of a file that does not open, come back as zeros without an
// error.
std::vector<std::uint8_t> read_file_bytes(const std::string& path, std::uint64_t offset, std::size_t length) {
    std::vector<std::uint8_t> bytes(length, 0);
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    return bytes;
}

void write_file_bytes(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    write_bytes(path, offset, std::string(bytes.begin(), bytes.end()));
}

void put_le32(sector_bytes& bytes, std::size_t offset, std::uint32_t value) {
    store_le32(bytes.data() + offset, value);
}
void put_le64(sector_bytes& bytes, std::size_t offset, std::uint64_t value) {
    store_le64(bytes.data() + offset, value);
}

namespace {

// The checksum covers as many bytes as the size field at 12 says, capped at the buffer: a damaged
// size of 513 is summed over 512. Its own field at 16 counts as zero.
void fix_header_crc(sector_bytes& header) {
    std::uint32_t size = load_le32(header.data() + 12);
    if (size > header.size()) size = static_cast<std::uint32_t>(header.size());
    put_le32(header, 16, 0);
    put_le32(header, 16, crc32_of(header.data(), size));
}

}  // namespace

void edit_gpt_header(const std::string& path, std::uint64_t lba, const std::function<void(sector_bytes&)>& change,
                     crc_repair repair) {
    sector_bytes header = read_file_bytes(path, lba * 512, 512);
    change(header);
    if (repair == crc_repair::recompute) fix_header_crc(header);
    write_file_bytes(path, lba * 512, header);
}

void edit_gpt_entry(const std::string& path, std::uint64_t lba, std::uint32_t slot,
                    const std::function<void(sector_bytes&)>& change) {
    sector_bytes header = read_file_bytes(path, lba * 512, 512);
    const std::uint64_t array_lba = load_le64(header.data() + 72);
    const std::uint32_t count = load_le32(header.data() + 80), size = load_le32(header.data() + 84);
    sector_bytes array = read_file_bytes(path, array_lba * 512, std::size_t{count} * size);
    // The slot must lie inside the array, and change must keep the entry at 128 bytes.
    sector_bytes entry(array.begin() + std::size_t{slot} * size, array.begin() + std::size_t{slot} * size + 128);
    change(entry);
    std::copy(entry.begin(), entry.end(), array.begin() + std::size_t{slot} * size);
    write_file_bytes(path, array_lba * 512, array);
    // The header's checksum covers this field, so it is set first.
    put_le32(header, 88, crc32_of(array.data(), array.size()));
    fix_header_crc(header);
    write_file_bytes(path, lba * 512, header);
}

// copy_file throws if the target exists.
std::string scratch_copy(const std::string& source, const std::string& name) {
    const std::string path = scratch_path(name);
    std::filesystem::copy_file(source, path);
    return path;
}
