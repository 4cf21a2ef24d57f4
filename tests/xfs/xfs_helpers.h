// Helpers of the XFS tests: fixture images in memory, and v5 checksums set
// again after a test changes a block on purpose.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "tests/support/test_env.h"

inline std::vector<std::uint8_t> fixture_bytes(const std::string& name) {
    std::ifstream in(test_env::fixture_file("xfs_images", name), std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline std::string fixture_text(const std::string& name) {
    std::ifstream in(test_env::fixture_file("xfs_images", name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void store_be16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

inline void store_be32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

inline void store_be64(std::uint8_t* p, std::uint64_t v) {
    store_be32(p, static_cast<std::uint32_t>(v >> 32));
    store_be32(p + 4, static_cast<std::uint32_t>(v));
}

// The crc32c field at crc_offset of length bytes made right again.
inline void reseal(std::uint8_t* bytes, std::size_t length, std::size_t crc_offset) {
    store_le32(bytes + crc_offset, 0);
    store_le32(bytes + crc_offset, ~crc32c(~0u, bytes, length));
}
