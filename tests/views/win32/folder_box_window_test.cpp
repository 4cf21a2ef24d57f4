// The folder box in the real frame: its lines and levels after a deep folder is
// shown, a line chosen from the open box, and what each line draws.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/views/win32/explorer_fixture.h"

namespace {

// One line of the box as the tests compare it. The defaulted equality takes text, level and mark
// together, so a right text with a wrong level or mark still fails.
struct line_state {
    std::string text;
    int level;
    bool current;
    bool operator==(const line_state&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// line_state. The current line doc at level 4 prints as "doc@4*".
void PrintTo(const line_state& l, std::ostream* os) { *os << l.text << "@" << l.level << (l.current ? "*" : ""); }

class folder_box_window : public explorer_fixture {
protected:
    // The box's lines with the levels and marks the views keep for them.
    std::vector<line_state> lines() const {
        std::vector<line_state> out;
        // The texts come from the box's window, the levels and marks from the entries the views
        // keep. One index serves both, so the box must hold a line for each entry, in the same
        // order.
        const std::vector<std::string> texts = box_lines();
        const auto& entries = views->box()->lines().entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            out.push_back({texts[i], entries[i].level, entries[i].current == 1});
        return out;
    }

    // The user opens the box and moves to the first line with the keyboard.
    void choose_first_line_from_the_open_box() {
        SetFocus(combo());
        SendMessageA(combo(), CB_SHOWDROPDOWN, TRUE, 0);
        run_until_idle();
        save_picture("folder_box_open");
        SendMessageA(combo(), WM_KEYDOWN, VK_HOME, 0);
        SendMessageA(combo(), WM_KEYDOWN, VK_RETURN, 0);
        // Closes the list if Return has left it open, so the checks that follow start from a
        // closed box either way.
        SendMessageA(combo(), CB_SHOWDROPDOWN, FALSE, 0);
        run_until_idle();
    }
};

TEST_F(folder_box_window, lines_follow_the_shown_folder_and_a_chosen_line_selects_its_item) {
    open_images({tree_fixture_image("tree_disk.img")}, frame_visibility::shown);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty vector.
    ASSERT_TRUE(reports.empty()) << reports.front();
    const std::string l1 = "Harddisk0_Partition1";
    const std::string l2 = "Harddisk0_Partition3";
    EXPECT_EQ(lines(), (std::vector<line_state>{{"My Computer", 0, true}, {l1, 1, false}, {l2, 1, false}}));

    HTREEITEM doc = child(expand_path({l1, "usr", "share"}), "doc");
    ASSERT_NE(doc, nullptr);
    select(doc);
    // The open folder's ancestors go in below their own partition and ahead of the next one, which
    // pushes the second partition from index 2 to 5 and puts doc at index 4.
    EXPECT_EQ(lines(), (std::vector<line_state>{{"My Computer", 0, false},
                                                {l1, 1, false},
                                                {"usr", 2, false},
                                                {"share", 3, false},
                                                {"doc", 4, true},
                                                {l2, 1, false}}));
    EXPECT_EQ(box_selection(), 4);

    // Leaving the branch must take usr, share and doc out again, which brings the second partition
    // back to index 2.
    select(child(root(), l2));
    EXPECT_EQ(lines(), (std::vector<line_state>{{"My Computer", 0, false}, {l1, 1, false}, {l2, 1, true}}));
    EXPECT_EQ(box_selection(), 2);

    // Back to doc first, so that the box is deep again and the choice has to move the selection
    // and drop the three folder lines as well.
    select(doc);
    choose_first_line_from_the_open_box();
    EXPECT_EQ(TreeView_GetSelection(tree()), root()) << "choosing 'My Computer' selects the root";
    EXPECT_EQ(views->list()->container(), root());
    EXPECT_EQ(list_item_count(), 2) << "the list shows the partitions";
    EXPECT_EQ(lines(), (std::vector<line_state>{{"My Computer", 0, true}, {l1, 1, false}, {l2, 1, false}}));
}

// Draws one line into a bitmap the way the box asks for it, and says whether the
// picture and the text landed where the indentation puts them.
struct drawn_line {
    int first_dark_column;  // the leftmost column that is not window colour; -1 for none
    // One pixel of the highlight colour in the middle row is enough to set this.
    bool filled_with_highlight;
};

// Calls draw_item directly with a hand-made request on a memory bitmap, so neither a visible
// window nor a real paint is needed. The pixels are then read back.
drawn_line draw_line(const folder_box& box, int line, UINT state) {
    constexpr int width = 300;
    constexpr int height = 18;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and
    // one compatible with that would lose the colours compared below.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    // With the whole bitmap in window colour, a pixel of another colour must come from draw_item.
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));

    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = IDC_FOLDER_BOX;
    // A line of -1 becomes the largest UINT, the value Windows itself sends when an owner-drawn
    // combo box has no item to draw.
    item.itemID = static_cast<UINT>(line);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = box.handle();
    item.hDC = dc;
    item.rcItem = all;
    item.itemData = static_cast<ULONG_PTR>(line);
    box.draw_item(item);

    drawn_line out{-1, false};
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Goes column by column from the left. The break leaves only the inner loop; the outer one
    // ends through its own condition once a column is found.
    for (int x = 0; x < width && out.first_dark_column < 0; ++x) {
        for (int y = 0; y < height; ++y) {
            if (GetPixel(dc, x, y) != window) {
                out.first_dark_column = x;
                break;
            }
        }
    }
    for (int x = 0; x < width; ++x) {
        if (GetPixel(dc, x, height / 2) == GetSysColor(COLOR_HIGHLIGHT)) out.filled_with_highlight = true;
    }
    // A bitmap must not be deleted while it is selected into a context, so the previous one goes
    // back in first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

TEST_F(folder_box_window, lines_are_drawn_indented_by_level_except_in_the_closed_field) {
    open_images({tree_fixture_image("tree_disk.img")});
    select(child(expand_path({"Harddisk0_Partition1", "usr"}), "bin"));
    const folder_box& box = *views->box();
    ASSERT_EQ(box.lines().entries().size(), 5u);

    struct draw_case {
        const char* description;
        int line;
        UINT state;
        int first_column;  // where the picture starts: 3 + 10 per level
        bool highlighted;
    } cases[] = {
        {"the root at level 0", 0, 0, 3, false},
        {"a partition at level 1", 1, 0, 13, false},
        {"bin at level 3, selected", 3, ODS_SELECTED, 33, true},
        {"bin in the closed field: no indentation", 3, ODS_COMBOBOXEDIT, 3, false},
    };
    for (const draw_case& c : cases) {
        SCOPED_TRACE(c.description);
        const drawn_line drawn = draw_line(box, c.line, c.state);
        // The picture may have a few blank columns at its left edge, so a span of four is
        // accepted: 33 to 36 for level 3. For the selected line this also shows that the highlight
        // stays out of the indentation.
        EXPECT_GE(drawn.first_dark_column, c.first_column);
        EXPECT_LT(drawn.first_dark_column, c.first_column + 4) << "the picture begins at its indentation";
        EXPECT_EQ(drawn.filled_with_highlight, c.highlighted);
    }
    EXPECT_EQ(draw_line(box, 5, 0).first_dark_column, -1) << "a line without an entry draws nothing";
    EXPECT_EQ(draw_line(box, -1, 0).first_dark_column, -1) << "no line at all draws nothing";
}

}  // namespace
