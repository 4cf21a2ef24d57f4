// folder_menu_items: modern mode's order of the list's context menu, as
// Explorer's: a folder's Open first and bold, Properties last. The items of
// the next extras (Open, Save as, Copy of a file) stay as that one makes them.
#pragma once
#include <windows.h>

#include "views/win32/list_menu_extras.h"

class item_list_view;

class folder_menu_items final : public list_menu_extras {
public:
    // `next` may be null; both must outlive this.
    folder_menu_items(const item_list_view& list, list_menu_extras* next) noexcept : list_(list), next_(next) {}

    void add_items(HMENU menu) override;
    void remove_items(HMENU menu) override;

private:
    const item_list_view& list_;
    list_menu_extras* next_;
    bool open_added_ = false;
    // Where Properties and its separator stood before they went last; -1 when they did not move.
    int properties_position_ = -1;
    UINT properties_state_ = 0;
};
