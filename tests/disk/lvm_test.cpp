// LVM2 as lvm2 writes it (the lvm fixture): labels, metadata areas and texts
// read from the images, every logical volume mapped and read back against the
// ext4 image that was written into it, and the damage that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disk/host_file.h"
#include "disk/lvm/lvm_error.h"
#include "disk/lvm/lvm_extent_map.h"
#include "disk/lvm/lvm_label.h"
#include "disk/lvm/lvm_metadata_area.h"
#include "disk/lvm/lvm_physical_volume.h"
#include "disk/lvm/lvm_text.h"
#include "tests/disk/counted_opens.h"
#include "tests/support/test_env.h"

namespace {

// Checks the LVM reader from the bottom up: label and metadata area, the metadata text, then the
// map from a logical volume's bytes to places in the drives' images. One helper holds a physical
// volume's bytes in memory, so a test can damage them and decode again; the other opens the images
// as numbered devices, finds each by its volume UUID, and reads a mapped volume back piece by
// piece. The image files, their reference copies and the name and UUID files must be in the lvm
// folder under the temporary directory before these tests run. Damage cases repair the checksums
// in front of the check they aim at, because an earlier check would otherwise refuse the image
// first.
std::string fixture(const std::string& name) { return test_env::tmp_dir() + "/lvm/" + name; }

std::string file_text(const std::string& path) {
    // Opening at the end makes tellg give the file's size; the seek back to 0 must come before the
    // read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string first_line(const std::string& path) {
    const std::string text = file_text(path);
    // Without a newline find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\n'));
}

// A PV where the fixture put it: an image file, from a byte offset on.
struct pv_image {
    // The size is that of the PV alone, not of the image: mbr.img holds its PV from 1 MiB on, 14
    // MiB long.
    std::string image;
    std::uint64_t offset;
    std::uint64_t size;
};

const pv_image mbr_pv{"mbr.img", 2048 * 512, 28672 * 512};
const pv_image gpt_pv{"gpt.img", 4096 * 512, 26624 * 512};
const pv_image whole_pv{"whole.img", 0, 24576 * 512};
const pv_image span1_pv{"span1.img", 0, 24576 * 512};
// The one PV of the two-drive group that doesn't start at byte 0, so a map that forgot the PV's
// offset in its image would read the wrong bytes for it.
const pv_image span2_pv{"span2.img", 2048 * 512, 22528 * 512};

// The PV's bytes, held in memory so that the damage cases can change them.
class memory_pv final : public lvm_sector_reader {
public:
    explicit memory_pv(const pv_image& pv) {
        const std::string whole = file_text(fixture(pv.image));
        // After the cut, offset 0 is the PV's first byte, so offsets in the tests below count from
        // the PV and not from the image.
        bytes = whole.substr(pv.offset, pv.size);
    }
    // Requests must be whole sectors at sector boundaries, as a raw drive demands. A breach fails
    // the test but the read still goes on.
    bool read(std::uint64_t offset, void* buffer, std::uint32_t length) override {
        EXPECT_EQ(offset % lvm_sector_size, 0u);
        EXPECT_EQ(length % lvm_sector_size, 0u);
        // The length is compared with what is left after offset; adding offset and length could
        // wrap round for a huge offset and pass.
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        std::memcpy(buffer, bytes.data() + offset, length);
        return true;
    }
    // Decodes the bytes as they are now, so a change made to them after construction takes effect.
    // A missing label becomes a runtime_error, which the handlers for lvm_error don't take for an
    // expected refusal.
    lvm_physical_volume volume() {
        auto pv = read_lvm_physical_volume(*this, bytes.size());
        if (!pv) throw std::runtime_error("no label");
        return *pv;
    }
    std::string bytes;
};

std::uint64_t le64(const std::string& bytes, std::size_t at) {
    std::uint64_t v = 0;
    // Goes from the highest byte down, shifting what it has by 8 each time. The cast to unsigned
    // matters: a plain char of 0x80 or more could be negative and would set all the higher bits.
    for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

void put_le32(std::string& bytes, std::size_t at, std::uint32_t v) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Drives made of the fixture's image files, with the PVs they hold.
class image_drives {
public:
    // The order of the calls decides the device numbers: the first image added is device 0, the
    // next is device 1. A failed ASSERT leaves only this method, not the test that called it.
    void add(const pv_image& pv) {
        auto file = host_file::open_read(fixture(pv.image));
        ASSERT_TRUE(file);
        memory_pv reader(pv);
        const lvm_physical_volume found = reader.volume();
        // Must run before the push_back below, while files_.size() is still the index this file is
        // about to get.
        places_[found.label.uuid] = {static_cast<std::uint32_t>(files_.size()), pv.offset, pv.size, nullptr};
        files_.push_back(std::move(file));
        // Each PV of a group carries the group's metadata, so with both span images added the
        // second simply replaces the first's copy.
        if (found.vg) vg_ = *found.vg;
    }
    const lvm_volume_group& vg() const { return vg_; }
    lvm_place_lookup lookup() const {
        // The lambda holds this object's address and hands out pointers into places_, so the
        // object must outlive both. Adding more PVs doesn't move the entries of a std::map. Null
        // means that no added image holds the PV.
        return [this](const std::string& uuid) -> const lvm_pv_place* {
            const auto it = places_.find(uuid);
            return it == places_.end() ? nullptr : &it->second;
        };
    }
    lvm_extent_map map(const std::string& lv) const {
        const lvm_text_lv* found = vg_.lv_named(lv);
        // A runtime_error again, so that a misspelt volume name isn't mistaken for a refusal by
        // the mapper.
        if (!found) throw std::runtime_error("no volume " + lv);
        return map_logical_volume(vg_, *found, lookup());
    }
    // The volume's bytes read piece by piece as the map gives them; counts the pieces.
    std::string read_all(const lvm_extent_map& map, std::uint64_t request, std::size_t& pieces) const {
        std::string bytes;
        pieces = 0;
        // The step is the length of the piece just read, since a piece may be shorter than the
        // request.
        for (std::uint64_t at = 0; at < map.size();) {
            // The request isn't shortened near the end of the volume. A piece running past the end
            // would make the result longer than the reference and fail the comparison.
            const lvm_extent_map::piece p = map.locate(at, request);
            EXPECT_GT(p.length, 0u);
            std::string chunk(p.length, '\0');
            std::uint32_t got = 0;
            // The piece's offset counts from the start of the image file, with the PV's own offset
            // already in it, so it goes to the file unchanged.
            EXPECT_TRUE(files_[p.device]->read_at(p.offset, chunk.data(), static_cast<std::uint32_t>(p.length), &got));
            bytes += chunk;
            at += p.length;
            ++pieces;
        }
        return bytes;
    }

private:
    std::vector<std::unique_ptr<host_file>> files_;
    std::map<std::string, lvm_pv_place> places_;
    lvm_volume_group vg_;
};

TEST(lvm_physical_volume, labels_and_newest_metadata_as_lvm2_wrote_them) {
    struct pv_case {
        pv_image pv;
        const char* vg_file;
        std::vector<std::string> volumes;
    };
    // Both span PVs must give this same list. It also names the volumes LVM keeps for itself, such
    // as the mirror's image and metadata volumes, so the decoder must not drop hidden ones.
    const std::vector<std::string> span_volumes = {"linear",
                                                   "striped",
                                                   "solo",
                                                   "mirrored",
                                                   "snap",
                                                   "mirrored_rmeta_0",
                                                   "mirrored_rimage_0",
                                                   "mirrored_rmeta_1",
                                                   "mirrored_rimage_1",
                                                   "snapshot0"};
    const pv_case cases[] = {
        {mbr_pv, "mbr.vg", {"root", "pool", "thin", "pool_tmeta", "pool_tdata", "lvol0_pmspare"}},
        {gpt_pv, "gpt.vg", {"my-data"}},
        {whole_pv, "whole.vg", {"three"}},
        {span1_pv, "span.vg", span_volumes},
        {span2_pv, "span.vg", span_volumes},
    };
    for (const pv_case& c : cases) {
        SCOPED_TRACE(c.pv.image);
        memory_pv reader(c.pv);
        const lvm_physical_volume pv = reader.volume();
        ASSERT_TRUE(pv.vg);
        EXPECT_EQ(pv.vg->name, first_line(fixture(c.vg_file)));
        // The label records the size of the partition or drive it was written on, which here has
        // to match the PV and not the whole image.
        EXPECT_EQ(pv.label.device_size, c.pv.size);
        std::vector<std::string> names;
        for (const lvm_text_lv& lv : pv.vg->lvs) names.push_back(lv.name);
        // Compares the order as well as the names: volumes must come out in the order in which the
        // text lists them.
        EXPECT_EQ(names, c.volumes);
        // Counted in sectors: 1024 * 512 bytes makes an extent of 512 KiB.
        EXPECT_EQ(pv.vg->extent_size, 1024u);
        // The label's UUID is one of the volume group's PVs.
        bool listed = false;
        for (const lvm_text_pv& p : pv.vg->pvs) listed |= p.uuid == pv.label.uuid;
        EXPECT_TRUE(listed);
    }
    memory_pv second(span2_pv);
    // Ties the UUID decoded from the label to the one the fixture noted for span2, which the test
    // for missing volumes relies on.
    EXPECT_EQ(second.volume().label.uuid, first_line(fixture("span2.uuid")));
}

TEST(lvm_physical_volume, the_newest_of_several_texts_wins_also_when_it_wraps) {
    memory_pv reader(whole_pv);
    // The metadata area is a ring: each change of the group writes a whole new text after the last
    // one, and the header names the current one.
    const lvm_physical_volume pv = reader.volume();
    // Older texts, the dropped volume's among them, are still in the buffer.
    EXPECT_NE(reader.bytes.find("older {"), std::string::npos);
    // Finding this volume would mean that an outdated text had been taken.
    EXPECT_EQ(pv.vg->lv_named("older"), nullptr);
    ASSERT_NE(pv.vg->lv_named("three"), nullptr);
    // Takes a pointer to the area's first byte, not to the PV's; the area's offset in the label
    // counts from the start of the PV.
    const lvm_metadata_location where = locate_metadata_text(
        reinterpret_cast<const std::uint8_t*>(reader.bytes.data()) + pv.label.metadata_areas[0].offset,
        pv.label.metadata_areas[0]);
    // Two pieces mean the text runs up to the end of the ring and goes on near its start. With one
    // piece the test would no longer cover wrapping, hence the ASSERT.
    ASSERT_EQ(where.pieces.size(), 2u);
    EXPECT_NE(pv.metadata_text.find("t1_xxx"), std::string::npos);
    // The sequence number grows with each change of the group, so a low one would point to an
    // early text.
    EXPECT_GT(pv.vg->seqno, 3u);
}

TEST(lvm_physical_volume, a_drive_without_a_label_is_none) {
    memory_pv reader(gpt_pv);
    // Spoils the marker at the start of sector 1 with one of equal length, so nothing behind it
    // moves. The result is empty rather than an exception, since a drive without LVM is no error.
    reader.bytes.replace(512, 8, "LABELTWO");
    EXPECT_FALSE(read_lvm_physical_volume(reader, reader.bytes.size()));
}

TEST(lvm_physical_volume, damage_is_refused_by_name) {
    memory_pv pristine(mbr_pv);
    const lvm_physical_volume pv = pristine.volume();
    const std::size_t mda = pv.label.metadata_areas[0].offset;
    // The header keeps the text's position at byte 40, counted from the start of the area, its
    // length at 48 and its checksum at 56.
    const std::size_t text_at = mda + le64(pristine.bytes, mda + 40);
    const std::size_t text_size = le64(pristine.bytes, mda + 48);
    const std::size_t text_checksum_at = mda + 56;
    // The order matters: the text's checksum lies inside the 508 header bytes that the second
    // checksum covers, so the header's has to be computed last. The text must lie in one piece
    // here, as its checksum runs straight on from text_at.
    const auto refit_text = [&](std::string& b) {
        put_le32(b, text_checksum_at, lvm_checksum(b.data() + text_at, text_size));
        put_le32(b, mda, lvm_checksum(b.data() + mda + 4, 508));
    };
    const auto text_position = [&](const std::string& b, const std::string& what) {
        // The search starts at the current text, as an older text earlier in the area may hold the
        // same words. The check below it catches a match beyond the current text.
        const std::size_t at = b.find(what, text_at);
        EXPECT_LT(at, text_at + text_size) << what;
        return at;
    };
    struct damage_case {
        const char* name;
        std::function<void(std::string&)> damage;
        // Only the beginning of the message, so a case may leave out a line number that depends on
        // the fixture.
        std::string expected;
    };
    const damage_case cases[] = {
        {"label byte", [](std::string& b) { b[512 + 40] ^= 1; }, "LVM label checksum mismatch"},
        {"label type",
         [](std::string& b) {
             // The type is covered by the label's checksum, so the checksum is made to match
             // again; otherwise this case would end like the one before it.
             b[512 + 24] = 'X';
             // The label's checksum is stored at byte 16 of the sector and covers byte 20 to the
             // end: 512 - 20 = 492 bytes.
             put_le32(b, 512 + 16, lvm_checksum(b.data() + 512 + 20, 492));
         },
         "LVM label is not of type LVM2 001"},
        {"label naming another sector",
         [](std::string& b) {
             // The sector number at byte 8 lies in front of the checksummed bytes, so a wrong one
             // can be noticed only by comparing it with the sector the label was read from.
             b[512 + 8] = 2;
             put_le32(b, 512 + 16, lvm_checksum(b.data() + 512 + 20, 492));
         },
         "LVM label in sector 1 names another sector"},
        {"metadata area header byte", [&](std::string& b) { b[mda + 30] ^= 1; },
         "LVM metadata area header checksum mismatch"},
        {"metadata text byte", [&](std::string& b) { b[text_at + 10] ^= 1; }, "LVM metadata text checksum mismatch"},
        {"text that does not parse",
         [&](std::string& b) {
             // Position 6 of "seqno =" is the equals sign, so the parser meets a name followed by
             // neither '=' nor '{'.
             b[text_position(b, "seqno =") + 6] = '~';
             refit_text(b);
         },
         "LVM metadata text can't be read: '=' or '{' expected after 'seqno' at line "},
        {"text pointing past its area",
         [&](std::string& b) {
             // Sets the third byte of the text's length, which makes it at least 0x7f0000, or
             // 8323072 bytes. The header's checksum is renewed so that the check of the bounds is
             // reached.
             b[mda + 48 + 2] = 0x7f;
             put_le32(b, mda, lvm_checksum(b.data() + mda + 4, 508));
         },
         "LVM metadata text lies outside its metadata area"},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh bytes for each case, so damage doesn't add up. The offsets taken from the pristine
        // copy hold here, as both come from the same image.
        memory_pv damaged(mbr_pv);
        c.damage(damaged.bytes);
        try {
            damaged.volume();
            ADD_FAILURE() << "read";
        } catch (const lvm_error& e) {
            // rfind with position 0 can match only at the very start, which makes this a test for
            // a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
    // The line named is the one where the text stopped.
    memory_pv damaged(mbr_pv);
    const std::size_t at = text_position(damaged.bytes, "seqno =");
    damaged.bytes[at + 6] = '~';
    refit_text(damaged.bytes);
    const std::string before = damaged.bytes.substr(text_at, at - text_at);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    try {
        damaged.volume();
        ADD_FAILURE() << "read";
    } catch (const lvm_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "LVM metadata text can't be read: '=' or '{' expected after 'seqno' at line " + std::to_string(line));
    }
}

TEST(lvm_extent_map, every_volume_reads_as_the_ext4_image_written_into_it) {
    struct volume_case {
        // The PVs in the order in which they are added, which sets their device numbers.
        std::vector<pv_image> pvs;
        const char* reference_case;
        const char* lv;
        std::size_t pieces;  // for whole-extent requests: one per run, or per stripe chunk
    };
    // The striped case adds span2 first, so PVs must be found by UUID and not by position. The
    // mirrored volume appears twice to show that a missing first image makes the mapper turn to
    // the second.
    const volume_case cases[] = {
        {{mbr_pv}, "mbr", "root", 1},
        {{gpt_pv}, "gpt", "my-data", 1},
        {{whole_pv}, "whole", "three", 3},
        {{span1_pv, span2_pv}, "span", "linear", 2},
        {{span2_pv, span1_pv}, "span", "striped", 48},  // 3 MiB in chunks of 64 KiB
        {{span1_pv, span2_pv}, "span", "solo", 1},
        {{span1_pv, span2_pv}, "span", "mirrored", 1},  // from its first image, on span2
        {{span1_pv}, "span", "mirrored", 1},            // from its second, on span1
    };
    for (const volume_case& c : cases) {
        SCOPED_TRACE(c.lv);
        image_drives drives;
        for (const pv_image& pv : c.pvs) drives.add(pv);
        const lvm_extent_map map = drives.map(c.lv);
        const std::string reference = file_text(fixture(std::string("ref-") + c.reference_case + "-" + c.lv + ".img"));
        ASSERT_EQ(map.size(), reference.size());
        std::size_t pieces = 0;
        // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print megabytes of image on
        // failure.
        EXPECT_TRUE(drives.read_all(map, map.size(), pieces) == reference);
        // Counted with requests as long as the volume, so a piece ends only where the run or
        // stripe chunk does. The second reading uses 1536 bytes, which doesn't divide a 64 KiB
        // chunk: 42 reads cover 64512 bytes and the next must stop after 1024.
        EXPECT_EQ(pieces, c.pieces);
        // Reads of a few sectors at a time give the same bytes.
        EXPECT_TRUE(drives.read_all(map, 3 * 512, pieces) == reference);
    }
}

TEST(lvm_extent_map, volumes_that_cannot_be_read_are_refused_by_name) {
    image_drives one_of_two;
    // Only span1 is present, yet its metadata describes the whole group, so the mapper can still
    // name the absent PV and its UUID.
    one_of_two.add(span1_pv);
    const std::string missing = first_line(fixture("span2.uuid"));
    image_drives mbr;
    mbr.add(mbr_pv);
    struct refusal_case {
        const image_drives& drives;
        const char* lv;
        std::string expected;
    };
    const std::string span = one_of_two.vg().name, thin = mbr.vg().name;
    // The linear volume fails at segment 2 because its first segment lies on the PV that is
    // present; the striped one needs both PVs from segment 1 on.
    const refusal_case cases[] = {
        {one_of_two, "linear",
         "LVM " + span + "/linear segment 2 lies on the missing physical volume pv1 (" + missing + ")"},
        {one_of_two, "striped",
         "LVM " + span + "/striped segment 1 lies on the missing physical volume pv1 (" + missing + ")"},
        {mbr, "pool", "LVM " + thin + "/pool segment 1 is of type thin-pool, which is not read"},
        {mbr, "thin", "LVM " + thin + "/thin segment 1 is of type thin, which is not read"},
        {one_of_two, "snap", "LVM logical volume " + span + "/snap is a snapshot, which is not read"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.lv);
        try {
            c.drives.map(c.lv);
            ADD_FAILURE() << "mapped";
        } catch (const lvm_error& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
    // A missing PV spoils only the volumes that need it: solo lies on span1 and keeps its 6
    // extents of 512 KiB, 3 MiB in all.
    EXPECT_EQ(one_of_two.map("solo").size(), 6u * 512 * 1024);
}

// Damage in the segments themselves, written into the real text of the span
// volume group.
TEST(lvm_extent_map, segments_that_do_not_fit_are_refused) {
    memory_pv reader(span1_pv);
    const std::string text = reader.volume().metadata_text;
    image_drives drives;
    // Both PVs are added, so no case can fail merely because a drive is missing.
    drives.add(span1_pv);
    drives.add(span2_pv);
    const std::string vg = drives.vg().name;
    // The solo volume's only segment: extents 6 to 11 of pv0, which has 22.
    const std::string solo_segment =
        "extent_count = 6\n\ntype = \"striped\"\nstripe_count = 1\n\nstripes = [\n\"pv0\", 6\n]";
    // The replacement below depends on finding this passage letter by letter, so a change in how
    // the fixture's text is laid out shows up here, with the text printed.
    ASSERT_NE(text.find(solo_segment), std::string::npos) << text;
    struct segment_case {
        const char* name;
        std::string segment;
        std::string expected;
    };
    // Extents 20 to 25 pass the last one, 21. The huge count and start must be caught before a
    // multiplication by the extent size wraps them into range. Six extents don't split into 4
    // equal stripes. The raid5 segment has no stripe list, and it is the type that must be named.
    const segment_case cases[] = {
        {"past the PV's extents", "extent_count = 6\ntype = \"striped\"\nstripe_count = 1\nstripes = [\"pv0\", 20]",
         "LVM " + vg + "/solo segment 1 lies outside physical volume pv0"},
        {"an extent count that overflows",
         "extent_count = 9223372036854775807\ntype = \"striped\"\nstripe_count = 1\nstripes = [\"pv0\", 6]",
         "LVM " + vg + "/solo segment 1 has an extent count that overflows"},
        {"a start that overflows",
         "extent_count = 6\ntype = \"striped\"\nstripe_count = 1\nstripes = [\"pv0\", 9223372036854775800]",
         "LVM " + vg + "/solo segment 1 lies outside physical volume pv0"},
        {"an unknown PV", "extent_count = 6\ntype = \"striped\"\nstripe_count = 1\nstripes = [\"pv7\", 6]",
         "LVM " + vg + "/solo segment 1 names an unknown physical volume pv7"},
        {"stripes that do not divide it",
         "extent_count = 6\ntype = \"striped\"\nstripe_count = 4\nstripe_size = 128\nstripes = [\"pv0\", 6, \"pv0\", "
         "8, \"pv0\", 10, \"pv0\", 12]",
         "LVM " + vg + "/solo segment 1 does not divide into its 4 stripes"},
        {"a raid5 segment", "extent_count = 6\ntype = \"raid5\"",
         "LVM " + vg + "/solo segment 1 is of type raid5, which is not read"},
    };
    for (const segment_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = text;
        changed.replace(changed.find(solo_segment), solo_segment.size(), c.segment);
        // Goes straight from text to group, so no checksum has to be made to match.
        const lvm_volume_group group = volume_group_from_text(changed);
        try {
            map_logical_volume(group, *group.lv_named("solo"), drives.lookup());
            ADD_FAILURE() << "mapped";
        } catch (const lvm_error& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}

// The volumes of a group on two drives read the drives' images as the scan opened them.
TEST(lvm_extent_map, volumes_across_drives_open_no_image_again) {
    // Counts how often each image file is opened by name, through the opener handed to the device
    // API.
    counted_opens opens;
    image_device_api api({test_env::native_path(fixture("span1.img")), test_env::native_path(fixture("span2.img"))},
                         program_mode::modern, opens.opener());
    std::vector<std::unique_ptr<physical_disk>> disks;
    const std::string group = file_text(fixture("span.vg")).substr(0, file_text(fixture("span.vg")).find('\n'));
    const std::vector<std::string> names = scan_and_read(api, disks);
    for (const char* volume : {"linear", "striped", "mirrored"})
        EXPECT_NE(std::find(names.begin(), names.end(), group + "-" + volume), names.end()) << volume;
    // Compares the whole map: an image opened twice, or any further file opened, fails it.
    EXPECT_EQ(opens.by_name, (std::map<std::string, int>{{"span1.img", 1}, {"span2.img", 1}}));
}

// A group of mirrors m0, m1, ...: images_of(i) lists the volumes m<i> mirrors; m<last>
// is linear on a PV no drive holds.
std::string mirror_group_text(int count, const std::function<std::vector<int>(int)>& images_of) {
    // The only PV has an id that the lookup in the test never finds, so even the linear volume at
    // the end of a chain can't be mapped.
    std::string text = "vg {\nid = \"vg-id\"\nseqno = 1\nextent_size = 8192\nphysical_volumes {\n"
                       "pv0 {\nid = \"missing-pv\"\npe_start = 2048\npe_count = 10\n}\n}\nlogical_volumes {\n";
    for (int i = 0; i < count; ++i) {
        text += "m" + std::to_string(i) + " {\nstatus = [\"READ\", \"VISIBLE\"]\nsegment1 {\n"
                "start_extent = 0\nextent_count = 1\n";
        // No images makes the volume linear, which ends a chain of mirrors.
        const std::vector<int> images = images_of(i);
        if (images.empty()) {
            text += "type = \"striped\"\nstripe_count = 1\nstripes = [\"pv0\", 0]\n";
        } else {
            text += "type = \"mirror\"\nmirrors = [";
            // Each image is written as a name and a start extent, so images 1 and 2 give mirrors =
            // ["m1", 0, "m2", 0].
            for (std::size_t k = 0; k < images.size(); ++k)
                text += (k ? ", \"m" : "\"m") + std::to_string(images[k]) + "\", 0";
            text += "]\n";
        }
        text += "}\n}\n";
    }
    return text + "}\n}\n";
}

// Mirrors whose images name themselves, each other, or all the volumes after
// them: refused at once, each volume mapped once, not each path through them.
TEST(lvm_extent_map, mirrors_that_name_themselves_or_every_other_volume_are_refused_at_once) {
    // With each volume mirroring all the later ones, 2^198 paths lead from m0 to m199. A mapper
    // that followed each path would not finish, so this test also fails by never ending.
    constexpr int many = 200;
    const struct {
        const char* name;
        int count;
        std::function<std::vector<int>(int)> images_of;
        std::string expected;
    } cases[] = {
        {"its own image", 1, [](int) { return std::vector<int>{0}; }, "LVM logical volume vg/m0 is an image of itself"},
        {"a cycle of two, a good image after it", 3,
         [](int i) { return i == 2 ? std::vector<int>{} : std::vector<int>{1 - i, 2}; },
         "LVM logical volume vg/m0 is an image of itself"},
        {"every volume mirrors all the later ones", many,
         [](int i) {
             std::vector<int> later;
             for (int j = i + 1; j < many; ++j) later.push_back(j);
             return later;
         },
         "LVM vg/m4 segment 1 nests its images too deep"},
        {"every volume mirrors every volume", many,
         [](int) {
             std::vector<int> all;
             for (int j = 0; j < many; ++j) all.push_back(j);
             return all;
         },
         "LVM logical volume vg/m0 is an image of itself"},
    };
    const lvm_place_lookup nowhere = [](const std::string&) -> const lvm_pv_place* { return nullptr; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const lvm_volume_group group = volume_group_from_text(mirror_group_text(c.count, c.images_of));
        // One mapper serves all volumes of the group, so what it learned from one volume is at
        // hand for the next.
        lvm_volume_mapper mapper(group, nowhere);
        for (const lvm_text_lv& lv : group.lvs) {
            try {
                mapper.map(lv);
                ADD_FAILURE() << lv.name << " mapped";
            } catch (const lvm_error& e) {
                // Only the first volume's message is compared. The others must be refused too, but
                // for reasons of their own: in the cycle of two, m2 fails for its missing PV.
                if (&lv == &group.lvs.front()) EXPECT_EQ(std::string(e.what()), c.expected);
            }
        }
    }
}

TEST(lvm_text, sections_values_and_lists) {
    // Covers comments on their own line and after a value, escaped quotes and backslashes, a list
    // over two lines, and nested sections on one line.
    const lvm_section root = parse_lvm_text(
        "# comment\n"
        "top = \"a \\\"quoted\\\" \\\\ text\"\t# trailing\n"
        "vg-1.x {\n"
        "  n = -42\n  big = 9223372036854775807\n  r = 1.5\n"
        "  list = [\"A\", 3,\n    \"B\" ]\n  empty = []\n"
        "  inner { deeper { k = 1 } }\n"
        "}\n");
    EXPECT_EQ(root.value("top")->text, "a \"quoted\" \\ text");
    const lvm_section& vg = root.sections.at(0);
    EXPECT_EQ(vg.name, "vg-1.x");
    EXPECT_EQ(vg.value("n")->number, -42);
    // The largest signed 64-bit number still parses; one more is refused as too large in the next
    // test.
    EXPECT_EQ(vg.value("big")->number, 9223372036854775807);
    EXPECT_EQ(vg.value("r")->type, lvm_value::kind::real);
    const lvm_value& list = *vg.value("list");
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[1].number, 3);
    EXPECT_EQ(list.items[2].text, "B");
    EXPECT_TRUE(vg.value("empty")->items.empty());
    EXPECT_EQ(vg.section("inner")->section("deeper")->value("k")->number, 1);
}

TEST(lvm_text, text_that_does_not_parse_names_its_line) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a = 1\nb = \"open\n\n", "string not closed at line 4"},
        {"a = 1\nb 2\n", "'=' or '{' expected after 'b' at line 2"},
        {"a {\n b = 1\n", "section 'a' not closed at line 3"},
        {"a = [1 2]\n", "',' or ']' expected in a list at line 1"},
        {"a = [[1]]\n", "a value expected at line 1"},
        {"a = 9223372036854775808\n", "number too large at line 1"},
        {"\n\n}\n", "a '}' without its section at line 3"},
        {"a = \n", "a value expected at line 2"},
        {"= 1\n", "a name expected at line 1"},
        {"a{b{c{d{e{f{g{h{i{j{k{l{m{n{o{p{q{}}}}}}}}}}}}}}}}}", "sections nested too deep at line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_lvm_text(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const lvm_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("LVM metadata text can't be read: ") + c.expected);
        }
    }
    // A NUL ends the text, as the metadata area stores one after it.
    EXPECT_EQ(parse_lvm_text(std::string("a = 1\n\0garbage", 15)).values.size(), 1u);
}

}  // namespace
