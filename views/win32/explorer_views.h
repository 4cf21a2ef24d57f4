// explorer_views: the views of the main frame: the start-up scan, the navigation
// tree with its lazy children, the folder box and the item list, wired together.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disk/device_api.h"
#include "base/program_mode.h"
#include "views/view_policy.h"
#include "kit/error_box_call.h"
#include "kit/message_map.h"
#include "views/disk_list.h"
#include "views/disk_scan.h"
#include "views/modern_messages.h"
#include "views/place_history.h"
#include "views/volume_list.h"
#include "views/win32/folder_box.h"
#include "views/win32/frame_views.h"
#include "views/win32/item_list_view.h"
#include "views/win32/list_view_host.h"
#include "views/win32/navigation_tree.h"
#include "views/win32/os_version.h"
#include "views/win32/selection_commands.h"
#include "views/win32/shell_transfer.h"
#include "views/win32/search_box.h"
#include "views/win32/address_field.h"

class background_search;

// Shows a message owned by a window: the error box in the program, a record in tests.
using owned_error_report = kit::error_box_call;
// Modern mode's plain box owned by a window: kit::notice_box in the program, a record in tests.
using owned_notice = kit::notice_call;

class image_device_api;
class image_opener;

// Modern mode's File menu item for Copy to, with its key (explorer_keys.cpp).
inline constexpr const char* copy_to_menu_text = "Cop&y to...\tCtrl+Shift+T";
inline constexpr const char* refresh_menu_text = "&Refresh\tF5";

