// The GUID partition table decoder on tables made by sfdisk, then damaged in
// one place each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "disk/gpt_layout.h"
#include "disk/mbr_layout.h"
#include "tests/disk/gpt_edit.h"
#include "tests/disk/test_images.h"
#include "tests/support/test_env.h"

namespace {

// A file that does not open is recorded as a failure and gives an empty layout. ASSERT cannot be
// used here, because it returns without a value.
gpt_layout layout_of(const std::string& path) {
    auto file = host_file::open_read(path);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    return read_gpt_layout(*file);
}

// GUIDs are stored with their first three fields little-endian and the last eight bytes in written
// order, so 28 73 2A C1 is read as C12A7328.
const gpt_guid efi_system_type = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                  0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
const gpt_guid linux_swap_type = {0x6D, 0xFD, 0x57, 0x06, 0xAB, 0xA4, 0xC4, 0x43,
                                  0x84, 0xE5, 0x09, 0x33, 0xC8, 0x4B, 0x4F, 0x4F};

// The slot is the place in the entry array from 0, with empty slots counted; the number is from 1
// and counts used slots only. The extent is given as a length, while the table stores an inclusive
// last sector.
struct expected_partition {
    std::uint32_t slot;
    std::uint32_t number;
    gpt_guid type;
    std::uint64_t first_lba;
    std::uint64_t sectors;
};

// The ASSERT leaves only this function, not the test that called it. A test that goes on to index
// the partitions must check their count itself.
void expect_partitions(const gpt_layout& layout, const std::vector<expected_partition>& expected) {
    ASSERT_EQ(layout.partitions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const gpt_partition& p = layout.partitions[i];
        EXPECT_EQ(p.slot, expected[i].slot);
        EXPECT_EQ(p.number, expected[i].number);
        EXPECT_EQ(guid_text(p.entry.type), guid_text(expected[i].type));
        EXPECT_EQ(p.entry.first_lba, expected[i].first_lba);
        // The last sector belongs to the partition, so 40 to 139 makes 100 sectors.
        EXPECT_EQ(p.entry.last_lba - p.entry.first_lba + 1, expected[i].sectors);
    }
}

// gpt_small.img: 2048 sectors, usable 34 to 2014, three entries.
const std::vector<expected_partition> small_partitions = {
    {0, 1, linux_filesystem_data_type, 40, 100},
    {1, 2, efi_system_type, 140, 100},
    {2, 3, linux_filesystem_data_type, 240, 100},
};
// Sectors count from 0, so the last of 2048 is 2047, where the backup header lies.
constexpr std::uint64_t small_last_lba = 2047;

TEST(crc32, gives_the_standard_check_value) {
    const char* check = "123456789";
    EXPECT_EQ(crc32_of(reinterpret_cast<const std::uint8_t*>(check), std::strlen(check)), 0xCBF43926u);
    // No bytes give 0, and the null pointer must not be read when the length is 0.
    EXPECT_EQ(crc32_of(nullptr, 0), 0u);
}

TEST(crc32c, gives_the_standard_check_value_and_chains) {
    const char* check = "123456789";
    // Unlike crc32_of, crc32c takes the starting register and gives it back without the final
    // inversion. The caller starts with all ones and inverts the result to get the published
    // value; leaving that out is what lets calls be chained.
    EXPECT_EQ(~crc32c(~0u, check, 9), 0xE3069283u);
    // ext4 feeds a checksum in pieces: the pieces must give the whole's register.
    EXPECT_EQ(crc32c(crc32c(~0u, check, 4), check + 4, 5), crc32c(~0u, check, 9));
}

// RFC 3720's CRC-32C examples, read from an odd address as well, and a long
// buffer fed in pieces that end off eight-byte boundaries.
TEST(crc32c, gives_the_iscsi_examples_at_any_alignment_and_in_any_pieces) {
    // The first 33 bytes are all that the 32-byte examples need when they start at byte 1; the
    // rest makes the buffer long, 12330 bytes, for the test in pieces.
    std::vector<std::uint8_t> buffer(33 + 3 * 4099);
    for (std::size_t start : {0u, 1u}) {
        std::uint8_t* p = buffer.data() + start;
        std::fill(p, p + 32, 0x00);
        EXPECT_EQ(~crc32c(~0u, p, 32), 0x8A9136AAu);
        std::fill(p, p + 32, 0xFF);
        EXPECT_EQ(~crc32c(~0u, p, 32), 0x62A8AB43u);
        for (int i = 0; i < 32; ++i) p[i] = static_cast<std::uint8_t>(i);
        EXPECT_EQ(~crc32c(~0u, p, 32), 0x46DD794Eu);
    }
    // The bytes vary with their position, 3, 10, 17 and so on, so pieces taken in the wrong place
    // would change the result.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::uint32_t whole = crc32c(~0u, buffer.data(), buffer.size());
    std::uint32_t pieces = ~0u;
    // The pieces grow as 1, 4, 13, 40, 121 and so on, and begin at 0, 1, 5, 18, 58, 179, so most
    // starts are off an eight-byte boundary. The position must move on by the old length before
    // the length grows, and the last piece is cut to what is left.
    for (std::size_t at = 0, n = 1; at < buffer.size(); at += n, n = n * 3 + 1)
        pieces = crc32c(pieces, buffer.data() + at, std::min(n, buffer.size() - at));
    EXPECT_EQ(pieces, whole);
}

TEST(gpt_guid, the_types_read_as_they_are_written) {
    // Checks the byte order of the constants and of guid_text together: a first field stored
    // unswapped would read AF3DC60F.
    EXPECT_EQ(guid_text(linux_filesystem_data_type), "0FC63DAF-8483-4772-8E79-3D69D8477DE4");
    EXPECT_EQ(guid_text(microsoft_basic_data_type), "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7");
}

TEST(gpt_layout, only_a_boot_record_with_a_0xEE_entry_protects_a_table) {
    struct row {
        const char* image;
        bool protective;
    };
    for (const row& r : {row{"gpt_mixed.img", true}, row{"gpt_small.img", true},
                         row{"fat_extended_two_linux.img", false}, row{"no_linux.img", false}}) {
        SCOPED_TRACE(r.image);
        auto file = host_file::open_read(disk_fixture(r.image));
        ASSERT_TRUE(file);
        EXPECT_EQ(has_protective_mbr(*file), r.protective);
    }
}

TEST(gpt_layout, sfdisk_tables_number_their_used_entries_in_array_order) {
    const gpt_layout mixed = layout_of(disk_fixture("gpt_mixed.img"));
    ASSERT_TRUE(mixed.found);
    EXPECT_FALSE(mixed.from_backup);
    // A table in good order must not collect faults on the way, or a damaged one could not be told
    // from it.
    EXPECT_TRUE(mixed.faults.empty());
    EXPECT_EQ(guid_text(mixed.header.disk_id), "6F1E0A8C-3B5D-4E2F-9A71-2C4B8D6E0F13");
    EXPECT_EQ(mixed.header.entry_count, 128u);
    expect_partitions(mixed, {{0, 1, efi_system_type, 2048, 4096},
                              {1, 2, linux_filesystem_data_type, 6144, 8192},
                              {2, 3, microsoft_basic_data_type, 14336, 8192},
                              {3, 4, microsoft_basic_data_type, 22528, 8192},
                              {4, 5, linux_swap_type, 30720, 4096},
                              {5, 6, linux_filesystem_data_type, 34816, 8192}});
    // Asked again because the check inside expect_partitions does not end this test, and index 1
    // is read next.
    ASSERT_EQ(mixed.partitions.size(), 6u);
    const std::array<std::uint16_t, gpt_name_units>& name = mixed.partitions[1].entry.name;
    // Five units are compared, so that the zero ending the name is checked along with its four
    // letters.
    EXPECT_EQ(std::vector<std::uint16_t>(name.begin(), name.begin() + 5),
              (std::vector<std::uint16_t>{'r', 'o', 'o', 't', 0}));

    // Empty slots are passed over and do not count: slots 1, 2, 4 are 1, 2, 3,
    // whatever order their sectors come in.
    const gpt_layout gaps = layout_of(disk_fixture("gpt_gaps.img"));
    ASSERT_TRUE(gaps.found);
    // Slot 2 starts at sector 10240 and slot 4 at 6144, yet they are numbers 2 and 3: the array's
    // order decides, not the disk's.
    expect_partitions(gaps, {{1, 1, linux_filesystem_data_type, 2048, 2048},
                             {2, 2, microsoft_basic_data_type, 10240, 2048},
                             {4, 3, linux_filesystem_data_type, 6144, 2048}});
}

// One field of the primary header spoiled. The description also serves as test name and image
// name, so it must be unique and made of letters, digits and underscores only.
struct header_damage_case {
    const char* description;
    std::function<void(sector_bytes&)> change;  // the header's CRC is made to match after it
    // The message after its "Primary GPT header at sector 1: " prefix, which the test adds.
    std::string fault;
};

class damaged_primary : public ::testing::TestWithParam<header_damage_case> {};

TEST_P(damaged_primary, gives_way_to_the_backup_at_the_last_sector) {
    const header_damage_case& c = GetParam();
    const std::string path = scratch_copy(disk_fixture("gpt_small.img"), std::string(c.description) + ".img");
    // With the checksum made to match, the reader cannot turn the header down for its CRC and has
    // to find the spoiled field itself.
    edit_gpt_header(path, 1, c.change, crc_repair::recompute);
    const gpt_layout layout = layout_of(path);
    ASSERT_TRUE(layout.found);
    EXPECT_TRUE(layout.from_backup);
    // The header in use must name the last sector as its own, which proves that it was the backup
    // that was read and not the primary under another flag.
    EXPECT_EQ(layout.header.my_lba, small_last_lba);
    // Exactly one: reading stops at the first thing wrong with the primary, and the sound backup
    // adds nothing.
    ASSERT_EQ(layout.faults.size(), 1u);
    EXPECT_EQ(layout.faults[0], "Primary GPT header at sector 1: " + c.fault);
    expect_partitions(layout, small_partitions);
}

// Many values lie just past a limit: 91 and 513 around 92 to 512, or 2015 after 2014. An array of
// 128 entries of 128 bytes takes 32 sectors, so from 2040 it would end beyond 2048. From
// 18446744073709551612, start plus length wraps round to 28, which would seem to fit, so the check
// must not rest on that sum.
INSTANTIATE_TEST_SUITE_P(
    header_fields, damaged_primary,
    ::testing::Values(
        header_damage_case{"signature", [](sector_bytes& h) { h[0] = 'X'; }, "no \"EFI PART\" signature"},
        header_damage_case{"header_size_91", [](sector_bytes& h) { put_le32(h, 12, 91); },
                           "header size 91 is not from 92 to 512"},
        header_damage_case{"header_size_513", [](sector_bytes& h) { put_le32(h, 12, 513); },
                           "header size 513 is not from 92 to 512"},
        header_damage_case{"own_sector", [](sector_bytes& h) { put_le64(h, 24, 2); }, "it names sector 2 as its own"},
        header_damage_case{"usable_beyond_the_disk", [](sector_bytes& h) { put_le64(h, 48, 2048); },
                           "usable sectors 34 to 2048 do not fit the disk's 2048 sectors"},
        header_damage_case{"usable_reversed", [](sector_bytes& h) { put_le64(h, 40, 2015); },
                           "usable sectors 2015 to 2014 do not fit the disk's 2048 sectors"},
        header_damage_case{"entry_size_0", [](sector_bytes& h) { put_le32(h, 84, 0); },
                           "entry size 0 is not 128 times a power of two"},
        header_damage_case{"entry_size_384", [](sector_bytes& h) { put_le32(h, 84, 384); },
                           "entry size 384 is not 128 times a power of two"},
        header_damage_case{"entry_size_2_mib", [](sector_bytes& h) { put_le32(h, 84, 2u << 20); },
                           "entry size 2097152 is not 128 times a power of two"},
        header_damage_case{"entry_count_huge", [](sector_bytes& h) { put_le32(h, 80, 0xFFFFFFFFu); },
                           "4294967295 entries of 128 bytes are more than 1048576 bytes"},
        header_damage_case{"array_beyond_the_disk", [](sector_bytes& h) { put_le64(h, 72, 2040); },
                           "the entry array at sector 2040 does not fit the disk's 2048 sectors"},
        header_damage_case{"array_at_a_huge_sector", [](sector_bytes& h) { put_le64(h, 72, ~0ull - 3); },
                           "the entry array at sector 18446744073709551612 does not fit the disk's 2048 sectors"},
        header_damage_case{"array_crc", [](sector_bytes& h) { put_le32(h, 88, 0x12345678); },
                           "entry array CRC32 0x12345678 does not match its bytes"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST(gpt_layout, a_header_crc_that_does_not_match_is_named_with_its_value) {
    const std::string path = scratch_copy(disk_fixture("gpt_small.img"), "crc_text.img");
    // The stored checksum, read before the damage. The message must quote this value from the
    // header, not the one calculated from the changed bytes. The top byte is made unsigned before
    // the shift by 24, which could overflow an int.
    const std::uint32_t crc = [&] {
        const sector_bytes header = read_file_bytes(path, 512, 512);
        return static_cast<std::uint32_t>(header[16] | header[17] << 8 | header[18] << 16 |
                                          static_cast<std::uint32_t>(header[19]) << 24);
    }();
    // Byte 60 is part of the disk's GUID, where any value is allowed, so the checksum is the only
    // check that can notice the flipped bit.
    edit_gpt_header(
        path, 1, [](sector_bytes& h) { h[60] ^= 1; }, crc_repair::none);
    const gpt_layout layout = layout_of(path);
    ASSERT_EQ(layout.faults.size(), 1u);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", crc);
    EXPECT_EQ(layout.faults[0],
              std::string("Primary GPT header at sector 1: header CRC32 ") + text + " does not match its bytes");
}

TEST(gpt_layout, a_changed_entry_array_fails_its_crc) {
    const std::string path = scratch_copy(disk_fixture("gpt_small.img"), "array_byte.img");
    // Sector 2 begins the primary's array, and the first sector is at byte 32 of an entry. It goes
    // from 40 to 65, still a valid start before the last sector 139, so only the array's checksum
    // gives the change away.
    write_file_bytes(path, 2 * 512 + 32, {0x41});  // the first entry's first sector
    const gpt_layout layout = layout_of(path);
    ASSERT_TRUE(layout.found);
    EXPECT_TRUE(layout.from_backup);
    ASSERT_EQ(layout.faults.size(), 1u);
    // rfind from position 0 tests for a beginning. The checksum's digits are left open, as they
    // depend on the fixture.
    EXPECT_EQ(layout.faults[0].rfind("Primary GPT header at sector 1: entry array CRC32 0x", 0), 0u)
        << layout.faults[0];
    expect_partitions(layout, small_partitions);
}

TEST(gpt_layout, with_both_headers_damaged_there_is_no_table) {
    const std::string path = scratch_copy(disk_fixture("gpt_small.img"), "both.img");
    edit_gpt_header(
        path, 1, [](sector_bytes& h) { h[0] = 'X'; }, crc_repair::none);
    // The backup gets a different fault from the primary, with its checksum repaired, so that the
    // two messages below cannot be confused.
    edit_gpt_header(
        path, small_last_lba, [](sector_bytes& h) { put_le32(h, 84, 100); }, crc_repair::recompute);
    const gpt_layout layout = layout_of(path);
    EXPECT_FALSE(layout.found);
    EXPECT_TRUE(layout.partitions.empty());
    // Both faults are kept, the primary's first, since that is the header tried first.
    const std::vector<std::string> faults = {
        "Primary GPT header at sector 1: no \"EFI PART\" signature",
        "Backup GPT header at sector 2047: entry size 100 is not 128 times a power of two"};
    EXPECT_EQ(layout.faults, faults);

    // An image cut short loses its backup with the end.
    const std::string cut = scratch_copy(disk_fixture("gpt_small.img"), "cut.img");
    edit_gpt_header(
        cut, 1, [](sector_bytes& h) { h[0] = 'X'; }, crc_repair::none);
    // A thousand whole sectors and 100 bytes. The partial sector does not count, so the last
    // sector is 999, and that is where the backup is looked for.
    std::filesystem::resize_file(cut, 512 * 1000 + 100);
    const gpt_layout short_layout = layout_of(cut);
    EXPECT_FALSE(short_layout.found);
    ASSERT_EQ(short_layout.faults.size(), 2u);
    EXPECT_EQ(short_layout.faults[1], "Backup GPT header at sector 999: no \"EFI PART\" signature");
}

// One entry spoiled. The description names the image file, and the fault is the full message, as
// entry faults carry no header prefix.
struct entry_damage_case {
    const char* description;
    std::function<void(sector_bytes&)> change;
    std::string fault;
};

// The first entry, damaged with its CRCs made to match: it is refused, and
// the others keep their numbers.
TEST(gpt_layout, entries_outside_the_usable_sectors_are_refused_alone) {
    // Entry 0 covers sectors 40 to 139, and each case moves one end. 2015 is one past the usable
    // range. For the largest 64-bit number, last plus one would wrap to 0, so a check made with
    // that sum would let the entry through.
    const entry_damage_case cases[] = {
        {"ends_before_it_starts", [](sector_bytes& e) { put_le64(e, 40, 39); },
         "GPT entry 0: its last sector 39 comes before its first 40"},
        {"starts_in_the_header", [](sector_bytes& e) { put_le64(e, 32, 1); },
         "GPT entry 0: sectors 1 to 139 lie outside the usable sectors 34 to 2014"},
        {"ends_in_the_backup", [](sector_bytes& e) { put_le64(e, 40, 2015); },
         "GPT entry 0: sectors 40 to 2015 lie outside the usable sectors 34 to 2014"},
        {"ends_at_the_largest_sector", [](sector_bytes& e) { put_le64(e, 40, ~0ull); },
         "GPT entry 0: sectors 40 to 18446744073709551615 lie outside the usable sectors 34 to 2014"},
    };
    for (const entry_damage_case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::string path = scratch_copy(disk_fixture("gpt_small.img"), std::string(c.description) + ".img");
        // Only the primary's array is changed; the backup keeps the sound entry, so reading it by
        // mistake would give three partitions.
        edit_gpt_entry(path, 1, 0, c.change);
        const gpt_layout layout = layout_of(path);
        ASSERT_TRUE(layout.found);
        // A bad entry does not condemn the table: the primary stays in use even though the backup
        // has a good copy.
        EXPECT_FALSE(layout.from_backup);
        EXPECT_EQ(layout.faults, std::vector<std::string>{c.fault});
        // The refused entry still uses up number 1, so the others remain 2 and 3 and a partition's
        // number does not depend on its neighbour's damage.
        expect_partitions(layout, {small_partitions[1], small_partitions[2]});
    }
}

TEST(gpt_layout, an_image_too_small_for_a_table_has_none) {
    struct row {
        const char* description;
        std::uint64_t size;
        std::size_t faults;
    };
    // With 512 or 700 bytes there is no whole sector 1. With 1024 bytes sector 1 is also the last,
    // the place of both headers. Each size must give one fault, not one for each header.
    for (const row& r : {row{"one sector", 512, 1}, row{"two sectors", 1024, 1}, row{"half a header", 700, 1}}) {
        SCOPED_TRACE(r.description);
        const std::string path = scratch_path("tiny.img");
        // The boot record does promise a GUID table, so the image is turned down for its size or
        // missing header. Whatever resize_file adds reads as zeros and holds no signature.
        write_boot_record(path, 0, {{0xEE, 1, 0xFFFFFFFFu}});
        std::filesystem::resize_file(path, r.size);
        const gpt_layout layout = layout_of(path);
        EXPECT_FALSE(layout.found);
        EXPECT_EQ(layout.faults.size(), r.faults);
    }
}

}  // namespace
