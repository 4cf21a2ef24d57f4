// Modern mode's list and window in the real frame on a bare ext4 volume made by
// mke2fs (and the same volume as qemu-img's VHDX and QCOW2): columns fitted to
// their texts, the header's sort arrow, folders first, Explorer's sizes, the
// folder in the title bar, what is remembered in the Modern subkey, the sheet of
// several rows, a link's target and the links that open folders, and the
// partition page's file system details checked against dumpe2fs. Classic mode
// keeps its caption, sizes and single pages.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "resources/resource_ids.h"
#include "shell/modern_settings.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/selection_fixture.h"
#include "views/win32/details_page.h"

namespace {

// The partition page's "Image file:" line is compared with this exact string, so the spelling
// matters: the part added here uses backslashes.
std::string modern_file(const std::string& name) { return test_env::tmp_dir() + "\\views_modern\\" + name; }

// What dumpe2fs said of the volume: label, uuid, blocks, free, block_size.
std::map<std::string, std::string> superblock_facts() {
    // Each line is split at its first '=', so a value may hold further ones, and a line without
    // any is skipped. A file that cannot be read gives an empty map, which the partition page test
    // notices by asserting five facts before it calls at().
    std::map<std::string, std::string> facts;
    std::ifstream in(modern_file("superblock.txt"));
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) facts[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return facts;
}

// The separators are asked of the system, as a wide string, so that the expected texts follow the
// settings of the user who runs the tests. If the call fails, the zeroed buffer gives an empty
// string.
std::wstring locale_text(LCTYPE type) {
    wchar_t text[16] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16);
    return text;
}

// "1116160" with the user's thousands separator between groups of three.
std::string grouped(std::uint64_t n) {
    const std::string separator = utf8_of(locale_text(LOCALE_STHOUSAND));
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before digit i when the digits still to come are a multiple of three:
        // for 32768 that is i = 2, with three left, which gives 32 and 768. The test for i > 0
        // keeps a number of three or six digits from starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::string wide_window_text(HWND window) {
    // Read with the wide call and turned into UTF-8, so the title does not pass through the ANSI
    // code page. A title longer than 511 characters is cut.
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return utf8_of(text);
}

