// Back and Forward over the places a window showed.
#include <gtest/gtest.h>

#include "views/place_history.h"

namespace {

TEST(place_history, walks_back_and_forward_and_a_new_place_drops_what_lay_ahead) {
    place_history history;
    EXPECT_FALSE(history.back());
    EXPECT_FALSE(history.forward());
    for (const char* place : {"L/", "L/a/", "L/a/", "L/a/b/"}) history.visit(place);
    EXPECT_EQ(history.back(), "L/a/") << "a place shown twice in a row is one step";
    EXPECT_EQ(history.back(), "L/");
    EXPECT_FALSE(history.back());
    EXPECT_TRUE(history.can_go_forward());
    EXPECT_EQ(history.forward(), "L/a/");
    // Showing a place again as Back came to it keeps the way ahead.
    history.visit("L/a/");
    EXPECT_EQ(history.forward(), "L/a/b/");
    EXPECT_FALSE(history.forward());
    history.back();
    history.back();
    history.visit("L/c/");
    EXPECT_FALSE(history.can_go_forward());
    EXPECT_EQ(history.back(), "L/");
    EXPECT_EQ(history.forward(), "L/c/");
}

}  // namespace
