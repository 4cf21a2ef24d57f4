// Modern mode's window as an Explorer user reads it, in the real frame on an
// ext4 volume labelled "data" and an unlabelled ext2 one whose journal needs a
// recovery it cannot have: volumes by label, size and kind with their free
// space, types and icons from the shell by extension, sizes in words and a
// folder's content counted, the context menu's order, Help's Read me, the
// volume's warning told once, and Ctrl+O's images leaving the folder shown.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "resources/resource_ids.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/selection_fixture.h"

namespace {

// Both the images and the text files with expected numbers lie in this one folder below the test's
// temporary directory.
std::string names_file(const std::string& name) { return test_env::tmp_dir() + "\\views_names\\" + name; }

// Reads the decimal number at the start of a fixture's text file. A file that cannot be opened or
// starts with no number gives 0 and no error here, so a lost number shows only in the comparison
// that uses it.
std::uint64_t number_in(const std::string& name) {
    std::ifstream in(names_file(name));
    std::uint64_t n = 0;
    in >> n;
    return n;
}

// Puts the user's own thousands separator between groups of three digits, counted from the right.
// 1073741824 has ten digits, so separators go in front of the digits at index 1, 4 and 7, where 9,
// 6 and 3 digits are left: 1,073,741,824 where the separator is a comma.
std::string grouped(std::uint64_t n) {
    wchar_t separator[8] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, 8);
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Without the check on i, a number whose length is a multiple of three, such as 300, would
        // start with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += utf8_of(separator);
        out += digits[i];
    }
    return out;
}

// The text comes from the shell's formatter, so rounding and decimal sign follow the machine the
// test runs on; 67108864 bytes read "64.0 MB" in an English locale.
std::string short_size(std::uint64_t bytes) {
    wchar_t text[64] = {};
    StrFormatByteSizeW(static_cast<LONGLONG>(bytes), text, 64);
    return utf8_of(text);
}

// The type the registry gives an extension: its class's own name.
std::string registry_type_of(const wchar_t* extension) {
    // Two lookups are needed: the default value of the extension's key names a class, such as
    // txtfile, and the default value of that class's key is the readable type. If either is absent
    // the result is empty, which the callers take as "not typed".
    wchar_t file_class[128] = {};
    DWORD size = sizeof file_class;
    if (RegGetValueW(HKEY_CLASSES_ROOT, extension, nullptr, RRF_RT_REG_SZ, nullptr, file_class, &size) != ERROR_SUCCESS)
        return {};
    wchar_t name[256] = {};
    // The size goes in and out: the first call left the byte length of the class name in it, so it
    // has to be set again to the whole of the second buffer. It counts bytes, not characters.
    size = sizeof name;
    if (RegGetValueW(HKEY_CLASSES_ROOT, file_class, nullptr, RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS)
        return {};
    return utf8_of(name);
}

// Reads the title by the wide call and hands it on as UTF-8, so that it compares with the tests'
// narrow strings. A title beyond 511 characters is cut.
std::string wide_text_of(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return utf8_of(text);
}

// .txt files typed as Windows types them, for the test's user: Wine's own
// registry gives the class a name but no extension its class.
class text_files_typed {
public:
    // Where .txt already leads to a type name nothing is written, and both flags stay false, so
    // the destructor leaves the machine's own association alone.
    text_files_typed() {
        if (!registry_type_of(L".txt").empty()) return;
        HKEY key = nullptr;
        DWORD made = 0;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L".txt", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, &made) !=
            ERROR_SUCCESS)
            return;
        // Whether the key was made here or was there before without a usable type decides what the
        // destructor may remove.
        made_key_ = made == REG_CREATED_NEW_KEY;
        // The byte count of a REG_SZ value includes its terminating null, which sizeof on the
        // literal does too: 8 wide characters of 2 bytes, 16 in all.
        set_ = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"txtfile"), sizeof L"txtfile") ==
               ERROR_SUCCESS;
        RegCloseKey(key);
    }
    // Takes back only what the constructor added: a key made here goes whole, while a key that was
    // there before stays and loses just its default value.
    ~text_files_typed() {
        if (made_key_)
            RegDeleteKeyW(HKEY_CLASSES_ROOT, L".txt");
        else if (set_)
            RegDeleteKeyValueW(HKEY_CLASSES_ROOT, L".txt", nullptr);
    }
    // A copy would carry the same flags, and the first of the two to go would remove the type
    // while the other still needs it.
    text_files_typed(const text_files_typed&) = delete;
    text_files_typed& operator=(const text_files_typed&) = delete;

private:
    bool made_key_ = false;
    bool set_ = false;
};

