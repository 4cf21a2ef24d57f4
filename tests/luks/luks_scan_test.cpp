// LUKS volumes in LVM2 logical volumes (the luks fixture's lvm-luks.img, made
// by lvm2 and cryptsetup): found and left locked by the scan, each opened
// later in its own place, and the LVM2 group inside one of them added then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "disk/luks/locked_luks_volume.h"
#include "disk/luks/volume_key.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"
#include "tests/support/test_env.h"
#include "views/disk_scan.h"
#include "views/file_system_mounts.h"

namespace {

std::string fixture(const std::string& name) { return test_env::native_path(test_env::fixture_file("luks", name)); }

std::vector<std::uint8_t> contents(const std::string& name) {
    std::ifstream in(test_env::fixture_file("luks", name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string first_line(const std::string& name) {
    const std::vector<std::uint8_t> bytes = contents(name);
    std::string line(bytes.begin(), bytes.end());
    return line.substr(0, line.find('\n'));
}

// The device-mapper name of a volume of the group named in that file.
std::string mapper_name(const char* group_file, const std::string& volume) {
    std::string doubled;
    for (const char c : first_line(group_file)) doubled += c == '-' ? std::string("--") : std::string(1, c);
    return doubled + "-" + volume;
}

std::int32_t index_named(const physical_disk& disk, const std::string& name) {
    for (std::int32_t p = 0; p < disk.partition_count(); ++p)
        if (disk.partition(p).name() == name) return p;
    return -1;
}

void expect_bytes_of(partition& part, const char* reference) {
    const std::vector<std::uint8_t> expected = contents(reference);
    ASSERT_EQ(part.size(), static_cast<std::int64_t>(expected.size()));
    std::vector<std::uint8_t> got(expected.size());
    for (std::size_t at = 0; at < got.size(); at += 1 << 20)
        ASSERT_TRUE(part.read(static_cast<std::int64_t>(at), &got[at],
                              static_cast<std::uint32_t>(std::min<std::size_t>(1 << 20, got.size() - at))));
    EXPECT_TRUE(got == expected) << reference;
}

TEST(luks_in_logical_volumes, are_found_locked_then_open_in_place_and_a_group_inside_adds_its_volumes) {
    image_device_api api({fixture("lvm-luks.img")}, program_mode::modern);
    const mount_registry mounts = file_system_mounts(program_mode::modern);
    disk_list disks;
    std::vector<std::string> asked;
    const luks_unlocker cancel = [&](const luks_unlock_request& request) -> std::optional<secure_bytes> {
        asked.push_back(request.volume_name);
        return std::nullopt;
    };
    std::vector<scan_problem> problems;
    const problem_report gather = [&](const scan_problem& p) { problems.push_back(p); };
    scan_disks(api, view_policy_for(program_mode::modern), mounts.factory(), disks, {}, gather, cancel);
    ASSERT_EQ(disks.size(), 1u);
    physical_disk& disk = disks[0];

    const std::string crypt = mapper_name("vault.vg", "crypt");
    const std::string nested = mapper_name("vault.vg", "nested");
    EXPECT_EQ(asked, (std::vector<std::string>{crypt, nested}));
    EXPECT_TRUE(problems.empty());
    const std::int32_t crypt_index = index_named(disk, crypt);
    const std::int32_t nested_index = index_named(disk, nested);
    ASSERT_GE(crypt_index, 0);
    ASSERT_GE(nested_index, 0);
    EXPECT_EQ(disk.partition(crypt_index).shown_type(), "LUKS1 encrypted volume, locked");
    EXPECT_EQ(disk.partition(nested_index).shown_type(), "LUKS2 encrypted volume, locked");
    EXPECT_EQ(disk.partition(crypt_index).location(), "/dev/" + first_line("vault.vg") + "/crypt");

    const std::string passphrase = first_line("pass.txt");
    const luks_unlocker right = [&](const luks_unlock_request& request) -> std::optional<secure_bytes> {
        asked.push_back(request.volume_name);
        return open_volume_key(request.header, request.device,
                               secure_bytes(reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()));
    };
    const std::int32_t count_before = disk.partition_count();

    // The LUKS1 volume lies in two segments out of order: its bytes come through the volume's map.
    bool unlocked = false;
    EXPECT_TRUE(unlock_later(disks, 0, crypt_index, right, gather, unlocked).empty());
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(disk.partition_count(), count_before);
    partition& opened = disk.partition(crypt_index);
    EXPECT_EQ(opened.name(), crypt);
    EXPECT_EQ(opened.shown_type(), "LUKS1 encrypted volume, ext4");
    expect_bytes_of(opened, "ext4-xts.img");

    // The LUKS2 volume holds a PV: its group's volumes follow the drive's
    // partitions, and its place is no longer a locked or a Linux volume.
    const std::vector<std::pair<std::size_t, std::int32_t>> added =
        unlock_later(disks, 0, nested_index, right, gather, unlocked);
    ASSERT_TRUE(unlocked);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(disk.partition(added[0].second).name(), mapper_name("ubuntu.vg", "root"));
    EXPECT_EQ(disk.partition(added[1].second).name(), mapper_name("ubuntu.vg", "swap"));
    EXPECT_EQ(added[0].second, count_before);
    expect_bytes_of(disk.partition(added[0].second), "ext4-root.img");
    EXPECT_TRUE(dynamic_cast<const refused_file_system*>(disk.partition(added[1].second).fs()));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].partition, "logical volume " + first_line("ubuntu.vg") + "/swap");
    const partition& holder = disk.partition(nested_index);
    EXPECT_FALSE(dynamic_cast<const locked_luks_volume*>(holder.fs()));
    EXPECT_NE(holder.type(), 0x83u);
    EXPECT_EQ(holder.shown_type(), "LUKS2 encrypted volume, LVM2 physical volume");
    EXPECT_EQ(disk.partition(crypt_index).name(), crypt);

    // Neither is locked any more: nothing is asked, nothing added.
    const std::size_t asks = asked.size();
    EXPECT_TRUE(unlock_later(disks, 0, nested_index, right, gather, unlocked).empty());
    EXPECT_FALSE(unlocked);
    EXPECT_EQ(asked.size(), asks);
    EXPECT_EQ(disk.partition_count(), count_before + 2);
}

// At the scan, with the key, the group inside the LUKS2 volume of a logical
// volume is read in the same run: the volumes of both levels are there.
TEST(luks_in_logical_volumes, open_at_the_scan_with_both_levels_of_groups) {
    image_device_api api({fixture("lvm-luks.img")}, program_mode::modern);
    const mount_registry mounts = file_system_mounts(program_mode::modern);
    disk_list disks;
    const std::string passphrase = first_line("pass.txt");
    const luks_unlocker right = [&](const luks_unlock_request& request) -> std::optional<secure_bytes> {
        return open_volume_key(request.header, request.device,
                               secure_bytes(reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()));
    };
    scan_disks(api, view_policy_for(program_mode::modern), mounts.factory(), disks, {}, [](const scan_problem&) {}, right);
    volume_list volumes;
    add_partitions(disks, 0, volumes, {});
    std::vector<std::string> labels;
    for (const volume_entry& v : volumes) labels.push_back(v.label);
    EXPECT_EQ(labels, (std::vector<std::string>{mapper_name("vault.vg", "crypt"), mapper_name("ubuntu.vg", "root")}));
}

}  // namespace