// Reads the list and its header with window messages, but clicks, drags and presses Enter with
// real input through SendInput. That input goes to whatever is under the cursor or has the focus,
// so the frame must be shown and a test focuses the list before it sends keys.
class modern_list : public selection_fixture {
protected:
    void open_modern(const std::string& image = "modern.img") {
        mode = program_mode::modern;
        open_images({modern_file(image)}, frame_visibility::shown);
        post_command(ID_VIEW_DETAILS);
        run_until_idle();
        // The images used with this helper hold one volume each. The assertion stands before
        // front(), which must not be called on an empty vector.
        ASSERT_EQ(child_texts(root()).size(), 1u);
        label = child_texts(root()).front();
    }
    HWND list() const { return frame->item_list(); }
    HWND header() const { return ListView_GetHeader(list()); }
    std::string cell(const std::string& row, int column) const {
        // The row is found by its name at every call, so a cell can be read after a new sort
        // without keeping row numbers. Text beyond 255 characters is cut.
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list(), LVM_GETITEMTEXTW, static_cast<WPARAM>(list_index_of(row)), reinterpret_cast<LPARAM>(&item));
        return utf8_of(text);
    }
    int column_width(int column) const { return ListView_GetColumnWidth(list(), column); }
    int text_width(const std::string& text) const {
        const std::wstring wide = wide_of(text, CP_UTF8);
        // The list measures the text in its own font. The result is the bare width of the string
        // without the cell's margins, which is why the checks add pixels to it.
        return static_cast<int>(SendMessageW(list(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    }
    int header_format(int column) const {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header(), HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        // The format also carries the column's alignment and content flags. Only the two arrow
        // bits are kept, so 0 means a column without a sort arrow.
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    }
    // A click on a column's title, as the mouse makes it.
    void click_header(int column) {
        RECT r{};
        SendMessageW(header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The header gives the rectangle in its own client coordinates, while SetCursorPos wants
        // screen coordinates.
        ClientToScreen(header(), &at);
        SetCursorPos(at.x, at.y);
        while_serving([] {
            INPUT inputs[2] = {};
            inputs[0].type = inputs[1].type = INPUT_MOUSE;
            inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            // Press and release go in one call, so no other input can come between them.
            SendInput(2, inputs, sizeof(INPUT));
            // Past the double-click time: the next click is one of its own.
            Sleep(700);
        });
    }
    // A drag of the divider after a column, by `by` pixels.
    void drag_divider(int column, int by) {
        RECT r{};
        SendMessageW(header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
        // The right edge of a RECT lies just outside the item, so one pixel less is the last one
        // inside it, where the header takes a press as a grip on the divider.
        POINT at{r.right - 1, (r.top + r.bottom) / 2};
        ClientToScreen(header(), &at);
        SetCursorPos(at.x, at.y);
        while_serving([&] {
            INPUT down{};
            down.type = INPUT_MOUSE;
            down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            SendInput(1, &down, sizeof(INPUT));
            Sleep(150);
            for (int step = 1; step <= 4; ++step) {
                // Multiplying before dividing makes the last step land exactly on the full
                // distance: 50 pixels go as 12, 25, 37 and 50, where 50 / 4 * 4 would stop at 48.
                SetCursorPos(at.x + by * step / 4, at.y);
                INPUT move{};
                move.type = INPUT_MOUSE;
                move.mi.dwFlags = MOUSEEVENTF_MOVE;
                // This move has zero dx and dy, so it leaves the cursor where SetCursorPos put it
                // and only adds a mouse move to the input.
                SendInput(1, &move, sizeof(INPUT));
                Sleep(80);
            }
            INPUT up{};
            up.type = INPUT_MOUSE;
            up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
            SendInput(1, &up, sizeof(INPUT));
            Sleep(300);
        });
    }
    void select_rows(const std::vector<std::string>& names) {
        // Index -1 addresses all rows at once. Clearing them first makes the selection exactly the
        // given names, and an empty list of names leaves nothing selected.
        ListView_SetItemState(list(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const std::string& name : names) set_row_selected(name, true);
        // The keyboard works on the focused row, as after a click on it.
        if (!names.empty()) ListView_SetItemState(list(), list_index_of(names.front()), LVIS_FOCUSED, LVIS_FOCUSED);
    }
    static void save(HWND window, const std::string& name) {
        // The picture is for looking at; no check in these tests compares it.
        shell_test::save_settled_picture(window, shell_test::output_folder("views_window") + "\\" + name + ".bmp");
    }

    // The tree text of the single volume, set by open_modern and empty until then. Paths given to
    // show_folder and expand_path start with it, since they are counted from the root item.
    std::string label;
};

TEST_F(modern_list, columns_fit_their_texts_folders_come_first_and_sizes_read_as_in_explorer) {
    open_modern();
    show_folder({label, "docs"});
    EXPECT_EQ(list_names(), (std::vector<std::string>{"omega_folder", "zeta_folder", "alpha_big.bin", "alpha_small.txt",
                                                      "dangling", "to_beta", "to_file", "to_zeta"}));
    // 1,116,160 bytes are exactly 1,090 times 1,024.
    EXPECT_EQ(cell("alpha_big.bin", 1), "1" + utf8_of(locale_text(LOCALE_STHOUSAND)) + "090 KB");
    // The file has 100 bytes: a part of a kilobyte is rounded up, not shown as 0 KB.
    EXPECT_EQ(cell("alpha_small.txt", 1), "1 KB");
    // Every row's size counts, links' included: 1,116,300 bytes.
    wchar_t total[64] = {};
    SendMessageW(frame->status(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(total));
    // The files have 1,116,160 and 100 bytes, and the links 7, 7, 15 and 11; the two folders add
    // nothing. Divided by 1,048,576 the sum is 1.0646, shown with two decimals.
    EXPECT_EQ(utf8_of(total), "1" + utf8_of(locale_text(LOCALE_SDECIMAL)) + "06 MB");

    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        for (const std::string& row : list_names()) {
            // The 12 pixels stand for the margins of a cell: a column only as wide as its text
            // would show it cut off.
            EXPECT_GE(column_width(column), text_width(cell(row, column)) + 12) << row << ": " << cell(row, column);
        }
    }
    EXPECT_EQ(header_format(0), HDF_SORTUP);
    for (int column = 1; column < 5; ++column) EXPECT_EQ(header_format(column), 0) << column;
    save(frame->handle(), "modern_list_fitted");

    // By size: the largest first, folders still before the files; the arrow moves.
    click_header(1);
    EXPECT_EQ(header_format(0), 0);
    EXPECT_EQ(header_format(1), HDF_SORTDOWN);
    const std::vector<std::string> by_size = list_names();
    // The length is asserted before the list is indexed, here and for the later orders, because
    // reading past the end of a shorter list would be undefined.
    ASSERT_EQ(by_size.size(), 8u);
    EXPECT_EQ(by_size[2], "alpha_big.bin");
    // The order of the two folders among themselves is left open here; the reversed list below
    // checks it exactly.
    EXPECT_TRUE((by_size[0] == "omega_folder" || by_size[0] == "zeta_folder") &&
                (by_size[1] == "omega_folder" || by_size[1] == "zeta_folder"));
    click_header(1);
    EXPECT_EQ(header_format(1), HDF_SORTUP);
    const std::vector<std::string> reversed = list_names();
    ASSERT_EQ(reversed.size(), 8u);
    // The links of 7 bytes, "to_beta" then "dangling" with the names turned round too.
    EXPECT_EQ(std::vector<std::string>(reversed.begin(), reversed.begin() + 2),
              (std::vector<std::string>{"to_beta", "dangling"}))
        << "reversed, the smallest first";
    EXPECT_EQ(std::vector<std::string>(reversed.end() - 2, reversed.end()),
              (std::vector<std::string>{"zeta_folder", "omega_folder"}))
        << "and the folders last";
    save(frame->handle(), "modern_list_by_size_reversed");

    // By type the folders come first, which reads from A up as Explorer's does: the arrow says so.
    click_header(2);
    EXPECT_EQ(header_format(1), 0);
    // A first click sorts this column upwards, while the first click on the size column sorted
    // downwards. The second click turns either one round.
    EXPECT_EQ(header_format(2), HDF_SORTUP);
    const std::vector<std::string> by_type = list_names();
    ASSERT_EQ(by_type.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(by_type.begin(), by_type.begin() + 2),
              (std::vector<std::string>{"omega_folder", "zeta_folder"}));
    save(frame->handle(), "modern_list_by_type");
    click_header(2);
    EXPECT_EQ(header_format(2), HDF_SORTDOWN);
    const std::vector<std::string> by_type_reversed = list_names();
    ASSERT_EQ(by_type_reversed.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(by_type_reversed.end() - 2, by_type_reversed.end()),
              (std::vector<std::string>{"zeta_folder", "omega_folder"}));

    // The title bar names the folder.
    EXPECT_EQ(wide_window_text(frame->handle()), label + "/docs - Fennrook");
    // An empty path selects the root item, whose list holds the volumes.
    show_folder({});
    EXPECT_EQ(wide_window_text(frame->handle()), "My Computer - Fennrook");
    EXPECT_EQ(reports, std::vector<std::string>{});
}

// open_modern is not used because it switches to Details before the folder is listed. Here the
// folder is listed in the List view, which has no columns to see, and the widths must already fit
// when Details comes up without a new listing.
TEST_F(modern_list, a_list_filled_in_another_view_fits_its_columns_for_details_too) {
    mode = program_mode::modern;
    open_images({modern_file("modern.img")}, frame_visibility::shown);
    post_command(ID_VIEW_LIST);
    run_until_idle();
    label = child_texts(root()).front();
    show_folder({label, "docs"});
    post_command(ID_VIEW_DETAILS);
    run_until_idle();
    for (const std::string& row : list_names())
        EXPECT_GE(column_width(3), text_width(cell(row, 3)) + 12) << row << ": " << cell(row, 3);
}

TEST_F(modern_list, a_column_the_user_sized_keeps_its_width_and_the_rest_are_fitted) {
    // The settings object belongs to the test, and the fixture only holds a pointer to it through
    // remembered.
    modern_settings kept(key.path());
    remembered = &kept;
    open_modern();
    show_folder({label, "docs"});
    const int fitted = column_width(2);
    drag_divider(2, 60);
    const int sized = column_width(2);
    // Half of the 60 pixels dragged is enough, so the check does not hang on the exact pixel where
    // the divider was gripped.
    ASSERT_GT(sized, fitted + 30) << "the drag widened the column";
    EXPECT_EQ(settings->file_widths[2], sized) << "the classic value holds the user's width";
    // Another folder fills the list anew, which is when a fitted column may change its width; the
    // one the user sized must not.
    show_folder({label, "docs", "omega_folder"});
    EXPECT_EQ(column_width(2), sized);
    // The fitted ones are not the user's: their classic values stay as they were.
    EXPECT_EQ(settings->file_widths[3], 100);
    // Bit n stands for column n, so column 2 alone gives 4. Comparing the whole value also shows
    // that no fitted column was marked as sized.
    EXPECT_EQ(kept.views.sized_columns, 1u << 2);
    // The frame is closed while the settings are still alive and only then is the pointer cleared,
    // since kept is destroyed at the end of this body, before the fixture itself.
    close();
    remembered = nullptr;
}

TEST_F(modern_list, the_sheet_of_several_rows_counts_files_and_folders_and_adds_their_sizes) {
    open_modern();
    show_folder({label, "docs"});
    select_rows({"alpha_big.bin", "alpha_small.txt", "zeta_folder", "to_file"});
    focus(list());
    with_sheet("...", [&](HWND sheet) {
        // The names come in the order of the list, folders first, and not in the order in which
        // they were selected above. After two names the rest is cut to dots.
        EXPECT_NE(shell_test::window_text(sheet).find("zeta_folder, alpha_big.bin, ..."), std::string::npos)
            << shell_test::window_text(sheet);
        EXPECT_EQ(page_count(sheet), 1);
        const auto lines = page_lines(sheet_page(sheet));
        // The link counts as a file, so four selected rows give three files and one folder.
        EXPECT_EQ(lines.at("Selected:"), "3 files, 1 folder");
        // 1,116,160 + 100 + the link's 15.
        EXPECT_NE(lines.at("Size of the files:").find("(" + grouped(1116275) + " bytes)"), std::string::npos)
            << lines.at("Size of the files:");
        EXPECT_EQ(lines.at("Location:"), label + "/docs/");
        save(sheet, "modern_selection_sheet");
    });
}

TEST_F(modern_list, a_link_shows_its_target_and_a_link_to_a_folder_opens_it) {
    open_modern();
    show_folder({label, "docs"});
    select_rows({"to_beta"});
    focus(list());
    with_sheet("to_beta", [&](HWND sheet) {
        // A link has a second page with its target in modern mode; the classic test below expects
        // a single page for one.
        ASSERT_EQ(page_count(sheet), 2);
        EXPECT_EQ(copy_ui_test::control_text(sheet_page(sheet), IDC_PAGE_NAME), "to_beta");
        HWND page = show_page(sheet, 1);
        EXPECT_EQ(page_lines(page).at("Target:"), "../beta");
        save(sheet, "modern_link_page");
    });

    // Both paths are counted from the volume's root, as label is put in front of them below; an
    // empty folder therefore means the root directory. An empty opens together with a null why, as
    // for to_file, expects that the selection stays and that no box appears either.
    const struct {
        std::vector<std::string> folder;
        const char* link;
        std::vector<std::string> opens;  // empty: the list stays where it is
        const char* why = nullptr;        // the box that says why nothing opens, if any
    } cases[] = {
        {{"docs"}, "to_zeta", {"docs", "zeta_folder"}},
        {{"docs"}, "to_beta", {"beta"}},
        {{}, "to_inner", {"docs", "omega_folder", "inner"}},
        {{"docs", "zeta_folder"}, "up", {"docs"}},
        {{"docs"}, "to_file", {}},
        {{"docs"}, "dangling", {}, "This link points to missing, which is not on the volume"},
        {{"chain"}, "to_link", {"docs", "zeta_folder"}},
        {{"chain"}, "through_link", {"docs"}},
        {{"chain"}, "loop_a", {}, "This link points to loop_b, which leads round a loop of links"},
        {{"chain"}, "outside", {}, "This link points to /etc/x, outside the volume"},
        {{"chain"}, "pipe", {}, "This is a named pipe; it has no content to open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        std::vector<std::string> from{label};
        from.insert(from.end(), c.folder.begin(), c.folder.end());
        HTREEITEM start = show_folder(from);
        select_rows({c.link});
        focus(list());
        // The messages of an earlier case would otherwise still be in the list compared at the end
        // of this one.
        notices.clear();
        while_serving([] {
            INPUT keys[2] = {};
            keys[0].type = keys[1].type = INPUT_KEYBOARD;
            keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, keys, sizeof(INPUT));
            Sleep(300);
        });
        // Tree items are compared by handle, so a link must lead to the item of the target folder
        // itself: to_beta in docs ends at beta below the root, not at an item below docs. The
        // selection is read before expand_path walks the tree for the expected item.
        HTREEITEM now = TreeView_GetSelection(tree());
        if (c.opens.empty()) {
            EXPECT_EQ(now, start);
        } else {
            std::vector<std::string> to{label};
            to.insert(to.end(), c.opens.begin(), c.opens.end());
            EXPECT_EQ(now, expand_path(to));
        }
        EXPECT_EQ(notices, c.why ? std::vector<std::string>{c.why} : std::vector<std::string>{});
    }
    EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(modern_list, the_partition_page_names_the_image_its_container_and_the_file_system) {
    const std::map<std::string, std::string> facts = superblock_facts();
    // Checked first because at() throws for a missing name.
    ASSERT_EQ(facts.size(), 5u);
    const std::uint64_t block_size = std::stoull(facts.at("block_size"));
    const struct {
        const char* image;
        const char* container;  // a word the container's name holds; null for a raw image
    } cases[] = {{"modern.img", nullptr}, {"modern.vhdx", "VHDX"}, {"modern.qcow2", "QCOW2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        open_modern(c.image);
        // The root's list has one row per volume, so the volume can be selected there by its
        // label.
        show_folder({});
        select_rows({label});
        // The selected partition's length, 32 MiB, as Explorer's status bar gives a size.
        EXPECT_EQ(status_part(1), "32" + utf8_of(locale_text(LOCALE_SDECIMAL)) + "0 MB");
        if (!c.container) save(frame->handle(), "modern_partition_selected");
        focus(list());
        with_sheet(label, [&](HWND sheet) {
            ASSERT_EQ(page_count(sheet), 2);
            HWND page = show_page(sheet, 1);
            const auto lines = page_lines(page);
            EXPECT_EQ(lines.at("Image file:"), modern_file(c.image));
            if (c.container)
                EXPECT_NE(lines.at("Container:").find(c.container), std::string::npos) << lines.at("Container:");
            else
                EXPECT_EQ(lines.count("Container:"), 0u);
            EXPECT_EQ(lines.at("File system:"), "ext4");
            EXPECT_EQ(lines.at("Label:"), facts.at("label"));
            EXPECT_EQ(lines.at("UUID:"), facts.at("uuid"));
            EXPECT_EQ(lines.at("Block size:"), grouped(block_size) + " bytes");
            // The facts count blocks and the page shows bytes: 8,192 blocks of 4,096 bytes, for
            // example, would have to read as 33,554,432 bytes. Only the exact number in brackets
            // is compared, not the rounded size beside it.
            const std::uint64_t size = std::stoull(facts.at("blocks")) * block_size;
            const std::uint64_t free = std::stoull(facts.at("free")) * block_size;
            EXPECT_NE(lines.at("Size:").find("(" + grouped(size) + " bytes)"), std::string::npos) << lines.at("Size:");
            EXPECT_NE(lines.at("Free space:").find("(" + grouped(free) + " bytes)"), std::string::npos)
                << lines.at("Free space:");
            save(sheet, std::string("modern_partition_page_") + c.image);
        });
        // Each image gets a frame of its own, so this one is closed before the next pass opens
        // another.
        close();
    }
}

TEST_F(modern_list, the_sort_the_folder_and_the_sized_columns_come_back_from_the_registry) {
    {
        // The inner block ends the life of the first settings object. The second one below is
        // built from the same key, so what it holds can only have come through the registry.
        modern_settings kept(key.path());
        remembered = &kept;
        open_modern();
        show_folder({label, "docs", "omega_folder"});
        click_header(1);
        ASSERT_EQ(header_format(1), HDF_SORTDOWN);
        drag_divider(0, 50);
        close();
        remembered = nullptr;
    }
    EXPECT_EQ(key.dword("Modern", "sort_column"), 1u);
    EXPECT_EQ(key.type_of("Modern", "last_folder"), static_cast<DWORD>(REG_BINARY));
    modern_settings kept(key.path());
    EXPECT_EQ(kept.views.last_folder, label + "/docs/omega_folder/");
    remembered = &kept;
    open_modern();
    // No folder was chosen after this opening, so the selection comes from the remembered path
    // alone.
    EXPECT_EQ(text_of(TreeView_GetSelection(tree())), "omega_folder");
    EXPECT_EQ(header_format(1), HDF_SORTDOWN);
    EXPECT_EQ(column_width(0), settings->file_widths[0]) << "the sized name column kept its width";
    // Only the bit of column 0, the one dragged before the first frame was closed, is looked at.
    EXPECT_EQ(kept.views.sized_columns & 1u, 1u);
    close();
    remembered = nullptr;
}

// Classic mode (on the ext2 selection image: classic reads no ext4): the caption,
// the sizes, the order and the one page of a link stay as they were.
TEST_F(modern_list, classic_mode_keeps_its_caption_sizes_order_and_pages) {
    // The volume here goes by selection_label; label stays empty because open_modern is not
    // called.
    open_selection_image();
    show_folder({selection_label, "sizes"});
    EXPECT_EQ(shell_test::window_text(frame->handle()), "Fennrook");
    EXPECT_EQ(list_names(), (std::vector<std::string>{"a1000", "b2000", "c3000", "dir", "long_link"}));
    EXPECT_EQ(cell("b2000", 1), "2 KB");
    // The comma is written out, unlike in the modern checks, which ask the locale for the
    // separator.
    EXPECT_EQ(status_part(1), "6,8 KB");
    EXPECT_EQ(header_format(0), 0);
    select_rows({"long_link"});
    focus(list());
    with_sheet("long_link", [&](HWND sheet) { EXPECT_EQ(page_count(sheet), 1); });
    select_rows({"a1000", "b2000"});
    with_sheet("sizes", [&](HWND sheet) {
        EXPECT_EQ(page_count(sheet), 1) << "two rows: the folder's own sheet";
    });
}

}  // namespace
