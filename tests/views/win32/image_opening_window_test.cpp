// Images added to modern fennrook-image.exe's frame while it runs: File > Open
// image... (put into the menu at run time) with its key, and files dropped on the
// window; an image that cannot be opened is named in a plain message.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/last_error.h"
#include "resources/resource_ids.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/explorer_fixture.h"
#include "views/win32/image_opener.h"
#include "views/win32/image_path_question.h"

namespace {

std::string views_image(const std::string& name) {
    return test_env::native_path(test_env::tmp_dir() + "/views/" + name);
}

// An HDROP as the shell makes one for a drop of these files (wide names).
HGLOBAL drop_of(const std::vector<std::string>& paths) {
    std::wstring names;
    for (const std::string& p : paths) names += std::wstring(p.begin(), p.end()) + L'\0';
    names += L'\0';
    const SIZE_T size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

class image_opening : public explorer_fixture {
protected:
    image_opening() { mode = program_mode::modern; }

    void drop(const std::vector<std::string>& paths) {
        // The frame takes files: dropped ones reach it as the shell posts them.
        ASSERT_TRUE(GetWindowLongPtrA(frame->handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        PostMessageW(frame->handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of(paths)), 0);
        run_until_idle();
    }

    // Answers the file dialog with this file once it shows.
    std::unique_ptr<shell_test::box_answerer> choose_in_dialog(const std::string& path) {
        return std::make_unique<shell_test::box_answerer>(open_image_title, IDOK, [this, path](HWND dialog) {
            shell_test::save_settled_picture(dialog,
                                             shell_test::output_folder("modern-messages") + "\\open_image_dialog.bmp");
            const std::wstring wide(path.begin(), path.end());
            // The name field: the combo box of the explorer-style dialog, or the older edit.
            SetDlgItemTextW(dialog, 0x047c, wide.c_str());
            SetDlgItemTextW(dialog, 0x0480, wide.c_str());
        });
    }
};

TEST_F(image_opening, open_image_in_the_file_menu_adds_the_chosen_image_as_a_drive) {
    open_images({views_image("bare.img")}, frame_visibility::shown);
    EXPECT_EQ(child_texts(root()), std::vector<std::string>{"Harddisk0_Partition1"});
    HMENU file = GetSubMenu(frame->main_menu(), 0);
    ASSERT_NE(file, nullptr);
    char first[64] = {};
    GetMenuStringA(file, 0, first, sizeof first, MF_BYPOSITION);
    EXPECT_STREQ(first, "&Open image...\tCtrl+O");
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR}) << "then a separator";
    EXPECT_EQ(GetMenuItemCount(file), 6) << "the resource's three, Copy to... and these two";
    {
        auto answer = choose_in_dialog(views_image("two_linux_one_fat.img"));
        // As the menu does: its command posted to the frame.
        PostMessageA(frame->handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(file, 0), 0), 0);
        run_until_idle();
        answer.reset();
    }
    run_until_idle();
    EXPECT_EQ(child_texts(root()),
              (std::vector<std::string>{"Harddisk0_Partition1", "Harddisk1_Partition2", "Harddisk1_Partition3"}));
    EXPECT_EQ(list_item_count(), 3) << "My Computer's list shows the new volumes";
    EXPECT_EQ(notices, std::vector<std::string>{});
    EXPECT_EQ(reports, std::vector<std::string>{});
    save_picture("open_image_added");
    // The new drive is browsed like the others.
    HTREEITEM added = child(root(), "Harddisk1_Partition2");
    select(added);
    EXPECT_GT(list_item_count(), 0);
}

TEST_F(image_opening, ctrl_o_opens_the_file_dialog) {
    open_images({views_image("bare.img")}, frame_visibility::shown);
    SetFocus(tree());
    run_until_idle();
    {
        auto answer = choose_in_dialog(views_image("two_linux_one_fat.img"));
        INPUT keys[4] = {};
        for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
        keys[0].ki.wVk = VK_CONTROL;
        keys[1].ki.wVk = 'O';
        keys[2].ki.wVk = 'O';
        keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
        keys[3].ki.wVk = VK_CONTROL;
        keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(4, keys, sizeof(INPUT));
        run_until_idle();
        answer.reset();
    }
    run_until_idle();
    EXPECT_EQ(child_texts(root()).size(), 3u) << "the image chosen after Ctrl+O is open";
}

