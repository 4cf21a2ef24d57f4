// XFS and Btrfs volumes in the modern window: a Btrfs volume's subvolumes and
// snapshots are folders of its tree, and the partition page names each file
// system as its users know it, with the label, the UUID and (Btrfs) the default
// subvolume as the tools on Linux give them. Screenshots of each.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/views/win32/selection_fixture.h"

namespace {

std::string text_of_file(const std::string& fixture, const std::string& name) {
    std::ifstream in(test_env::fixture_file(fixture, name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string first_line_of(const std::string& fixture, const std::string& name) {
    const std::string text = text_of_file(fixture, name);
    return text.substr(0, text.find('\n'));
}

class linux_volume_window : public selection_fixture {
protected:
    // The frame on one image; the name its one volume shows as.
    std::string open_volume(const std::string& fixture, const std::string& image) {
        mode = program_mode::modern;
        open_images({test_env::fixture_file(fixture, image)}, frame_visibility::shown);
        run_until_idle();
        const std::vector<std::string> volumes = child_texts(root());
        EXPECT_EQ(volumes.size(), 1u);
        return volumes.empty() ? std::string() : volumes.front();
    }
    // The details page of the volume's row among all volumes.
    std::map<std::string, std::string> partition_page(const std::string& volume, const std::string& picture) {
        show_folder({});
        set_row_selected(volume, true);
        focus(frame->item_list());
        std::map<std::string, std::string> lines;
        with_sheet(volume, [&](HWND sheet) {
            ASSERT_EQ(page_count(sheet), 2);
            lines = page_lines(show_page(sheet, 1));
            save(sheet, picture);
        });
        return lines;
    }
    static void save(HWND window, const std::string& name) {
        shell_test::save_settled_picture(window, shell_test::output_folder("fs_window") + "\\" + name + ".bmp");
    }
};

TEST_F(linux_volume_window, an_xfs_volume_is_named_xfs_with_its_label_and_uuid) {
    const std::string volume = open_volume("xfs_images", "features.img");
    ASSERT_FALSE(volume.empty());
    show_folder({volume});
    const std::vector<std::string> names = list_names();
    for (const char* name : {"forms", "sub", "fragmented", "sparse"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    save(frame->handle(), "xfs_volume");
    const auto lines = partition_page(volume, "xfs_partition_page");
    EXPECT_EQ(lines.at("File system:"), "XFS");
    EXPECT_EQ(lines.at("Label:"), "Rocky root");
    EXPECT_EQ(lines.at("UUID:"), first_line_of("xfs_images", "features.uuid"));
    EXPECT_EQ(lines.count("Default subvolume:"), 0u);
    close();
}

TEST_F(linux_volume_window, a_btrfs_volume_shows_its_subvolumes_as_folders_and_names_its_default) {
    const std::string volume = open_volume("btrfs_images", "zstd.img");
    ASSERT_FALSE(volume.empty());
    // The top level's folders as the kernel's mount with subvolid=5 lists them:
    // plain ones, the subvolume home and its two snapshots.
    std::vector<std::string> folders;
    std::istringstream manifest(text_of_file("btrfs_images", "zstd.manifest"));
    for (std::string line; std::getline(manifest, line);) {
        const std::string path = line.substr(0, line.find('\t'));
        if (path.find('/') == std::string::npos && line.compare(path.size(), 3, "\td\t") == 0) folders.push_back(path);
    }
    ASSERT_FALSE(folders.empty());
    std::vector<std::string> shown = child_texts(expand_path({volume}));
    std::sort(folders.begin(), folders.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, folders);
    // A subvolume inside a subvolume is a folder of its own too.
    const std::vector<std::string> in_home = child_texts(expand_path({volume, "home"}));
    EXPECT_NE(std::find(in_home.begin(), in_home.end(), "nested"), in_home.end());
    show_folder({volume, "home-snapshot"});
    const std::vector<std::string> in_snapshot = list_names();
    EXPECT_NE(std::find(in_snapshot.begin(), in_snapshot.end(), "doomed"), in_snapshot.end())
        << "the snapshot keeps what was deleted after it";
    show_folder({volume});
    save(frame->handle(), "btrfs_subvolumes");

    const auto lines = partition_page(volume, "btrfs_partition_page");
    EXPECT_EQ(lines.at("File system:"), "Btrfs");
    EXPECT_EQ(lines.at("Label:"), "zstd");
    EXPECT_EQ(lines.at("UUID:"), first_line_of("btrfs_images", "zstd.uuid"));
    // As `btrfs subvolume get-default` said: "ID 258 gen 9 top level 256 path home/nested".
    std::istringstream told(first_line_of("btrfs_images", "zstd.default"));
    std::string id_word, id, word, path;
    told >> id_word >> id;
    while (told >> word)
        if (word == "path") told >> path;
    EXPECT_EQ(lines.at("Default subvolume:"), path + " (ID " + id + ")");
    close();
}

}  // namespace
