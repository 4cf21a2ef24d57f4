/*
 * Reads an image file, records the successful ranges and alters one chosen byte in the caller's
 * buffer, never in the file.
 */
#include "tests/support/image_file_bytes.h"

#include <stdexcept>

image_file_bytes::image_file_bytes(const std::string& path) : file_(host_file::open_read(path)) {
    if (!file_) throw std::runtime_error("cannot open " + path);
}

bool image_file_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    std::uint32_t got = 0;
    if (offset < 0) return false;
    const auto at = static_cast<std::uint64_t>(offset);
    if (!file_->read_at(at, buffer, length, &got) || got != length) return false;
    reads.emplace_back(at, length);
    // A zero mask means no damage; testing first >= at keeps the unsigned subtraction from
    // wrapping.
    if (damage_.second && damage_.first >= at && damage_.first - at < length)
        static_cast<std::uint8_t*>(buffer)[damage_.first - at] ^= damage_.second;
    return true;
}
