/*
 * Serves whole reads from an image file or from a caller's vector; a read that cannot be filled
 * completely fails.
 */
#include "tests/xfs/image_bytes.h"

#include <cstring>
#include <stdexcept>

file_partition_bytes::file_partition_bytes(const std::string& path) : file_(host_file::open_read(path)) {
    if (!file_) throw std::runtime_error("cannot open " + path);
}

bool file_partition_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    std::uint32_t got = 0;
    return offset >= 0 && file_->read_at(static_cast<std::uint64_t>(offset), buffer, length, &got) && got == length;
}

bool memory_partition_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    // Subtracting from the size, once length is known to fit, keeps the sum from overflowing: in
    // 1024 bytes, 512 at 513 fails.
    if (offset < 0 || length > bytes_.size() || static_cast<std::uint64_t>(offset) > bytes_.size() - length) return false;
    std::memcpy(buffer, bytes_.data() + offset, length);
    return true;
}
