// chunk_map: logical addresses to places on the devices, chunk by chunk, for
// every striping profile.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "btrfs/superblock.h"

namespace btrfs {

struct chunk_stripe {
    std::uint64_t devid = 0;
    std::uint64_t offset = 0;
    uuid dev_uuid{};
};

struct chunk {
    std::uint64_t logical = 0;
    std::uint64_t length = 0;
    std::uint64_t type = 0;
    std::uint64_t stripe_len = 0;
    std::uint16_t sub_stripes = 0;
    std::vector<chunk_stripe> stripes;
};

// One contiguous piece of a logical range on one device.
struct physical_place {
    std::uint64_t devid = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;  // how far it runs on that device, at most the asked length
};

// Decodes a chunk item (key offset = its logical start); throws btrfs_error
// when it is damaged or of a profile not read.
chunk decode_chunk(std::uint64_t logical, const std::uint8_t* item, std::uint32_t size);

class chunk_map {
public:
    void add(chunk c);
    // The chunks given by the superblock's array of system chunks.
    void add_system_chunks(const std::vector<std::uint8_t>& array);

    // The chunk holding logical; null when none does.
    const chunk* find(std::uint64_t logical) const;
    // How many copies hold the bytes at logical (0: unmapped).
    int copies(std::uint64_t logical) const;
    // Where copy `mirror` of [logical, logical + length) starts; false when unmapped.
    bool locate(std::uint64_t logical, std::uint64_t length, int mirror, physical_place& place) const;

    // Parity profiles: where the bytes lie from which copy 1 of [logical,
    // logical + length) is rebuilt (XOR of them all), each as long as the first
    // piece; false for other profiles or unmapped bytes.
    bool locate_rebuild(std::uint64_t logical, std::uint64_t length, std::vector<physical_place>& sources) const;

    const std::map<std::uint64_t, chunk>& chunks() const { return chunks_; }

private:
    struct parity_row {
        std::uint64_t data_stripes = 0, data_index = 0, p_index = 0, device_offset = 0, run = 0;
    };
    static parity_row row_of(const chunk& c, std::uint64_t within);

    std::map<std::uint64_t, chunk> chunks_;
};

}  // namespace btrfs
