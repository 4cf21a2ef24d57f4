// memory_file: a byte array standing in for an image file, for the decoders
// and the fuzz target.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "disk/host_file.h"

class memory_file final : public host_file {
public:
    explicit memory_file(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t size() const override { return bytes_.size(); }

    bool read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) override {
        *got = 0;
        if (offset >= bytes_.size()) return true;
        const std::uint64_t left = bytes_.size() - offset;
        *got = static_cast<std::uint32_t>(left < length ? left : length);
        if (*got > 0) std::memcpy(buffer, bytes_.data() + offset, *got);
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
};
