// Names in UTF-8 (Latin, CJK, emoji) and one in Latin-1 in the real frame, in both
// modes. Built twice: with the program's manifest (the code page is UTF-8) and with
// a manifest that leaves the code page to the system (1252 here), where modern mode
// must still show the UTF-8 names right and classic mode reads the bytes in 1252.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/list_window.h"
#include "views/win32/display_text.h"

namespace {

// The ANSI form, for comparing bytes; label() in the fixture below gives the same text in UTF-16.
const char* const partition_label = "Harddisk0_Partition1";

// A name on the volume, its UTF-16, and how code page 1252 reads its bytes.
struct volume_name {
    const char* bytes;
    // Null when the bytes are not UTF-8, so code that may meet such a name goes through
    // in_modern_mode or in_code_page instead of reading this directly.
    const wchar_t* utf16;
    // One character for each byte: the two bytes C3 BC of the u with two dots read as U+00C3 and
    // U+00BC.
    const wchar_t* in_1252;
};

const volume_name mueller{"M\xC3\xBCller", L"M\u00FCller", L"M\u00C3\u00BCller"};
const volume_name japanese{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"\u65E5\u672C\u8A9E",
                           L"\u00E6\u2014\u00A5\u00E6\u0153\u00AC\u00E8\u00AA\u017E"};
// The literal is split because a hex escape takes every hex digit that follows. Without the break,
// the c of "cheln" would become part of the escape before it. The greeting below is split before
// its e for the same reason.
const volume_name smile{
    "\xF0\x9F\x98\x80 L\xC3\xA4"
    "cheln",
    L"\U0001F600 L\u00E4cheln", L"\u00F0\u0178\u02DC\u20AC L\u00C3\u00A4cheln"};
const volume_name greeting{
    "Gr\xC3\xBC\xC3\x9F"
    "e.txt",
    L"Gr\u00FC\u00DFe.txt", L"Gr\u00C3\u00BC\u00C3\u0178e.txt"};
const volume_name smile_file{"\xF0\x9F\x98\x80.txt", L"\U0001F600.txt", L"\u00F0\u0178\u02DC\u20AC.txt"};
// Not UTF-8: no UTF-16 of its own; 1252 reads it as meant, a UTF-8 code page not at all.
const volume_name latin1{"caf\xE9", nullptr, L"caf\u00E9"};

bool code_page_is_utf8() { return GetACP() == CP_UTF8; }

// How the ANSI calls show the name's bytes in this process.
std::wstring in_code_page(const volume_name& name) {
    if (!code_page_is_utf8()) return name.in_1252;
    // In UTF-8 the lone byte E9 starts a sequence that never continues, so it turns into the
    // replacement character. The fixed text fits because latin1 is the only name here without
    // UTF-16.
    return name.utf16 ? name.utf16 : L"caf\uFFFD";
}

// What modern mode shows: the UTF-16 of a UTF-8 name, the code page's reading of another.
std::wstring in_modern_mode(const volume_name& name) { return name.utf16 ? name.utf16 : in_code_page(name); }

// Takes a copy and orders it by code unit, so two lists can be compared without depending on the
// order of the records on the volume.
std::vector<std::wstring> sorted(std::vector<std::wstring> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Pixels that differ from the window colour, cut to their bounding box.
struct ink {
    int width = 0;
    int height = 0;
    // Row by row from the top left of the bounding box, width times height in all.
    std::vector<COLORREF> pixels;
    // Equal means the same size and the same colour at every pixel. Where the ink stood in its
    // picture is not kept, so a text drawn after an icon can equal one drawn at the left edge.
    bool operator==(const ink&) const = default;
};

// A failed comparison prints only the size, not the thousands of colours.
void PrintTo(const ink& i, std::ostream* os) { *os << i.width << "x" << i.height << " pixels of ink"; }

// A memory picture of one folder box line's size, in the window colour, with the box's font.
class line_picture {
public:
    // The bitmap is made to match the screen and not the memory context, because a new memory
    // context holds a single monochrome pixel and a bitmap matching it would have no colours.
    line_picture(HWND font_source)
        : screen_(GetDC(nullptr)),
          dc_(CreateCompatibleDC(screen_)),
          bitmap_(CreateCompatibleBitmap(screen_, width, height)) {
        // SelectObject returns what was selected before. It is kept because the destructor has to
        // put it back.
        old_bitmap_ = SelectObject(dc_, bitmap_);
        old_font_ = SelectObject(dc_, reinterpret_cast<HFONT>(SendMessageA(font_source, WM_GETFONT, 0, 0)));
        RECT all = area();
        // A new bitmap has no defined contents, so it is painted in the window colour that
        // ink_from takes for empty paper.
        FillRect(dc_, &all, GetSysColorBrush(COLOR_WINDOW));
    }
    // The old objects go back first, since GDI does not delete a bitmap that is still selected
    // into a context. The font belongs to the control it was asked from and is only deselected,
    // not deleted.
    ~line_picture() {
        SelectObject(dc_, old_font_);
        SelectObject(dc_, old_bitmap_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        ReleaseDC(nullptr, screen_);
    }
    // A copy would release the same handles a second time.
    line_picture(const line_picture&) = delete;
    line_picture& operator=(const line_picture&) = delete;

    HDC dc() const { return dc_; }
    static RECT area() { return {0, 0, width, height}; }

    // Finds the smallest box round all pixels that are not window colour, looking only at columns
    // from left onwards, then copies that box. The limits start inside out, so the first such
    // pixel sets all four.
    ink ink_from(int left) const {
        const COLORREF paper = GetSysColor(COLOR_WINDOW);
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = left; x < width; ++x) {
                if (GetPixel(dc_, x, y) != paper) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        ink found;
        // The right edge is still -1 when nothing was drawn, and the result is then an empty ink
        // of size 0 by 0.
        if (x1 < 0) return found;
        // Both edges belong to the box, hence the 1: ink from column 5 to column 9 is 5 wide.
        found.width = x1 - x0 + 1;
        found.height = y1 - y0 + 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) found.pixels.push_back(GetPixel(dc_, x, y));
        return found;
    }

    static constexpr int width = 420;
    static constexpr int height = 24;

private:
    // Members are initialised in this order, and the context and bitmap are both made from the
    // screen's context, so it has to stay first.
    HDC screen_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_bitmap_ = nullptr;
    HGDIOBJ old_font_ = nullptr;
};

class wide_names : public list_window {
protected:
    // The mode is set before the window opens. The assertion at the end returns only from this
    // helper, so a test that calls it goes on after a failure.
    void open_names(program_mode m, frame_visibility visibility = frame_visibility::hidden) {
        mode = m;
        open_images({test_env::native_path(test_env::tmp_dir() + "/views_wide/names.img")}, visibility);
        ASSERT_TRUE(reports.empty()) << reports.front();
    }

    std::wstring wide_text_of(HTREEITEM item) const {
        wchar_t buffer[256] = {};
        TVITEMW read{};
        read.mask = TVIF_TEXT | TVIF_HANDLE;
        read.hItem = item;
        read.pszText = buffer;
        read.cchTextMax = 256;
        SendMessageW(tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
        // The control may answer with a pointer to its own text, so pszText is used and the local
        // buffer serves only when it is null.
        return read.pszText ? read.pszText : buffer;
    }
    std::vector<std::wstring> wide_child_texts(HTREEITEM parent) const {
        std::vector<std::wstring> texts;
        for (HTREEITEM c = TreeView_GetChild(tree(), parent); c; c = TreeView_GetNextSibling(tree(), c))
            texts.push_back(wide_text_of(c));
        // The result is sorted, so expected lists have to go through sorted() too unless they hold
        // a single name.
        return sorted(texts);
    }
    // Compares the UTF-16 the control holds, so the caller has to give the text as the current
    // mode and code page show it. With no match it records a failure and returns null, which the
    // tests check before going on.
    HTREEITEM wide_child(HTREEITEM parent, const std::wstring& text) const {
        for (HTREEITEM c = TreeView_GetChild(tree(), parent); c; c = TreeView_GetNextSibling(tree(), c)) {
            if (wide_text_of(c) == text) return c;
        }
        ADD_FAILURE() << "no child with that wide text";
        return nullptr;
    }

    std::wstring wide_item_text(int item, int column) const {
        wchar_t text[512] = {};
        LVITEMW read{};
        // The message takes the row as its first parameter and the column from this field.
        read.iSubItem = column;
        read.pszText = text;
        read.cchTextMax = 512;
        SendMessageW(list(), LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&read));
        return text;
    }
    std::vector<std::wstring> wide_column(int column) const {
        std::vector<std::wstring> texts;
        for (int i = 0; i < list_item_count(); ++i) texts.push_back(wide_item_text(i, column));
        return texts;
    }
    // Returns -1 for a missing name and records no failure, so the caller has to check the result.
    int wide_row_named(const std::wstring& name) const {
        const auto names = wide_column(0);
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }

    std::wstring wide_title() const {
        wchar_t text[512] = {};
        GetWindowTextW(frame->list_title(), text, 512);
        return text;
    }

    // Line `line` of the folder box as the views draw it in the closed field
    // (no indentation), right of its picture.
    ink drawn_line(int line) const {
        const line_picture picture(combo());
        // Filled as Windows fills it for an owner-drawn combo box, but with the memory picture as
        // the target. The view's own drawing code runs without the box having to be on the screen.
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = IDC_FOLDER_BOX;
        item.itemID = static_cast<UINT>(line);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ODS_COMBOBOXEDIT;
        item.hwndItem = combo();
        item.hDC = picture.dc();
        item.rcItem = line_picture::area();
        // The line's own data is fetched from the box, as the system would hand it over with a
        // real drawing request.
        item.itemData = static_cast<ULONG_PTR>(SendMessageA(combo(), CB_GETITEMDATA, static_cast<WPARAM>(line), 0));
        views->draw_folder_box_item(item);
        // The picture is 16 pixels wide, 3 from the left.
        return picture.ink_from(3 + 16);
    }
    // The text as DrawTextW draws it in the box's font and colours.
    ink written(const std::wstring& text) const {
        return written_by([&](HDC dc, RECT& area) {
            // DT_VCENTER works only together with DT_SINGLELINE.
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_SINGLELINE | DT_VCENTER);
        });
    }
    // The bytes as DrawTextA draws them: in the code page of the font's character set.
    ink written_bytes(const std::string& bytes) const {
        return written_by([&](HDC dc, RECT& area) {
            DrawTextA(dc, bytes.c_str(), static_cast<int>(bytes.size()), &area, DT_SINGLELINE | DT_VCENTER);
        });
    }
    template <class Draw>
    ink written_by(Draw draw) const {
        // Draws on a fresh picture with the window's text and background colours, the background
        // being the one ink_from treats as paper. Nothing stands before the text here, so the ink
        // is taken from column 0.
        const line_picture picture(combo());
        SetTextColor(picture.dc(), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(picture.dc(), GetSysColor(COLOR_WINDOW));
        RECT area = line_picture::area();
        draw(picture.dc(), area);
        return picture.ink_from(0);
    }

    std::wstring label() const { return L"Harddisk0_Partition1"; }
    // Modern mode names the unlabelled volume by its kind and size where the user reads it.
    static constexpr const char* shown_volume = "ext2 volume (2 MB)";
    std::wstring shown_label() const { return L"ext2 volume (2 MB)"; }
    std::wstring contents_of(const std::wstring& path) const { return L" Contents of '" + path + L"'"; }
};

// Checks the conversion without a window. Every piece between slashes is read by itself: in
// "caf\xE9/\xE6\x97\xA5" the first piece falls back to the code page while the second still comes
// out as U+65E5, whichever code page is in force.
TEST(display_text, paths_are_read_name_by_name_and_only_slashes_part_names) {
    const bool utf8 = code_page_is_utf8();
    struct row {
        const char* text;
        std::wstring expected;
    };
    const row rows[] = {
        {"", L""},
        {" Contents of 'L/M\xC3\xBCller/caf\xE9/'",
         utf8 ? L" Contents of 'L/M\u00FCller/caf\uFFFD/'" : L" Contents of 'L/M\u00FCller/caf\u00E9/'"},
        {"caf\xE9/\xE6\x97\xA5", utf8 ? L"caf\uFFFD/\u65E5" : L"caf\u00E9/\u65E5"},
        // A backslash is part of a name: the whole name is not UTF-8.
        {"caf\xE9\\M\xC3\xBCller", utf8 ? L"caf\uFFFD\\M\u00FCller" : L"caf\u00E9\\M\u00C3\u00BCller"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(wide_path_text(r.text), r.expected);
    }
}

TEST_F(wide_names, the_test_program_runs_in_the_code_page_it_was_built_for) {
    // The build passes the expected code page as a macro. If the manifest did not take effect, the
    // other tests would quietly follow the other branch of code_page_is_utf8, and this is the
    // check that shows it.
    EXPECT_EQ(GetACP(), static_cast<UINT>(FENNROOK_TEST_CODE_PAGE));
}

TEST_F(wide_names, modern_mode_shows_utf8_names_as_utf16_in_tree_list_title_and_folder_box) {
    open_names(program_mode::modern);
    HTREEITEM part = partition();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(wide_child_texts(part), sorted({mueller.utf16, L"lost+found"}));

    HTREEITEM names = wide_child(part, mueller.utf16);
    ASSERT_NE(names, nullptr);
    expand(names);
    EXPECT_EQ(wide_child_texts(names), sorted({japanese.utf16, in_modern_mode(latin1)}));
    HTREEITEM cjk = wide_child(names, japanese.utf16);
    ASSERT_NE(cjk, nullptr);
    expand(cjk);
    EXPECT_EQ(wide_child_texts(cjk), std::vector<std::wstring>{smile.utf16});

    select(names);
    EXPECT_EQ(sorted(wide_column(0)),
              sorted({greeting.utf16, smile_file.utf16, japanese.utf16, in_modern_mode(latin1)}));
    // Types as Windows gives them by extension.
    SHFILEINFOW text_file{};
    SHGetFileInfoW(L"x.txt", FILE_ATTRIBUTE_NORMAL, &text_file, sizeof text_file, SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME);
    EXPECT_EQ(sorted(wide_column(2)), sorted({L"File folder", L"File folder", text_file.szTypeName, text_file.szTypeName}));
    EXPECT_EQ(wide_title(), contents_of(shown_label() + L"/" + mueller.utf16 + L"/"));

    HTREEITEM smiling = wide_child(cjk, smile.utf16);
    ASSERT_NE(smiling, nullptr);
    select(smiling);
    EXPECT_EQ(wide_title(),
              contents_of(shown_label() + L"/" + mueller.utf16 + L"/" + japanese.utf16 + L"/" + smile.utf16 + L"/"));
    EXPECT_EQ(list_item_count(), 0);
    // The lines keep the bytes; what the box draws is their UTF-16.
    EXPECT_EQ(box_lines(),
              (std::vector<std::string>{"My Computer", shown_volume, mueller.bytes, japanese.bytes, smile.bytes}));
    const std::vector<std::wstring> drawn{L"My Computer", shown_label(), mueller.utf16, japanese.utf16, smile.utf16};
    for (std::size_t line = 0; line < drawn.size(); ++line) {
        SCOPED_TRACE(line);
        const ink expected = written(drawn[line]);
        ASSERT_FALSE(expected.pixels.empty());
        EXPECT_EQ(drawn_line(static_cast<int>(line)), expected);
    }

    // A name that is not UTF-8 in a path of UTF-8 names: each read by itself.
    HTREEITEM cafe = wide_child(names, in_modern_mode(latin1));
    ASSERT_NE(cafe, nullptr);
    select(cafe);
    EXPECT_EQ(wide_title(), contents_of(shown_label() + L"/" + mueller.utf16 + L"/" + in_modern_mode(latin1) + L"/"));
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"My Computer", shown_volume, mueller.bytes, latin1.bytes}));
    EXPECT_EQ(drawn_line(3), written(in_modern_mode(latin1)));
}

