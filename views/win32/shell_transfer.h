// shell_transfer: the list's files in the Windows shell (modern mode): Open and
// Open with (a copy in this run's temp folder handed to its program), Save as,
// dragging rows out and Copy to the clipboard, with their context menu items.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>

#include <array>
#include <memory>
#include <vector>

#include "volume/dir_entry.h"
#include "kit/com_ptr.h"
#include "kit/error_box_call.h"
#include "kit/message_map.h"
#include "views/item_list_rows.h"
#include "views/win32/file_data_object.h"
#include "views/win32/frame_views.h"
#include "views/win32/list_menu_extras.h"
#include "views/win32/run_folder.h"
#include "views/win32/volume_stream.h"

class copy_report;
class item_list_view;
class selection_commands;

enum class open_verb { open, open_with };

// Files above this size ask before Open copies them.
inline constexpr std::uint64_t open_question_size = std::uint64_t{256} << 20;

class shell_transfer final : public list_menu_extras {
public:
    // The frame's windows stay the frame's; the selection outlives this object, the
    // volumes are reached through the watch only.
    shell_transfer(const frame_context& frame, selection_commands& selection, const item_list_view& list,
                   volume_watch volumes, kit::error_box_call error_box,
                   std::wstring temp_parent = run_folder::default_parent());
    ~shell_transfer();
    shell_transfer(const shell_transfer&) = delete;
    shell_transfer& operator=(const shell_transfer&) = delete;

    // A drag begun on the list's rows; false for every other notification.
    bool notify(NMHDR& header, LRESULT& result);
    // Open, Open with, Save as and Copy; false for every other command.
    bool command(const kit::command& c);
    static bool takes_command(WORD id) noexcept;
    // Copies the file into a new folder of this run's and hands it to its program
    // (Enter, a double-click, Open) or to the system's choice of one (Open with).
    void open_file(const dir_entry& file, open_verb verb = open_verb::open);

    // The drives are about to go: the clipboard gives back a data object of ours.
    void drives_gone();

    void add_items(HMENU menu) override;
    void remove_items(HMENU menu) override;

    const run_folder& temp_folder() const noexcept { return temp_; }

private:
    LRESULT on_begin_drag(NMHDR& header);
    static const std::array<kit::notify_entry<shell_transfer>, 1> notifications;

    void on_open(const kit::command& c);
    void on_save_as(const kit::command& c);
    // Save as's dialog, then the copy in place of the file chosen.
    void save_file(const dir_entry& file);
    // Open on a file that would run: the reason, and Save as or Show in folder.
    void offer_program(const dir_entry& file);
    // A copy in a new slot, selected in an Explorer window.
    void show_in_folder(const dir_entry& file);
    // The file copied, read-only, into a new slot of the run folder (asking first
    // when it is large); its path, or empty when the user was told why not.
    std::wstring copy_to_new_slot(const dir_entry& file);
    void on_copy(const kit::command& c);
    static const std::array<kit::command_entry<shell_transfer>, 3> command_table;

    // The list's one selected row; null for none or several.
    const list_row* selected_row() const;
    // The one regular file selected; false (nothing said) for any other selection.
    bool selected_file(dir_entry& file);
    // A drag's data when `drag_frame` is given, the clipboard's otherwise.
    file_data data_of_selection(HWND drag_frame = nullptr);
    // Copies one file with the copy engine into `folder` under `name` (UTF-8); false when it did not arrive.
    bool copy_file(const dir_entry& file, const std::wstring& folder, const std::string& name);
    void show_report(const copy_report& report, const char* what);

    frame_context frame_;
    selection_commands& selection_;
    const item_list_view& list_;
    volume_watch volumes_;
    kit::error_box_call error_box_;
    run_folder temp_;
    kit::com_ptr<IDataObject> clipboard_;
    bool file_items_added_ = false;
    bool copy_item_added_ = false;
};
