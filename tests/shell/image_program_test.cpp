// The real fennrook-image.exe, modern by default, as a child process: what it
// tells in plain boxes (an image argument that cannot be opened, a damaged
// folder); File > Open image... and drops are in the views' window tests.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/notice_box.h"
#include "resources/resource_ids.h"
#include "shell/app_settings.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The real program writes its settings under the real key: none before, none after.
class clean_real_key {
public:
    // Clearing first as well means settings left behind by a run that was cut short cannot change
    // how the child starts.
    clean_real_key() { remove(); }
    ~clean_real_key() { remove(); }
    clean_real_key(const clean_real_key&) = delete;
    clean_real_key& operator=(const clean_real_key&) = delete;

private:
    static void remove() {
        // The result is ignored here and below, as a key that is not there is just the state
        // wanted.
        RegDeleteTreeA(HKEY_CURRENT_USER, app_settings::default_key_path);
        // RegDeleteKeyA refuses a key that still has subkeys, so it has to come after the tree
        // delete.
        RegDeleteKeyA(HKEY_CURRENT_USER, app_settings::default_key_path);
    }
};

// The quotes keep a path with spaces, such as the one ending in "a folder", one argument. A path
// must not end in a backslash, which would escape the closing quote under the usual C runtime
// rules.
std::string quoted(const std::string& path) { return "\"" + path + "\""; }

bool of_process(HWND window, DWORD process) {
    // Stays 0 if the window has gone since it was listed, so such a window does not match a
    // running child.
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == process && IsWindowVisible(window);
}

// "#32770" is the system's class for dialogs, message boxes among them. A longer class name is cut
// to 15 characters and still cannot compare equal to these six.
bool is_dialog(HWND window) {
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    return lstrcmpA(class_name, "#32770") == 0;
}

// A box of the program with this caption, once it shows; null if none comes in time.
HWND wait_for_box(DWORD process, const std::string& caption, int timeout_ms = 10000) {
    // The process is checked first, so a box with the same caption from another program, or from a
    // test run going on beside this one, is not taken for the child's.
    return shell_test::wait_for_top_level(
        [&](HWND window) {
            return of_process(window, process) && is_dialog(window) && shell_test::window_text(window) == caption;
        },
        timeout_ms);
}

// The tests also use this to show that no box comes: null is then the good result, and it costs
// the whole timeout, which is why those calls pass a short one.
HWND wait_for_notice(DWORD process, int timeout_ms = 10000) {
    return wait_for_box(process, kit::notice_caption, timeout_ms);
}

// EnumChildWindows visits children of children too, so the control may sit at any depth in the
// frame. The first match is returned, or null if there is none.
HWND child_of_class(HWND parent, const char* wanted) {
    // The callback is a plain function pointer and cannot capture, so the wanted name and the
    // result travel together through its one LPARAM.
    struct search {
        const char* wanted;
        HWND found;
    } s{wanted, nullptr};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<search*>(data);
            char class_name[32] = {};
            GetClassNameA(window, class_name, sizeof class_name);
            if (lstrcmpA(class_name, s.wanted) != 0) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// A plain box: OK and no question; its picture saved, its text returned, answered with OK.
std::string answer_notice(HWND box, const std::string& picture) {
    // The text has to be read before the box is answered, as its controls are gone afterwards.
    const std::string text = shell_test::message_box_text(box);
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr) << "an OK button";
    EXPECT_EQ(GetDlgItem(box, IDYES), nullptr) << "no question";
    EXPECT_EQ(GetDlgItem(box, IDNO), nullptr) << "no question";
    shell_test::save_settled_picture(box, shell_test::output_folder("modern-messages") + "\\" + picture + ".bmp");
    // Posted, so the test does not wait inside the child's handling of it. The message has the
    // form of a real click: the button's id and BN_CLICKED in wParam, the button's handle in
    // lParam.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    // Waits up to 100 times 50 ms, 5 seconds, for the box to go. If it stays, the test is marked
    // failed but the text is still returned for the caller's checks.
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
    EXPECT_FALSE(IsWindow(box)) << "OK closes it";
    return text;
}

// The items under My Computer: one a volume.
std::size_t volume_count(HWND tree) {
    // Item handles pass as plain numbers in the message's parameters and result, so this works on
    // a tree in another process, where a message taking a pointer to our memory would not.
    const LPARAM root = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    std::size_t count = 0;
    // Follows the direct children only, from the first through each next sibling until 0 comes
    // back; what lies inside a volume is not counted.
    for (LPARAM item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, root); item;
         item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, item))
        ++count;
    return count;
}

// Nothing here makes the images: they must already be in the views folder under tmp_dir.
std::string views_image(const std::string& name) { return test_env::native_path(test_env::tmp_dir() + "/views/" + name); }

