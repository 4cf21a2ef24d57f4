#include "disk/lvm/lvm_extent_map.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "disk/lvm/lvm_error.h"
#include "disk/lvm/lvm_label.h"

namespace {

// Mirrors and RAID 1 stack one level of images; more is damage.
constexpr int max_image_depth = 4;

// Tests by division before multiplying, since an unsigned product would wrap silently; product is
// left untouched on failure.
bool multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
    if (b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b) return false;
    product = a * b;
    return true;
}

bool add(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
    if (a > std::numeric_limits<std::uint64_t>::max() - b) return false;
    sum = a + b;
    return true;
}

// A cycle of images is damage however the search goes: it is never taken as
// one image failing and the next being tried.
class image_cycle : public lvm_error {
public:
    using lvm_error::lvm_error;
};

}  // namespace

class lvm_volume_mapper::state {
public:
    state(const lvm_volume_group& vg, lvm_place_lookup place_of) : vg_(vg), place_of_(std::move(place_of)) {
        if (!multiply(vg.extent_size, lvm_sector_size, extent_bytes_))
            throw lvm_error("LVM volume group " + vg.name + " has an extent size that overflows");
        for (const lvm_text_lv& lv : vg.lvs) lvs_.emplace(lv.name, &lv);
        for (const lvm_text_lv& other : vg.lvs)
            for (const lvm_text_segment& seg : other.segments)
                if (seg.type == "snapshot") cow_stores_.insert(seg.cow_store);
    }

    std::shared_ptr<const lvm_extent_map> map(const lvm_text_lv& lv, int depth) {
        outcome& known = outcomes_[&lv];
        if (known.map) return known.map;
        if (known.failure) throw *known.failure;
        const std::string name = vg_.name + "/" + lv.name;
        if (known.mapping) throw image_cycle("LVM logical volume " + name + " is an image of itself");
        known.mapping = true;
        try {
            known.map = std::make_shared<const lvm_extent_map>(map_segments(lv, name, depth));
        } catch (const image_cycle&) {
            known.mapping = false;
            throw;
        } catch (const lvm_error& e) {
            known.mapping = false;
            known.failure = e;
            throw;
        }
        known.mapping = false;
        return known.map;
    }

private:
    struct outcome {
        std::shared_ptr<const lvm_extent_map> map;
        std::optional<lvm_error> failure;
        bool mapping = false;
    };

    lvm_extent_map map_segments(const lvm_text_lv& lv, const std::string& name, int depth) {
        if (cow_stores_.count(lv.name))
            throw lvm_error("LVM logical volume " + name + " is a snapshot, which is not read");
        if (lv.segments.empty()) throw lvm_error("LVM logical volume " + name + " has no segments");
        std::vector<lvm_run> runs;
        std::uint64_t next_extent = 0;
        for (std::size_t i = 0; i < lv.segments.size(); ++i) {
            const lvm_text_segment& seg = lv.segments[i];
            const std::string where = name + " segment " + std::to_string(i + 1);
            if (seg.start_extent != next_extent)
                throw lvm_error("LVM logical volume " + name + " has no segment at extent " +
                                std::to_string(next_extent));
            lvm_run run;
            if (seg.extent_count == 0 || !add(seg.start_extent, seg.extent_count, next_extent) ||
                !multiply(seg.start_extent, extent_bytes_, run.start) ||
                !multiply(seg.extent_count, extent_bytes_, run.length) || !add(run.start, run.length, run.length))
                throw lvm_error("LVM " + where + " has an extent count that overflows");
            run.length -= run.start;
            if (seg.type == "striped")
                map_stripes(seg, where, run);
            else if (seg.type == "mirror" || seg.type == "raid1")
                map_first_image(seg, where, depth, run);
            else
                throw lvm_error("LVM " + where + " is of type " + seg.type + ", which is not read");
            runs.push_back(std::move(run));
        }
        return lvm_extent_map(std::move(runs));
    }

