// The copy's list across its block boundaries: names packed into blocks, items
// past a block of items, empty names from damaged records, paths joined from
// the parents.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "copy/copy_list.h"

namespace {

TEST(copy_list, keeps_every_name_and_path_across_its_blocks) {
    dir_entry selected;
    selected.name = "vol";
    selected.kind = item_kind::directory;
    selected.partition_index = 3;
    copy_list list;
    list.add_selected(selected);

    // An empty name first, then names of every length up to 255 bytes, each
    // directory holding the next, so that names fill and pass several blocks
    // and items pass several blocks of items.
    std::vector<std::string> names{""};
    for (std::size_t i = 0; names.size() < 5000; ++i) names.push_back(std::string(1 + i % 255, char('a' + i % 26)));
    std::vector<std::string> expected_paths;
    for (std::size_t i = 0; i < names.size(); ++i) {
        copy_item child;
        child.kind = i % 100 == 0 ? item_kind::directory : item_kind::regular_file;
        child.id = 1000 + i;
        child.size = i;
        // Files go into the latest directory; directories nest.
        std::size_t parent = 0;
        for (std::size_t j = list.size(); j-- > 1;)
            if (list[j].kind == item_kind::directory) {
                parent = j;
                break;
            }
        const std::string parent_path = parent == 0 ? "vol" : expected_paths[parent - 1];
        list.add_child(parent, child, names[i]);
        expected_paths.push_back(parent_path + '\\' + names[i]);
    }

    ASSERT_EQ(list.size(), names.size() + 1);
    EXPECT_TRUE(list.top_level(0));
    EXPECT_EQ(list.component(0), "vol");
    EXPECT_EQ(list.path(0), "vol");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t at = i + 1;
        ASSERT_EQ(list.component(at), names[i]) << "item " << at;
        ASSERT_EQ(list.path(at), expected_paths[i]) << "item " << at;
        EXPECT_FALSE(list.top_level(at));
        EXPECT_EQ(list[at].id.low, 1000 + i);
        EXPECT_EQ(list[at].size, i);
    }
    EXPECT_EQ(list[0].partition_index, 3);
}

TEST(copy_list, refuses_a_name_longer_than_a_record_holds) {
    copy_list list;
    list.add_selected(dir_entry{});
    EXPECT_THROW(list.add_child(0, copy_item{}, std::string(256, 'x')), std::length_error);
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
