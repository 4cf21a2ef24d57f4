/*
 * Translates a volume's logical addresses to places on its devices. Chunks enter through add(),
 * which keeps them sorted by start and free of overlap, so find() needs one map search. locate()
 * gives the place of a copy that can be read as written; locate_rebuild() lists what to read, with
 * a field factor for each part, when a RAID5 or RAID6 stripe has to be computed. Both may cover
 * less than the length asked for, so a caller goes on from where the run ended. The divisions rely
 * on decode_chunk() having refused bad layouts.
 */
#include "btrfs/chunk_map.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_format.h"

namespace btrfs {

namespace {

constexpr std::uint32_t chunk_item_size = 48;
constexpr std::uint32_t stripe_size = 32;

// The stripes a profile must have, checked so the arithmetic below never divides by zero.
void check_profile(const chunk& c) {
    std::size_t n = c.stripes.size();
    std::uint64_t profile = c.type & group::profiles;
    bool fits = false;
    // Zero means a single copy on one device. A type with several profile bits set matches no case
    // and is refused.
    switch (profile) {
        case 0: fits = n == 1; break;
        case group::dup:
        case group::raid1: fits = n == 2; break;
        case group::raid1c3: fits = n == 3; break;
        case group::raid1c4: fits = n == 4; break;
        case group::raid0: fits = n >= 1; break;
        case group::raid10: fits = c.sub_stripes == 2 && n >= 2 && n % 2 == 0; break;
        case group::raid5: fits = n >= 2; break;
        // Q's powers of two repeat after 255 data stripes.
        case group::raid6: fits = n >= 3 && n <= 257; break;
        default: break;
    }
    if (!fits) throw btrfs_error("a chunk of the volume has a damaged stripe layout");
}

}  // namespace

chunk decode_chunk(std::uint64_t logical, const std::uint8_t* item, std::uint32_t size) {
    if (size < chunk_item_size) throw btrfs_error("a chunk item of the volume is cut short");
    chunk c;
    c.logical = logical;
    c.length = load_le64(item);
    c.stripe_len = load_le64(item + 16);
    c.type = load_le64(item + 24);
    std::uint16_t count = load_le16(item + 44);
    c.sub_stripes = load_le16(item + 46);
    // The size test is done in 64 bits, stripe_len must be a power of two up to 1 GiB, and the
    // last test refuses a chunk whose end wraps past 2^64.
    if (count == 0 || size < chunk_item_size + std::uint64_t{count} * stripe_size || c.length == 0 ||
        c.stripe_len == 0 || (c.stripe_len & (c.stripe_len - 1)) != 0 || c.stripe_len > (1u << 30) ||
        logical + c.length < logical)
        throw btrfs_error("a chunk item of the volume is damaged");
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t* s = item + chunk_item_size + i * stripe_size;
        chunk_stripe stripe;
        stripe.devid = load_le64(s);
        stripe.offset = load_le64(s + 8);
        std::memcpy(stripe.dev_uuid.data(), s + 16, 16);
        c.stripes.push_back(stripe);
    }
    check_profile(c);
    return c;
}

void chunk_map::add(chunk c) {
    auto next = chunks_.lower_bound(c.logical);
    if (next != chunks_.end() && next->first == c.logical) {
        if (next->second.length == c.length) return;  // the same chunk, from the tree after the array
        throw btrfs_error("two chunks of the volume start at the same address");
    }
    // Checking the two neighbours is enough, because the chunks already in the map do not overlap.
    if (next != chunks_.end() && c.logical + c.length > next->first)
        throw btrfs_error("chunks of the volume overlap");
    if (next != chunks_.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second.length > c.logical) throw btrfs_error("chunks of the volume overlap");
    }
    std::uint64_t start = c.logical;
    chunks_.emplace(start, std::move(c));
}

