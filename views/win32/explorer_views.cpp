// explorer_views: the start message, the tree's notifications, the commands of the
// views and the host the item list calls back.
#include "views/win32/explorer_views.h"

#include "disk/luks/locked_luks_volume.h"
#include "views/win32/passphrase_dialog.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/ext2fs_error.h"
#include "base/win32_error.h"
#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"
#include "volume/mounted_volume.h"
#include "resources/resource_ids.h"
#include "views/background_search.h"
#include "views/disk_scan.h"
#include "views/file_system_mounts.h"
#include "views/kind_names.h"
#include "views/name_collation.h"
#include "views/subdirectory_scan.h"
#include "views/win32/display_text.h"
#include "views/win32/image_file_check.h"
#include "views/win32/image_opener.h"
#include "views/win32/image_path_question.h"

namespace {

constexpr UINT_PTR tree_control = IDC_NAVIGATION_TREE;

// The mount's refusal of a partition without an ext2 superblock.
constexpr const char* no_superblock_reason = "Can't find an ext2 filesystem.";

}  // namespace

// The tree is made by an ANSI frame and asks in ANSI, but both forms carry the
// fields read here at the same places.
const std::array<kit::notify_entry<explorer_views>, 8> explorer_views::tree_notifications{{
    {tree_control, static_cast<UINT>(TVN_GETINFOTIPA), &explorer_views::on_tree_info_tip},
    {tree_control, static_cast<UINT>(TVN_GETINFOTIPW), &explorer_views::on_tree_info_tip},
    {tree_control, static_cast<UINT>(TVN_GETDISPINFOA), &explorer_views::on_tree_display_info},
    {tree_control, static_cast<UINT>(TVN_GETDISPINFOW), &explorer_views::on_tree_display_info},
    {tree_control, static_cast<UINT>(TVN_SELCHANGEDA), &explorer_views::on_tree_selection_changed},
    {tree_control, static_cast<UINT>(TVN_SELCHANGEDW), &explorer_views::on_tree_selection_changed},
    {tree_control, static_cast<UINT>(TVN_ITEMEXPANDINGA), &explorer_views::on_tree_expanding},
    {tree_control, static_cast<UINT>(TVN_ITEMEXPANDINGW), &explorer_views::on_tree_expanding},
}};

const std::array<kit::command_entry<explorer_views>, 4> explorer_views::command_table{{
    {ID_UP_ONE_LEVEL, ID_UP_ONE_LEVEL, &explorer_views::on_up_one_level},
    {IDC_FOLDER_BOX, IDC_FOLDER_BOX, &explorer_views::on_folder_box_choice},
    {ID_ARRANGE_BY_NAME, ID_ARRANGE_BY_NAME, &explorer_views::on_arrange},
    {ID_ARRANGE_BY_TYPE, ID_ARRANGE_BY_DATE, &explorer_views::on_arrange},
}};

explorer_views::explorer_views(device_api& drives, program_mode mode, owned_error_report report,
                               version_query os_version)
    : drives_(drives),
      policy_(view_policy_for(mode)),
      report_(std::move(report)),
      os_version_(os_version),
      volumes_alive_(std::make_shared<int>(0), &volumes_) {}

explorer_views::~explorer_views() = default;

