/*
 * Turns LVM metadata text into plain structs. volume_group_from_text parses the text into a tree
 * of sections, finds the group's section in it and reads the group's own fields, then its physical
 * volumes, then its logical volumes with their segments. The small readers at the top check a
 * value's kind and range and throw lvm_error with a path such as "vg0/root/segment1". The result
 * owns its strings, so nothing in it points back into the parsed tree.
 */
#include "disk/lvm/lvm_volume_group.h"

#include <algorithm>

#include "disk/lvm/lvm_error.h"
#include "disk/lvm/lvm_text.h"

namespace {

// Also called for a value of the wrong kind or out of range, so "lacks" covers a key that is
// present but unusable. As it never returns, callers may use the pointer they tested right after
// the call.
[[noreturn]] void missing(const std::string& where, const char* key) {
    throw lvm_error("LVM metadata lacks '" + std::string(key) + "' in " + where);
}

std::uint64_t unsigned_of(const lvm_section& s, const char* key, const std::string& where) {
    const lvm_value* v = s.value(key);
    // A negative number is refused before the cast, which would turn -1 into 2^64 - 1.
    if (!v || v->type != lvm_value::kind::number || v->number < 0) missing(where, key);
    return static_cast<std::uint64_t>(v->number);
}

std::string string_of(const lvm_section& s, const char* key, const std::string& where) {
    const lvm_value* v = s.value(key);
    if (!v || v->type != lvm_value::kind::string) missing(where, key);
    return v->text;
}

// A status that is absent or not a list counts as the flag not being set; it does not throw.
bool has_flag(const lvm_section& s, const char* flag) {
    const lvm_value* status = s.value("status");
    if (!status || status->type != lvm_value::kind::list) return false;
    return std::any_of(status->items.begin(), status->items.end(),
                       [&](const lvm_value& v) { return v.type == lvm_value::kind::string && v.text == flag; });
}

// ["name", extent, "name", extent, ...]
std::vector<lvm_text_area> area_pairs(const lvm_section& s, const char* key, const std::string& where) {
    const lvm_value* v = s.value(key);
    // An odd count would leave the last name without its extent, and the loop below reads items in
    // twos. An empty list passes and gives no areas.
    if (!v || v->type != lvm_value::kind::list || v->items.size() % 2 != 0) missing(where, key);
    std::vector<lvm_text_area> areas;
    for (std::size_t i = 0; i < v->items.size(); i += 2) {
        const lvm_value& name = v->items[i];
        const lvm_value& extent = v->items[i + 1];
        if (name.type != lvm_value::kind::string || extent.type != lvm_value::kind::number || extent.number < 0)
            missing(where, key);
        areas.push_back({name.text, static_cast<std::uint64_t>(extent.number)});
    }
    return areas;
}

// RAID lists metadata and data sub-volumes in turn: ["m0", "d0", "m1", "d1"].
std::vector<lvm_text_area> raid_images(const lvm_section& s, const std::string& where) {
    const lvm_value* v = s.value("raids");
    if (!v || v->type != lvm_value::kind::list || v->items.size() % 2 != 0) missing(where, "raids");
    std::vector<lvm_text_area> images;
    // Starts at 1 and steps by 2 to take the data sub-volumes: d0 and d1 of the four in the
    // example. The list gives no extents, so each area starts at 0.
    for (std::size_t i = 1; i < v->items.size(); i += 2) {
        if (v->items[i].type != lvm_value::kind::string) missing(where, "raids");
        images.push_back({v->items[i].text, 0});
    }
    return images;
}

// Reads the fields common to segments, then those of the type. A type not named here keeps only
// its start, count and type, and raises no error at this point.
lvm_text_segment segment_of(const lvm_section& s, const std::string& where) {
    lvm_text_segment seg;
    seg.start_extent = unsigned_of(s, "start_extent", where);
    seg.extent_count = unsigned_of(s, "extent_count", where);
    seg.type = string_of(s, "type", where);
    if (seg.type == "striped") {
        seg.stripes = area_pairs(s, "stripes", where);
        if (seg.stripes.size() != unsigned_of(s, "stripe_count", where))
            throw lvm_error("LVM metadata's stripe count does not match its stripes in " + where);
        if (seg.stripes.empty()) missing(where, "stripes");
        // A single stripe is not interleaved, so its stripe_size stays 0 without being looked up.
        // With two or more, a size of 0 is refused.
        if (seg.stripes.size() > 1) {
            seg.stripe_size = unsigned_of(s, "stripe_size", where);
            if (seg.stripe_size == 0) missing(where, "stripe_size");
        }
    } else if (seg.type == "mirror") {
        seg.images = area_pairs(s, "mirrors", where);
    } else if (seg.type == "raid1") {
        seg.images = raid_images(s, where);
    } else if (seg.type == "snapshot") {
        if (const lvm_value* cow = s.value("cow_store"); cow && cow->type == lvm_value::kind::string)
            seg.cow_store = cow->text;
    }
    return seg;
}

lvm_text_lv logical_volume_of(const lvm_section& s, const std::string& vg_name) {
    lvm_text_lv lv;
    lv.name = s.name;
    lv.visible = has_flag(s, "VISIBLE");
    for (const lvm_section& child : s.sections)
        if (child.name.rfind("segment", 0) == 0)
            lv.segments.push_back(segment_of(child, vg_name + "/" + lv.name + "/" + child.name));
    // The order comes from the extents, not from the section names or their place in the text.
    std::sort(lv.segments.begin(), lv.segments.end(),
              [](const lvm_text_segment& a, const lvm_text_segment& b) { return a.start_extent < b.start_extent; });
    return lv;
}

// The VG section: the root's section that lists physical volumes.
const lvm_section& vg_section_of(const lvm_section& root) {
    for (const lvm_section& s : root.sections)
        if (s.section("physical_volumes")) return s;
    throw lvm_error("LVM metadata text holds no volume group");
}

}  // namespace

