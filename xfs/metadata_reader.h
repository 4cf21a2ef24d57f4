// metadata_reader: the one way the decoders ask for bytes of the volume, so that
// each can be fed from a test's buffer as well as from a partition.
#pragma once
#include <cstdint>
#include <vector>

class metadata_reader {
public:
    virtual ~metadata_reader() = default;
    // length bytes at a byte offset of the volume, inside it, into out; throws
    // xfs_error when the read fails.
    virtual void read_into(std::int64_t offset, std::uint32_t length, std::uint8_t* out) = 0;

    std::vector<std::uint8_t> read(std::int64_t offset, std::uint32_t length) {
        std::vector<std::uint8_t> bytes(length);
        read_into(offset, length, bytes.data());
        return bytes;
    }
};
