// The folder box's lines without a window: what a sync puts in and takes out, the
// levels and the current mark, and that the box hears of every change in order.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "views/folder_box_lines.h"

namespace {

// A tree of named items: "root", the partitions "L1" and "L2", under L1 usr/share/doc.
class fake_tree final : public folder_tree {
public:
    // Parents are given as ids, with 0 for none. Both root and stray have parent 0, but only root
    // answers true to is_root, so a walk up from stray ends without finding the root.
    fake_tree() {
        add(root, 0, "My Computer");
        add(l1, root, "L1");
        add(l2, root, "L2");
        add(usr, l1, "usr");
        add(share, usr, "share");
        add(doc, share, "doc");
        add(bin, usr, "bin");
        add(stray, 0, "stray");
    }
    bool is_root(tree_item_id item) const override { return item == root; }
    // at() throws for an id that is not in the map, 0 included, so asking for the parent of "no
    // item" fails the test instead of giving a made-up answer.
    tree_item_id parent_of(tree_item_id item) const override { return items_.at(item).parent; }
    std::optional<std::string> text_of(tree_item_id item) const override {
        if (unreadable == item) return std::nullopt;
        return items_.at(item).text;
    }

    // Ids start at 1 because 0 means "no item".
    static constexpr tree_item_id root = 1, l1 = 2, l2 = 3, usr = 4, share = 5, doc = 6, bin = 7, stray = 8;
    // The item whose text cannot be read. The initial 0 matches none of the items, so all texts
    // are readable until a test sets it.
    tree_item_id unreadable = 0;

private:
    struct node {
        tree_item_id parent;
        std::string text;
    };
    void add(tree_item_id item, tree_item_id parent, std::string text) { items_[item] = {parent, std::move(text)}; }
    std::map<tree_item_id, node> items_;
};

// The combo box as a list of texts, checked against the entries after every change.
class recording_box final : public folder_box_control {
public:
    void insert_line(std::size_t position, const std::string& text) override {
        // A position equal to the size is allowed and appends. Deleting is stricter and needs a
        // line that exists. On failure the assertion leaves only this function, which skips the
        // insertion.
        ASSERT_LE(position, lines.size());
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position), text);
    }
    void delete_line(std::size_t position) override {
        ASSERT_LT(position, lines.size());
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(position));
    }
    // The selection is stored as given and is not moved when lines are inserted or deleted, so it
    // comes out right only if the final position is selected after those changes.
    void select_line(std::optional<std::size_t> position) override { selection = position; }

    std::vector<std::string> lines;
    std::optional<std::size_t> selection;
};

struct shown_line {
    std::string text;
    int level;
    bool current;
    // The defaulted comparison covers text, level and mark together, so whole vectors of lines can
    // be compared at once.
    bool operator==(const shown_line&) const = default;
};

// Prints a line as text@level with a star for the current one, for example "doc@4*".
void PrintTo(const shown_line& l, std::ostream* os) { *os << l.text << "@" << l.level << (l.current ? "*" : ""); }

class folder_box_lines_test : public testing::Test {
protected:
    folder_box_lines_test() {
        // The start-up state: the root at level 0 and the partitions at level 1, in tree order.
        // Each line goes to the box as well, so box and entries agree before the first sync.
        lines.add_line(item_kind::unknown, "My Computer", fake_tree::root, 0, box);
        lines.add_line(item_kind::partition, "L1", fake_tree::l1, 1, box);
        lines.add_line(item_kind::partition, "L2", fake_tree::l2, 1, box);
    }

    // Also compares the box's texts with the entries, so a change that reached only one of the two
    // fails here. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    std::vector<shown_line> shown() const {
        std::vector<shown_line> out;
        for (const auto& e : lines.entries()) out.push_back({e.text, e.level, e.current == 1});
        std::vector<std::string> texts;
        for (const auto& e : lines.entries()) texts.push_back(e.text);
        EXPECT_EQ(box.lines, texts) << "the box mirrors the entries";
        return out;
    }

    fake_tree tree;
    recording_box box;
    folder_box_lines lines;
};

