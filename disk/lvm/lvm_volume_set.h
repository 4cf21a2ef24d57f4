// lvm_volume_set: the logical volumes of the physical volumes found on all
// drives, each group from its newest metadata, ready to be read or refused.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/lvm/lvm_error.h"
#include "disk/lvm/lvm_extent_map.h"
#include "disk/lvm/lvm_physical_volume.h"

struct lvm_found_pv {
    lvm_physical_volume pv;
    lvm_pv_place place;
};

struct lvm_volume_plan {
    std::string vg_uuid;
    std::string vg_name;
    std::string lv_name;
    std::string label;                          // the device-mapper name, "vg-lv"
    std::uint32_t device = 0;                   // the first drive that holds one of the group's PVs
    std::shared_ptr<const lvm_extent_map> map;  // none when refused
    std::optional<lvm_error> refusal;

    // One volume of one group, whatever other groups are named.
    std::string key() const { return vg_uuid + '/' + lv_name; }
};

// The name device-mapper gives the volume: dashes in either name doubled,
// then one dash between them.
std::string lvm_mapper_name(const std::string& vg_name, const std::string& lv_name);

// The visible volumes and the snapshots, group by group in the order their first PV was found,
// each group's in its metadata's order. A PV found twice counts where it was
// found first.
std::vector<lvm_volume_plan> plan_logical_volumes(const std::vector<lvm_found_pv>& found);