    void map_stripes(const lvm_text_segment& seg, const std::string& where, lvm_run& run) {
        const std::uint64_t count = seg.stripes.size();
        if (seg.extent_count % count != 0)
            throw lvm_error("LVM " + where + " does not divide into its " + std::to_string(count) + " stripes");
        const std::uint64_t area_extents = seg.extent_count / count;
        const std::uint64_t area_bytes = run.length / count;
        if (count > 1) {
            if (!multiply(seg.stripe_size, lvm_sector_size, run.stripe_bytes) || run.stripe_bytes == 0 ||
                area_bytes % run.stripe_bytes != 0)
                throw lvm_error("LVM " + where + " has a stripe size that does not fit its extents");
        }
        for (const lvm_text_area& area : seg.stripes) {
            const lvm_text_pv* pv = vg_.pv_named(area.name);
            if (!pv) throw lvm_error("LVM " + where + " names an unknown physical volume " + area.name);
            const lvm_pv_place* place = place_of_(pv->uuid);
            if (!place)
                throw lvm_error("LVM " + where + " lies on the missing physical volume " + pv->name + " (" + pv->uuid +
                                ")");
            std::uint64_t end_extent = 0, data_start = 0, area_start = 0, area_end = 0;
            if (!add(area.start_extent, area_extents, end_extent) || end_extent > pv->pe_count ||
                !multiply(pv->pe_start, lvm_sector_size, data_start) ||
                !multiply(area.start_extent, extent_bytes_, area_start) || !add(data_start, area_start, area_start) ||
                !add(area_start, area_bytes, area_end) || area_end > place->size)
                throw lvm_error("LVM " + where + " lies outside physical volume " + pv->name);
            run.stripes.push_back({place->device, place->offset + area_start, place->bytes});
        }
    }

    // The first image whose PVs are all there; the others hold the same bytes.
    void map_first_image(const lvm_text_segment& seg, const std::string& where, int depth, lvm_run& run) {
        if (depth >= max_image_depth) throw lvm_error("LVM " + where + " nests its images too deep");
        std::optional<lvm_error> first_failure;
        for (const lvm_text_area& image : seg.images) {
            const auto sub = lvs_.find(image.name);
            if (sub == lvs_.end()) throw lvm_error("LVM " + where + " names an unknown image " + image.name);
            try {
                auto map = this->map(*sub->second, depth + 1);
                std::uint64_t offset = 0, end = 0;
                if (!multiply(image.start_extent, extent_bytes_, offset) || !add(offset, run.length, end) ||
                    end > map->size())
                    throw lvm_error("LVM " + where + " reads past the end of its image " + image.name);
                run.image = std::move(map);
                run.image_offset = offset;
                return;
            } catch (const image_cycle&) {
                throw;
            } catch (const lvm_error& e) {
                if (!first_failure) first_failure = e;
            }
        }
        if (first_failure) throw *first_failure;
        throw lvm_error("LVM " + where + " has no images");
    }

    const lvm_volume_group& vg_;
    lvm_place_lookup place_of_;
    std::uint64_t extent_bytes_ = 0;
    std::unordered_map<std::string, const lvm_text_lv*> lvs_;
    std::unordered_set<std::string> cow_stores_;
    std::unordered_map<const lvm_text_lv*, outcome> outcomes_;
};

lvm_volume_mapper::lvm_volume_mapper(const lvm_volume_group& vg, lvm_place_lookup place_of)
    : state_(std::make_unique<state>(vg, std::move(place_of))) {}

lvm_volume_mapper::~lvm_volume_mapper() = default;

std::shared_ptr<const lvm_extent_map> lvm_volume_mapper::map(const lvm_text_lv& lv) { return state_->map(lv, 0); }

// The last run's end is the volume's size because the runs are contiguous; no runs give size 0.
lvm_extent_map::lvm_extent_map(std::vector<lvm_run> runs) : runs_(std::move(runs)) {
    if (!runs_.empty()) size_ = runs_.back().start + runs_.back().length;
}

lvm_extent_map::piece lvm_extent_map::locate(std::uint64_t offset, std::uint64_t length) const {
    auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                  [](std::uint64_t o, const lvm_run& r) { return o < r.start; });
    const lvm_run& run = *(after - 1);
    const std::uint64_t within = offset - run.start;
    length = std::min(length, run.length - within);
    if (run.image) return run.image->locate(run.image_offset + within, length);
    if (run.stripes.size() == 1)
        return {run.stripes[0].device, run.stripes[0].offset + within, length, run.stripes[0].bytes.get()};
    const std::uint64_t chunk = within / run.stripe_bytes;
    const std::uint64_t into = within % run.stripe_bytes;
    const lvm_stripe& stripe = run.stripes[chunk % run.stripes.size()];
    const std::uint64_t row = chunk / run.stripes.size();
    return {stripe.device, stripe.offset + row * run.stripe_bytes + into, std::min(length, run.stripe_bytes - into),
            stripe.bytes.get()};
}

lvm_extent_map map_logical_volume(const lvm_volume_group& vg, const lvm_text_lv& lv, const lvm_place_lookup& place_of) {
    return *lvm_volume_mapper(vg, place_of).map(lv);
}