TEST_F(folder_box_lines_test, the_way_down_to_a_deep_folder_and_back_up) {
    // The steps share one object and build on each other, so their order is part of the test.
    // Selecting doc puts usr, share and doc at positions 2 to 4 and pushes L2 from 2 to 5.
    // Selecting bin next keeps usr, drops share and doc, and places bin at position 3 with level
    // 3. The last two steps remove the remaining folders, while the three start-up lines stay
    // throughout.
    struct step {
        const char* description;
        tree_item_id selected;
        std::vector<shown_line> expected;
        std::size_t selection;
    } steps[] = {
        {"the root after start-up", fake_tree::root, {{"My Computer", 0, true}, {"L1", 1, false}, {"L2", 1, false}}, 0},
        {"a deep folder on L1",
         fake_tree::doc,
         {{"My Computer", 0, false},
          {"L1", 1, false},
          {"usr", 2, false},
          {"share", 3, false},
          {"doc", 4, true},
          {"L2", 1, false}},
         4},
        {"a sibling branch drops the old way",
         fake_tree::bin,
         {{"My Computer", 0, false}, {"L1", 1, false}, {"usr", 2, false}, {"bin", 3, true}, {"L2", 1, false}},
         3},
        {"the other partition", fake_tree::l2, {{"My Computer", 0, false}, {"L1", 1, false}, {"L2", 1, true}}, 2},
        {"the root again", fake_tree::root, {{"My Computer", 0, true}, {"L1", 1, false}, {"L2", 1, false}}, 0},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.description);
        lines.sync(s.selected, tree, box);
        EXPECT_EQ(shown(), s.expected);
        EXPECT_EQ(box.selection, s.selection);
        // The asserted pointer is needed before its item is read. It ties the box's position to
        // the tree item: the line at the selected position must lead back to the item just synced.
        const folder_box_entry* chosen = lines.entry_at(static_cast<std::ptrdiff_t>(s.selection));
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->item, s.selected) << "choosing the marked line selects the item shown";
    }
}

TEST_F(folder_box_lines_test, ensure_entry_answers_an_existing_line_without_adding) {
    lines.sync(fake_tree::doc, tree, box);
    // After the sync the lines are My Computer, L1, usr, share, doc and L2, so share stands at
    // position 3. The count of 6 shows that asking again added no second line.
    const auto place = lines.ensure_entry(fake_tree::share, tree, box);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->position, 3u);
    EXPECT_EQ(place->level, 3);
    EXPECT_EQ(lines.entries().size(), 6u);
}

TEST_F(folder_box_lines_test, items_that_lead_nowhere_or_cannot_be_read) {
    SCOPED_TRACE("an item whose parents never reach the root gets no line and no selection");
    // The earlier lines stay, but none of them keeps the current mark and the box's selection is
    // cleared.
    lines.sync(fake_tree::stray, tree, box);
    EXPECT_EQ(box.selection, std::nullopt);
    EXPECT_EQ(shown(), (std::vector<shown_line>{{"My Computer", 0, false}, {"L1", 1, false}, {"L2", 1, false}}));

    SCOPED_TRACE("no item at all");
    lines.sync(0, tree, box);
    EXPECT_EQ(box.selection, std::nullopt);

    SCOPED_TRACE("a text that cannot be read leaves the line empty, not missing");
    // share has no line yet at this point, so the sync has to add one while its text is
    // unreadable. Its child doc must still get the right level, 4, below the empty line.
    tree.unreadable = fake_tree::share;
    lines.sync(fake_tree::doc, tree, box);
    EXPECT_EQ(shown()[3], (shown_line{"", 3, false}));
    EXPECT_EQ(shown()[4], (shown_line{"doc", 4, true}));
}

TEST_F(folder_box_lines_test, entries_outside_the_lines_are_none) {
    // Positions are signed, so a box's "nothing selected" value of -1 can be passed directly. With
    // three lines, 3 is the first position past the end and 2 is the last valid one.
    EXPECT_EQ(lines.entry_at(-1), nullptr);
    EXPECT_EQ(lines.entry_at(3), nullptr);
    ASSERT_NE(lines.entry_at(2), nullptr);
    EXPECT_EQ(lines.entry_at(2)->text, "L2");
}

}  // namespace