void chunk_map::add_system_chunks(const std::vector<std::uint8_t>& array) {
    std::size_t at = 0;
    while (at < array.size()) {
        // This guarantees that the stripe count at offset 44 lies inside the array. An item with
        // two stripes then needs 48 + 2 * 32 = 112 bytes, checked separately.
        if (array.size() - at < key_size + chunk_item_size)
            throw btrfs_error("the superblock's system chunk array is damaged");
        key k = load_key(array.data() + at);
        at += key_size;
        if (k.type != item::chunk) throw btrfs_error("the superblock's system chunk array is damaged");
        std::uint16_t count = load_le16(array.data() + at + 44);
        std::size_t size = chunk_item_size + std::size_t{count} * stripe_size;
        if (array.size() - at < size) throw btrfs_error("the superblock's system chunk array is damaged");
        add(decode_chunk(k.offset, array.data() + at, static_cast<std::uint32_t>(size)));
        at += size;
    }
}

const chunk* chunk_map::find(std::uint64_t logical) const {
    // upper_bound gives the first chunk that starts after the address, so the one before it is the
    // only candidate; the address may still fall in a gap behind it.
    auto it = chunks_.upper_bound(logical);
    if (it == chunks_.begin()) return nullptr;
    --it;
    if (logical - it->first >= it->second.length) return nullptr;
    return &it->second;
}

int chunk_map::copies(std::uint64_t logical) const {
    const chunk* c = find(logical);
    if (!c) return 0;
    // For RAID6 with 5 stripes, 3 of them data in a row, the copies are 0 to 4: as written, from
    // P, from Q, and two that give up another data stripe.
    switch (c->type & group::profiles) {
        case group::dup:
        case group::raid1:
        case group::raid1c3:
        case group::raid1c4: return static_cast<int>(c->stripes.size());
        case group::raid10: return c->sub_stripes;
        case group::raid5: return 2;  // as written, or rebuilt from the others and P
        // As written, from P, from Q, and from P and Q with each other data stripe lost too.
        case group::raid6: return static_cast<int>(c->stripes.size());
        default: return 1;
    }
}

// Data stripes of a row rotate with the row: the row's parity follows its last data stripe.
chunk_map::parity_row chunk_map::row_of(const chunk& c, std::uint64_t within) {
    std::uint64_t n = c.stripes.size();
    std::uint64_t data = n - ((c.type & group::raid6) ? 2 : 1);
    std::uint64_t stripe_nr = within / c.stripe_len;
    std::uint64_t in_stripe = within % c.stripe_len;
    // With 3 RAID5 stripes of 64 KiB, byte 204800 is in stripe number 3 at 8192: row 1, place 1,
    // so the data is on stripe 2 and the parity on stripe 0, at device offset 65536 + 8192 =
    // 73728.
    std::uint64_t row = stripe_nr / data;
    parity_row r;
    r.data_stripes = data;
    r.in_row = stripe_nr % data;
    r.data_index = (r.in_row + row) % n;
    r.p_index = (data + row) % n;
    r.device_offset = row * c.stripe_len + in_stripe;
    r.run = c.stripe_len - in_stripe;
    return r;
}

