/*
 * Presents the decrypted segment as a device of its own, with offset 0 at the segment's first
 * byte. read checks the range and widens it to whole sectors, read_sectors fetches the ciphertext
 * into the output buffer, and decrypt turns it into plaintext in place.
 */
#include "disk/luks/luks_volume_bytes.h"

#include "disk/luks/whole_sectors.h"

namespace {

constexpr std::uint32_t iv_unit = 512;
constexpr std::size_t cipher_count = 4;

}  // namespace

luks_volume_bytes::luks_volume_bytes(std::unique_ptr<partition_bytes> under, const luks_segment& segment,
                                     const secure_bytes& key)
    : under_(std::move(under)), segment_(segment) {
    for (std::size_t i = 0; i < cipher_count; ++i) ciphers_.push_back(std::make_unique<sector_cipher>(segment.cipher, key));
    const auto total = static_cast<std::uint64_t>(under_->size());
    // A segment that starts past the end gives an empty volume, and a stated size can only shorten
    // what the device holds.
    std::uint64_t size = segment_.offset < total ? total - segment_.offset : 0;
    if (segment_.size && *segment_.size < size) size = *segment_.size;
    // A device that ends inside a sector gives that sector no room.
    size_ = static_cast<std::int64_t>(size / segment_.sector_size * segment_.sector_size);
    sector_size_ = segment_.sector_size > under_->sector_size() ? segment_.sector_size : under_->sector_size();
}

bool luks_volume_bytes::decrypt(std::int64_t offset, std::uint8_t* buffer, std::uint32_t length, std::size_t cipher) {
    // IV numbers count 512-byte units from the segment's start, not the device's: offset 8192 with
    // a tweak of 0 gives 16, even with 4096-byte sectors. The offset must therefore be a sector
    // boundary.
    const std::uint64_t first_iv = segment_.iv_tweak + static_cast<std::uint64_t>(offset) / iv_unit;
    return ciphers_[cipher]->decrypt(buffer, length, segment_.sector_size, first_iv);
}

bool luks_volume_bytes::read_sectors(std::int64_t offset, std::uint8_t* buffer, std::uint32_t length) {
    if (!under_->read(static_cast<std::int64_t>(segment_.offset) + offset, buffer, length)) return false;
    // The counter may wrap freely, since its range is a multiple of four.
    return decrypt(offset, buffer, length, next_cipher_++ % cipher_count);
}

bool luks_volume_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    // The offset is held to size_ first, so the subtraction cannot go negative, and a read that
    // would cross the end fails instead of being cut short.
    if (offset < 0 || offset > size_ || length > size_ - offset) return false;
    // Sectors the read covers in part are decrypted whole.
    return read_in_whole_sectors(offset, buffer, length, segment_.sector_size,
                                 [this](std::int64_t at, std::uint8_t* out, std::uint32_t size) {
                                     return read_sectors(at, out, size);
                                 });
}
