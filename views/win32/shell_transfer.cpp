// shell_transfer: Open, Open with, Save as, the drag out of the list and Copy.
#include "views/win32/shell_transfer.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <exception>
#include <string>

#include "base/utf8_text.h"
#include "base/wide_text.h"
#include "copy/copy_report.h"
#include "copy/export_list.h"
#include "copy/host_target_files.h"
#include "copy/target_name.h"
#include "copy/win32/copy_progress_dialog.h"
#include "copy/win32/copy_report_window.h"
#include "volume/mounted_volume.h"
#include "resources/resource_ids.h"
#include "views/win32/copy_zone.h"
#include "views/win32/drop_source.h"
#include "views/win32/display_text.h"
#include "views/win32/item_list_view.h"
#include "views/win32/program_kinds.h"
#include "views/win32/selection_commands.h"

namespace {

constexpr const wchar_t* program_caption = L"Fennrook";
// The items a report box lists before it only counts the rest.
constexpr std::size_t report_box_lines = 20;

// Passing -1 as `after` starts the search before the first row, so row 0 can be found too. The
// result is -1 when no further row has `state`.
int next_list_item(HWND list, int after, UINT state) noexcept {
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(state, 0)));
}

// The name a modern copy gives the file in an empty folder.
std::string target_name_of(const dir_entry& file) {
    // Opening, saving and the message texts take the file's name from here, so the name that
    // `open_file` tests with `runs_code` is the same one the temporary copy is written under.
    return utf8_name(modern_component_name(file.name), [](const std::string& ansi) { return utf8_of_ansi(ansi); });
}

// The system's text for a code; `subject` stands for the "%1" some of them hold.
std::wstring system_message(DWORD code, const std::wstring& subject = L"it") {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast below. It stays null when the code has no text, and LocalFree must
    // release it otherwise.
    wchar_t* text = nullptr;
    // IGNORE_INSERTS is needed because no arguments are passed. It leaves a "%1" standing in the
    // text, which the loop below fills in.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text ? text : L"";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    // The search goes on behind the inserted subject, so a subject that itself holds "%1" cannot
    // make the loop run forever.
    for (std::size_t at = message.find(L"%1"); at != std::wstring::npos; at = message.find(L"%1", at + subject.size()))
        message.replace(at, 2, subject);
    while (!message.empty() && message.back() == L'.') message.pop_back();
    // Line ends and final full stops are gone by now, because the callers put the text inside
    // sentences of their own. "%1 is not a valid Win32 application.\r\n" with the subject "the
    // file" becomes "the file is not a valid Win32 application". A code without a text gives
    // "error " and its number.
    return message.empty() ? L"error " + std::to_wstring(code) : message;
}

// ShellExecuteExW's "open"; false, with the last error, when it did not start.
bool shell_open(HWND owner, const wchar_t* file, const wchar_t* parameters) {
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    // NO_UI keeps the shell from showing an error box of its own, as `open_file` words the failure
    // itself. NOASYNC makes the call finish its launch work before it returns.
    execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.hwnd = owner;
    execute.lpVerb = L"open";
    execute.lpFile = file;
    execute.lpParameters = parameters;
    execute.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&execute) != FALSE;
}

const char* outcome_text(report_outcome outcome) {
    switch (outcome) {
        case report_outcome::failed: return "not offered";
        case report_outcome::left_out: return "left out";
        case report_outcome::mapped: return "renamed for Windows";
        case report_outcome::renamed: return "renamed";
        case report_outcome::kept_existing: return "kept";
        case report_outcome::not_reached: return "not reached";
        case report_outcome::damaged: return "from a damaged folder";
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler can warn when an outcome is added without a text.
    return "";
}

}  // namespace

const std::array<kit::notify_entry<shell_transfer>, 1> shell_transfer::notifications{{
    {IDC_ITEM_LIST, static_cast<UINT>(LVN_BEGINDRAG), &shell_transfer::on_begin_drag},
}};

// Each entry is an inclusive range of command ids with its handler. Open and Open with share one
// entry and `on_open` tells them apart by id, so any id numbered between these two would go to
// `on_open` as well.
const std::array<kit::command_entry<shell_transfer>, 3> shell_transfer::command_table{{
    {ID_OPEN_FILE, ID_OPEN_WITH, &shell_transfer::on_open},
    {ID_SAVE_AS, ID_SAVE_AS, &shell_transfer::on_save_as},
    {ID_EDIT_COPY, ID_EDIT_COPY, &shell_transfer::on_copy},
}};