// The pointer leads into pvs, so it lasts only while the group lives and that vector is unchanged.
// nullptr when no name matches.
const lvm_text_pv* lvm_volume_group::pv_named(const std::string& wanted) const noexcept {
    for (const lvm_text_pv& pv : pvs)
        if (pv.name == wanted) return &pv;
    return nullptr;
}

const lvm_text_lv* lvm_volume_group::lv_named(const std::string& wanted) const noexcept {
    for (const lvm_text_lv& lv : lvs)
        if (lv.name == wanted) return &lv;
    return nullptr;
}

lvm_volume_group volume_group_from_text(const std::string& text) {
    const lvm_section root = parse_lvm_text(text);
    // s refers into root, which therefore has to stay alive until the end of the function.
    const lvm_section& s = vg_section_of(root);
    lvm_volume_group vg;
    vg.name = s.name;
    vg.uuid = string_of(s, "id", vg.name);
    vg.seqno = unsigned_of(s, "seqno", vg.name);
    vg.extent_size = unsigned_of(s, "extent_size", vg.name);
    if (vg.extent_size == 0) missing(vg.name, "extent_size");
    // The pointer cannot be null: vg_section_of picked this section because it has
    // physical_volumes.
    for (const lvm_section& p : s.section("physical_volumes")->sections) {
        const std::string where = vg.name + "/" + p.name;
        vg.pvs.push_back(
            {p.name, string_of(p, "id", where), unsigned_of(p, "pe_start", where), unsigned_of(p, "pe_count", where)});
    }
    // A group without this section is valid and simply has no logical volumes.
    if (const lvm_section* lvs = s.section("logical_volumes"))
        for (const lvm_section& l : lvs->sections) vg.lvs.push_back(logical_volume_of(l, vg.name));
    return vg;
}
