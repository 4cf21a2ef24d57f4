// navigation_tree: inserting and reading the tree control's items.
#include "views/win32/navigation_tree.h"

#include <vector>

#include "base/utf8_text.h"
#include "base/wide_text.h"
#include "views/item_path.h"
#include "views/win32/display_text.h"
#include "views/win32/list_view_host.h"

namespace {

// Wraps the messages that create, change and read tree items, in an ANSI form for classic mode and
// a UTF-16 form when the policy has unicode_names. An item's picture tells its type, and its value
// holds a volume index or the low half of a folder id. What the control cannot hold is kept beside
// it, keyed by item handle: the original bytes of a name in byte_names_, a full folder id in
// wide_ids_. Readers look in those maps before asking the control, so code that changes an item
// has to keep them in step. Paths and volume lookups climb from an item towards root_.
constexpr int item_text_buffer = 256;
// A partition item's value past every volume index.
constexpr LPARAM no_volume = -1;

// Everything of a new item but its text, in the ANSI or the wide form.
template <class Insert>
Insert item_to_insert(HTREEITEM parent, HTREEITEM after, tree_image image, tree_image selected, LPARAM value) {
    // The mask already announces a text, so the caller must set pszText before sending. It is left
    // out here because its character type differs between the two forms.
    Insert insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.iImage = static_cast<int>(image);
    insert.item.iSelectedImage = static_cast<int>(selected);
    insert.item.lParam = value;
    insert.item.cChildren = I_CHILDRENCALLBACK;
    return insert;
}

// An item's text through a 256-character buffer, in the ANSI or the wide form.
template <class Item, class Char>
std::optional<std::basic_string<Char>> read_text(HWND tree, HTREEITEM item, UINT message) {
    Char buffer[item_text_buffer] = {};
    Item read{};
    read.mask = TVIF_TEXT | TVIF_HANDLE;
    read.hItem = item;
    read.pszText = buffer;
    read.cchTextMax = item_text_buffer;
    // The message number, not the A of SendMessageA, tells the control which structure it gets, so
    // this serves TVM_GETITEMW as well.
    if (!SendMessageA(tree, message, 0, reinterpret_cast<LPARAM>(&read))) return std::nullopt;
    // The control may hand back a text of its own instead of filling the buffer.
    const Char* text = read.pszText ? read.pszText : buffer;
    // Stops at 255 characters even if no terminator was met, since the text may lie outside the
    // zeroed buffer.
    std::size_t length = 0;
    while (length < item_text_buffer - 1 && text[length]) ++length;
    return std::basic_string<Char>(text, length);
}

}  // namespace