void explorer_views::attach(const frame_context& frame) {
    frame_.emplace(frame);
    tree_.emplace(frame.navigation_tree, policy_);
    folder_box_.emplace(frame.folder_box, frame.tree_images, policy_);
    list_view_host& host = *this;
    list_ = std::make_unique<item_list_view>(*frame_, volumes_, host, policy_);
    selection_ = std::make_unique<selection_commands>(*frame_, volumes_, *tree_, *list_, report_, policy_);
    selection_->set_drive_source([this](std::uint8_t drive) { return drive_source_of(drive); });
    if (policy_.plain_notices) selection_->set_notice(notice_);
    if (policy_.shell_transfers) {
        transfer_ = std::make_unique<shell_transfer>(*frame_, *selection_, *list_, volumes_alive_, report_);
        list_menu_extras& extras = *this;
        folder_menu_ = std::make_unique<folder_menu_items>(*list_, &extras);
        selection_->set_list_menu_extras(folder_menu_.get());
    }
    if (policy_.explorer_navigation)
        if (HWND toolbar = GetParent(frame.folder_box)) add_toolbar_fields(toolbar);
    // The frame focuses the tree while it builds its windows, before it attaches us.
    if (early_focus_) selection_->pane_focused(early_focus_);
    if (images_ && policy_.shell_transfers)
        opener_ = std::make_unique<image_opener>(frame.frame, frame.main_menu,
                                                 [this](const std::vector<std::string>& paths) { add_images(paths); });
    if (policy_.shell_transfers) add_copy_to_menu_item();
    if (policy_.explorer_navigation) {
        add_refresh_menu_item();
        add_help_menu_item();
        // A volume's item tells its name in item paths when the pointer rests on it.
        const LONG_PTR style = GetWindowLongPtrW(frame.navigation_tree, GWL_STYLE);
        SetWindowLongPtrW(frame.navigation_tree, GWL_STYLE, style | TVS_INFOTIP);
        std::array<wchar_t, 256> title{};
        GetWindowTextW(frame.frame, title.data(), static_cast<int>(title.size()));
        frame_title_ = title.data();
        if (frame.settings.modern) start_folder_ = frame.settings.modern->last_folder;
    }
}

drive_origin explorer_views::drive_source_of(std::uint8_t drive) {
    auto* images = dynamic_cast<image_device_api*>(&drives_);
    if (!images) return {"\\\\.\\PhysicalDrive" + std::to_string(drive), {}};
    drive_origin source{images->image_path(drive), {}};
    try {
        source.container = images->image_kind(drive);
    } catch (const std::exception&) {
        // It opened for the scan; the page goes without the container's name.
    }
    return source;
}

void explorer_views::report_error(const std::string& text) {
    if (report_) report_(frame_ ? frame_->frame : nullptr, text, {});
}

void explorer_views::notice(const std::string& text, kit::notice_icon icon) {
    if (notice_) notice_(frame_ ? frame_->frame : nullptr, text, icon);
}

void explorer_views::report_damaged_folder(HTREEITEM folder, const std::string& reason) {
    // Told once the list and the status bar show what was read.
    folder_notice_ = damaged_folder_text(tree_->item_path(folder), reason);
}

void explorer_views::set_image_files(image_device_api& images, std::vector<std::string> paths) {
    images_ = &images;
    start_images_ = std::move(paths);
}

std::string explorer_views::subject_of(const scan_problem& problem) const {
    std::string subject = images_ ? (problem.drive < image_names_.size() ? image_names_[problem.drive] : std::string())
                                  : "Drive " + std::to_string(problem.drive) + " (\\\\.\\PhysicalDrive" +
                                        std::to_string(problem.drive) + ")";
    if (!problem.partition.empty()) subject += (subject.empty() ? "" : ", ") + problem.partition;
    return subject;
}

std::optional<std::string> explorer_views::problems_text(std::vector<start_problem> problems) const {
    for (const scan_problem& p : scan_problems_) problems.push_back({subject_of(p), p.reason});
    // A locked drive is there to open too.
    const bool any_drive = !volumes_.empty() || !locked_drives_.empty();
    if (problems.empty() && any_drive) return std::nullopt;
    return start_problems_text(problems, any_drive,
                               images_ ? drive_source::image_files : drive_source::computer_drives);
}

namespace {

// A LUKS volume that only waits for its passphrase.
bool waits_for_passphrase(const partition& part) {
    const auto* locked = dynamic_cast<const locked_luks_volume*>(part.fs());
    return locked && locked->refusal().empty();
}

// A mounted volume to show, a locked drive to unlock later, or LVM2 physical
// volumes whose groups may give some.
bool gives_volumes(const physical_disk& disk) {
    if (!disk.physical_volumes().empty()) return true;
    for (std::int32_t p = 0; p < disk.partition_count(); ++p)
        if (volume_of(disk.partition(p)) || waits_for_passphrase(disk.partition(p))) return true;
    return false;
}

}  // namespace

