// The navigation tree in the real frame on e2fsprogs-made images: the start scan's
// outcomes, children read only as items show, item paths, Up One Level and the
// damaged corpus.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base/last_error.h"
#include "resources/resource_ids.h"
#include "tests/support/test_env.h"
#include "tests/views/scan_images.h"
#include "tests/views/win32/explorer_fixture.h"
#include "views/error_texts.h"
#include "views/win32/os_version.h"

namespace {

// This is compared character for character, so the spelling has to stay equal to the text the
// program shows. The table gives it as both start and end of a report, which pins both sides of
// the message.
const std::string not_ext2_report =
    "Error 'Can't find an ext2 filesystem., may be your filesystem corrupt.' occured while scaning disks.";

// A report that starts and ends as given, with the system's words between.
struct report_pattern {
    std::string starts;
    std::string ends;
};

// One row of the start scan table. The images become drives 0, 1 and so on in list order, and an
// empty list means a machine with no drive. Partitions and reports are both compared in order, so
// a row also fixes the sequence in which the scan finds and tells things.
struct scan_case {
    const char* description;
    std::vector<std::string> images;
    std::optional<std::uint32_t> denied_drive;  // opening it fails with code 5
    std::vector<std::string> partitions;
    std::vector<report_pattern> reports;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in a failure
// instead of the raw bytes of the struct.
void PrintTo(const scan_case& c, std::ostream* os) { *os << c.description; }

// A search with rfind from position 0 can match only at the start, so it serves as a prefix test.
// "tree:tree_disk.img" loses its five-character prefix and comes from the tree fixtures, while
// "bare.img" has none and comes from the views images.
std::string image_path(const std::string& name) {
    return name.rfind("tree:", 0) == 0 ? tree_fixture_image(name.substr(5)) : views_image(name);
}

// WithParamInterface adds only the parameter, so the test class itself has to come from
// explorer_fixture.
class start_scan_outcomes : public explorer_fixture, public testing::WithParamInterface<scan_case> {};

TEST_P(start_scan_outcomes, tree_folder_box_list_and_messages) {
    const scan_case& c = GetParam();
    std::vector<std::string> paths;
    for (const auto& name : c.images) paths.push_back(image_path(name));
    // The failing device still gets the whole list of images, so the drives before the denied one
    // can be read as usual.
    if (c.denied_drive)
        open(std::make_unique<failing_drive_api>(paths, *c.denied_drive, win32::error_access_denied));
    else
        open_images(paths);

    // The checks below all start from the root item, so the test ends here without one.
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(text_of(root()), "My Computer");
    EXPECT_EQ(TreeView_GetNextSibling(tree(), root()), nullptr) << "the only top-level item";
    EXPECT_EQ(child_texts(root()), c.partitions);
    // The folder box lists the root first and then the partitions, so the expected lines are the
    // tree's texts with "My Computer" in front.
    std::vector<std::string> lines{"My Computer"};
    lines.insert(lines.end(), c.partitions.begin(), c.partitions.end());
    EXPECT_EQ(box_lines(), lines);
    EXPECT_EQ(box_selection(), 0) << "the root's line is current while the root is listed";
    EXPECT_EQ(list_item_count(), static_cast<int>(c.partitions.size())) << "the list shows the partitions";

    // The loop indexes the expected reports with the same i, so differing counts have to end the
    // test before it.
    ASSERT_EQ(reports.size(), c.reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(reports[i]);
        EXPECT_EQ(reports[i].rfind(c.reports[i].starts, 0), 0u);
        // The sizes are unsigned. A report shorter than the expected ending would make the
        // subtraction below wrap round and substr throw, so the test stops here first.
        ASSERT_GE(reports[i].size(), c.reports[i].ends.size());
        EXPECT_EQ(reports[i].substr(reports[i].size() - c.reports[i].ends.size()), c.reports[i].ends);
    }
}

// A denied drive ends the scan but keeps what was found before it: with drive 1 denied, the
// partition of drive 0 stays listed and there is one report. With drive 0 denied nothing has been
// found, so the message about missing Linux disks follows the denial. A failed mount costs only
// its own partition, and the scan goes on to the next drive.
const scan_case scan_cases[] = {
    {"no_drive", {}, std::nullopt, {}, {{no_linux_disks_text, no_linux_disks_text}}},
    {"access_denied_ends_the_scan",
     {"bare.img", "bare.img"},
     1,
     {"Harddisk0_Partition1"},
     {{"Can't open physical drive '\\\\.\\PhysicalDrive1', because: ", administrator_hint_text}}},
    {"access_denied_on_the_first_drive",
     {"bare.img"},
     0,
     {},
     {{"Can't open physical drive '\\\\.\\PhysicalDrive0', because: ", administrator_hint_text},
      {no_linux_disks_text, no_linux_disks_text}}},
    {"fat_and_two_linux_partitions",
     {"two_linux_one_fat.img"},
     std::nullopt,
     {"Harddisk0_Partition2", "Harddisk0_Partition3"},
     {}},
    {"no_linux_partition", {"no_linux.img"}, std::nullopt, {}, {{no_linux_disks_text, no_linux_disks_text}}},
    {"a_mount_that_fails",
     {"unmountable_middle.img", "tree:tree_disk.img"},
     std::nullopt,
     {"Harddisk0_Partition1", "Harddisk1_Partition1", "Harddisk1_Partition3"},
     {{not_ext2_report, not_ext2_report}}},
};

// The description becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores and wants no name twice. That is why these descriptions have no spaces.
INSTANTIATE_TEST_SUITE_P(images, start_scan_outcomes, testing::ValuesIn(scan_cases),
                         [](const auto& info) { return std::string(info.param.description); });

// The functions from here to nt_4 take the place of the system's version query. Each sets only the
// fields its case needs.
BOOL WINAPI version_fails(OSVERSIONINFOA*) { return FALSE; }
// The major version is 4, the same as for NT 4.0 below, so only the platform id can tell the two
// apart.
BOOL WINAPI windows_95(OSVERSIONINFOA* info) {
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    info->dwMajorVersion = 4;
    return TRUE;
}
// The platform is right here and the version is too low, so this case reaches the check on the
// major version.
BOOL WINAPI nt_351(OSVERSIONINFOA* info) {
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 3;
    info->dwMinorVersion = 51;
    return TRUE;
}
BOOL WINAPI nt_4(OSVERSIONINFOA* info) {
    // The system's query wants the structure's size filled in by the caller. For the ANSI
    // structure that is five 4-byte fields and a text of 128 bytes: 20 + 128 = 148.
    EXPECT_EQ(info->dwOSVersionInfoSize, 148u);
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 4;
    return TRUE;
}

using explorer_window = explorer_fixture;

// Each case opens the frame anew with its own version query on the same single image. A refused
// system leaves no root item, no disk and an empty folder box; an accepted one gives one disk and
// two box lines, the root and its partition.
TEST_F(explorer_window, the_os_check_shows_its_text_and_stops_the_scan) {
    struct os_case {
        const char* description;
        version_query query;
        std::vector<std::string> reports;
        bool scanned;
    } cases[] = {
        {"the query fails", version_fails, {os_version_unknown_text}, false},
        {"not NT", windows_95, {os_version_too_old_text}, false},
        {"NT 3.51", nt_351, {os_version_too_old_text}, false},
        {"NT 4.0", nt_4, {}, true},
    };
    for (const os_case& c : cases) {
        SCOPED_TRACE(c.description);
        // All cases share one fixture object, so the reports of the case before must go or they
        // would be counted again.
        reports.clear();
        open(std::make_unique<image_device_api>(std::vector<std::string>{views_image("bare.img")}),
             frame_visibility::hidden, c.query);
        EXPECT_EQ(reports, c.reports) << "the text it was raised with, without the system's part";
        EXPECT_EQ(root() != nullptr, c.scanned);
        EXPECT_EQ(views->disks().size(), c.scanned ? 1u : 0u);
        EXPECT_EQ(box_lines().size(), c.scanned ? 2u : 0u);
        // The frame has to be closed before the next case opens another one in the same fixture.
        close();
    }
}

TEST_F(explorer_window, children_are_read_as_items_show_and_counts_stay_fixed) {
    open_images({tree_fixture_image("tree_disk.img")}, frame_visibility::shown);
    // The streamed text is evaluated only when the assertion fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(reports.empty()) << reports.front();
    HTREEITEM first = child(root(), "Harddisk0_Partition1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(child_texts(first), tree_listing("first_root_directories.txt"))
        << "the partition showed, so its directories are in, in record order, names as their bytes";
    HTREEITEM usr = child(first, "usr");
    EXPECT_EQ(TreeView_GetChild(tree(), usr), nullptr) << "usr has not shown yet: nothing under it is read";

    // Expanding the partition makes usr visible, and that is what reads the directories under usr.
    // Its child share now exists as an item but is still hidden below usr, so nothing is read for
    // it yet.
    expand(first);
    EXPECT_EQ(child_texts(usr), tree_listing("first_usr_directories.txt"));
    HTREEITEM share = child(usr, "share");
    EXPECT_EQ(TreeView_GetChild(tree(), share), nullptr) << "one level ahead of what shows, no further";
    EXPECT_EQ(child_count(child(first, "empty")), 0) << "only . and ..: no expand button";
    EXPECT_EQ(child_count(usr), 2);

    HTREEITEM gaps = child(first, "gaps");
    std::vector<std::string> gap_names;
    for (int i = 0; i < 100; ++i) {
        // Numbers below ten get a leading zero: 7 gives "d07" and 42 gives "d42". Leaving out 83
        // makes 99 names of the 100 numbers, the count checked below.
        if (i != 83) gap_names.push_back((i < 10 ? "d0" : "d") + std::to_string(i));
    }
    EXPECT_EQ(child_texts(gaps), gap_names) << "the unused record passed over, the ones after it shown";
    EXPECT_EQ(child_count(gaps), 99);

    // Names are bytes through the ANSI calls; with the manifest's UTF-8 code page the
    // control holds, and draws, the characters those bytes spell.
    if (GetACP() == CP_UTF8) {
        wchar_t wide[64] = {};
        TVITEMW read{};
        read.mask = TVIF_TEXT | TVIF_HANDLE;
        read.hItem = child(first, "caf\xc3\xa9");
        read.pszText = wide;
        read.cchTextMax = 64;
        // The wide message returns the UTF-16 the control holds, with no conversion back to the
        // code page. An ANSI read would return the bytes again and could not show whether they
        // were understood.
        SendMessageW(tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
        // The control may point pszText at a buffer of its own instead of filling the one given,
        // so the text is read through the structure.
        EXPECT_EQ(std::wstring(read.pszText), L"caf\u00e9");
    } else {
        // Another code page is a failure and not a skip, since the check above would otherwise
        // drop out unnoticed.
        ADD_FAILURE() << "the manifest's UTF-8 code page is not in force: code page " << GetACP();
    }

    expand(usr);
    save_picture("tree_expanded_two_levels");
    EXPECT_EQ(child_texts(share), (std::vector<std::string>{"doc"}));
    EXPECT_TRUE(reports.empty());
}

// Paths are checked first at each depth, then the selection is walked back from bin to the root
// with the menu command. After each step the tree's selection and the list's container must name
// the same item.
TEST_F(explorer_window, item_paths_and_selection_show_and_up_one_level) {
    open_images({tree_fixture_image("tree_disk.img")});
    HTREEITEM usr = expand_path({"Harddisk0_Partition1", "usr"});
    HTREEITEM first = TreeView_GetParent(tree(), usr);
    HTREEITEM bin = child(usr, "bin");
    ASSERT_NE(bin, nullptr);

    const navigation_tree& glue = *views->tree();
    EXPECT_EQ(glue.item_path(root()), "");
    EXPECT_EQ(glue.item_path(first), "Harddisk0_Partition1/");
    EXPECT_EQ(glue.item_path(bin), "Harddisk0_Partition1/usr/bin/");
    // A null item gives the empty path, just as the root does.
    EXPECT_EQ(glue.item_path(nullptr), "");
    EXPECT_EQ(glue.find_volume_index(bin), std::optional<std::size_t>(0));
    // The index counts the volumes listed, not the partition numbers: Partition3 is the second
    // volume in the tree, so it gives 1. An item deeper down, such as bin above, gives the index
    // of the volume it lies on.
    EXPECT_EQ(glue.find_volume_index(child(root(), "Harddisk0_Partition3")), std::optional<std::size_t>(1));
    EXPECT_EQ(glue.find_volume_index(root()), std::nullopt);
    EXPECT_EQ(static_cast<std::uint32_t>(glue.value_of(bin)), first_inode_of("/usr/bin")) << "the item value";

    select(bin);
    EXPECT_EQ(views->current_item(), bin);
    EXPECT_EQ(views->list()->container(), bin);
    EXPECT_EQ(list_item_count(), 1) << "bin holds the file tool";
    EXPECT_EQ(shell_test::window_text(frame->list_title()), " Contents of 'Harddisk0_Partition1/usr/bin/'");

    struct up_step {
        const char* description;
        HTREEITEM shown;
    } steps[] = {{"to usr", usr}, {"to the partition", first}, {"to the root", root()}};
    // The steps depend on each other: every command starts from the item the one before selected.
    for (const up_step& s : steps) {
        SCOPED_TRACE(s.description);
        SendMessageA(frame->handle(), WM_COMMAND, ID_UP_ONE_LEVEL, 0);
        run_until_idle();
        EXPECT_EQ(TreeView_GetSelection(tree()), s.shown);
        EXPECT_EQ(views->list()->container(), s.shown);
    }
    EXPECT_EQ(frame->update_table().state_of(ID_UP_ONE_LEVEL) & kit::ui_update_table::disabled_bit,
              kit::ui_update_table::disabled_bit)
        << "the root's contents: Up One Level is disabled";
    // Sending the command straight to the frame passes by the disabled button, so the handler
    // itself has to cope with an item that has no parent.
    SendMessageA(frame->handle(), WM_COMMAND, ID_UP_ONE_LEVEL, 0);
    run_until_idle();
    EXPECT_EQ(TreeView_GetSelection(tree()), root()) << "a click that slips through on the root goes nowhere";
    EXPECT_TRUE(reports.empty());
}

// The list's rows open through the real tree: a partition row, then a directory row.
TEST_F(explorer_window, opening_rows_of_the_list_selects_them_in_the_tree) {
    open_images({tree_fixture_image("tree_disk.img")});
    HWND list = frame->item_list();
    // The assertion inside returns only from the lambda, so a row that is not found marks the test
    // failed but does not stop the lines after the call.
    const auto open_row = [&](const std::string& text) {
        LVFINDINFOA find{};
        find.flags = LVFI_STRING;
        find.psz = text.c_str();
        const int row = ListView_FindItem(list, -1, &find);
        ASSERT_GE(row, 0) << text;
        LVITEMA chosen{};
        // The mask names the state bits to change. Both are needed: the row has to be selected and
        // has to hold the focus before Enter is sent.
        chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&chosen));
        SendMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageA(list, WM_KEYUP, VK_RETURN, 0);
        run_until_idle();
    };
    open_row("Harddisk0_Partition3");
    HTREEITEM third = child(root(), "Harddisk0_Partition3");
    EXPECT_EQ(TreeView_GetSelection(tree()), third);
    // This row exists only because the step before opened the partition and filled the list with
    // its contents, so the order of the two calls matters.
    open_row("etc");
    EXPECT_EQ(TreeView_GetSelection(tree()), child(third, "etc"));
    EXPECT_EQ(shell_test::window_text(frame->list_title()), " Contents of 'Harddisk0_Partition3/etc/'");
    EXPECT_EQ(box_lines(),
              (std::vector<std::string>{"My Computer", "Harddisk0_Partition1", "Harddisk0_Partition3", "etc"}));
    EXPECT_EQ(list_item_count(), 1) << "etc holds hostname";
    EXPECT_TRUE(reports.empty());
}

// Every damaged image of the corpus through the window: the tree shown three levels
// deep and every directory item selected. Nothing may crash or hang, and every
// message is one of the table's sentences.
TEST_F(explorer_window, damaged_volumes_show_the_table_messages) {
    // Only the ending is compared, because the front of a message varies with the kind of damage.
    const std::vector<std::string> endings = {"' occured while scaning disks.", "' occured while scaning partitions.",
                                              "' occured while scaning directory.", no_linux_disks_text};
    for (const auto& file : std::filesystem::directory_iterator(test_env::data_dir() + "/ext2-corpus")) {
        if (file.path().extension() != ".img") continue;
        SCOPED_TRACE(file.path().filename().string());
        reports.clear();
        open_images({test_env::native_path(file.path().string())});
        std::vector<HTREEITEM> level{root()};
        // The walk goes level by level: the root, then the partitions, then the directories in
        // their roots. An image with no partition leaves the next level empty and ends the loop
        // early.
        for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
            std::vector<HTREEITEM> next;
            for (HTREEITEM item : level) {
                expand(item);
                select(item);
                // The limit of 200 items for a whole level keeps the test's time bounded when a
                // damaged directory yields a great many entries.
                for (HTREEITEM c = TreeView_GetChild(tree(), item); c && next.size() < 200;
                     c = TreeView_GetNextSibling(tree(), c))
                    next.push_back(c);
            }
            level = std::move(next);
        }
        for (const std::string& text : reports) {
            const bool known = std::any_of(endings.begin(), endings.end(), [&](const std::string& end) {
                // The size is checked first, since the unsigned subtraction after it would wrap
                // for a text shorter than the ending.
                return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
            });
            EXPECT_TRUE(known) << text;
        }
        close();
    }
}

}  // namespace
