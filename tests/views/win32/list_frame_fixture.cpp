// list_frame_fixture: the frame, its item list, and a tree of given items.
#include "tests/views/win32/list_frame_fixture.h"

#include <algorithm>

#include "ext2/ext2_volume.h"
#include "kit/module.h"
#include "resources/resource_ids.h"
#include "views/disk_scan.h"

namespace {

// The tree's images, as the navigation tree uses them.
constexpr int directory_image = 0;
// The images come in pairs: insert gives each item image + 1 as its selected image, so 0 goes with
// 1, 2 with 3 and 4 with 5. The value 2 also works as a type mark: notify and volume_index_of read
// an item's lParam as a volume index when the image is 2, so a directory must not carry this
// image.
constexpr int partition_image = 2;
constexpr int root_image = 4;

// Works only while a test is running, because current_test_info() is null otherwise. Parameterised
// tests have slashes in their names, and these become underscores: suite "Rows/list_frame" with
// test "opens/0" gives "Rows_list_frame_opens_0".
std::string current_test_name()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

}  // namespace

// Must run before the other methods that use the tree or the list: both optionals are empty until
// now and are dereferenced without a check. The list is made with volumes_ while that is still
// empty; start_scan passes the same object to the partition scan later.
void list_host_views::attach(const frame_context& frame)
{
    frame_.emplace(frame);
    list_.emplace(frame, volumes_, *this);
}

// The order matters: the partition scan takes the disks that scan_disks was given to fill, and its
// hook inserts below root_, so the root item must exist first. Errors of both scans are collected
// in errors for the test to look at.
void list_host_views::start_scan()
{
    const error_report report = [this](const std::string& text) { errors.push_back(text); };
    scan_disks(drives_, ext2_volume::mount, disks_, report);
    root_ = insert(TVI_ROOT, my_computer_text, root_image, 0);
    partition_scan_hooks hooks;
    hooks.volume_added = [this](std::size_t k, const volume_entry& entry) {
        // The volume index k becomes the item's lParam, from which volume_index_of gets it back.
        partitions_.push_back(insert(root_, entry.label, partition_image, static_cast<LPARAM>(k)));
    };
    scan_partitions(disks_, volumes_, report, hooks);
    list_->show_contents(root_, 0, 0);
}

