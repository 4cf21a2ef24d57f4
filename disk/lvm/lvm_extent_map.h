// lvm_extent_map: where a logical volume's bytes lie on its physical volumes,
// one run per segment, found with one search per read.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disk/lvm/lvm_volume_group.h"
#include "disk/partition_bytes.h"

// Where a PV found on the drives is: the drive it is on and its byte range there.
struct lvm_pv_place {
    std::uint32_t device = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    // A PV inside another volume (an unlocked LUKS one): its bytes, read at
    // offset instead of the drive's; null for a PV on the drive itself.
    std::shared_ptr<partition_bytes> bytes;
};

// The place of the PV of that UUID, or null when no drive holds it.
using lvm_place_lookup = std::function<const lvm_pv_place*(const std::string& uuid)>;

class lvm_extent_map;

struct lvm_stripe {
    std::uint32_t device = 0;
    std::uint64_t offset = 0;  // on the device, where this stripe's area starts
    std::shared_ptr<partition_bytes> bytes;  // as the PV's place says
};

// A segment: its stripes (one for linear), or a range of another volume's map
// (the image a mirror or RAID 1 is read from).
struct lvm_run {
    std::uint64_t start = 0;  // bytes into the logical volume
    std::uint64_t length = 0;
    std::uint64_t stripe_bytes = 0;
    std::vector<lvm_stripe> stripes;
    std::shared_ptr<const lvm_extent_map> image;
    std::uint64_t image_offset = 0;
};

class lvm_extent_map {
public:
    struct piece {
        std::uint32_t device = 0;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        partition_bytes* bytes = nullptr;  // read there instead of the drive when set
    };

    explicit lvm_extent_map(std::vector<lvm_run> runs);

    std::uint64_t size() const noexcept { return size_; }
    const std::vector<lvm_run>& runs() const noexcept { return runs_; }

    // The device bytes that hold the volume's from offset on, as far as they
    // lie together and no further than length; offset below size().
    piece locate(std::uint64_t offset, std::uint64_t length) const;

private:
    std::vector<lvm_run> runs_;
    std::uint64_t size_ = 0;
};

// The maps of one group's logical volumes, each volume mapped once however many
// mirrors name it as their image, so that the work grows with the text alone;
// a volume whose segments name itself, or a cycle of them, is refused at once.
class lvm_volume_mapper {
public:
    lvm_volume_mapper(const lvm_volume_group& vg, lvm_place_lookup place_of);
    ~lvm_volume_mapper();
    lvm_volume_mapper(const lvm_volume_mapper&) = delete;
    lvm_volume_mapper& operator=(const lvm_volume_mapper&) = delete;

    // As map_logical_volume; the same map (or refusal) again for the same volume.
    std::shared_ptr<const lvm_extent_map> map(const lvm_text_lv& lv);

private:
    class state;
    std::unique_ptr<state> state_;
};

// The map of lv of vg, its PVs found through place_of. Throws lvm_error naming
// the volume and what keeps it from being read: a missing PV (by name and UUID),
// a segment type that is not read, a segment outside its PV, a count that overflows.
lvm_extent_map map_logical_volume(const lvm_volume_group& vg, const lvm_text_lv& lv, const lvm_place_lookup& place_of);