bool chunk_map::locate_rebuild(std::uint64_t logical, std::uint64_t length, int mirror,
                               std::vector<rebuild_source>& sources, std::optional<std::uint64_t>& also_lost) const {
    const chunk* c = find(logical);
    // Copy 0 is the data as written and belongs to locate(). On false, sources and also_lost are
    // left untouched.
    if (!c || !(c->type & (group::raid5 | group::raid6)) || mirror < 1 || mirror >= copies(logical)) return false;
    std::uint64_t within = logical - c->logical;
    parity_row row = row_of(*c, within);
    std::uint64_t run = std::min({row.run, length, c->length - within});
    const std::uint64_t n = c->stripes.size();
    const std::uint64_t p_index = row.p_index, q_index = (row.p_index + 1) % n;
    const int x = static_cast<int>(row.in_row);
    // Which data stripe of the row (by place) is also taken as lost, for copies 3 and up.
    int y = -1;
    if (mirror >= 3) {
        // Places other than x are numbered in turn: with 3 data stripes and x = 1, copies 3 and 4
        // give y = 0 and y = 2.
        y = mirror - 3;
        if (y >= x) ++y;
    }
    sources.clear();
    also_lost.reset();
    // p_index + n - data_stripes takes the parity's place back out and leaves the row's rotation,
    // which turns a place into a stripe index.
    if (y >= 0) also_lost = c->stripes[(static_cast<std::uint64_t>(y) + (p_index + n - row.data_stripes)) % n].devid;
    auto add = [&](std::uint64_t index, std::uint8_t factor) {
        const chunk_stripe& s = c->stripes[index];
        sources.push_back({{s.devid, s.offset + row.device_offset, run}, factor});
    };
    for (std::uint64_t place = 0; place < row.data_stripes; ++place) {
        const int i = static_cast<int>(place);
        if (i == x || i == y) continue;
        const std::uint64_t index = (place + (p_index + n - row.data_stripes)) % n;
        if (mirror == 1) {
            add(index, 1);
        } else if (mirror == 2) {
            // D_x = 2^-x (Q + sum of 2^i D_i)
            add(index, field_.power_of_two(i - x));
        } else {
            // D_x = (Q + 2^y P + sum of (2^i + 2^y) D_i) / (2^x + 2^y)
            const std::uint8_t scale = field_.inverse(field_.power_of_two(x) ^ field_.power_of_two(y));
            add(index, field_.times(scale, field_.power_of_two(i) ^ field_.power_of_two(y)));
        }
    }
    if (mirror == 1) {
        add(p_index, 1);
    } else if (mirror == 2) {
        // P is not among the sources of this copy, so it still works when both x and P are lost.
        add(q_index, field_.power_of_two(-x));
    } else {
        // y differs from x and places stay below 255, so the two powers differ and the inverse
        // exists.
        const std::uint8_t scale = field_.inverse(field_.power_of_two(x) ^ field_.power_of_two(y));
        add(p_index, field_.times(scale, field_.power_of_two(y)));
        add(q_index, scale);
    }
    return true;
}

bool chunk_map::locate(std::uint64_t logical, std::uint64_t length, int mirror, physical_place& place) const {
    const chunk* c = find(logical);
    if (!c || mirror < 0 || mirror >= copies(logical)) return false;
    std::uint64_t within = logical - c->logical;
    std::uint64_t left_in_chunk = c->length - within;
    std::uint64_t profile = c->type & group::profiles;
    const chunk_stripe* stripe = nullptr;
    std::uint64_t device_offset = 0;
    std::uint64_t run = left_in_chunk;
    if (profile == group::raid5 || profile == group::raid6) {
        // The other copies need several reads and go through locate_rebuild().
        if (mirror != 0) return false;
        parity_row row = row_of(*c, within);
        stripe = &c->stripes[row.data_index];
        device_offset = row.device_offset;
        run = std::min(run, row.run);
    } else if (profile == group::raid0 || profile == group::raid10) {
        std::uint64_t stripe_nr = within / c->stripe_len;
        std::uint64_t in_stripe = within % c->stripe_len;
        // For RAID10 a column is a mirrored pair. With 4 stripes, stripe number 3 falls in column
        // 1 of row 1, so copy 0 is on stripe 2 and copy 1 on stripe 3.
        std::uint64_t columns = profile == group::raid10 ? c->stripes.size() / c->sub_stripes : c->stripes.size();
        std::uint64_t index = stripe_nr % columns;
        if (profile == group::raid10) index = index * c->sub_stripes + static_cast<std::uint64_t>(mirror);
        stripe = &c->stripes[index];
        device_offset = (stripe_nr / columns) * c->stripe_len + in_stripe;
        run = std::min(run, c->stripe_len - in_stripe);
    } else {
        stripe = &c->stripes[static_cast<std::size_t>(mirror)];
        device_offset = within;
    }
    // A sum that wraps would point at the wrong bytes, so such a chunk gives no place.
    if (stripe->offset + device_offset < stripe->offset) return false;
    place.devid = stripe->devid;
    place.offset = stripe->offset + device_offset;
    place.length = std::min(run, length);
    return true;
}

}  // namespace btrfs