// A missing file, a folder and a text file among the images: one plain message
// names each with its reason; the good images open all the same, after them too.
TEST(image_program, images_that_cannot_be_opened_are_named_in_one_message_and_the_others_open) {
    // Declared before the child so that it is destroyed after it: the key is removed once the
    // child has closed or been told to end.
    clean_real_key key;
    const std::string dir = test_env::tmp_dir() + "/image_arguments";
    // Makes sure that missing.img really is missing, whatever an earlier run left; a folder that
    // is not there is no error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/a folder");
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before the child starts.
    std::ofstream(dir + "/notes.txt") << "These are notes, not a disk image.\n";
    const std::string missing = test_env::native_path(dir + "/missing.img");
    const std::string folder = test_env::native_path(dir + "/a folder");
    const std::string notes = test_env::native_path(dir + "/notes.txt");
    const std::string bare = views_image("bare.img");
    const std::string two = views_image("two_linux_one_fat.img");
    // Bad and good paths alternate, so a program that stopped at the first bad one would show too
    // few volumes below. FENNROOK_IMAGE_EXE must be a string literal, as it is joined to its
    // neighbours when compiled.
    shell_test::child_process program("\"" FENNROOK_IMAGE_EXE "\" " + quoted(missing) + " " + quoted(bare) + " " +
                                      quoted(folder) + " " + quoted(notes) + " " + quoted(two));
    ASSERT_TRUE(program.started());
    HWND box = wait_for_notice(program.id());
    ASSERT_NE(box, nullptr) << "one plain message at start";
    const std::string text = answer_notice(box, "image_arguments");
    // Each piece is looked for on its own, so the order of the entries is not checked. The last
    // piece ends in mid-sentence, leaving the words after it free.
    for (const std::string& line : std::initializer_list<std::string>{
             std::string("Fennrook could not open the following:\n\n"),
             missing + "\n    The file does not exist.\n\n",
             folder + "\n    This is a folder, not a disk image file.\n\n",
             notes + "\n    No ext2, ext3 or ext4 volume was found in it.\n\n",
             std::string("The other volumes are shown. To open an image, choose File > Open image... or drop "),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find(bare), std::string::npos) << "the good images are no problem";
    EXPECT_EQ(text.find(two), std::string::npos) << "the good images are no problem";
    EXPECT_EQ(text.find("PhysicalDrive"), std::string::npos) << text;
    HWND frame = program.wait_for_frame();
    // ASSERT leaves the test here, so no message goes to a null window; the destructors still end
    // the child and clear the key.
    ASSERT_NE(frame, nullptr);
    HWND tree = child_of_class(frame, WC_TREEVIEWA);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(volume_count(tree), 3u) << "bare.img's volume and the two of two_linux_one_fat.img";
    EXPECT_EQ(wait_for_notice(program.id(), 1000), nullptr) << "no second box";
    shell_test::save_settled_picture(frame, shell_test::output_folder("modern-messages") + "\\image_arguments_frame.bmp");
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // A program that does not close in time gives nullopt, which is not equal to 1 either, so a
    // hang fails here too.
    EXPECT_EQ(program.wait(), 1u) << "the program ran on and closed normally";
}

// A folder whose listing breaks part way, visited twice: one plain message on
// each visit, naming the folder, and the rows read before the damage listed.
TEST(image_program, a_damaged_folder_is_told_once_per_visit) {
    clean_real_key key;
    const std::string image =
        test_env::native_path(test_env::data_dir() + "/ext2-corpus/root_size_beyond_its_blocks.img");
    shell_test::child_process program("\"" FENNROOK_IMAGE_EXE "\" " + quoted(image));
    ASSERT_TRUE(program.started());
    HWND frame = program.wait_for_frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wait_for_notice(program.id(), 1500), nullptr) << "nothing to tell before the folder is visited";
    HWND tree = child_of_class(frame, WC_TREEVIEWA);
    HWND list = child_of_class(frame, WC_LISTVIEWA);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(list, nullptr);
    // Both handles are used again on the second visit, so they rely on the program keeping these
    // tree items.
    const LPARAM root = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    const LPARAM partition = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, root);
    ASSERT_NE(partition, 0);
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        // Posted because the selection brings up a box: a sent message might not return until that
        // box is answered, and it is this thread that answers it further down.
        PostMessageA(tree, TVM_SELECTITEM, TVGN_CARET, partition);
        HWND box = wait_for_notice(program.id());
        ASSERT_NE(box, nullptr);
        // The list can answer while the box is open, since a box's own message loop still delivers
        // messages to the other windows of its thread.
        EXPECT_GT(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0) << "the rows read are listed beside the box";
        if (visit == 1)
            shell_test::save_settled_picture(frame,
                                             shell_test::output_folder("modern-messages") + "\\damaged_folder_frame.bmp");
        const std::string text = answer_notice(box, "damaged_folder_visit_" + std::to_string(visit));
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with this line.
        EXPECT_EQ(text.rfind("Fennrook could not read all of the folder \"Harddisk0_Partition1/\".\n\n", 0), 0u) << text;
        EXPECT_NE(text.find("The items read before the damage are listed."), std::string::npos) << text;
        EXPECT_EQ(wait_for_notice(program.id(), 1500), nullptr) << "one message a visit";
        // Moves the selection away, as selecting the item that is already selected would be no new
        // visit.
        PostMessageA(tree, TVM_SELECTITEM, TVGN_CARET, root);
        EXPECT_EQ(wait_for_notice(program.id(), 800), nullptr) << "My Computer has nothing to tell";
    }
    EXPECT_TRUE(IsWindow(frame));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.wait(), 1u);
}

}  // namespace