// Reads the list, the tree and the column header back through window messages, so the tests
// compare what the controls hold and not the program's own data.
class names_window : public selection_fixture {
protected:
    // As a member it is built before the test's body opens a window, so .txt has its type by the
    // time the list asks for one, and it is undone after the body ends.
    text_files_typed typed;
    // The order of the two images matters: the tests expect names.img as Harddisk0_Partition1 and
    // dirty.img as Harddisk1_Partition1.
    void open_names() {
        mode = program_mode::modern;
        open_images({names_file("names.img"), names_file("dirty.img")}, frame_visibility::shown);
        // The command is only posted, so the view changes while run_until_idle serves the
        // messages; cells and titles are read after that.
        post_command(ID_VIEW_DETAILS);
        run_until_idle();
    }
    HWND list() const { return frame->item_list(); }
    // Column 0 is the item itself, 1 and up its subitems. The wide message is sent by name because
    // the ListView_GetItemText macro follows the build's UNICODE setting, while this buffer is
    // always wide.
    std::string cell(int index, int column) const {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list(), LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return utf8_of(text);
    }
    // Finds the row by its name first, so a test does not depend on the sort order.
    std::string cell(const std::string& row, int column) const { return cell(list_index_of(row), column); }
    // The volumes' items as the tree shows them.
    std::vector<std::string> shown_children() const {
        // Goes from the root's first child along its siblings, so the order is the one on screen
        // and deeper folders are left out. A root without children gives an empty vector.
        std::vector<std::string> texts;
        for (HTREEITEM c = TreeView_GetChild(tree(), root()); c; c = TreeView_GetNextSibling(tree(), c)) {
            wchar_t buffer[256] = {};
            TVITEMW read{};
            read.mask = TVIF_TEXT | TVIF_HANDLE;
            read.hItem = c;
            read.pszText = buffer;
            read.cchTextMax = 256;
            SendMessageW(tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
            texts.push_back(utf8_of(buffer));
        }
        return texts;
    }
    // Gives the index kept for the row, not a picture; the tests set it against item_kind values
    // and item_kind_count.
    int icon_of(const std::string& row) const {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = list_index_of(row);
        SendMessageW(list(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }
    // The header control itself says how many columns there are, so a missing or extra one changes
    // the length of the result and fails the comparison.
    std::vector<std::string> column_titles() const {
        std::vector<std::string> titles;
        HWND header = ListView_GetHeader(list());
        for (int c = 0; c < Header_GetItemCount(header); ++c) {
            wchar_t text[64] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
            titles.push_back(utf8_of(text));
        }
        return titles;
    }
    void save(const std::string& name) {
        shell_test::save_settled_picture(frame->handle(), shell_test::output_folder("views_window") + "\\" + name + ".bmp");
    }
    // The sheet's page field, once `ready` holds of it or the time is up.
    static std::string page_field(HWND sheet, int id) {
        // One read with no wait of its own; a caller whose text comes late has to poll, as the
        // folder count below does.
        wchar_t text[256] = {};
        GetDlgItemTextW(sheet_page(sheet), id, text, 256);
        return utf8_of(text);
    }
};

TEST_F(names_window, volumes_read_by_label_size_and_kind_and_paths_keep_their_names) {
    open_names();
    // With a label, size and kind stand together in the brackets; without one, the kind leads and
    // the brackets hold the size alone.
    const std::string data = "data (64 MB ext4)";
    const std::string unlabelled = "ext2 volume (8 MB)";
    EXPECT_EQ(shown_children(), (std::vector<std::string>{data, unlabelled}));
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"My Computer", data, unlabelled}));

