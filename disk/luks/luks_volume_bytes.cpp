#include "disk/luks/luks_volume_bytes.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t iv_unit = 512;

}  // namespace

luks_volume_bytes::luks_volume_bytes(std::unique_ptr<partition_bytes> under, const luks_segment& segment,
                                     const secure_bytes& key)
    : under_(std::move(under)), segment_(segment), cipher_(segment.cipher, key) {
    const auto total = static_cast<std::uint64_t>(under_->size());
    std::uint64_t size = segment_.offset < total ? total - segment_.offset : 0;
    if (segment_.size && *segment_.size < size) size = *segment_.size;
    // A device that ends inside a sector gives that sector no room.
    size_ = static_cast<std::int64_t>(size / segment_.sector_size * segment_.sector_size);
    sector_size_ = segment_.sector_size > under_->sector_size() ? segment_.sector_size : under_->sector_size();
}

bool luks_volume_bytes::read_sectors(std::int64_t offset, std::uint8_t* buffer, std::uint32_t length) {
    if (!under_->read(static_cast<std::int64_t>(segment_.offset) + offset, buffer, length)) return false;
    const std::uint64_t first_iv = segment_.iv_tweak + static_cast<std::uint64_t>(offset) / iv_unit;
    return cipher_.decrypt(buffer, length, segment_.sector_size, first_iv);
}

bool luks_volume_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (offset < 0 || offset > size_ || length > size_ - offset) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint32_t ss = segment_.sector_size;
    if (offset % ss == 0 && length % ss == 0) return read_sectors(offset, out, length);
    // The covering sectors through a buffer of their own.
    const std::int64_t start = offset / ss * ss;
    const std::int64_t end = (offset + length + ss - 1) / ss * ss;
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(end - start));
    if (!read_sectors(start, whole.data(), static_cast<std::uint32_t>(whole.size()))) return false;
    std::memcpy(out, whole.data() + (offset - start), length);
    return true;
}