void explorer_views::open_images(const std::vector<std::string>& paths, std::vector<start_problem>& problems) {
    const problem_report gather = [this](const scan_problem& p) { scan_problems_.push_back(p); };
    const std::size_t first = disks_.size();
    for (const std::string& path : paths) {
        if (const auto problem = image_file_problem(path)) {
            problems.push_back({path, *problem});
            continue;
        }
        if (policy_.shell_transfers) ask_for_paths_outside(frame_ ? frame_->frame : nullptr, path, *images_);
        images_->add_image(path);
        std::vector<scan_problem> own;
        const bool opened = add_disk(*images_, policy_, file_system_mounts(policy_.reads).factory(), disks_,
                                     [&own](const scan_problem& p) { own.push_back(p); },
                                     window_unlocker(frame_ ? frame_->frame : nullptr));
        if (opened && gives_volumes(disks_[disks_.size() - 1])) {
            image_names_.push_back(path);
            scan_problems_.insert(scan_problems_.end(), own.begin(), own.end());
            continue;
        }
        // Named with its reasons and closed again: the drive numbers, and so the
        // partitions' names, stay those of the images that are open.
        const bool one_partition = opened && disks_[disks_.size() - 1].partition_count() <= 1;
        const std::size_t before = problems.size();
        for (const scan_problem& p : own) {
            // A file without a partition table is one partition: when that holds
            // no ext2 superblock at all, the file is simply not an image of one.
            if (one_partition && p.reason == no_superblock_reason) continue;
            problems.push_back({p.partition.empty() ? path : path + ", " + p.partition, p.reason});
        }
        // A LUKS volume left locked (Cancel) is named as such.
        if (opened && problems.size() == before)
            for (std::int32_t p = 0; p < disks_[disks_.size() - 1].partition_count(); ++p) {
                const partition& part = disks_[disks_.size() - 1].partition(p);
                if (const auto* locked = dynamic_cast<const locked_luks_volume*>(part.fs()))
                    problems.push_back({path + ", " + part.name(),
                                        locked->refusal().empty()
                                            ? "the " + luks_version_name(locked->version()) + " volume stays locked"
                                            : locked->refusal()});
            }
        if (problems.size() == before)
            problems.push_back({path, opened ? "no ext2, ext3 or ext4 volume was found in it"
                                             : "it could not be read as a disk image"});
        if (opened) disks_.remove_last();
        images_->remove_last_image();
    }
    add_logical_volumes(disks_, first, gather);
    partition_scan_hooks hooks;
    hooks.volume_added = [&](std::size_t k, const volume_entry& entry) { add_volume_item(k, entry); };
    add_partitions(disks_, first, volumes_, gather, hooks);
    add_locked_drives(first);
    HTREEITEM root = tree_->root();
    const int shown = static_cast<int>(volumes_.size() + locked_drives_.size());
    child_counts_[root] = shown;
    tree_->set_child_count(root, shown);
}

void explorer_views::add_locked_drives(std::size_t first_disk) {
    for (std::size_t d = first_disk; d < disks_.size(); ++d)
        for (std::int32_t p = 0; p < disks_[d].partition_count(); ++p) {
            const partition& part = disks_[d].partition(p);
            if (!waits_for_passphrase(part)) continue;
            HTREEITEM item = tree_->insert_locked_partition(tree_->root(), part.name());
            if (!item) continue;
            locked_drives_[item] = {d, p};
            folder_box_->add_line(item_kind::partition, part.name(), item, 1);
        }
}

