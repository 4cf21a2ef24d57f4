/*
 * Turns a table of metadata places into regions of an image and draws one-byte changes from them.
 * The sizes come from the superblock in the image, the offsets from the table. The plan must be
 * made with the same image as the regions, since their offsets are used on it without another
 * check.
 */
#include "tests/ext2/damage_plan.h"

#include <fstream>
#include <map>
#include <sstream>

#include "base/little_endian.h"

namespace {

// splitmix64: small, and the same on every platform, unlike the standard
// library's distributions.
class seeded_numbers {
public:
    explicit seeded_numbers(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must not be zero, as it is the divisor.
    std::uint64_t below(std::uint64_t n) { return next() % n; }

private:
    std::uint64_t state_;
};

}  // namespace

std::vector<metadata_region> metadata_regions(const std::string& table_path, const std::vector<std::uint8_t>& image) {
    std::vector<metadata_region> regions;
    // The superblock takes bytes 1024 to 2047, so the fixed offsets read below stay inside the
    // image.
    if (image.size() < 2048) return regions;
    const std::uint8_t* sb = image.data() + 1024;
    // The mask keeps the shift between 0 and 7; a stored 2 gives 4096.
    const std::uint32_t block_size = 1024u << (load_le32(sb + 24) & 7);
    // Revision 0 has a fixed inode size of 128 bytes.
    const std::uint32_t inode_size = load_le32(sb + 76) == 0 ? 128 : load_le16(sb + 88);
    const bool wide = (load_le32(sb + 96) & 0x80) != 0;
    const std::uint32_t descriptor_size = wide ? load_le16(sb + 254) : 32;
    // Leaf and dx blocks both count as directory, so together they get one share of the draws.
    const std::map<std::string, std::pair<std::string, std::uint32_t>> sizes = {
        {"superblock", {"superblock", 1024}}, {"descriptor", {"descriptor", descriptor_size}},
        {"inode", {"inode", inode_size}},     {"extent", {"extent", block_size}},
        {"leaf", {"directory", block_size}},  {"dx", {"directory", block_size}},
    };
    std::ifstream in(table_path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        std::uint64_t inode = 0, logical = 0, offset = 0;
        if (!(fields >> kind >> inode >> logical >> offset)) continue;
        const auto size = sizes.find(kind);
        // Structures reaching past the end of the image are dropped, which keeps image[offset]
        // valid in plan_damages.
        if (size == sizes.end() || offset + size->second.second > image.size()) continue;
        regions.push_back({size->second.first, offset, size->second.second});
    }
    return regions;
}

std::vector<byte_damage> plan_damages(const std::vector<metadata_region>& regions,
                                      const std::vector<std::uint8_t>& image, std::uint64_t seed, std::size_t count) {
    // The map is sorted by kind, so a seed's draws do not depend on the order of the table.
    std::map<std::string, std::vector<const metadata_region*>> by_kind;
    for (const metadata_region& r : regions) by_kind[r.kind].push_back(&r);
    std::vector<const std::vector<const metadata_region*>*> kinds;
    for (const auto& [kind, members] : by_kind) kinds.push_back(&members);
    std::vector<byte_damage> plan;
    if (kinds.empty()) return plan;
    seeded_numbers numbers(seed);
    for (std::size_t i = 0; i < count; ++i) {
        // Each damage uses four draws, for kind, structure, byte and change; reordering them gives
        // another plan for the same seed.
        const auto& members = *kinds[numbers.below(kinds.size())];
        const metadata_region& r = *members[numbers.below(members.size())];
        const std::uint64_t offset = r.offset + numbers.below(r.length);
        // XOR with 1 to 255 always changes the byte: 0x41 with 1 becomes 0x40.
        const auto change = static_cast<std::uint8_t>(1 + numbers.below(255));
        plan.push_back({r.kind, offset, static_cast<std::uint8_t>(image[offset] ^ change)});
    }
    return plan;
}