TEST_F(image_opening, dropped_images_are_added_and_those_that_cannot_be_opened_are_named) {
    open_images({views_image("bare.img")}, frame_visibility::shown);
    const std::string dir = test_env::tmp_dir() + "/dropped";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/a folder");
    const std::string folder = test_env::native_path(dir + "/a folder");
    const std::string missing = test_env::native_path(dir + "/gone.img");
    std::ofstream(dir + "/notes.txt") << "Not a disk.\n";
    const std::string notes = test_env::native_path(dir + "/notes.txt");
    // The text file takes no drive number: the next image is drive 1.
    drop({folder, notes, views_image("two_linux_one_fat.img"), missing});
    EXPECT_EQ(child_texts(root()),
              (std::vector<std::string>{"Harddisk0_Partition1", "Harddisk1_Partition2", "Harddisk1_Partition3"}));
    ASSERT_EQ(notices.size(), 1u) << "one message for the drop";
    EXPECT_EQ(notices[0], "Fennrook could not open the following:\n\n" + folder +
                              "\n    This is a folder, not a disk image file.\n\n" + notes +
                              "\n    No ext2, ext3 or ext4 volume was found in it.\n\n" + missing +
                              "\n    The file does not exist.\n\nThe other volumes are shown. To open an image, "
                              "choose File > Open image... or drop the image file on the window.");
    EXPECT_EQ(reports, std::vector<std::string>{});
    // A second drop takes the next drive number.
    notices.clear();
    drop({views_image("bare.img")});
    EXPECT_EQ(child_texts(root()).size(), 4u);
    EXPECT_EQ(child_texts(root()).back(), "Harddisk2_Partition1");
    EXPECT_EQ(notices, std::vector<std::string>{});
    save_picture("dropped_images_added");
}

}  // namespace

namespace {

// The computer's drives in modern mode (fennrook.exe): a drive that refuses
// access is named with the system's reason and the administrator hint, in one
// plain message, and the volumes of the drive before it are shown.
TEST_F(image_opening, a_drive_that_refuses_access_is_named_in_one_plain_message) {
    open(std::make_unique<failing_drive_api>(std::vector<std::string>{views_image("bare.img"), views_image("bare.img")},
                                             1, win32::error_access_denied));
    EXPECT_EQ(reports, std::vector<std::string>{}) << "no error box";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("Fennrook could not open the following:\n\nDrive 1 (\\\\.\\PhysicalDrive1)\n    "
                               "Access to the drive was denied.\n\n",
                               0),
              0u)
        << notices[0];
    EXPECT_NE(notices[0].find("The other volumes are shown. Reading the drives needs administrator rights: if a drive "
                              "is missing, start Fennrook with Run as administrator."),
              std::string::npos)
        << notices[0];
    EXPECT_EQ(child_texts(root()), std::vector<std::string>{"Harddisk0_Partition1"});
}

// An overlay whose backing file lies one folder up: the window names that file
// and opens it only on Yes; No, the default, refuses the image by the same path.
TEST_F(image_opening, a_parent_outside_the_images_folder_opens_only_when_the_user_says_yes) {
    const std::string top = test_env::native_path(test_env::tmp_dir() + "/vm_disks/top/chain_top.qcow2");
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        close();
        notices.clear();
        std::string asked;
        bool no_by_default = false;
        {
            shell_test::box_answerer box(image_path_question_caption, answer, [&](HWND window) {
                asked = shell_test::message_box_text(window);
                no_by_default = (GetWindowLongW(GetDlgItem(window, IDNO), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
            });
            open_images({top});
            EXPECT_TRUE(box.answered());
        }
        EXPECT_NE(asked.find(top), std::string::npos) << asked;
        EXPECT_TRUE(no_by_default);
        EXPECT_NE(asked.find("chain_middle.qcow2\n\nQCOW2 image: its parent image '"), std::string::npos) << asked;
        if (answer == IDYES) {
            EXPECT_EQ(child_texts(root()), (std::vector<std::string>{"Harddisk0_Partition1", "Harddisk0_Partition3"}));
            EXPECT_EQ(notices, std::vector<std::string>{});
        } else {
            EXPECT_EQ(child_texts(root()), std::vector<std::string>{});
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NE(notices[0].find("chain_middle.qcow2' lies outside the image's folder"), std::string::npos)
                << notices[0];
        }
    }
}

}  // namespace