HTREEITEM navigation_tree::insert(HTREEITEM parent, const std::string& text, tree_image image, tree_image selected,
                                  LPARAM value, HTREEITEM after) {
    if (!policy_.unicode_names) {
        auto insert = item_to_insert<TVINSERTSTRUCTA>(parent, after, image, selected, value);
        insert.item.pszText = const_cast<char*>(text.c_str());
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // Must outlive the message below, because the structure only points into it.
    std::wstring wide = shown_name(text);
    auto insert = item_to_insert<TVINSERTSTRUCTW>(parent, after, image, selected, value);
    insert.item.pszText = wide.data();
    const auto item =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // A name shown otherwise than it reads is kept as its bytes.
    if (item && (!is_utf8(text) || wide != wide_name(text))) byte_names_[item] = text;
    return item;
}

// root_ is where the upward walks stop, so it has to be set before paths or volume indexes are
// asked for.
HTREEITEM navigation_tree::insert_root() {
    root_ = insert(nullptr, my_computer_text, tree_image::computer, tree_image::lit_computer, 0);
    return root_;
}

HTREEITEM navigation_tree::insert_partition(HTREEITEM root, const std::string& label, std::size_t volume_index,
                                            const std::string& shown) {
    HTREEITEM item = insert(root, shown.empty() ? label : shown, tree_image::partition, tree_image::selected_partition,
                            static_cast<LPARAM>(volume_index));
    // Comes after insert, which may have stored the bytes of `shown` for this item; the label has
    // to win, since text() and so the paths read this entry.
    if (item && !shown.empty() && policy_.unicode_names) byte_names_[item] = label;
    return item;
}

// Only the display changes: text() goes on returning the label from byte_names_.
void navigation_tree::show_partition_as(HTREEITEM item, const std::string& label, const std::string& shown) {
    if (!item || !policy_.unicode_names) return;
    set_wide_text(item, shown_name(shown));
    byte_names_[item] = label;
}

HTREEITEM navigation_tree::insert_locked_partition(HTREEITEM root, const std::string& label) {
    HTREEITEM item = insert(root, label, tree_image::partition, tree_image::selected_partition, no_volume);
    if (item) TreeView_SetItemState(tree_, item, TVIS_CUT, TVIS_CUT);
    // A plus sign: opening it asks for the passphrase.
    if (item) set_child_count(item, 1);
    return item;
}

// Undoes what insert_locked_partition set: the real index replaces no_volume, the fixed child
// count goes back to the callback, and the ghosting is cleared. The state mask limits the change
// to TVIS_CUT, so selection and expansion stay as they are.
void navigation_tree::unlock_partition_item(HTREEITEM item, std::size_t volume_index) {
    TVITEMA set{};
    set.mask = TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE | TVIF_HANDLE;
    set.hItem = item;
    set.lParam = static_cast<LPARAM>(volume_index);
    set.cChildren = I_CHILDRENCALLBACK;
    set.state = 0;
    set.stateMask = TVIS_CUT;
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
}

void navigation_tree::rename(HTREEITEM item, const std::string& label) {
    // text() prefers this entry to the control's text, so an old one would hide the new name. It
    // is stored again below only if the new name needs it.
    byte_names_.erase(item);
    if (!policy_.unicode_names) {
        TVITEMA set{};
        set.mask = TVIF_TEXT | TVIF_HANDLE;
        set.hItem = item;
        set.pszText = const_cast<char*>(label.c_str());
        SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
        return;
    }
    const std::wstring wide = shown_name(label);
    set_wide_text(item, wide);
    if (!is_utf8(label) || wide != wide_name(label)) byte_names_[item] = label;
}

// Taken by value because pszText wants a writable pointer.
void navigation_tree::set_wide_text(HTREEITEM item, std::wstring text) {
    TVITEMW set{};
    set.mask = TVIF_TEXT | TVIF_HANDLE;
    set.hItem = item;
    set.pszText = text.data();
    SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
}

HTREEITEM navigation_tree::insert_directory(HTREEITEM parent, const std::string& name, item_id folder,
                                            HTREEITEM previous) {
    // The value carries only the low half of the id. An id with low 256 and high 5 is stored as
    // value 256 plus an entry in wide_ids_.
    HTREEITEM item = insert(parent, name, tree_image::directory, tree_image::open_directory,
                            static_cast<LPARAM>(folder.low), previous ? previous : TVI_LAST);
    // A handle can be used again for a new item, so an id with a zero high half also removes an
    // entry left under that handle; folder_id_of would otherwise return the old folder.
    if (item && folder.high != 0)
        wide_ids_[item] = folder;
    else if (item)
        wide_ids_.erase(item);
    return item;
}

item_id navigation_tree::folder_id_of(HTREEITEM item) const {
    if (const auto wide = wide_ids_.find(item); wide != wide_ids_.end()) return wide->second;
    return item_id{static_cast<std::uint64_t>(value_of(item))};
}

std::optional<int> navigation_tree::image_of(HTREEITEM item) const {
    TVITEMA read{};
    read.mask = TVIF_IMAGE | TVIF_HANDLE;
    read.hItem = item;
    if (!item || !SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read))) return std::nullopt;
    return read.iImage;
}

