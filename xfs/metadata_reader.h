// metadata_reader: the one way the decoders ask for bytes of the volume, so that
// each can be fed from a test's buffer as well as from a partition.
#pragma once
#include <cstdint>
#include <vector>

class metadata_reader {
public:
    virtual ~metadata_reader() = default;
    // length bytes at a byte offset of the volume, inside it; throws xfs_error when
    // the read fails.
    virtual std::vector<std::uint8_t> read(std::int64_t offset, std::uint32_t length) = 0;
};
