// The start-up scan over disk images: which drives and volumes it keeps and
// what it reports on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "ext2/ext2_volume.h"
#include "tests/views/scan_images.h"
#include "views/disk_scan.h"
#include "views/error_texts.h"

namespace {

// Image names as the table gives them; two stand for special files.
std::string image_path(const std::string& name) {
    // "unreadable" and "missing" are reserved words of the tables: a row that uses one gets a path
    // that is expected to fail on opening, in two different ways. Any other name goes to
    // views_image unchanged.
    if (name == "unreadable") return unreadable_image();
    if (name == "missing") return views_image("no-such-image.img");
    return views_image(name);
}

// Both scans write to the same reports list, so its order is the order in which the messages came.
// The tests rely on that when they look at reports[0] and reports[1].
struct scan_result {
    disk_list disks;
    volume_list volumes;
    std::vector<std::string> reports;
};

// The scan as the console tool runs it: drives, then partitions.
void run_scan(image_device_api& api, scan_result& result, const partition_scan_hooks& hooks = {}) {
    const error_report report = [&](const std::string& text) { result.reports.push_back(text); };
    // The drives must come first, because scan_partitions works on the list that scan_disks fills.
    scan_disks(api, view_policy_for(program_mode::classic), ext2_volume::mount, result.disks, report);
    scan_partitions(result.disks, result.volumes, report, hooks);
}

// Order matters here: the position of a path becomes its drive number, so {"bare.img",
// "unreadable"} makes the unreadable file drive 1.
std::vector<std::string> paths_of(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const auto& name : names) paths.push_back(image_path(name));
    return paths;
}

// Compared as a whole string, spelling and punctuation included, so it can change only together
// with the text the scan builds.
const std::string not_ext2_report =
    "Error 'Can't find an ext2 filesystem., may be your filesystem corrupt.' occured while scaning disks.";

// disk_count counts the drives kept, not the drives with volumes: no_linux.img gives one drive and
// no labels.
struct scan_case {
    const char* description;
    std::vector<std::string> images;
    std::size_t disk_count;
    std::vector<std::string> labels;
    std::vector<std::string> reports;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// scan_case. Without it a failing row would be printed as raw bytes.
void PrintTo(const scan_case& c, std::ostream* os) { *os << c.description; }

class disk_scan_test : public testing::TestWithParam<scan_case> {};

TEST_P(disk_scan_test, keeps_drives_and_volumes_and_reports) {
    const scan_case& c = GetParam();
    image_device_api api(paths_of(c.images));
    scan_result result;
    run_scan(api, result);

    EXPECT_EQ(result.disks.size(), c.disk_count);
    std::vector<std::string> labels;
    for (const auto& v : result.volumes) {
        labels.push_back(v.label);
        // An entry and its owning partition must agree both ways: the partition bears the label as
        // its name and points to the very volume the entry holds.
        EXPECT_EQ(v.owner().name(), v.label);
        EXPECT_EQ(v.owner().fs(), v.volume);
    }
    // Comparing whole vectors checks the order and the absence of extras as well as the contents.
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(result.reports, c.reports);
}

// A missing drive ends the scan, so the second bare.img in that row adds nothing. An unmountable
// partition does not: its drive still counts, and the bare.img after it becomes Harddisk1 rather
// than Harddisk0.
const scan_case scan_cases[] = {
    {"bare_volume_is_partition_1", {"bare.img"}, 1, {"Harddisk0_Partition1"}, {}},
    {"fat_partition_is_passed_over",
     {"two_linux_one_fat.img"},
     1,
     {"Harddisk0_Partition2", "Harddisk0_Partition3"},
     {}},
    {"drives_in_order_until_the_list_ends",
     {"bare.img", "two_linux_one_fat.img"},
     2,
     {"Harddisk0_Partition1", "Harddisk1_Partition2", "Harddisk1_Partition3"},
     {}},
    {"missing_drive_ends_the_scan_silently", {"bare.img", "missing", "bare.img"}, 1, {"Harddisk0_Partition1"}, {}},
    {"no_drives_at_all", {}, 0, {}, {no_linux_disks_text}},
    {"drive_without_linux_partitions_is_kept", {"no_linux.img"}, 1, {}, {no_linux_disks_text}},
    {"unmountable_partition_keeps_the_drive_and_the_ones_before",
     {"unmountable_middle.img", "bare.img"},
     2,
     {"Harddisk0_Partition1", "Harddisk1_Partition1"},
     {not_ext2_report}},
};

// The description becomes part of the test's name, so it must be unique within the table and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(images, disk_scan_test, testing::ValuesIn(scan_cases),
                         [](const auto& info) { return std::string(info.param.description); });

// There is no full message in the row because its middle part comes from the system. The test
// checks only the two ends and the number of reports.
struct denied_case {
    const char* description;
    std::vector<std::string> images;
    std::size_t disk_count;
    std::vector<std::string> labels;
    bool reports_no_linux_disks;
};

void PrintTo(const denied_case& c, std::ostream* os) { *os << c.description; }

class access_denied_test : public testing::TestWithParam<denied_case> {};