shell_transfer::shell_transfer(const frame_context& frame, selection_commands& selection, const item_list_view& list,
                               volume_watch volumes, kit::error_box_call error_box, std::wstring temp_parent)
    : frame_(frame),
      selection_(selection),
      list_(list),
      volumes_(std::move(volumes)),
      error_box_(std::move(error_box)),
      temp_(std::move(temp_parent)) {}

// OLE holds its own reference to an object on the clipboard, so merely releasing `clipboard_`
// would leave the selection there after this object is gone.
shell_transfer::~shell_transfer() { drives_gone(); }

bool shell_transfer::notify(NMHDR& header, LRESULT& result) {
    return kit::dispatch_notify<shell_transfer>(*this, notifications, header, result);
}

bool shell_transfer::takes_command(WORD id) noexcept {
    for (const auto& entry : command_table)
        if (id >= entry.first && id <= entry.last) return true;
    return false;
}

bool shell_transfer::command(const kit::command& c) {
    return kit::dispatch_command<shell_transfer>(*this, command_table, c);
}

void shell_transfer::drives_gone() {
    // The clipboard is emptied only while it still holds the object set by `on_copy`; what another
    // program has put there since stays. The test needs the pointer, so the reset comes after it.
    if (clipboard_ && OleIsCurrentClipboard(clipboard_.get()) == S_OK) OleSetClipboard(nullptr);
    clipboard_.reset();
}

