/*
 * Copies ranges out of the caller's vector; a range reaching past its end fails with nothing
 * copied.
 */
#include "tests/xfs/memory_partition_bytes.h"

#include <cstring>

bool memory_partition_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (offset < 0 || length > bytes_.size() || static_cast<std::uint64_t>(offset) > bytes_.size() - length) return false;
    std::memcpy(buffer, bytes_.data() + offset, length);
    return true;
}