// Opens one UTF-8 name by double click and the Latin-1 name by Enter. In both cases the path of
// the opened item must hold the bytes from the volume.
TEST_F(wide_names, modern_mode_opens_rows_by_their_bytes_whatever_the_code_page) {
    open_names(program_mode::modern);
    HTREEITEM names = wide_child(partition(), mueller.utf16);
    ASSERT_NE(names, nullptr);
    expand(names);

    struct opening {
        const volume_name& name;
        bool double_click;
    };
    for (const opening& o : {opening{japanese, true}, opening{latin1, false}}) {
        SCOPED_TRACE(o.name.bytes);
        // The opening before moved the selection into a child, so the parent is selected again and
        // the row is looked up afresh in the refilled list.
        select(names);
        const int row = wide_row_named(in_modern_mode(o.name));
        ASSERT_GE(row, 0);
        select_items({row});
        if (o.double_click)
            double_click_item(row);
        else
            press_enter();
        ASSERT_NE(views->current_item(), names) << "the row opened its directory";
        EXPECT_EQ(TreeView_GetParent(tree(), views->current_item()), names);
        EXPECT_EQ(wide_text_of(views->current_item()), in_modern_mode(o.name));
        // The shown text cannot give this path back for every name: in the UTF-8 code page the
        // byte E9 shows as U+FFFD, which no longer tells what the byte was.
        EXPECT_EQ(views->tree()->item_path(views->current_item()),
                  std::string(partition_label) + "/" + mueller.bytes + "/" + o.name.bytes + "/");
    }
}

