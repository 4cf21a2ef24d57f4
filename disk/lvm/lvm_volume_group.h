// lvm_volume_group: a volume group as its metadata text describes it: extent
// size, physical volumes by UUID, logical volumes and their segments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct lvm_text_pv {
    std::string name;  // "pv0": how segments refer to it
    std::string uuid;
    std::uint64_t pe_start = 0;  // sectors
    std::uint64_t pe_count = 0;
};

// One area of a segment: a PV's extents, or a sub-volume's for mirrors and RAID.
struct lvm_text_area {
    std::string name;
    std::uint64_t start_extent = 0;
};

struct lvm_text_segment {
    std::uint64_t start_extent = 0;
    std::uint64_t extent_count = 0;
    std::string type;
    std::uint64_t stripe_size = 0;       // sectors; for more than one stripe
    std::vector<lvm_text_area> stripes;  // striped: PV areas
    std::vector<lvm_text_area> images;   // mirror and raid1: sub-volumes
    std::string cow_store;               // snapshot: the volume holding the changes
};

struct lvm_text_lv {
    std::string name;
    bool visible = false;
    std::vector<lvm_text_segment> segments;  // in extent order
};

struct lvm_volume_group {
    std::string name;
    std::string uuid;
    std::uint64_t seqno = 0;
    std::uint64_t extent_size = 0;  // sectors
    std::vector<lvm_text_pv> pvs;
    std::vector<lvm_text_lv> lvs;

    const lvm_text_pv* pv_named(const std::string& name) const noexcept;
    const lvm_text_lv* lv_named(const std::string& name) const noexcept;
};

// The volume group of a metadata text (parsed by parse_lvm_text). Throws
// lvm_error for a text without one, or with a field missing or out of range.
lvm_volume_group volume_group_from_text(const std::string& text);
