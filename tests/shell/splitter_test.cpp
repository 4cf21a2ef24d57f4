// pane_splitter on its own: the clamp rule and how place() cuts the area, for window
// widths down to below what a real window can be made here.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/pane_splitter.h"

namespace {

// Counts the calls of the layout hook, so a test can tell a drag end that asks the owner for a new
// layout from one that only stores the position.
class counting_splitter final : public pane_splitter {
public:
    using pane_splitter::pane_splitter;
    int layouts = 0;

private:
    void layout_changed() override { ++layouts; }
};

struct clamp_case {
    const char* name;
    int position;
    RECT client;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter by its name;
// without it the struct would be dumped as raw bytes.
void PrintTo(const clamp_case& c, std::ostream* os) { *os << c.name; }

class splitter_clamp : public ::testing::TestWithParam<clamp_case> {};

TEST_P(splitter_clamp, place_clamps_the_position_and_cuts_the_area) {
    const clamp_case& c = GetParam();
    counting_splitter splitter(c.position);
    RECT area = c.client;
    // Only top and bottom differ from the client rectangle, so the loop below shows that the panes
    // take their height from the area. All clients in the table start at x = 0, so widths and x
    // coordinates coincide.
    area.top += 30;
    area.bottom -= 20;
    splitter.place(c.client, area);
    // The bare rule and the position that place() stores must agree: place() keeps the clamped
    // value, not the one given to the constructor.
    EXPECT_EQ(pane_splitter::clamp(c.position, c.client), c.expected);
    EXPECT_EQ(splitter.position(), c.expected);
    const RECT left = splitter.left_pane(), bar = splitter.bar(), right = splitter.right_pane();
    EXPECT_EQ(left.left, area.left);
    EXPECT_EQ(left.right, area.left + c.expected);
    EXPECT_EQ(bar.left, area.left + c.expected);
    EXPECT_EQ(bar.right, c.expected + 3);
    EXPECT_EQ(right.left, c.expected + 3);
    EXPECT_EQ(right.right, area.right);
    for (const RECT& r : {left, bar, right}) {
        EXPECT_EQ(r.top, area.top);
        EXPECT_EQ(r.bottom, area.bottom);
    }
    EXPECT_EQ(splitter.layouts, 0) << "placing is the layout itself, it does not ask for another";
}

// The bar is 3 wide and each pane wants 40, so the largest position is width - 43: 1000 gives 957,
// 83 gives exactly 40. For 82 that limit would be 39, below the minimum, and the minimum wins;
// hence 40 even at width 0.
INSTANTIATE_TEST_SUITE_P(rule, splitter_clamp,
                         ::testing::Values(clamp_case{"inside_is_kept", 200, {0, 0, 1000, 500}, 200},
                                           clamp_case{"too_small_becomes_40", 5, {0, 0, 1000, 500}, 40},
                                           clamp_case{"negative_becomes_40", -50, {0, 0, 1000, 500}, 40},
                                           clamp_case{
                                               "too_large_leaves_the_right_pane_40", 990, {0, 0, 1000, 500}, 957},
                                           clamp_case{"right_edge_exactly", 957, {0, 0, 1000, 500}, 957},
                                           clamp_case{"largest_int_from_the_registry", 0x7FFFFFFF, {0, 0, 1000, 500}, 957},
                                           clamp_case{"smallest_int_from_the_registry", INT32_MIN, {0, 0, 1000, 500}, 40},
                                           clamp_case{"one_past_the_right_edge", 958, {0, 0, 1000, 500}, 957},
                                           clamp_case{"window_of_83_fits_both", 40, {0, 0, 83, 500}, 40},
                                           clamp_case{"window_of_82_still_gives_40", 200, {0, 0, 82, 500}, 40},
                                           clamp_case{"window_of_70_gives_40", 200, {0, 0, 70, 500}, 40},
                                           clamp_case{"window_of_0_gives_40", 200, {0, 0, 0, 500}, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(splitter_drag, drag_without_a_press_on_the_bar_does_nothing) {
    counting_splitter splitter(200);
    splitter.place({0, 0, 1000, 500}, {0, 0, 1000, 500});
    // Neither call follows a press, so both must leave the position at 200 and ask for no layout.
    splitter.move({500, 10});
    splitter.end(drag_end::lay_out_now);
    EXPECT_FALSE(splitter.dragging());
    EXPECT_EQ(splitter.layouts, 0);
    EXPECT_EQ(splitter.position(), 200);
}

TEST(splitter_drag, ending_by_focus_loss_records_without_asking_for_a_layout) {
    struct end_case {
        const char* description;
        drag_end how;
        int layouts;
    } cases[] = {{"button up", drag_end::lay_out_now, 1}, {"focus lost", drag_end::record_only, 0}};
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.description);
        counting_splitter splitter(200);
        splitter.place({0, 0, 1000, 500}, {0, 0, 1000, 500});
        // The bar covers x from 200 up to 203, so 201 grabs it one pixel inside. That distance is
        // kept during the drag: 351 - 1 = 350.
        splitter.press({201, 10});
        ASSERT_TRUE(splitter.dragging());
        splitter.move({351, 10});
        splitter.end(c.how);
        EXPECT_FALSE(splitter.dragging());
        // Both ways of ending keep the new position; they differ only in the layout request.
        EXPECT_EQ(splitter.position(), 350);
        EXPECT_EQ(splitter.layouts, c.layouts);
    }
}

}  // namespace