// Null unless exactly one row is selected: the single-file commands have no meaning for none or
// for several. The row is found by the list item's lParam, not by its position on the screen.
const list_row* shell_transfer::selected_row() const {
    if (SendMessageW(frame_.item_list, LVM_GETSELECTEDCOUNT, 0, 0) != 1) return nullptr;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = next_list_item(frame_.item_list, -1, LVNI_SELECTED);
    if (item.iItem < 0 || !SendMessageW(frame_.item_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return list_.rows().find(item.lParam);
}

// False without a message when the selection is not one regular file. When the inode cannot be
// read, `entry_from_row` has already reported it, so callers just stop on false.
bool shell_transfer::selected_file(dir_entry& file) {
    const list_row* row = selected_row();
    if (!row || row->kind != item_kind::regular_file) return false;
    return selection_.entry_from_row(*row, file);
}

// Adds the entries that fit the selection and records which ones in two flags. `remove_items` goes
// by these flags and not by the selection, which may have changed by then.
void shell_transfer::add_items(HMENU menu) {
    const list_row* row = selected_row();
    file_items_added_ = row && row->kind == item_kind::regular_file;
    if (file_items_added_) {
        // Positions 0 to 3 put the three commands and their separator above whatever the menu
        // already holds.
        InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, ID_OPEN_FILE, L"&Open");
        InsertMenuW(menu, 1, MF_BYPOSITION | MF_STRING, ID_OPEN_WITH, L"Open &with...");
        InsertMenuW(menu, 2, MF_BYPOSITION | MF_STRING, ID_SAVE_AS, L"Save &as...");
        InsertMenuW(menu, 3, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        SetMenuDefaultItem(menu, ID_OPEN_FILE, FALSE);
    }
    copy_item_added_ = SendMessageW(frame_.item_list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
    // By command, the new item goes directly before "Copy to ...", wherever the insertions above
    // have moved it.
    if (copy_item_added_) InsertMenuW(menu, ID_COPY_TO, MF_BYCOMMAND | MF_STRING, ID_EDIT_COPY, L"Co&py\tCtrl+C");
}

void shell_transfer::remove_items(HMENU menu) {
    if (copy_item_added_) DeleteMenu(menu, ID_EDIT_COPY, MF_BYCOMMAND);
    if (file_items_added_) {
        DeleteMenu(menu, ID_OPEN_FILE, MF_BYCOMMAND);
        DeleteMenu(menu, ID_OPEN_WITH, MF_BYCOMMAND);
        DeleteMenu(menu, ID_SAVE_AS, MF_BYCOMMAND);
        // The separator has no id to delete it by. It is at position 0 only once the three
        // commands above it are gone, so this deletion has to come last.
        DeleteMenu(menu, 0, MF_BYPOSITION);
        // An item of -1 clears the default mark, so the menu is left without a default item.
        SetMenuDefaultItem(menu, static_cast<UINT>(-1), FALSE);
    }
    copy_item_added_ = file_items_added_ = false;
}

// Common to dragging and copying. A result without an object means there is nothing to offer; its
// report may say why, or be empty, in which case `show_report` stays silent. `drag_frame` is given
// for a drag only.
file_data shell_transfer::data_of_selection(HWND drag_frame) {
    std::vector<dir_entry> entries;
    if (!selection_.collect_selection(entries) || entries.empty()) return {};
    // The lock keeps the volumes alive while the exports are listed. The data object is handed the
    // watch instead of this pointer.
    const std::shared_ptr<const volume_list> volumes = volumes_.lock();
    if (!volumes) return {};
    try {
        export_list list = list_exports(
            entries, [&volumes](std::int32_t index) -> mounted_volume& { return volumes->volume_at(index); },
            [](const std::string& ansi) { return utf8_of_ansi(ansi); });
        return make_file_data_object(std::move(list), volumes_, zone_mark_of_offers(frame_.settings.modern),
                                     drag_frame);
    } catch (const std::exception&) {
        // Exceptions end here and do not reach the window procedure's callers; the drag or copy
        // then simply has nothing to offer.
        return {};
    }
}

LRESULT shell_transfer::on_begin_drag(NMHDR&) {
    file_data data = data_of_selection(frame_.frame);
    if (!data.object) {
        show_report(data.report, "Nothing of the selection can be dragged out.");
        return 0;
    }
    kit::com_ptr<IDropSource> source = make_drop_source();
    if (!source) return 0;
    DWORD effect = DROPEFFECT_NONE;
    // DoDragDrop returns only when the drag is dropped or cancelled, so these two calls bracket
    // the whole drag. The second must run whatever the result is.
    if (data.reading) data.reading->drag_started();
    const HRESULT result = DoDragDrop(data.object.get(), source.get(), DROPEFFECT_COPY, &effect);
    if (data.reading) data.reading->drag_ended();
    // The target did the copying; what the drag could not offer is this copy's report.
    if (result == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE && !data.report.empty()) {
        // Shown only after a drop that the target accepted. A cancelled drag, or a target that
        // took nothing, copied nothing to report on.
        copy_report_window window(data.report, {});
        window.show(frame_.frame);
    }
    return 0;
}

void shell_transfer::on_copy(const kit::command&) {
    file_data data = data_of_selection();
    if (!data.object) {
        show_report(data.report, "Nothing of the selection can be copied.");
        return;
    }
    if (FAILED(OleSetClipboard(data.object.get()))) {
        MessageBoxW(frame_.frame, L"The clipboard could not take the selection. Try Copy again.", program_caption,
                    MB_OK | MB_ICONWARNING);
        return;
    }
    // Kept only once the clipboard has accepted it, for `drives_gone` to compare with later.
    // Moving the object out leaves the report in `data` usable for the next line.
    clipboard_ = std::move(data.object);
    show_report(data.report, "Paste will bring everything but these items.");
}

void shell_transfer::on_open(const kit::command& c) {
    dir_entry file;
    if (selected_file(file)) open_file(file, c.id == ID_OPEN_WITH ? open_verb::open_with : open_verb::open);
}

// Runs on a temporary copy: the name is tested first, then `copy_to_new_slot` writes the file and
// the shell opens that path. A program stops at `offer_program` before anything is copied.
void shell_transfer::open_file(const dir_entry& file, open_verb verb) {
    const std::string name = target_name_of(file);
    const std::wstring wide_name = wide_of(name, CP_UTF8);
    if (verb == open_verb::open && runs_code(wide_name)) {
        offer_program(file);
        return;
    }
    const std::wstring path = copy_to_new_slot(file);
    if (path.empty()) return;

    if (verb == open_verb::open_with) {
        OPENASINFO info{};
        // OAIF_EXEC opens the file with the program the user picks. Without the registration flag
        // used further down, this choice is for one time only.
        info.pcszFile = path.c_str();
        info.oaifInFlags = OAIF_EXEC;
        SHOpenWithDialog(frame_.frame, &info);
        return;
    }
    if (shell_open(frame_.frame, path.c_str(), nullptr)) return;
    // Read at once, since any later call to the system may replace the last error.
    const DWORD code = GetLastError();
    if (code == ERROR_NO_ASSOCIATION) {
        // As Explorer does for a file no program claims: let the user choose one.
        OPENASINFO info{};
        info.pcszFile = path.c_str();
        info.oaifInFlags = OAIF_EXEC | OAIF_ALLOW_REGISTRATION;
        SHOpenWithDialog(frame_.frame, &info);
        return;
    }
    const std::wstring text = L"Windows could not open '" + shown_name(name) + L"': " +
                              system_message(code, L"the file") + L".\n\nTry Open with... to choose a program.";
    MessageBoxW(frame_.frame, text.c_str(), program_caption, MB_OK | MB_ICONWARNING);
}

// A program, script or shortcut from a disk nobody here made could do anything
// with the user's rights (an administrator's, when Fennrook runs elevated):
// Open starts none, and says so.
void shell_transfer::offer_program(const dir_entry& file) {
    const std::string name = target_name_of(file);
    const std::wstring text =
        L"'" + shown_name(name) + L"' is a program from the disk (a " + opened_extension(wide_of(name, CP_UTF8)) +
        L" file), which Fennrook does not start: it would run with your rights.\n\nYes saves a copy where you "
        L"choose (Save as...). No copies it to a temporary folder and shows it there (Show in folder). Cancel "
        L"does neither.";
    // Closing the box counts as Cancel. Both other answers only make a copy; neither starts the
    // file.
    switch (MessageBoxW(frame_.frame, text.c_str(), program_caption, MB_YESNOCANCEL | MB_ICONWARNING)) {
        case IDYES: save_file(file); break;
        case IDNO: show_in_folder(file); break;
        default: break;
    }
}

void shell_transfer::show_in_folder(const dir_entry& file) {
    const std::wstring path = copy_to_new_slot(file);
    if (path.empty()) return;
    // Explorer opens the parent folder with the file highlighted. The quotes keep a path with
    // spaces or commas in one piece.
    const std::wstring parameters = L"/select,\"" + path + L"\"";
    shell_open(frame_.frame, L"explorer.exe", parameters.c_str());
}

// Returns the path of the copy, or an empty string when the user declined, no folder could be made
// or the file was not copied. Callers add no message of their own for an empty path.
std::wstring shell_transfer::copy_to_new_slot(const dir_entry& file) {
    const std::string name = target_name_of(file);
    const std::wstring shown = shown_name(name);
    const std::uint64_t size = file.item.size;
    // Asked before the slot is made, so answering No leaves no empty folder behind. A file of
    // exactly the limit is copied without a question.
    if (size > open_question_size) {
        wchar_t size_text[64] = {};
        StrFormatByteSizeW(static_cast<LONGLONG>(size), size_text, 64);
        const std::wstring question = L"'" + shown + L"' is " + size_text +
                                      L". To open it, Fennrook first copies it to a temporary folder, which may "
                                      L"take a while.\n\nDo you want to open it?";
        if (MessageBoxW(frame_.frame, question.c_str(), program_caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return {};
    }
    const std::wstring slot = temp_.new_slot();
    if (slot.empty()) {
        const std::wstring text = L"Fennrook could not make a temporary folder for '" + shown + L"' in '" +
                                  run_folder::default_parent() + L"': " + system_message(GetLastError()) + L".";
        MessageBoxW(frame_.frame, text.c_str(), program_caption, MB_OK | MB_ICONWARNING);
        return {};
    }
    if (!copy_file(file, slot, name)) return {};
    const std::wstring path = slot + L"\\" + wide_of(name, CP_UTF8);
    // The copy is what the volume holds; an edit saved into it would be lost with the folder.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    return path;
}

void shell_transfer::on_save_as(const kit::command&) {
    dir_entry file;
    if (selected_file(file)) save_file(file);
}

void shell_transfer::save_file(const dir_entry& file) {
    const std::wstring stored = wide_of(target_name_of(file), CP_UTF8);
    // 32768 characters is the longest path Windows handles. The suggested name replaces as many
    // nulls as it has characters, so the buffer keeps its size and the rest still ends the string.
    std::wstring buffer(32768, L'\0');
    buffer.replace(0, stored.size(), stored);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = frame_.frame;
    // The filter list ends with two nulls: the one written here and the literal's own.
    dialog.lpstrFilter = L"All files (*.*)\0*.*\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // NOCHANGEDIR keeps browsing in the dialog from changing the current directory of the process.
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) return;
    const std::wstring path(buffer.c_str());
    // nFileOffset is where the file name starts in the path; at 0 or at the end there is no folder
    // or no name to split off. "C:\docs\a.txt" has offset 8 and gives "C:\docs" and "a.txt";
    // "C:\a.txt" has offset 3 and keeps "C:\".
    if (dialog.nFileOffset == 0 || dialog.nFileOffset >= path.size()) return;
    std::wstring folder = path.substr(0, dialog.nFileOffset);
    // A drive's root keeps its backslash ("C:\"); any other folder is given without one.
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    const std::wstring chosen = path.substr(dialog.nFileOffset);
    // The dialog asked already whether to replace the chosen file; it is replaced
    // only by a complete copy, written beside it under a name of its own first.
    const std::wstring partial = chosen + L".fennrook-" + std::to_wstring(GetCurrentProcessId()) + L".part";
    if (!copy_file(file, folder, utf8_of(partial))) return;
    std::wstring partial_path = folder;
    if (partial_path.back() != L'\\') partial_path += L'\\';
    partial_path += partial;
    if (MoveFileExW(partial_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    const std::wstring text = L"Fennrook could not put the copy in place of '" + path + L"': " +
                              system_message(GetLastError()) + L". The file there is as it was.";
    // Deleted after the text is built, because this call could change the last error that the text
    // quotes.
    DeleteFileW(partial_path.c_str());
    MessageBoxW(frame_.frame, text.c_str(), program_caption, MB_OK | MB_ICONWARNING);
}

// Runs the copy dialog for one file and returns once it closes. The result tells whether an item
// called `name` is in `folder` afterwards, so callers pass a fresh folder or a name made for this
// copy.
bool shell_transfer::copy_file(const dir_entry& file, const std::wstring& folder, const std::string& name) {
    // Held to the end of the function, so the volumes outlive the dialog that reads from them.
    const std::shared_ptr<const volume_list> volumes = volumes_.lock();
    if (!volumes) return false;
    std::vector<dir_entry> entries{file};
    // Only this copy of the entry is renamed; the dialog takes the target's name from it, which
    // lets `save_file` write under its partial name.
    entries.front().name = name;
    const std::string target = utf8_of(folder);
    // What leaves the disk this way is marked as from another computer, always.
    host_target_files target_files(program_mode::modern, zone_mark::internet);
    {
        copy_progress_dialog dialog(
            entries, target, [&volumes](std::int32_t index) -> mounted_volume& { return volumes->volume_at(index); },
            target_files, error_box_, copy_options{program_mode::modern});
        dialog.show(frame_.frame);
    }
    std::wstring path = folder;
    // A drive's root comes with its backslash, other folders without one.
    if (path.empty() || path.back() != L'\\') path += L'\\';
    path += wide_of(name, CP_UTF8);
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void shell_transfer::show_report(const copy_report& report, const char* what) {
    // Callers pass their report unchecked and rely on an empty one showing no box.
    if (report.empty()) return;
    std::string text = what;
    text += "\n";
    std::size_t shown = 0;
    for (const report_item& item : report.items()) {
        if (shown == report_box_lines) break;
        text += "\n" + item.source_path + " (" + outcome_text(item.outcome) + ")";
        if (!item.detail.empty()) text += ": " + item.detail;
        ++shown;
    }
    // With 23 items, 20 are listed and the last line reads "... and 3 more."; with 20 or fewer
    // there is no such line.
    if (report.items().size() > shown)
        text += "\n... and " + std::to_string(report.items().size() - shown) + " more.";
    const std::wstring wide = wide_of(utf8_parts(text, "\n", [](const std::string& a) { return utf8_of_ansi(a); }),
                                      CP_UTF8);
    MessageBoxW(frame_.frame, wide.c_str(), program_caption, MB_OK | MB_ICONINFORMATION);
}
