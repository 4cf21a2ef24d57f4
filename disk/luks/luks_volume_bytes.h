// luks_volume_bytes: an unlocked LUKS volume's content as a partition's bytes:
// its crypt segment read from the bytes under it and decrypted in memory as
// reads come, sector by sector. Nothing is written anywhere.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "disk/luks/luks_header.h"
#include "disk/luks/sector_cipher.h"
#include "disk/partition_bytes.h"

class luks_volume_bytes final : public partition_bytes {
public:
    // The key is taken into the cipher's secure memory; the caller wipes its copy.
    luks_volume_bytes(std::unique_ptr<partition_bytes> under, const luks_segment& segment, const secure_bytes& key);

    // Any range inside size(): sectors the read covers in part are decrypted whole.
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return size_; }
    std::uint32_t sector_size() const override { return sector_size_; }

private:
    bool read_sectors(std::int64_t offset, std::uint8_t* buffer, std::uint32_t length);

    bool decrypt(std::int64_t offset, std::uint8_t* buffer, std::uint32_t length, std::size_t cipher);

    std::unique_ptr<partition_bytes> under_;
    luks_segment segment_;
    // Several, taken in turn, so that readers on several threads (the copy's
    // workers) seldom wait for one another.
    std::vector<std::unique_ptr<sector_cipher>> ciphers_;
    std::atomic<std::size_t> next_cipher_{0};
    std::int64_t size_ = 0;
    std::uint32_t sector_size_ = 512;
};
