// explorer_search: modern mode's search of the folder shown and below, its
// results in the list, their status and their place in the history.
#include <windows.h>
#include <commctrl.h>

#include "base/wide_text.h"
#include "kit/explorer_sizes.h"
#include "resources/resource_ids.h"
#include "views/background_search.h"
#include "views/win32/display_text.h"
#include "views/win32/explorer_views.h"
#include "views/win32/search_box.h"

namespace {

// A search in the history: the mark, the folder's item path, the mark, the words.
// Item paths begin with a volume's name, which holds no control character.
constexpr char search_mark = '\x1f';
constexpr std::size_t rows_per_step = 2000;

std::string without_last_slash(std::string path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// The view command of the list's view now, to go back to after a search.
WORD view_command_of(HWND list) {
    switch (GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK) {
        case LVS_ICON: return ID_VIEW_LARGE_ICONS;
        case LVS_SMALLICON: return ID_VIEW_SMALL_ICONS;
        case LVS_LIST: return ID_VIEW_LIST;
        default: return ID_VIEW_DETAILS;
    }
}

}  // namespace

std::optional<explorer_views::searched> explorer_views::searched_place(const std::string& place) {
    if (place.empty() || place[0] != search_mark) return std::nullopt;
    const std::size_t between = place.find(search_mark, 1);
    if (between == std::string::npos) return std::nullopt;
    return searched{place.substr(1, between - 1), place.substr(between + 1)};
}

bool explorer_views::show_searched_place(const searched& search) {
    HTREEITEM scope = place_item(search.scope);
    if (!scope || !search_box_) return false;
    walking_history_ = true;
    tree_->select(scope);
    search_box_->set_text(wide_path_text(search.words));
    start_search(scope, search.words);
    walking_history_ = false;
    return true;
}

void explorer_views::focus_search_box() {
    if (search_box_) search_box_->focus();
}

void explorer_views::search_asked(const std::wstring& text) {
    const std::string words = utf8_of(text);
    if (name_pattern(words).empty()) return search_given_up();
    start_search(current_item_ ? current_item_ : tree_->root(), words);
}

void explorer_views::search_given_up() {
    const bool shown = list_->shows_found();
    drop_search();
    if (shown) show_item(current_item_);
}

void explorer_views::start_search(HTREEITEM scope, const std::string& words) {
    drop_search();
    search_ = search_run{};
    search_->words = words;
    if (scope == tree_->root()) {
        for (std::size_t k = 0; k < volumes_.size(); ++k)
            search_->pending.push_back({k, volumes_[k].volume->root().id, volumes_[k].label});
    } else if (const std::optional<std::size_t> k = tree_->find_volume_index(scope); k && *k < volumes_.size()) {
        const bool partition = tree_->image_of(scope) == static_cast<int>(tree_image::partition);
        mounted_volume& volume = *volumes_[*k].volume;
        search_->pending.push_back({*k, partition ? volume.root().id : tree_->folder_id_of(scope),
                                    without_last_slash(tree_->item_path(scope))});
    }
    const std::string place = scope == tree_->root() ? std::string() : tree_->item_path(scope);
    if (!walking_history_) history_.visit(std::string(1, search_mark) + place + search_mark + words);
    update_history_buttons();

    // Explorer shows results in Details, and the folder again in its own view.
    search_->view_before = view_command_of(frame_->item_list);
    if (search_->view_before != ID_VIEW_DETAILS) SendMessageW(frame_->frame, WM_COMMAND, ID_VIEW_DETAILS, 0);
    const std::string shown = scope == tree_->root() ? std::string(my_computer_text) : without_last_slash(place);
    list_->show_found_start(scope, " Search results in '" + shown + "'");
    selection_->list_filled();
    // The search's sentence needs the room of the count's field.
    search_->parts_before.fill(0);
    const int parts = static_cast<int>(
        SendMessageW(frame_->status_bar, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(search_->parts_before.data())));
    search_->had_parts = parts == 2;
    RECT bar{};
    GetClientRect(frame_->status_bar, &bar);
    const int wide_parts[] = {std::max<int>(search_->parts_before[0], bar.right - 110), -1};
    SendMessageW(frame_->status_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(wide_parts));
    search_next_volume();
}

void explorer_views::search_next_volume() {
    if (search_->pending.empty()) {
        search_->finished = true;
        list_->found_finished();
        show_search_status();
        return;
    }
    const search_scope next = search_->pending.front();
    search_->pending.erase(search_->pending.begin());
    search_->partition_index = static_cast<std::int32_t>(next.volume);
    search_->thread = std::make_unique<background_search>(*volumes_[next.volume].volume, next.folder, next.path,
                                                          name_pattern(search_->words), search_box_->waker());
    show_search_status();
}

void explorer_views::search_results_waiting() {
    if (!search_ || !search_->thread || disks_deleted_) return;
    // A piece at a time: the user's keys and the list's painting come in between.
    search_batch batch = search_->thread->take(rows_per_step);
    if (batch.more) search_box_->call_again();
    list_->add_found(batch.found, search_->partition_index);
    search_->found += batch.found.size();
    search_->searched_now = batch.searched;
    for (const auto& [folder, reason] : batch.unreadable) {
        if (search_->unreadable.empty()) search_->unreadable = folder;
        ++search_->unreadable_count;
    }
    if (batch.finished) {
        search_->searched_before += batch.searched;
        search_->searched_now = 0;
        search_->thread.reset();
        search_next_volume();
        return;
    }
    show_search_status();
}

void explorer_views::show_search_status() {
    if (!search_ || !frame_) return;
    const std::uint64_t searched = search_->searched_before + search_->searched_now;
    std::wstring text = search_->finished ? count_text(search_->found) + (search_->found == 1 ? L" item" : L" items") +
                                                L" found in " + count_text(searched) + L" searched"
                                          : L"Searching... " + count_text(search_->found) + L" found";
    if (!search_->unreadable.empty()) {
        text += L"; '" + wide_path_text(search_->unreadable) + L"' could not be read and was skipped";
        if (search_->unreadable_count > 1) text += L" (and " + count_text(search_->unreadable_count - 1) + L" more)";
    }
    SendMessageW(frame_->status_bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void explorer_views::drop_search() {
    if (!search_) return;
    // The thread ends before its volume can go.
    search_->thread.reset();
    if (search_->had_parts)
        SendMessageW(frame_->status_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(search_->parts_before.data()));
    const WORD view = search_->view_before;
    search_.reset();
    if (view != ID_VIEW_DETAILS) SendMessageW(frame_->frame, WM_COMMAND, view, 0);
}

bool explorer_views::search_running() const noexcept { return search_ && !search_->finished; }

void explorer_views::open_path(const std::string& path) {
    if (HTREEITEM item = place_item(path)) select_place_item(item);
}

void explorer_views::select_place_item(HTREEITEM item) {
    if (item != current_item_ || (!search_ && !list_->shows_found())) return tree_->select(item);
    drop_search();
    if (search_box_) search_box_->set_text(L"");
    show_item(item);
}

const list_row* explorer_views::selected_found_row() const {
    if (!list_->shows_found() || ListView_GetSelectedCount(frame_->item_list) != 1) return nullptr;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = ListView_GetNextItem(frame_->item_list, -1, LVNI_SELECTED);
    if (item.iItem < 0 || !SendMessageA(frame_->item_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return list_->rows().find(item.lParam);
}

void explorer_views::open_containing_folder() {
    const list_row* row = selected_found_row();
    if (!row) return;
    // Copied: the rows go when the folder is shown.
    const std::string name = row->name;
    HTREEITEM folder = place_item(row->folder);
    if (!folder) return;
    select_place_item(folder);
    if (current_item_ == folder && list_->select_row_named(name)) SetFocus(frame_->item_list);
}

void explorer_views::add_items(HMENU menu) {
    if (transfer_) transfer_->add_items(menu);
    containing_item_added_ = selected_found_row() != nullptr;
    if (containing_item_added_)
        InsertMenuW(menu, ID_PROPERTIES, MF_BYCOMMAND | MF_STRING, ID_OPEN_CONTAINING_FOLDER,
                    L"Open containing &folder");
}

void explorer_views::remove_items(HMENU menu) {
    if (containing_item_added_) DeleteMenu(menu, ID_OPEN_CONTAINING_FOLDER, MF_BYCOMMAND);
    containing_item_added_ = false;
    if (transfer_) transfer_->remove_items(menu);
}
