// chunk_map: logical addresses to places on the devices, chunk by chunk, for
// every striping profile.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "btrfs/galois_field.h"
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

struct rebuild_source {
    physical_place place;
    std::uint8_t factor = 1;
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

    // Parity profiles: where the bytes lie from which copy `mirror` (1 and up)
    // of [logical, logical + length) is rebuilt, each as long as the first piece,
    // with its factor in GF(2^8): the copy is the sum of factor * bytes. Copy 1
    // is rebuilt from the row's other data stripes and P; on RAID6, copy 2 from
    // them and Q, and copies 3 and up from P and Q with one more data stripe
    // taken as lost too, whose device is then also_lost. False for other
    // profiles, other copies or unmapped bytes.
    bool locate_rebuild(std::uint64_t logical, std::uint64_t length, int mirror, std::vector<rebuild_source>& sources,
                        std::optional<std::uint64_t>& also_lost) const;

    const std::map<std::uint64_t, chunk>& chunks() const { return chunks_; }

private:
    struct parity_row {
        std::uint64_t data_stripes = 0, data_index = 0, p_index = 0, device_offset = 0, run = 0;
        std::uint64_t in_row = 0;  // the data stripe's place in its row: Q's power of two
    };
    static parity_row row_of(const chunk& c, std::uint64_t within);

    std::map<std::uint64_t, chunk> chunks_;
    galois_field field_;
};

}  // namespace btrfs