// Sorts notifications by sender: whatever does not come from the tree goes to the list. Of the
// tree's own only a changed selection is handled, and for it the list is filled again.
bool list_host_views::notify(NMHDR& header, LRESULT& result)
{
    if (header.hwndFrom != frame_->navigation_tree) {
        return list_->notify(header, result);
    }
    if (header.code != TVN_SELCHANGEDA)
        return false;
    const TVITEMA& item = reinterpret_cast<NMTREEVIEWA&>(header).itemNew;
    if (item.hItem == root_) {
        list_->show_contents(root_, 0, 0);
    } else if (const auto v = volume_index_of(item.hItem)) {
        // The notification's itemNew carries no valid image, so the tree is asked for the image
        // and lParam together.
        TVITEMA read{};
        read.mask = TVIF_IMAGE | TVIF_PARAM;
        read.hItem = item.hItem;
        SendMessageA(frame_->navigation_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
        // For the partition item of volume 1 this gives volume 1 and inode 0; for a directory
        // added below it with inode 12 it gives volume 1 and inode 12.
        const auto inode = read.iImage == partition_image ? 0u : static_cast<std::uint32_t>(read.lParam);
        list_->show_contents(item.hItem, *v, inode);
    }
    result = 0;
    return true;
}

// Climbs to the root by recursion and appends on the way back, so the parents come first. The root
// itself adds nothing: "docs" under "Harddisk0_Partition1" gives "Harddisk0_Partition1/docs/".
std::string list_host_views::item_path(HTREEITEM item) const
{
    if (!item || item == root_)
        return {};
    char text[256] = {};
    TVITEMA read{};
    read.mask = TVIF_TEXT;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(frame_->navigation_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    const auto parent = reinterpret_cast<HTREEITEM>(
        SendMessageA(frame_->navigation_tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    return item_path(parent) + text + "/";
}

// Compares the exact text of the direct children and selects the first match. Selecting it makes
// the tree send TVN_SELCHANGED, and through notify that fills the list. Without a match the
// selection stays as it is.
void list_host_views::open_child(HTREEITEM container, const std::string& text)
{
    HWND tree = frame_->navigation_tree;
    auto child = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(container)));
    for (; child; child = reinterpret_cast<HTREEITEM>(
                      SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
        char buffer[256] = {};
        TVITEMA read{};
        read.mask = TVIF_TEXT;
        read.hItem = child;
        read.pszText = buffer;
        read.cchTextMax = sizeof buffer;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
        if (text == buffer) {
            SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
            return;
        }
    }
}

HTREEITEM list_host_views::add_directory(HTREEITEM parent, const std::string& name, std::uint32_t inode)
{
    return insert(parent, name, directory_image, static_cast<LPARAM>(inode));
}

HTREEITEM list_host_views::selected() const
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(frame_->navigation_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// TVI_LAST keeps siblings in the order of insertion, so partitions appear as they were found. The
// const_cast is there because pszText is not const; the tree copies the text when inserting.
HTREEITEM list_host_views::insert(HTREEITEM parent, const std::string& text, int image, LPARAM value)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = image + 1;
    insert.item.lParam = value;
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(frame_->navigation_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Climbs from the item itself to the nearest one with the partition image, so it works at any
// depth: a partition item answers with its own index, a directory two levels below with the same
// one. The root and a null item give nullopt.
std::optional<std::size_t> list_host_views::volume_index_of(HTREEITEM item) const
{
    HWND tree = frame_->navigation_tree;
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)))) {
        TVITEMA read{};
        read.mask = TVIF_IMAGE | TVIF_PARAM;
        read.hItem = item;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
        if (read.iImage == partition_image)
            return static_cast<std::size_t>(read.lParam);
    }
    return std::nullopt;
}

list_frame::list_frame() : key(current_test_name()) { kit::app_module().init(GetModuleHandleA(nullptr)); }

// Harmless after an explicit close_frame, since resetting an empty pointer does nothing.
list_frame::~list_frame() { close_frame(); }

void list_frame::open_frame(std::vector<std::string> images, frame_display display)
{
    // Only filled in when absent, so that a value the test has set stays, and written before
    // app_settings is made from the same key.
    if (!key.dword("", "view_type"))
        key.set_dword("", "view_type", 3);
    // Each object is built on the ones before it: the views keep a reference to the drives, and
    // the frame is given the settings and the views.
    drives = std::make_unique<image_device_api>(std::move(images));
    views = std::make_unique<list_host_views>(*drives);
    settings = std::make_unique<app_settings>(key.path());
    frame = std::make_unique<main_frame>(*settings, *views);
    ASSERT_TRUE(frame->create());
    if (display == frame_display::shown) {
        ShowWindow(frame->handle(), SW_SHOWNORMAL);
        SetForegroundWindow(frame->handle());
    }
    SetWindowPos(frame->handle(), nullptr, 0, 0, 900, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    run_until_idle();
}

// Takes things down in the reverse order of use: the frame before the views it was given, the
// drives last because the views refer to them. The queue is emptied without dispatching, so no
// left-over message, WM_QUIT included, reaches the next test's frame.
void list_frame::close_frame()
{
    frame.reset();
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    settings.reset();
    views.reset();
    drives.reset();
}

// Needs at least one partition, as partition_item throws on an index out of range. The selection
// goes through the frame to notify, which lists the inode given here.
HTREEITEM list_frame::show_directory(const std::string& name, std::uint32_t inode)
{
    HTREEITEM item = views->add_directory(views->partition_item(0), name, inode);
    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    run_until_idle();
    return item;
}

int list_frame::item_count() const { return static_cast<int>(SendMessageA(list(), LVM_GETITEMCOUNT, 0, 0)); }

std::string list_frame::item_text(int item, int column) const
{
    char text[512] = {};
    LVITEMA read{};
    read.iSubItem = column;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(list(), LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&read));
    return text;
}

std::vector<std::string> list_frame::column_texts(int column) const
{
    std::vector<std::string> texts;
    for (int i = 0; i < item_count(); ++i)
        texts.push_back(item_text(i, column));
    return texts;
}

int list_frame::item_image(int item) const
{
    LVITEMA read{};
    read.mask = LVIF_IMAGE;
    read.iItem = item;
    SendMessageA(list(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    return read.iImage;
}

std::vector<std::string> list_frame::column_titles() const
{
    std::vector<std::string> titles;
    for (int c = 0;; ++c) {
        char text[64] = {};
        LVCOLUMNA read{};
        read.mask = LVCF_TEXT;
        read.pszText = text;
        read.cchTextMax = sizeof text;
        if (!SendMessageA(list(), LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&read)))
            return titles;
        titles.push_back(text);
    }
}

void list_frame::click_header(int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list(), LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(header, WM_MOUSEMOVE, 0, at);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(header, WM_LBUTTONUP, 0, at);
    run_until_idle();
}

void list_frame::double_click_item(int item)
{
    RECT r{};
    r.left = LVIR_LABEL;
    SendMessageA(list(), LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
    SendMessageA(list(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list(), WM_LBUTTONUP, 0, at);
    SendMessageA(list(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(list(), WM_LBUTTONUP, 0, at);
    run_until_idle();
}

// Index -1 addresses all rows, so the first message clears the old selection and focus. A list
// view has one focused row, so the focus ends on the last of items.
void list_frame::select_items(const std::vector<int>& items)
{
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int i : items) {
        LVITEMA chosen{};
        chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&chosen));
    }
}

void list_frame::press_enter()
{
    SendMessageA(list(), WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(list(), WM_KEYUP, VK_RETURN, 0);
    run_until_idle();
}

// Returns the handler's result at once and does not run the loop, so work that the command posts
// is still waiting.
LRESULT list_frame::command(WORD id) const
{
    return SendMessageA(frame->handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}
