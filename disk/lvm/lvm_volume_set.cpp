#include "disk/lvm/lvm_volume_set.h"

#include <map>
#include <optional>

namespace {

std::string doubled_dashes(const std::string& name) {
    std::string out;
    for (char c : name) {
        out += c;
        if (c == '-') out += '-';
    }
    return out;
}

// LVM2 keeps a snapshot's volume hidden in its metadata but shows it by its
// name all the same; here it is shown, to be refused by name.
bool is_snapshot(const lvm_volume_group& vg, const lvm_text_lv& lv) {
    for (const lvm_text_lv& other : vg.lvs)
        for (const lvm_text_segment& seg : other.segments)
            if (seg.type == "snapshot" && seg.cow_store == lv.name) return true;
    return false;
}

}  // namespace

std::string lvm_mapper_name(const std::string& vg_name, const std::string& lv_name) {
    // Doubling keeps the single separating dash unambiguous: "my-vg" and "root" give
    // "my--vg-root", while "my" and "vg-root" give "my-vg--root".
    return doubled_dashes(vg_name) + "-" + doubled_dashes(lv_name);
}

std::vector<lvm_volume_plan> plan_logical_volumes(const std::vector<lvm_found_pv>& found) {
    std::map<std::string, lvm_pv_place> places;
    for (const lvm_found_pv& f : found) places.emplace(f.pv.label.uuid, f.place);
    const lvm_place_lookup lookup = [&](const std::string& uuid) -> const lvm_pv_place* {
        const auto it = places.find(uuid);
        return it == places.end() ? nullptr : &it->second;
    };

    // Each group's newest metadata, and the first drive it was found on.
    struct group {
        const lvm_volume_group* vg;
        std::uint32_t device;
    };
    std::vector<std::string> order;
    std::map<std::string, group> groups;
    for (const lvm_found_pv& f : found) {
        if (!f.pv.vg) continue;
        const lvm_volume_group& vg = *f.pv.vg;
        const auto [it, added] = groups.emplace(vg.uuid, group{&vg, f.place.device});
        if (added)
            order.push_back(vg.uuid);
        else if (vg.seqno > it->second.vg->seqno)
            it->second.vg = &vg;
    }

    std::vector<lvm_volume_plan> plans;
    for (const std::string& uuid : order) {
        const group& g = groups.at(uuid);
        std::optional<lvm_volume_mapper> mapper;
        std::optional<lvm_error> group_refusal;
        try {
            mapper.emplace(*g.vg, lookup);
        } catch (const lvm_error& e) {
            group_refusal = e;
        }
        for (const lvm_text_lv& lv : g.vg->lvs) {
            if (!lv.visible && !is_snapshot(*g.vg, lv)) continue;
            lvm_volume_plan plan;
            plan.vg_uuid = uuid;
            plan.vg_name = g.vg->name;
            plan.lv_name = lv.name;
            plan.label = lvm_mapper_name(g.vg->name, lv.name);
            plan.device = g.device;
            try {
                if (group_refusal) throw *group_refusal;
                plan.map = mapper->map(lv);
            } catch (const lvm_error& e) {
                plan.refusal = e;
            }
            plans.push_back(std::move(plan));
        }
    }
    return plans;
}
