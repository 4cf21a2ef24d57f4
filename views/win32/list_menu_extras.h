// list_menu_extras: items a mode adds to the list's context menu while it is up.
#pragma once
#include <windows.h>

class list_menu_extras {
public:
    // Before the menu shows: the items for the list's selection now.
    virtual void add_items(HMENU menu) = 0;
    // Once it has closed (its command, if any, is on its way).
    virtual void remove_items(HMENU menu) = 0;

protected:
    ~list_menu_extras() = default;
};