bool explorer_views::unlock_drive(HTREEITEM item) {
    const auto locked = locked_drives_.find(item);
    if (locked == locked_drives_.end()) return false;
    const auto [d, p] = locked->second;
    std::vector<scan_problem> problems;
    bool unlocked = false;
    const std::vector<std::pair<std::size_t, std::int32_t>> added =
        unlock_later(disks_, d, p, window_unlocker(frame_ ? frame_->frame : nullptr),
                     [&problems](const scan_problem& problem) { problems.push_back(problem); }, unlocked);
    if (!unlocked) return false;
    locked_drives_.erase(locked);
    partition& part = disks_[d].partition(p);
    mounted_volume* volume = volume_of(part);
    // An LVM2 group inside: the drive's item becomes its first volume's, the others follow.
    HTREEITEM reused = volume ? nullptr : item;
    for (const auto& [disk, index] : added) {
        partition& made = disks_[disk].partition(index);
        if (mounted_volume* shown = volume_of(made)) {
            const std::size_t k = volumes_.append({shown, made.name()});
            if (reused) {
                if (policy_.explorer_words)
                    tree_->show_partition_as(reused, made.name(), shown_volume_name(volumes_[k]));
                else
                    tree_->rename(reused, made.name());
                folder_box_->rename_line(reused, shown_volume_name(volumes_[k]));
                tree_->unlock_partition_item(reused, k);
                child_counts_.erase(reused);
                reused = nullptr;
            } else {
                add_volume_item(k, volumes_[k]);
            }
        } else if (waits_for_passphrase(made)) {
            HTREEITEM drive = tree_->insert_locked_partition(tree_->root(), made.name());
            locked_drives_[drive] = {disk, index};
            folder_box_->add_line(item_kind::partition, made.name(), drive, 1);
        }
    }
    const int shown = static_cast<int>(volumes_.size() + locked_drives_.size());
    child_counts_[tree_->root()] = shown;
    tree_->set_child_count(tree_->root(), shown);
    // What could not be read of the group inside, one line each.
    std::string told;
    for (const scan_problem& problem : problems)
        told += (told.empty() ? "" : "\n") + subject_of(problem) + ": " + problem.reason;
    if (!told.empty()) notice(told);
    if (volume) {
        const std::size_t k = volumes_.append({volume, part.name()});
        child_counts_.erase(item);
        tree_->unlock_partition_item(item, k);
        if (policy_.explorer_words) {
            tree_->show_partition_as(item, part.name(), shown_volume_name(volumes_[k]));
            folder_box_->rename_line(item, shown_volume_name(volumes_[k]));
        }
        return true;
    }
    // A file system that is not read stays as it is, said once.
    if (const auto* refused = dynamic_cast<const refused_file_system*>(part.fs()))
        notice(part.name() + ": " + reason_of(refused->reason()));
    return !reused;
}

LRESULT explorer_views::on_tree_expanding(NMHDR& header) {
    const auto& change = reinterpret_cast<const NMTREEVIEWA&>(header);
    HTREEITEM item = change.itemNew.hItem;
    if (!locked_drives_.count(item) || !(change.action & TVE_EXPAND)) return FALSE;
    if (!unlock_drive(item)) return TRUE;
    ensure_children(item);
    if (item == current_item_) show_item(item);
    return FALSE;
}

void explorer_views::add_images(const std::vector<std::string>& paths) {
    if (!images_ || !tree_ || disks_deleted_ || paths.empty()) return;
    // The folder shown stays shown, as Explorer stays where it was.
    const std::string shown_place =
        current_item_ && current_item_ != tree_->root() ? tree_->item_path(current_item_) : std::string();
    // From My Computer the folder box holds no directory lines, and the new
    // partitions' lines go after the others.
    tree_->select(tree_->root());
    scan_problems_.clear();
    std::vector<start_problem> problems;
    open_images(paths, problems);
    tree_->expand(tree_->root());
    show_contents(tree_->root(), 0, 0);
    if (!shown_place.empty()) show_place(shown_place);
    const auto text = problems_text(std::move(problems));
    scan_problems_.clear();
    if (text) notice(*text);
}

