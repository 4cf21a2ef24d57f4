// whole_sectors: a read of any range made of reads of whole sectors: straight
// into the caller's buffer when the range is aligned, else through a buffer
// of the sectors that cover it.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

// read_whole(position, buffer, length) reads an aligned range.
template <typename ReadWhole>
bool read_in_whole_sectors(std::int64_t position, void* buffer, std::uint32_t length, std::uint32_t sector_size,
                           ReadWhole&& read_whole) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::int64_t ss = sector_size;
    if (position % ss == 0 && length % ss == 0) return read_whole(position, out, length);
    const std::int64_t first = position / ss * ss;
    const std::int64_t end = (position + length + ss - 1) / ss * ss;
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(end - first));
    if (!read_whole(first, whole.data(), static_cast<std::uint32_t>(whole.size()))) return false;
    std::memcpy(out, whole.data() + (position - first), length);
    return true;
}
