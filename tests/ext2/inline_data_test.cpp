// Inline data: file and directory content in i_block and system.data, and its damage.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ext2/directory_walk.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/modern_volume.h"

namespace {

// Builds small volumes in memory whose inodes hold their content themselves, mounts them and reads
// them back through the file reader or the directory walk. The builder puts the first 60 bytes in
// i_block and the rest in the system.data value, so sizes are picked around that border: 60 fills
// i_block, 61 needs the value, and 128 is 60 plus the 68 bytes left for a value. The damage cases
// start from one sound 100-byte file, patch bytes of its record before mounting, and compare the
// whole error text.
TEST(inline_data, file_content_from_i_block_then_system_data) {
    for (std::size_t size : {0u, 1u, 30u, 60u, 61u, 100u, 128u}) {
        SCOPED_TRACE(size);
        volume_builder builder = modern_builder();
        const std::uint32_t n = builder.new_inode();
        const std::string content = pattern(size, 3);
        builder.set_inode(n, 0100644, static_cast<std::uint32_t>(size));
        builder.set_inline(n, content);
        modern_volume mounted(builder.image());
        ext2_file_reader reader(mounted.volume(), block_caching::off);
        ASSERT_TRUE(reader.open(inode_number{n}));
        EXPECT_EQ(reader.layout(), content_layout::inline_data);
        EXPECT_EQ(read_all(mounted.volume(), n), content);
        // The guard keeps size - 7 from wrapping below zero for sizes 0 and 1. With size 100 the
        // read covers bytes 93 to 97, wholly in system.data; with size 61 it covers 54 to 58,
        // wholly in i_block.
        if (size > 10) {
            std::string part(5, '\x5A');
            reader.read(size - 7, 5, part.data());
            EXPECT_EQ(part, content.substr(size - 7, 5));
        }
    }
}

// Lays out one directory record: inode number in bytes 0 to 3, record length in 4 and 5, name
// length in 6, name from 8, numbers low byte first. Byte 7 and the padding stay zero. rec_len must
// be at least 8 plus the name's length, or the string grows past the length it states.
std::string record_bytes(std::uint32_t inode, std::uint16_t rec_len, const std::string& name) {
    std::string r(rec_len, '\0');
    for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(inode >> (8 * i));
    r[4] = static_cast<char>(rec_len & 0xFF);
    r[5] = static_cast<char>(rec_len >> 8);
    r[6] = static_cast<char>(name.size());
    r.replace(8, name.size(), name);
    return r;
}

// As mke2fs -d stores a file of holes: its size past what the inode holds.
TEST(inline_data, a_file_reads_on_past_its_inline_bytes_as_a_hole_a_folder_does_not) {
    volume_builder builder = modern_builder();
    const std::uint32_t file = builder.new_inode();
    const std::uint32_t size = 3u << 20;
    const std::string held = pattern(100, 5);
    builder.set_inode(file, 0100644, size);
    builder.set_inline(file, held);
    const std::uint32_t dir = builder.new_inode();
    builder.set_inode(dir, 040755, 200);
    // The explicit length 4 keeps the zero bytes of the parent number, which a plain literal would
    // lose. Together with the 96-byte unused record this makes 100 bytes, against the 200 the
    // inode claims.
    builder.set_inline(dir, std::string("\x02\0\0\0", 4) + record_bytes(0, 96, ""));
    modern_volume mounted(builder.image());

    EXPECT_EQ(read_all(mounted.volume(), file), held + std::string(size - held.size(), '\0'));
    ext2_file_reader reader(mounted.volume(), block_caching::off);
    ASSERT_TRUE(reader.open(inode_number{file}));
    std::string tail(10, 'x');
    // Bytes 95 to 104 straddle the end of the 100 held bytes: five come from the inode and five
    // are zeros.
    reader.read(95, 10, tail.data());
    EXPECT_EQ(tail, held.substr(95) + std::string(5, '\0'));
    const std::uint64_t block = mounted.volume().block_size();
    const auto hole = reader.find_hole(0, size, 64 * 1024);
    // The hole begins at the next block boundary, not at byte 100, because the first block still
    // has data.
    EXPECT_EQ(hole.start, block);
    EXPECT_EQ(hole.end, size);
    EXPECT_EQ(reader.find_hole(size - 1000, size, 64 * 1024).start, size) << "no hole of 64 KiB left";

    ext2_file_reader folder(mounted.volume(), block_caching::off);
    EXPECT_THROW(folder.open(inode_number{dir}), ext2fs::ext2fs_error);
}

TEST(inline_data, a_directory_lists_its_records_in_i_block_and_in_system_data) {
    volume_builder builder = modern_builder();
    const std::uint32_t a = builder.add_file("a");
    const std::uint32_t b = builder.add_file("b");
    const std::uint32_t c = builder.add_file("c");
    const std::uint32_t dir = builder.new_inode();
    // Parent, then records filling i_block to byte 60; the rest in system.data.
    std::string content = std::string("\x02\0\0\0", 4) + record_bytes(a, 16, "first") + record_bytes(0, 12, "") +
                          record_bytes(b, 28, "second");
    // The first part is 4 + 16 + 12 + 28 = 60 bytes, so "third" begins exactly where system.data
    // does; these two records add 40. The unused records, with inode 0, must not be listed.
    content += record_bytes(c, 20, "third") + record_bytes(0, 20, "");
    ASSERT_EQ(content.size(), 100u);
    builder.set_inode(dir, 040755, 100);
    builder.set_inline(dir, content);
    builder.make_directory(2, 2, {{dir, "inline"}});
    modern_volume mounted(builder.image());
    std::vector<std::string> names;
    ASSERT_TRUE(directory_walk(mounted.volume(), inode_number{dir}, [&](const directory_child& child) {
        names.push_back(child.name + ":" + std::to_string(child.inode_number));
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"first:" + std::to_string(a), "second:" + std::to_string(b),
                                               "third:" + std::to_string(c)}));
}

// An empty expected text means the read succeeds; otherwise it is the complete message, inode
// number included.
struct inline_damage_case {
    const char* name;
    std::function<void(volume_builder&, std::uint32_t n)> damage;
    std::string expected;
};

class inline_damage_test : public ::testing::TestWithParam<inline_damage_case> {};

// The damage has to come after set_inline, which writes the record it patches, and before the
// image is taken. The messages name inode 11, so the file must stay the first inode made here. Its
// value has 40 bytes at offset 24 from the entry; 68 would end at 92, the record's end, and the 69
// of one case goes a byte past it.
TEST_P(inline_damage_test, is_refused_by_name) {
    volume_builder builder = modern_builder();
    const std::uint32_t n = builder.new_inode();
    builder.set_inode(n, 0100644, 100);
    builder.set_inline(n, pattern(100));
    GetParam().damage(builder, n);
    modern_volume mounted(builder.image());
    EXPECT_EQ(read_outcome(mounted.volume(), n), GetParam().expected);
}

// The record's attribute area starts at byte 160: magic, then the entry at 164.
const inline_damage_case inline_damage_cases[] = {
    {"intact", [](volume_builder&, std::uint32_t) {}, ""},
    {"no_attribute_area_holds_i_block_alone",
     [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 160, 0); },
     "Inode 11 claims 100 bytes, more than its inline data holds (60)" + corrupt},
    // Linux reads on past the value as a hole.
    {"size_beyond_the_value", [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 4, 101); }, ""},
    {"name_past_the_record", [](volume_builder& b, std::uint32_t n) { b.put_u8(b.inode_offset(n) + 164, 200); },
     "Damaged inline data of inode 11: an attribute entry runs past the inode" + corrupt},
    {"value_past_the_record", [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 164 + 8, 69); },
     "Damaged inline data of inode 11: the system.data value runs past the inode" + corrupt},
    {"value_offset_past_the_record",
     [](volume_builder& b, std::uint32_t n) { b.put_u16(b.inode_offset(n) + 164 + 2, 0xFFFF); },
     "Damaged inline data of inode 11: the system.data value runs past the inode" + corrupt},
    {"value_in_another_inode", [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 164 + 4, 13); },
     "Damaged inline data of inode 11: the system.data value is kept in another inode" + corrupt},
    // security.selinux first: its 23-byte entry is stepped over as 24, rounded
    // up to 4, to the system.data entry after it.
    {"security_selinux_first",
     [](volume_builder& b, std::uint32_t n) {
         const std::uint64_t first = b.inode_offset(n) + 164;
         std::vector<std::uint32_t> value;  // the 40 bytes of system.data after the 20-byte entry and end marker
         // Saved before the next loop clears the area, since the value moves from offset 24 to 48.
         for (std::uint32_t i = 0; i < 40; i += 4) value.push_back(b.get_u32(first + 24 + i));
         for (std::uint32_t i = 0; i < 92; i += 4) b.put_u32(first + i, 0);
         b.put_u8(first, 7);      // name length
         b.put_u8(first + 1, 6);  // the security index
         // Value offsets count from the first entry, at byte 164 of the record: 88 + 4 = 92 puts
         // this value at the very end.
         b.put_u16(first + 2, 88);
         b.put_u32(first + 8, 4);
         b.put_bytes(first + 16, "selinux");
         b.put_u8(first + 24, 4);
         b.put_u8(first + 24 + 1, 7);
         // The second entry takes bytes 24 to 43, the zeros at 44 to 47 end the list, and the
         // value fills 48 to 87, just below the other one.
         b.put_u16(first + 24 + 2, 48);
         b.put_u32(first + 24 + 8, 40);
         b.put_bytes(first + 24 + 16, "data");
         for (std::uint32_t i = 0; i < 40; i += 4) b.put_u32(first + 48 + i, value[i / 4]);
         b.put_bytes(first + 88, std::string("s0\0\0", 4));
     },
     ""},
    {"other_attribute_first",
     [](volume_builder& b, std::uint32_t n) { b.put_u8(b.inode_offset(n) + 165, 1); },  // user.data, not system.data
     "Inode 11 claims 100 bytes, more than its inline data holds (60)" + corrupt},
};

INSTANTIATE_TEST_SUITE_P(records, inline_damage_test, ::testing::ValuesIn(inline_damage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