    // An empty path shows the root, whose list has columns of its own: type is column 1 here, but
    // column 2 inside a volume.
    show_folder({});
    EXPECT_EQ(column_titles(), (std::vector<std::string>{"Name", "Type", "Total size", "Free space"}));
    ASSERT_EQ(list_item_count(), 2);
    EXPECT_EQ(cell(0, 0), data);
    EXPECT_EQ(cell(0, 1), "ext4 file system");
    EXPECT_EQ(cell(0, 2), short_size(64u << 20));
    // The fixture's file counts free blocks and the list shows bytes, hence the factor: 1000 free
    // blocks would be 4,096,000 bytes.
    EXPECT_EQ(cell(0, 3), short_size(number_in("free_blocks.txt") * 4096));
    EXPECT_EQ(cell(1, 1), "ext2 file system");
    save("modern_my_computer_by_name");
    post_command(ID_VIEW_LARGE_ICONS);
    run_until_idle();
    // Paints whatever is still pending at once, because the pixels below are read from the window
    // itself.
    UpdateWindow(list());
    save("modern_my_computer_large_icons");
    // Each volume's picture has its usage bar: used in blue, the rest blank.
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        RECT icon{};
        // LVM_GETITEMRECT takes the wanted part of the item in `left` and then overwrites the
        // whole rectangle with client coordinates, the ones the window's DC uses as well.
        icon.left = LVIR_ICON;
        ASSERT_TRUE(SendMessageW(list(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&icon)));
        HDC dc = GetDC(list());
        int used = 0;
        int blank = 0;
        // One line of pixels is scanned, four above the picture's bottom edge, with five left out
        // at each end. A pixel of another colour counts as neither used nor blank.
        for (int x = icon.left + 5; x < icon.right - 5; ++x) {
            const COLORREF pixel = GetPixel(dc, x, icon.bottom - 4);
            if (pixel == RGB(38, 160, 218)) ++used;
            if (pixel == GetSysColor(COLOR_WINDOW)) ++blank;
        }
        ReleaseDC(list(), dc);
        EXPECT_GT(used, 0);
        EXPECT_GT(blank, used) << "both volumes are mostly free";
    }
    post_command(ID_VIEW_DETAILS);
    run_until_idle();

    // Shown by name; typed and remembered by the label the console tool takes.
    HTREEITEM docs = show_folder({"Harddisk0_Partition1", "docs"});
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(views->tree()->item_path(docs), "Harddisk0_Partition1/docs/");
    EXPECT_EQ(wide_text_of(frame->handle()), data + "/docs - Fennrook");
    EXPECT_EQ(box_lines()[1], data);
    // Opening both images and listing them under My Computer must not bring the warning yet. The
    // streamed front() is evaluated only if the check fails, so never on an empty vector.
    EXPECT_TRUE(notices.empty()) << notices.front();

    // The dirty volume says so once, in the console tool's words, when it is first shown.
    show_folder({"Harddisk1_Partition1"});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "Harddisk1_Partition1: The journal of this volume needs recovery (feature needs_recovery): it has no "
              "journal (feature has_journal) to replay, and the volume is read as it stands");
    // Leaving the dirty volume and coming back shows it a second time, and the count has to stay
    // at one.
    show_folder({"Harddisk0_Partition1"});
    show_folder({"Harddisk1_Partition1"});
    EXPECT_EQ(notices.size(), 1u) << "told once";
}

TEST_F(names_window, types_and_icons_come_from_the_shell_by_extension) {
    open_names();
    show_folder({"Harddisk0_Partition1", "docs"});
    const std::string text_type = registry_type_of(L".txt");
    // Without this stop, an empty type on both sides would let the next comparison pass.
    ASSERT_FALSE(text_type.empty()) << "the registry names .txt files";
    EXPECT_EQ(cell("readme.txt", 2), text_type);
    EXPECT_EQ(cell("to_readme", 2), "Symbolic link");
    EXPECT_EQ(cell("pipe", 2), "Named pipe");
    // The Linux mode stays in Attributes.
    EXPECT_EQ(cell("pipe", 4).substr(0, 1), "f");
    show_folder({"Harddisk0_Partition1"});
    EXPECT_EQ(cell("docs", 2), "File folder");
    EXPECT_EQ(cell("docs", 1), "") << "a folder's size is no size of its content";
    show_folder({"Harddisk0_Partition1", "docs"});
    // The shell's pictures come after the kinds' own, one per extension.
    EXPECT_GE(icon_of("readme.txt"), item_kind_count);
    EXPECT_NE(icon_of("readme.txt"), icon_of("picture.png"));
    EXPECT_EQ(icon_of("pipe"), static_cast<int>(item_kind::fifo));
    save("modern_types_by_extension");
    post_command(ID_VIEW_LARGE_ICONS);
    run_until_idle();
    save("modern_types_large_icons");
}