// Every problem of the start is gathered and told in one message once the
// window shows what could be read.
void explorer_views::scan_modern() {
    HTREEITEM root = tree_->insert_root();
    folder_box_->add_line(item_kind::unknown, my_computer_text, root, 0);
    std::vector<start_problem> problems;
    if (images_) {
        open_images(start_images_, problems);
        start_images_.clear();
    } else {
        ::scan_disks(drives_, policy_, file_system_mounts(policy_.reads).factory(), disks_, {},
                     [this](const scan_problem& p) { scan_problems_.push_back(p); },
                     window_unlocker(frame_ ? frame_->frame : nullptr));
    }
    // The control asks for the root's children now, which lists the partitions.
    tree_->expand(root);
    if (images_) show_contents(root, 0, 0);
    show_last_folder();
    // The tree's keys move from its selection; without one they do nothing.
    if (!TreeView_GetSelection(tree_->handle())) tree_->select(root);
    const auto text = problems_text(std::move(problems));
    scan_problems_.clear();
    if (text) notice(*text);
}

void explorer_views::start_scan() {
    if (!tree_) return;
    try {
        check_os_version(os_version_);
    } catch (const win32::win32_error& e) {
        // The text it was raised with, without the system's part.
        report_error(e.message());
        return;
    } catch (const std::logic_error& e) {
        report_error(e.what());
        return;
    }
    if (policy_.plain_notices) {
        scan_modern();
        return;
    }
    ::scan_disks(drives_, policy_, file_system_mounts(policy_.reads).factory(), disks_,
                 [&](const std::string& text) { report_error(text); });

    HTREEITEM root = tree_->insert_root();
    folder_box_->add_line(item_kind::unknown, my_computer_text, root, 0);
    // The control asks for the root's children now, which scans the partitions.
    tree_->expand(root);
}

bool explorer_views::notify(NMHDR& header, LRESULT& result) {
    if (disks_deleted_ || !tree_) return false;
    const bool taken = notify_views(header, result);
    // A selection's count takes the status bar's first field, which a search's sentence holds.
    if (search_ && header.hwndFrom == frame_->item_list) show_search_status();
    return taken;
}

bool explorer_views::notify_views(NMHDR& header, LRESULT& result) {
    if (transfer_ && transfer_->notify(header, result)) return true;
    if (selection_->notify(header, result)) return true;
    if (header.hwndFrom == tree_->handle() || header.idFrom == tree_control)
        return kit::dispatch_notify<explorer_views>(*this, tree_notifications, header, result);
    if (header.hwndFrom == folder_box_->handle()) return false;
    return list_->notify(header, result);
}

void explorer_views::draw_folder_box_item(const DRAWITEMSTRUCT& item) {
    if (folder_box_) folder_box_->draw_item(item);
}

void explorer_views::command(const kit::command& c) {
    if (disks_deleted_ || !tree_) return;
    if (transfer_ && transfer_->command(c)) return;
    if (c.id == ID_VIEW_REFRESH) return read_folder_again();
    if (c.id == ID_OPEN_FOLDER) return list_->open_selection();
    if (c.id == ID_HELP_README) return open_read_me();
    if (c.id == ID_OPEN_CONTAINING_FOLDER) return open_containing_folder();
    if (c.id == ID_GO_BACK) return go_back();
    if (c.id == ID_GO_FORWARD) return go_forward();
    if (!selection_->command(c)) kit::dispatch_command<explorer_views>(*this, command_table, c);
}

bool explorer_views::takes_command(WORD id) const {
    if (id == ID_VIEW_REFRESH || id == ID_OPEN_CONTAINING_FOLDER || id == ID_GO_BACK || id == ID_GO_FORWARD)
        return policy_.explorer_navigation;
    if (id == ID_OPEN_FOLDER || id == ID_HELP_README) return policy_.explorer_words;
    return transfer_ && shell_transfer::takes_command(id);
}

void explorer_views::pane_focused(HWND pane) {
    if (selection_)
        selection_->pane_focused(pane);
    else
        early_focus_ = pane;
}