TEST_F(wide_names, classic_mode_hands_the_bytes_to_the_ansi_calls) {
    open_names(program_mode::classic);
    // Here the lookup goes by bytes, unlike the wide lookup of the modern tests. It works in
    // either code page, since the UTF-8 names survive the way into UTF-16 and back.
    HTREEITEM names = child(partition(), mueller.bytes);
    ASSERT_NE(names, nullptr);
    expand(names);
    // The control holds what the code page reads; the UTF-8 names come back as given.
    EXPECT_EQ(wide_text_of(names), in_code_page(mueller));
    HTREEITEM cjk = child(names, japanese.bytes);
    ASSERT_NE(cjk, nullptr);
    EXPECT_EQ(wide_text_of(cjk), in_code_page(japanese));

    select(names);
    EXPECT_EQ(title(), std::string(" Contents of '") + partition_label + "/" + mueller.bytes + "/'");
    EXPECT_EQ(wide_title(), contents_of(label() + L"/" + in_code_page(mueller) + L"/"));
    EXPECT_GE(row_named(japanese.bytes), 0);
    EXPECT_GE(wide_row_named(in_code_page(japanese)), 0);
    EXPECT_GE(wide_row_named(in_code_page(greeting)), 0);
    // The Latin-1 name is looked up only by its wide text, because in the UTF-8 code page its byte
    // does not come back from the control.
    EXPECT_GE(wide_row_named(in_code_page(latin1)), 0);

    expand(cjk);
    select(cjk);
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"My Computer", partition_label, mueller.bytes, japanese.bytes}));
    // The expected ink comes from DrawTextA with the same bytes, so the test makes no assumption
    // of its own about how the font's character set reads them.
    EXPECT_EQ(drawn_line(2), written_bytes(mueller.bytes));
    EXPECT_EQ(drawn_line(3), written_bytes(japanese.bytes));
}

TEST_F(wide_names, picture_of_both_modes) {
    for (program_mode m : {program_mode::modern, program_mode::classic}) {
        open_names(m, frame_visibility::shown);
        HTREEITEM part = partition();
        // Each mode needs its own lookup: in classic mode with code page 1252 the control holds
        // the misread characters, and a search for the proper UTF-16 would find nothing.
        HTREEITEM names = m == program_mode::modern ? wide_child(part, mueller.utf16) : child(part, mueller.bytes);
        ASSERT_NE(names, nullptr);
        expand(names);
        for (HTREEITEM c = TreeView_GetChild(tree(), names); c; c = TreeView_GetNextSibling(tree(), c)) expand(c);
        select(names);
        // The list gets the focus so that the selected row is drawn in its active colours.
        SetFocus(list());
        select_items({0});
        run_until_idle();
        // The name carries the mode and the code page, for example wide_names_modern_cp65001, so
        // the pictures of the two builds do not share a name.
        save_picture(std::string("wide_names_") + (m == program_mode::modern ? "modern" : "classic") + "_cp" +
                     std::to_string(GetACP()));
        close();
    }
}

}  // namespace
