// selection_fixture: the real frame and views on the selection image, shown, with
// what the selection tests do as a user would: list rows selected, right-clicks on
// the tree and the list, menu items chosen by their letters, boxes and sheets
// answered from a thread of the test while this thread serves the window.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/copy/win32/dialog_driver.h"
#include "tests/views/win32/explorer_fixture.h"

// The fixture's label of its one volume.
inline constexpr const char* selection_label = "Harddisk0_Partition1";

class selection_fixture : public explorer_fixture {
public:
    using explorer_fixture::child;
    using explorer_fixture::expand_path;
    using explorer_fixture::frame;
    using explorer_fixture::root;
    using explorer_fixture::tree;

    // Opens the frame, shown, on the selection image.
    void open_selection_image();
    // Selects the tree item at these names below the root and lists it.
    HTREEITEM show_folder(const std::vector<std::string>& names);

    // The list's rows by their Name texts, in list order.
    std::vector<std::string> list_names() const;
    int list_index_of(const std::string& name) const;
    // Selects (or deselects) the named rows as a user's clicks do, by item state.
    void set_row_selected(const std::string& name, bool selected);
    void focus(HWND pane);

    // The two texts of the status bar.
    std::string status_part(int part) const;

    // Right-clicks the centre of a tree item, or the list at a row's centre, with
    // the mouse pointer moved there; the menu, if any, is up when `then` runs on a
    // thread of its own (while this thread serves the window).
    void right_click_tree(HTREEITEM item, const std::function<void()>& then);
    void right_click_list(const std::string& row, const std::function<void()>& then);
    // Runs `script` on a thread of its own while this thread serves the frame's
    // messages, modal loops included.
    void while_serving(const std::function<void()>& script);
    // Posts a command as the menus give it (no control) or as the toolbar does.
    void post_command(WORD id, HWND control = nullptr) const;
    // Properties of the focused pane's selection; `inspect` sees the sheet, then it is closed.
    void with_sheet(const std::string& caption, const std::function<void(HWND)>& inspect);

    // A box nobody answers would hold the test for ever.
    copy_ui_test::watchdog guard{240, "a selection window test"};

    // The inode number debugfs gave a path of the image ("/props/readme").
    static std::uint32_t inode_of(const std::string& path);
    // A path below the fixture's folder, as the program opens it.
    static std::string fixture_file(const std::string& relative);
};

// From a script thread: Copy to's folder dialog of modern mode (the system's),
// answered with a folder typed in its name box ("." for the folder it shows);
// false, the dialog cancelled, when it does not take it.
bool answer_copy_to_dialog(const std::wstring& folder);
// From a script thread: the visible pop-up menu of this process, or null after the time.
HWND wait_for_menu(int timeout_ms = 5000);
bool menu_is_up();
// Chooses the item with this mnemonic letter in the menu that is up.
void choose_menu_letter(char letter);
// Closes the menu that is up without choosing anything.
void close_menu();
// The property sheet with a caption that holds `name`, its page, and a field of the page.
HWND wait_for_sheet(const std::string& name, int timeout_ms = 10000);
HWND sheet_page(HWND sheet);
int page_count(HWND sheet);
// Turns the sheet to its page at index; that page.
HWND show_page(HWND sheet, int index);
// The lines of a details page: label to value.
std::map<std::string, std::string> page_lines(HWND page);