// 0 also stands for a null or unreadable item, and is a valid volume index and the root's value
// too. Where the difference matters, check image_of first, as find_volume_index does.
LPARAM navigation_tree::value_of(HTREEITEM item) const {
    TVITEMA read{};
    read.mask = TVIF_PARAM | TVIF_HANDLE;
    read.hItem = item;
    if (!item || !SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read))) return 0;
    return read.lParam;
}

HTREEITEM navigation_tree::parent(HTREEITEM item) const noexcept {
    return item ? TreeView_GetParent(tree_, item) : nullptr;
}

std::optional<std::string> navigation_tree::text(HTREEITEM item) const {
    if (!item) return std::nullopt;
    if (!policy_.unicode_names) return read_text<TVITEMA, char>(tree_, item, TVM_GETITEMA);
    // The stored bytes come first: the control's text may be a display name or a lossy reading of
    // them.
    if (const auto bytes = byte_names_.find(item); bytes != byte_names_.end()) return bytes->second;
    const std::optional<std::wstring> wide = read_text<TVITEMW, wchar_t>(tree_, item, TVM_GETITEMW);
    if (!wide) return std::nullopt;
    return utf8_of(*wide);
}

void navigation_tree::set_child_count(HTREEITEM item, int count) {
    TVITEMA set{};
    set.mask = TVIF_CHILDREN | TVIF_HANDLE;
    set.hItem = item;
    set.cChildren = count;
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
}

void navigation_tree::expand(HTREEITEM item) { TreeView_Expand(tree_, item, TVE_EXPAND); }

void navigation_tree::select(HTREEITEM item) { TreeView_SelectItem(tree_, item); }

// Compares what text() returns, so a partition is found by its label and not by its display name.
// It sees only children already inserted; a caller has to have them filled in first. A child that
// cannot be read matches nothing.
HTREEITEM navigation_tree::child_with_text(HTREEITEM parent, const std::string& wanted) const {
    for (HTREEITEM child = TreeView_GetChild(tree_, parent); child; child = TreeView_GetNextSibling(tree_, child)) {
        if (text(child) == wanted) return child;
    }
    return nullptr;
}

std::optional<std::size_t> navigation_tree::find_volume_index(HTREEITEM item) const {
    for (HTREEITEM at = item; at && at != root_; at = parent(at)) {
        // The normal picture stays `partition` while the item is selected, as the selected picture
        // is a separate field. A folder two levels below a partition of value 1 gives 1; a locked
        // partition gives no_volume cast to size_t, an index to be looked up and not found.
        if (image_of(at) == static_cast<int>(tree_image::partition)) return static_cast<std::size_t>(value_of(at));
    }
    return std::nullopt;
}

std::string navigation_tree::item_path(HTREEITEM item) const {
    // The names from the item up to its partition, then put together from the top.
    std::vector<std::string> names;
    for (HTREEITEM at = item; at && at != root_; at = parent(at)) {
        const std::optional<int> image = image_of(at);
        const std::optional<std::string> name = text(at);
        // Relies on the order of tree_image: the values up to selected_partition are folders and
        // partitions, those above it the computer's pictures.
        if (!image || !name || *image > static_cast<int>(tree_image::selected_partition)) return {};
        names.push_back(*name);
    }
    std::string path;
    // Names collected as sub, dir, LABEL are joined in reverse to "LABEL/dir/sub/".
    for (auto it = names.rbegin(); it != names.rend(); ++it) path = child_item_path(path, *it);
    return path;
}

// Until insert_root has run, root_ is null and would equal the item of id 0; the first test keeps
// "no item" from passing as the root.
bool navigation_tree::is_root(tree_item_id item) const { return item != 0 && item_of(item) == root_; }

// Id 0 stands for a null handle in both directions, so the parent of the root or of no item is 0.
tree_item_id navigation_tree::parent_of(tree_item_id item) const { return id_of(parent(item_of(item))); }

std::optional<std::string> navigation_tree::text_of(tree_item_id item) const { return text(item_of(item)); }
