// The partition page's facts, as the scan's mounted volume gives them, for
// volumes mke2fs made, one of each kind (the ext4 one's label fills its 16
// bytes, with no NUL after it), against what dumpe2fs says of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "tests/support/test_env.h"
#include "views/disk_scan.h"
#include "views/file_system_mounts.h"
#include "views/view_policy.h"
#include "views/volume_list.h"
#include "volume/mounted_volume.h"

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

// The facts of the one volume on the image, as the property page asks for them.
volume_facts page_facts_of(const std::string& image) {
    image_device_api api({fixture(image)}, program_mode::modern);
    const mount_registry mounts = file_system_mounts(program_mode::modern);
    disk_list disks;
    volume_list volumes;
    std::vector<std::string> reports;
    const error_report report = [&](const std::string& text) { reports.push_back(text); };
    scan_disks(api, view_policy_for(program_mode::modern), mounts.factory(), disks, report);
    scan_partitions(disks, volumes, report);
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(volumes.size(), 1u) << image;
    if (volumes.size() != 1) return {};
    return volumes[0].volume->facts();
}

TEST(volume_details, name_the_kind_and_read_what_dumpe2fs_reads) {
    for (const char* kind : {"ext2", "ext3", "ext4"}) {
        SCOPED_TRACE(kind);
        const auto facts = facts_of(kind);
        ASSERT_EQ(facts.size(), 5u);
        const volume_facts details = page_facts_of(std::string(kind) + ".img");
        EXPECT_EQ(details.kind, kind);
        EXPECT_EQ(details.label, facts.at("label"));
        EXPECT_EQ(details.uuid, facts.at("uuid"));
        EXPECT_EQ(details.block_size, std::stoul(facts.at("block_size")));
        EXPECT_EQ(details.size_bytes, std::stoull(facts.at("blocks")) * details.block_size);
        EXPECT_EQ(details.free_bytes, std::stoull(facts.at("free")) * details.block_size);
    }
}

}  // namespace