void explorer_views::delete_disks() {
    // The loop it filters goes before the views do.
    opener_.reset();
    if (transfer_) transfer_->drives_gone();
    if (search_) search_->thread.reset();
    volumes_alive_.reset();
    disks_deleted_ = true;
    disks_.clear();
}

LRESULT explorer_views::on_tree_display_info(NMHDR& header) {
    // TVITEMA and TVITEMW share their layout up to the text pointers' types.
    auto& request = reinterpret_cast<NMTVDISPINFOA&>(header);
    if (request.item.mask & TVIF_CHILDREN) request.item.cChildren = ensure_children(request.item.hItem);
    return 0;
}

int explorer_views::ensure_children(HTREEITEM item) {
    if (const auto known = child_counts_.find(item); known != child_counts_.end()) return known->second;
    if (scanning_.count(item)) return 1;
    scanning_.insert(item);
    int count = 0;
    try {
        count = children_of(item);
    } catch (...) {
        scanning_.erase(item);
        throw;
    }
    scanning_.erase(item);
    child_counts_[item] = count;
    tree_->set_child_count(item, count);
    return count;
}

int explorer_views::children_of(HTREEITEM item) {
    if (item == tree_->root()) return scan_partitions();
    if (locked_drives_.count(item)) return 1;
    const std::optional<int> image = tree_->image_of(item);
    if (!image) return 0;
    if (*image != static_cast<int>(tree_image::directory))
        return scan_subdirectories(item, static_cast<std::size_t>(tree_->value_of(item)), item_id{});
    const std::optional<std::size_t> volume = tree_->find_volume_index(item);
    if (!volume) return 0;
    return scan_subdirectories(item, *volume, tree_->folder_id_of(item));
}

int explorer_views::scan_partitions() {
    partition_scan_hooks hooks;
    hooks.volume_added = [&](std::size_t k, const volume_entry& entry) { add_volume_item(k, entry); };
    if (policy_.volume_managers) {
        const std::size_t added = ::add_partitions(
            disks_, 0, volumes_, [this](const scan_problem& p) { scan_problems_.push_back(p); }, hooks);
        add_locked_drives(0);
        // My Computer lists the locked drives too.
        show_contents(tree_->root(), 0, 0);
        return static_cast<int>(added + locked_drives_.size());
    }
    hooks.volumes_listed = [&] { show_contents(tree_->root(), 0, 0); };
    return static_cast<int>(::scan_partitions(
        disks_, volumes_, [&](const std::string& text) { report_error(text); }, hooks));
}

int explorer_views::scan_subdirectories(HTREEITEM parent, std::size_t volume_index, item_id folder) {
    // A value no partition item was given reads nothing.
    if (volume_index >= volumes_.size()) return 0;
    // Each after the one before: the control need not look for the end of the
    // children again, which made a directory of thousands take seconds under Wine.
    HTREEITEM previous = nullptr;
    const auto insert = [&](const std::string& name, item_id child) {
        if (HTREEITEM item = tree_->insert_directory(parent, name, child, previous)) previous = item;
    };
    if (!policy_.explorer_sorting)
        return static_cast<int>(::scan_subdirectories(
            *volumes_[volume_index].volume, folder,
            [&](const volume_item& child) { insert(child.name, child.id); },
            [&](const std::string& text) { report_error(text); }));

    // Modern mode: by name, as Explorer's tree; the folder's own list tells a
    // damaged folder, once, when it is visited.
    std::vector<std::pair<std::string, item_id>> folders;
    const std::size_t count = ::scan_subdirectories(
        *volumes_[volume_index].volume, folder,
        [&](const volume_item& child) { folders.emplace_back(child.name, child.id); },
        [](const std::string&) {});
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto& a, const auto& b) { return compare_shown_names(a.first, b.first) < 0; });
    for (const auto& [name, child] : folders) insert(name, child);
    return static_cast<int>(count);
}

