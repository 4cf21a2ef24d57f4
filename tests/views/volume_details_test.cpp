// The partition page's facts from the superblocks of volumes mke2fs made, one of
// each kind (the ext4 one's label fills its 16 bytes, with no NUL after it),
// against what dumpe2fs says of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tests/support/test_env.h"
#include "views/volume_details.h"

namespace {

std::string fixture(const std::string& name) { return test_env::tmp_dir() + "/views_details/" + name; }

std::map<std::string, std::string> facts_of(const std::string& kind) {
    std::map<std::string, std::string> facts;
    std::ifstream in(fixture(kind + ".txt"));
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) facts[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return facts;
}

superblock_image superblock_of(const std::string& image) {
    superblock_image superblock{};
    std::ifstream in(fixture(image), std::ios::binary);
    in.seekg(superblock_offset);
    in.read(reinterpret_cast<char*>(superblock.data()), superblock.size());
    EXPECT_TRUE(in) << image;
    return superblock;
}

TEST(volume_details, name_the_kind_and_read_what_dumpe2fs_reads) {
    for (const char* kind : {"ext2", "ext3", "ext4"}) {
        SCOPED_TRACE(kind);
        const auto facts = facts_of(kind);
        ASSERT_EQ(facts.size(), 5u);
        const volume_details details = volume_details_of(superblock_of(std::string(kind) + ".img"));
        EXPECT_EQ(details.file_system, kind);
        EXPECT_EQ(details.label, facts.at("label"));
        EXPECT_EQ(details.uuid, facts.at("uuid"));
        EXPECT_EQ(details.block_size, std::stoul(facts.at("block_size")));
        EXPECT_EQ(details.size_bytes, std::stoull(facts.at("blocks")) * details.block_size);
        EXPECT_EQ(details.free_bytes, std::stoull(facts.at("free")) * details.block_size);
    }
}

}  // namespace
