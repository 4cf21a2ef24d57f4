/*
 * Decodes UTF-16 units in either byte order, joins surrogate pairs into one code point, and writes
 * each code point as one to four UTF-8 bytes.
 */
#include "disk/container/utf16_names.h"

#include "base/little_endian.h"
#include "disk/container/byte_reads.h"

namespace container {

std::string utf8_of_utf16(const std::uint8_t* p, std::size_t bytes, bool big_endian) {
    auto unit = [&](std::size_t i) { return std::uint32_t{big_endian ? load_be16(p + i) : load_le16(p + i)}; };
    std::string out;
    // An odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        std::uint32_t c = unit(i);
        if (c == 0) break;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // low half is then skipped.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00u);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Six bits go in each trailing byte: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace container