LRESULT explorer_views::on_tree_selection_changed(NMHDR& header) {
    const auto& change = reinterpret_cast<const NMTREEVIEWA&>(header);
    current_item_ = change.itemNew.hItem;
    if (search_ || list_->shows_found()) {
        drop_search();
        if (search_box_) search_box_->set_text(L"");
    }
    if (policy_.explorer_navigation && current_item_ && !walking_history_) {
        history_.visit(current_item_ == tree_->root() ? std::string() : tree_->item_path(current_item_));
        update_history_buttons();
    }
    selection_->clear_context_item();
    show_item(current_item_);
    return 0;
}

void explorer_views::show_item(HTREEITEM item) {
    if (!item) return;
    if (item == tree_->root()) {
        show_contents(item, 0, 0);
        return;
    }
    if (locked_drives_.count(item) && !unlock_drive(item)) return;
    const std::optional<std::size_t> volume = tree_->find_volume_index(item);
    if (!volume || *volume >= volumes_.size()) return;
    const bool partition = tree_->image_of(item) == static_cast<int>(tree_image::partition);
    show_contents(item, *volume, partition ? item_id{} : tree_->folder_id_of(item));
}

void explorer_views::show_contents(HTREEITEM item, std::size_t volume_index, item_id folder) {
    list_->show_contents(item, volume_index, folder);
    selection_->list_filled();
    if (folder_notice_) {
        const std::string text = std::move(*folder_notice_);
        folder_notice_.reset();
        notice(text);
    }
    if (policy_.explorer_navigation) show_folder_in_title(item);
    if (item != tree_->root()) tell_volume_warnings(volume_index);
}

void explorer_views::show_folder_in_title(HTREEITEM item) {
    std::string path = item == tree_->root() ? std::string(my_computer_text) : shown_path(item);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    SetWindowTextW(frame_->frame, (wide_path_text(path) + L" - " + frame_title_).c_str());
    if (frame_->settings.modern)
        frame_->settings.modern->last_folder = item == tree_->root() ? std::string() : tree_->item_path(item);
}

void explorer_views::on_up_one_level(const kit::command&) {
    // The toolbar takes its disabled state only at the next idle step: the root
    // may still be shown when a click arrives.
    HTREEITEM parent = tree_->parent(current_item_);
    if (parent) tree_->select(parent);
}

void explorer_views::on_folder_box_choice(const kit::command& c) {
    if (c.code != CBN_SELCHANGE) return;
    if (HTREEITEM item = folder_box_->chosen_item()) tree_->select(item);
}

void explorer_views::on_arrange(const kit::command& c) { list_->command(c); }

HTREEITEM explorer_views::root_item() const { return tree_ ? tree_->root() : nullptr; }

std::string explorer_views::item_path(HTREEITEM item) const { return tree_ ? tree_->item_path(item) : std::string(); }

void explorer_views::sync_folder_box(HTREEITEM item) {
    if (folder_box_ && tree_) folder_box_->sync(item, *tree_);
    if (address_ && tree_) {
        std::string path = item == tree_->root() ? std::string(my_computer_text) : tree_->item_path(item);
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        address_->show(wide_path_text(path));
    }
}

void explorer_views::open_child(HTREEITEM container, const std::string& text) {
    // A container selected without ever being drawn (from the list or the folder
    // box) has not been asked for its children yet.
    if (!container) return;
    ensure_children(container);
    HTREEITEM child = tree_->child_with_text(container, text);
    if (!child) return;
    // A locked drive the tree selects already (its unlock was cancelled) asks again.
    if (locked_drives_.count(child) && child == TreeView_GetSelection(tree_->handle()))
        show_item(child);
    else
        tree_->select(child);
}

std::vector<const partition*> explorer_views::locked_partitions() const {
    std::vector<std::pair<std::size_t, std::int32_t>> places;
    for (const auto& [item, place] : locked_drives_) places.push_back(place);
    std::sort(places.begin(), places.end());
    std::vector<const partition*> drives;
    for (const auto& [d, p] : places) drives.push_back(&disks_[d].partition(p));
    return drives;
}