// The message is the error's full text with the hint appended directly.
TEST_P(access_denied_test, ends_the_scan_with_the_administrator_hint) {
    const denied_case& c = GetParam();
    image_device_api api(paths_of(c.images));
    scan_result result;
    run_scan(api, result);

    EXPECT_EQ(result.disks.size(), c.disk_count);
    std::vector<std::string> labels;
    for (const auto& v : result.volumes) labels.push_back(v.label);
    EXPECT_EQ(labels, c.labels);

    // Fatal on purpose, since the lines below index into reports. The second report is expected
    // only when no volume was found before the denial.
    ASSERT_EQ(result.reports.size(), c.reports_no_linux_disks ? 2u : 1u);
    const std::string& denied = result.reports[0];
    // Drives are numbered from 0 and the scan stops at the denied one, so its number equals the
    // count of drives kept before it. With one drive kept, the message must name PhysicalDrive1.
    const std::string drive = std::to_string(c.disk_count);
    const std::string prefix = "Can't open physical drive '\\\\.\\PhysicalDrive" + drive + "', because: ";
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(denied.rfind(prefix, 0), 0u) << denied;
    const std::string hint = administrator_hint_text;
    // Strictly greater, so at least one character lies between prefix and hint. Being fatal, it
    // also keeps the subtraction in the next check from wrapping below zero.
    ASSERT_GT(denied.size(), prefix.size() + hint.size()) << "the system's text stands between";
    EXPECT_EQ(denied.substr(denied.size() - hint.size()), hint);
    if (c.reports_no_linux_disks) {
        EXPECT_EQ(result.reports[1], no_linux_disks_text);
    }
}

// In the first row the bare.img after the denied drive is never reached, so nothing is listed and
// the second report follows. In the second row one volume was already found, and the denial stands
// alone.
const denied_case denied_cases[] = {
    {"first_drive_denied", {"unreadable", "bare.img"}, 0, {}, true},
    {"second_drive_denied", {"bare.img", "unreadable"}, 1, {"Harddisk0_Partition1"}, false},
};

INSTANTIATE_TEST_SUITE_P(images, access_denied_test, testing::ValuesIn(denied_cases),
                         [](const auto& info) { return std::string(info.param.description); });

TEST(disk_scan, stops_after_the_largest_drive_number) {
    // Four images more than the limit, so a count of exactly max_drive_count shows that the limit
    // ended the scan and not the end of the list.
    const std::vector<std::string> images(max_drive_count + 4, views_image("no_linux.img"));
    image_device_api api(images);
    scan_result result;
    run_scan(api, result);
    EXPECT_EQ(result.disks.size(), max_drive_count);
    // One report for the whole scan, however many drives lack Linux partitions.
    EXPECT_EQ(result.reports, std::vector<std::string>{no_linux_disks_text});
}

TEST(partition_scan, hooks_see_each_volume_then_the_end_before_the_empty_report) {
    struct case_row {
        const char* description;
        std::vector<std::string> images;
        std::vector<std::string> events;
    };
    // The number after "added" is the index in the volume list, not the partition number:
    // Partition2 is the first volume kept and gets 0.
    const case_row rows[] = {
        {"two volumes",
         {"two_linux_one_fat.img"},
         {"added 0 Harddisk0_Partition2", "added 1 Harddisk0_Partition3", "listed"}},
        {"none", {"no_linux.img"}, {"listed", std::string("report ") + no_linux_disks_text}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        image_device_api api(paths_of(row.images));
        disk_list disks;
        volume_list volumes;
        std::vector<std::string> events;
        // Reports and hook calls go into one list, because only a shared list can show their order
        // relative to each other.
        const error_report report = [&](const std::string& text) { events.push_back("report " + text); };
        scan_disks(api, view_policy_for(program_mode::classic), ext2_volume::mount, disks, report);
        partition_scan_hooks hooks;
        hooks.volume_added = [&](std::size_t k, const volume_entry& v) {
            events.push_back("added " + std::to_string(k) + " " + v.label);
        };
        hooks.volumes_listed = [&] { events.push_back("listed"); };
        const std::size_t count = scan_partitions(disks, volumes, report, hooks);
        EXPECT_EQ(count, volumes.size());
        EXPECT_EQ(events, row.events);
    }
}

TEST(partition_scan, a_failing_volume_is_reported_and_the_next_one_still_added) {
    image_device_api api({views_image("two_linux_one_fat.img")});
    disk_list disks;
    volume_list volumes;
    std::vector<std::string> events;
    const error_report report = [&](const std::string& text) { events.push_back(text); };
    scan_disks(api, view_policy_for(program_mode::classic), ext2_volume::mount, disks, report);
    partition_scan_hooks hooks;
    hooks.volume_added = [&](std::size_t k, const volume_entry& v) {
        // Thrown before the push_back, so the label of Partition2 never reaches events. The scan
        // has to catch the exception itself, report it and go on to index 1.
        if (k == 0) throw ext2fs::ext2fs_error("Tree item failed");
        events.push_back(v.label);
    };
    scan_partitions(disks, volumes, report, hooks);
    const std::vector<std::string> expected = {
        "Error 'Tree item failed, may be your filesystem corrupt.' occured while scaning partitions.",
        "Harddisk0_Partition3",
    };
    EXPECT_EQ(events, expected);
}

}  // namespace