TEST_F(names_window, sheets_give_sizes_in_words_and_count_a_folder) {
    open_names();
    show_folder({"Harddisk0_Partition1", "docs"});
    // Properties is about the control that has the focus, so the list gets it before a row is
    // selected.
    focus(list());
    set_row_selected("big.bin", true);
    post_command(ID_PROPERTIES);
    // The sheet opens while messages are served, so the command is posted first and the lambda
    // then works the sheet. An ASSERT in the lambda leaves only the lambda; the test goes on after
    // it.
    while_serving([&] {
        HWND sheet = wait_for_sheet("big.bin");
        ASSERT_NE(sheet, nullptr);
        // 1u << 30 is 1,073,741,824 bytes, exactly 1.00 GB, followed by the full count with the
        // user's separator.
        EXPECT_EQ(page_field(sheet, IDC_PAGE_SIZE), "1.00 GB (" + grouped(1u << 30) + " bytes)");
        copy_ui_test::click(sheet, IDOK);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });

    // Deselected first, so that the next sheet is asked for one file and not for two.
    set_row_selected("big.bin", false);
    set_row_selected("readme.txt", true);
    post_command(ID_PROPERTIES);
    while_serving([&] {
        HWND sheet = wait_for_sheet("readme.txt");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(page_field(sheet, IDC_PAGE_TYPE), registry_type_of(L".txt"));
        EXPECT_EQ(page_field(sheet, IDC_PAGE_SIZE), "100 bytes");
        copy_ui_test::click(sheet, IDOK);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });

    show_folder({"Harddisk0_Partition1"});
    focus(list());
    set_row_selected("many", true);
    post_command(ID_PROPERTIES);
    while_serving([&] {
        HWND sheet = wait_for_sheet("many");
        ASSERT_NE(sheet, nullptr);
        std::string contains;
        // The count arrives after the sheet is up. This waits at most 100 times 100 ms, about ten
        // seconds, until the text is neither empty nor still counting; when time runs out the last
        // text fails the comparison below and is shown there.
        for (int i = 0; i < 100; ++i) {
            contains = page_field(sheet, IDC_PAGE_CONTAINS);
            if (!contains.empty() && contains.find("counting") == std::string::npos) break;
            Sleep(100);
        }
        EXPECT_EQ(contains, "300 files, 2 folders");
        // Read only after the loop, as the size belongs to the content that had to be counted
        // first.
        EXPECT_EQ(page_field(sheet, IDC_PAGE_SIZE), grouped(number_in("many_bytes.txt")) + " bytes");
        EXPECT_EQ(page_field(sheet, IDC_PAGE_TYPE), "File folder");
        copy_ui_test::save_picture(sheet, "modern_folder_sheet_counted");
        copy_ui_test::click(sheet, IDOK);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });
}

TEST_F(names_window, a_folders_menu_opens_it_first_and_ends_with_properties) {
    open_names();
    show_folder({"Harddisk0_Partition1"});
    focus(list());
    set_row_selected("docs", true);
    right_click_list("docs", [&] {
        HWND window = wait_for_menu();
        ASSERT_NE(window, nullptr);
        // A popup menu's window gives the menu it shows in answer to MN_GETHMENU; the items can
        // then be asked for by position.
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(ID_OPEN_FOLDER));
        // FALSE asks for the default item's command and not its position, so it compares with an
        // ID.
        EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(ID_OPEN_FOLDER)) << "Open in bold";
        EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), static_cast<UINT>(ID_PROPERTIES));
        copy_ui_test::save_picture(frame->handle(), "modern_folder_context_menu");
        choose_menu_letter('o');
    });
    run_until_idle();
    // The path proves that the letter ran the folder's Open. The list now shows docs, which is
    // where the next row is found.
    EXPECT_EQ(views->tree()->item_path(views->current_item()), "Harddisk0_Partition1/docs/");

    // The menu is put back as it was: a file's has no folder Open, and Properties still ends it.
    set_row_selected("readme.txt", true);
    right_click_list("readme.txt", [&] {
        HWND window = wait_for_menu();
        ASSERT_NE(window, nullptr);
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            EXPECT_NE(GetMenuItemID(menu, i), static_cast<UINT>(ID_OPEN_FOLDER));
        EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), static_cast<UINT>(ID_PROPERTIES));
        close_menu();
    });

    // Help's Read me looks in the program's folder, where no README.txt lies beside a test.
    HMENU bar = GetMenu(frame->handle());
    // Help is taken by position, as the last menu of the bar.
    HMENU help = GetSubMenu(bar, GetMenuItemCount(bar) - 1);
    EXPECT_EQ(GetMenuItemID(help, 0), static_cast<UINT>(ID_HELP_README));
    post_command(ID_HELP_README);
    run_until_idle();
    // Stops the test here if no notice came, since back() must not be called on an empty vector.
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.back().find("README.txt is not in the program's folder"), std::string::npos) << notices.back();
}

TEST_F(names_window, images_opened_later_leave_the_folder_shown) {
    mode = program_mode::modern;
    open_images({names_file("names.img")}, frame_visibility::shown);
    show_folder({"Harddisk0_Partition1", "docs"});
    // The second image is added while docs is the current folder; the checks want two volumes in
    // the tree and both tree and list still at docs.
    views->add_images({names_file("dirty.img")});
    run_until_idle();
    EXPECT_EQ(child_texts(root()).size(), 2u);
    EXPECT_EQ(views->tree()->item_path(views->current_item()), "Harddisk0_Partition1/docs/");
    EXPECT_NE(list_index_of("readme.txt"), -1);
}

}  // namespace