class explorer_views final : public frame_views,
                             private list_view_host,
                             private search_events,
                             private address_events,
                             private list_menu_extras {
public:
    // `drives` is the drive seam the front end chose; `mode` is what the volumes
    // are read as. The views own the disks they open.
    explorer_views(device_api& drives, program_mode mode, owned_error_report report,
                   version_query os_version = GetVersionExA);
    ~explorer_views() override;

    // Modern mode: where the plain messages go; without one they are not shown.
    // Set before the frame is made.
    void set_notice(owned_notice notice) { notice_ = std::move(notice); }
    // Modern mode, image files as the drives: `images` (empty so far) is the
    // drive seam, `paths` the images to open at start. Each that cannot be
    // opened is named, with the others' problems, in one message; File > Open
    // image... and files dropped on the window add more. Set before the frame is made.
    void set_image_files(image_device_api& images, std::vector<std::string> paths);
    // Opens these image files as more drives, their volumes under My Computer,
    // and names those that give none in one message. Modern image mode only.
    void add_images(const std::vector<std::string>& paths);

    void attach(const frame_context& frame) override;
    void start_scan() override;
    bool notify(NMHDR& header, LRESULT& result) override;
    bool notify_views(NMHDR& header, LRESULT& result);
    void draw_folder_box_item(const DRAWITEMSTRUCT& item) override;
    void command(const kit::command& c) override;
    bool takes_command(WORD id) const override;
    void pane_focused(HWND pane) override;
    void delete_disks() override;
    // Modern mode: Explorer's keys in the tree, the list and the folder box (explorer_keys.cpp).
    bool pane_message(HWND pane, UINT id, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

    const disk_list& disks() const noexcept { return disks_; }
    const volume_list& volumes() const noexcept { return volumes_; }
    // The item last reported as selected; null before the first selection.
    HTREEITEM current_item() const noexcept { return current_item_; }
    const navigation_tree* tree() const noexcept { return tree_ ? &*tree_ : nullptr; }
    const folder_box* box() const noexcept { return folder_box_ ? &*folder_box_ : nullptr; }
    const item_list_view* list() const noexcept { return list_.get(); }
    const selection_commands* selection() const noexcept { return selection_.get(); }
    // Modern mode's Open, Save as, drag and Copy; null in classic mode.
    const shell_transfer* transfer() const noexcept { return transfer_.get(); }
    // Modern mode's search field; null in classic mode.
    const search_box* search_field() const noexcept { return search_box_.get(); }
    // A search is under way: its results still come.
    bool search_running() const noexcept;

private:
    // The tree's children request, for the root and for the other items.
    LRESULT on_tree_display_info(NMHDR& header);
    LRESULT on_tree_selection_changed(NMHDR& header);
    LRESULT on_tree_expanding(NMHDR& header);
    static const std::array<kit::notify_entry<explorer_views>, 6> tree_notifications;

    void on_up_one_level(const kit::command& c);
    void on_folder_box_choice(const kit::command& c);
    void on_arrange(const kit::command& c);
    static const std::array<kit::command_entry<explorer_views>, 4> command_table;

    // Reads the item's children once and fixes its count; later calls answer the count.
    int ensure_children(HTREEITEM item);
    int children_of(HTREEITEM item);
    int scan_partitions();
    int scan_subdirectories(HTREEITEM parent, std::size_t volume_index, item_id folder);
    void show_item(HTREEITEM item);
    // Modern mode: the LUKS volumes of disks[first_disk] and after that wait for
    // a passphrase, as locked drives under My Computer.
    void add_locked_drives(std::size_t first_disk);
    // Asks for the locked drive's passphrase; true once its volume took its place.
    bool unlock_drive(HTREEITEM item);

    // Modern mode: the frame's caption names the folder shown, which is remembered.
    void show_folder_in_title(HTREEITEM item);
    // Modern mode: the folder remembered from the last run, shown again once the
    // partitions are listed; nothing when it is no longer there.
    void show_last_folder();

    // Modern mode's keys (explorer_keys.cpp).
    bool on_key(HWND pane, WPARAM key, bool alt);
    void add_copy_to_menu_item();
    void add_refresh_menu_item();
    void go_up();
    // Modern mode: Back and Forward through the folders this window showed; a
    // place no longer there is passed over.
    void go_back();
    void go_forward();
    // Shows the folder of that item path ("" for My Computer), or the search the
    // history kept; false when it is not there.
    bool show_place(const std::string& place);
    // The tree item of an item path ("" for My Computer); null when it is not there.
    HTREEITEM place_item(const std::string& place);

    // Modern mode's search (explorer_search.cpp).
    struct searched {
        std::string scope;
        std::string words;
    };
    static std::optional<searched> searched_place(const std::string& place);
    bool show_searched_place(const searched& search);
    void focus_search_box();
    void search_asked(const std::wstring& text) override;
    void search_given_up() override;
    void search_results_waiting() override;
    void start_search(HTREEITEM scope, const std::string& words);
    void search_next_volume();
    void show_search_status();
    // Stops the search, if any, and gives the status bar and the view back.
    void drop_search();
    const list_row* selected_found_row() const;
    void open_containing_folder();
    void open_path(const std::string& path) override;
    // list_menu_extras: the transfer's items, and a search row's own.
    void add_items(HMENU menu) override;
    void remove_items(HMENU menu) override;
    // Back and Forward enabled as the history allows.
    void update_history_buttons();

    // Modern mode's typed paths and toolbar fields (explorer_address.cpp).
    void add_toolbar_fields(HWND toolbar);
    void focus_address_field();
    // The volume's item in the tree that a typed name names; null for none.
    HTREEITEM volume_item_named(const std::string& name);
    void address_typed(const std::wstring& text) override;
    bool field_key(WPARAM key, bool alt) override;
    // Shows a place's tree item; the one shown already is shown again when a search's results stand in for it.
    void select_place_item(HTREEITEM item);
    void show_context_menu_at_focus(HWND pane);
    void read_folder_again();
    void copy_selected_paths(HWND pane);
    // Modern mode: opening a row that is not a folder (open_item.cpp). A link to
    // a directory of the volume opens that directory; any other row goes to open_file.
    void open_link(const list_row& link);
    void open_file(const list_row& row);
    // The tree item of a folder path below a partition item, its names in order
    // ("." and ".." taken as they come); null when a name is not a folder.
    HTREEITEM folder_item(HTREEITEM partition, const std::vector<std::string>& names);
    // Fills the list, then the status bar and its counters start again.
    void show_contents(HTREEITEM item, std::size_t volume_index, item_id folder);

    // list_view_host
    HTREEITEM root_item() const override;
    std::string item_path(HTREEITEM item) const override;
    void sync_folder_box(HTREEITEM item) override;
    void open_child(HTREEITEM container, const std::string& text) override;
    void report_error(const std::string& text) override;
    // The image file and its container, or the physical drive's path.
    drive_origin drive_source_of(std::uint8_t drive);
    void report_damaged_folder(HTREEITEM folder, const std::string& reason) override;

    // Modern mode.
    void notice(const std::string& text, kit::notice_icon icon = kit::notice_icon::warning);
    // Opens the images as drives; their problems are added to `problems`.
    void open_images(const std::vector<std::string>& paths, std::vector<start_problem>& problems);
    // What a problem of the scan is about, in words: the image or the drive, and the partition.
    std::string subject_of(const scan_problem& problem) const;
    // The scan's problems (and the images' own) as one message; none when all is well.
    std::optional<std::string> problems_text(std::vector<start_problem> problems) const;
    void scan_modern();
    void open_item(const list_row& row) override;
    std::vector<const partition*> locked_partitions() const override;

    device_api& drives_;
    // What the scan and the mount read.
    const view_policy policy_;
    owned_error_report report_;
    owned_notice notice_;
    version_query os_version_;
    // Modern image mode: the drive seam, the paths still to open at start, and
    // the path of each open drive by its number.
    image_device_api* images_ = nullptr;
    std::vector<std::string> start_images_;
    std::vector<std::string> image_names_;
    std::unique_ptr<image_opener> opener_;
    // A damaged folder's message, told when its list is complete.
    std::optional<std::string> folder_notice_;
    // What the scan could not read, gathered for one message.
    std::vector<scan_problem> scan_problems_;

    disk_list disks_;
    volume_list volumes_;
    std::optional<frame_context> frame_;
    std::optional<navigation_tree> tree_;
    std::optional<folder_box> folder_box_;
    std::unique_ptr<item_list_view> list_;
    std::unique_ptr<selection_commands> selection_;
    std::unique_ptr<shell_transfer> transfer_;
    // The volumes as data objects and streams see them, which may outlive the
    // views (the clipboard holds one): reset when the disks go.
    std::shared_ptr<const volume_list> volumes_alive_;
    HWND early_focus_ = nullptr;
    HTREEITEM current_item_ = nullptr;
    // Items whose children are being read: a request for one of them meanwhile
    // (the control may ask again while items are inserted) does not read twice.
    std::set<HTREEITEM> scanning_;
    // Items whose children have been read, with their counts.
    std::map<HTREEITEM, int> child_counts_;
    // Locked drives in the tree: the disk's index and the partition's.
    std::map<HTREEITEM, std::pair<std::size_t, std::int32_t>> locked_drives_;
    // After the disks are gone the windows may still talk while they go; nothing reads then.
    bool disks_deleted_ = false;
    // A key the views took: the character message it makes next is theirs too.
    bool eat_next_char_ = false;
    bool eat_alt_release_ = false;
    // The frame's own caption, after which modern mode names the folder.
    std::wstring frame_title_;
    // The folder remembered at the start, kept before the first fill replaces it.
    std::string start_folder_;
    // Modern mode: the folders shown, by item path; a step of Back or Forward is not a visit.
    place_history history_;
    bool walking_history_ = false;

    struct search_scope {
        std::size_t volume;
        item_id folder;
        std::string path;
    };
    struct search_run {
        std::string words;
        // The volumes still to search (all of them from My Computer).
        std::vector<search_scope> pending;
        std::unique_ptr<background_search> thread;
        std::int32_t partition_index = 0;
        std::uint64_t found = 0;
        std::uint64_t searched_before = 0;
        std::uint64_t searched_now = 0;
        // The first folder that could not be read, and how many could not.
        std::string unreadable;
        std::uint64_t unreadable_count = 0;
        bool finished = false;
        WORD view_before = 0;
        std::array<int, 2> parts_before{};
        bool had_parts = false;
    };
    std::unique_ptr<search_box> search_box_;
    std::unique_ptr<address_field> address_;
    std::optional<search_run> search_;
    bool containing_item_added_ = false;
};
