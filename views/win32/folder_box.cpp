// folder_box: the combo box's lines and how each is drawn.
#include "views/win32/folder_box.h"

#include "views/win32/display_text.h"
#include "views/win32/navigation_tree.h"

namespace {

constexpr int indent_per_level = 10;
constexpr int icon_size = 16;
constexpr int icon_left = 3;

// The closed picture of each kind of line; the open one is the next.
std::optional<int> base_image_of(item_kind kind) noexcept {
    // The unknown kind stands for the computer line. Kinds that are neither it, a partition nor a
    // directory have no picture, and draw_item then leaves the line undrawn.
    switch (kind) {
        case item_kind::unknown: return static_cast<int>(tree_image::computer);
        case item_kind::partition: return static_cast<int>(tree_image::partition);
        case item_kind::directory: return static_cast<int>(tree_image::directory);
        default: return std::nullopt;
    }
}

// A line's text for DrawText, in the form the mode gives it.
class line_text {
public:
    // Converts to UTF-16 only when the mode asks for it. The text itself is held by reference, so
    // it must outlive this object; draw_item uses both within one call.
    line_text(const std::string& text, const view_policy& policy)
        : bytes_(text), wide_(policy.unicode_names), wide_text_(wide_ ? shown_name(text) : std::wstring()) {}

    // With DT_CALCRECT this draws nothing and sets rect to the text's extent instead; draw_item
    // calls it once to measure and once to draw.
    void draw(HDC dc, RECT& rect, UINT format) const {
        if (wide_)
            DrawTextW(dc, wide_text_.c_str(), static_cast<int>(wide_text_.size()), &rect, format);
        else
            DrawTextA(dc, bytes_.c_str(), static_cast<int>(bytes_.size()), &rect, format);
    }

private:
    const std::string& bytes_;
    // Must stay declared before wide_text_, whose initialiser reads it.
    bool wide_;
    std::wstring wide_text_;
};

}  // namespace

// Passes the box itself as the folder_box_control, the interface through which the line list
// reaches the combo box. The overrides below are that way back, so they only send messages and
// leave lines_ alone.
void folder_box::add_line(item_kind kind, const std::string& text, HTREEITEM item, int level) {
    lines_.add_line(kind, text, id_of(item), level, *this);
}

void folder_box::rename_line(HTREEITEM item, const std::string& text) { lines_.rename(id_of(item), text, *this); }

void folder_box::sync(HTREEITEM item, const folder_tree& tree) { lines_.sync(id_of(item), tree, *this); }

HTREEITEM folder_box::chosen_item() const {
    // Without a selection this is CB_ERR, -1, for which there is no entry, and the result is null.
    const auto line = SendMessageA(combo_, CB_GETCURSEL, 0, 0);
    const folder_box_entry* entry = lines_.entry_at(line);
    return entry ? item_of(entry->item) : nullptr;
}

void folder_box::insert_line(std::size_t position, const std::string& text) {
    const auto at = static_cast<WPARAM>(position);
    // CB_INSERTSTRING, unlike CB_ADDSTRING, puts the string at the given place even in a sorted
    // box, so positions keep matching those of lines_.
    SendMessageA(combo_, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(combo_, CB_SETITEMDATA, at, static_cast<LPARAM>(position));
}

void folder_box::delete_line(std::size_t position) {
    SendMessageA(combo_, CB_DELETESTRING, static_cast<WPARAM>(position), 0);
}

void folder_box::select_line(std::optional<std::size_t> position) {
    // An index of -1 clears the selection.
    SendMessageA(combo_, CB_SETCURSEL, position ? static_cast<WPARAM>(*position) : static_cast<WPARAM>(-1), 0);
}

void folder_box::draw_item(const DRAWITEMSTRUCT& item) const {
    const std::size_t count = lines_.entries().size();
    if (item.itemData >= count) return;
    // The cast through int turns an itemID of 0xFFFFFFFF, sent when there is no item, into -1;
    // widened directly it would be 4294967295 in a 64-bit build.
    const folder_box_entry* entry = lines_.entry_at(static_cast<std::ptrdiff_t>(static_cast<int>(item.itemID)));
    if (!entry) return;
    const std::optional<int> base = base_image_of(entry->kind);
    if (!base) return;
    const int image = *base + (entry->current ? 1 : 0);

    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    int left = item.rcItem.left;
    // At level 2 the line moves 20 pixels right, so its picture spans 23 to 39 from the item's
    // left edge. The closed field shows one line alone and isn't indented.
    if (!(item.itemState & ODS_COMBOBOXEDIT)) left += entry->level * indent_per_level;
    const int item_height = item.rcItem.bottom - item.rcItem.top;
    const RECT icon{left + icon_left, item.rcItem.top + item_height / 2 - icon_size / 2, left + icon_left + icon_size,
                    item.rcItem.top + item_height / 2 - icon_size / 2 + icon_size};
    ImageList_DrawEx(images_, image, item.hDC, icon.left, icon.top, icon_size, icon_size, GetSysColor(COLOR_WINDOW),
                     selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW),
                     selected ? ILD_BLEND25 : ILD_TRANSPARENT);

    const line_text line(entry->text, policy_);
    RECT text{icon.right, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
    // Measures first, because the background is to cover just the text and not the rest of the
    // line.
    line.draw(item.hDC, text, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    const int text_height = text.bottom - text.top;
    // The gap to the picture grows with the font: a text 12 pixels high in a line of 18 moves 4
    // right and 3 down.
    OffsetRect(&text, text_height / 3, item_height / 2 - text_height / 2);
    // Cuts a long text at the item's edge, where DrawText then clips it.
    if (text.right > item.rcItem.right) text.right = item.rcItem.right;

    RECT background = text;
    InflateRect(&background, 1, 1);
    COLORREF previous_text = 0;
    COLORREF previous_background = 0;
    if (selected) {
        FillRect(item.hDC, &background, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawFocusRect(item.hDC, &background);
        // The device context belongs to the combo box, so the old colours are kept here and put
        // back after the text is drawn.
        previous_text = SetTextColor(item.hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
        previous_background = SetBkColor(item.hDC, GetSysColor(COLOR_HIGHLIGHT));
    } else {
        FillRect(item.hDC, &background, GetSysColorBrush(COLOR_WINDOW));
        previous_text = SetTextColor(item.hDC, GetSysColor(COLOR_WINDOWTEXT));
        previous_background = SetBkColor(item.hDC, GetSysColor(COLOR_WINDOW));
    }
    line.draw(item.hDC, text, DT_SINGLELINE | DT_VCENTER);
    SetTextColor(item.hDC, previous_text);
    SetBkColor(item.hDC, previous_background);
}
