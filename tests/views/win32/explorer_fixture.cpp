// explorer_fixture: opening the real frame on images, and reading its tree and folder box.
#include "tests/views/win32/explorer_fixture.h"

#include "base/last_error.h"

// The real frame is run over disk images, and what its tree, folder box and list hold is read back
// for the tests. Opening builds the drive api, settings, views and frame in that order, and
// closing takes the frame down before the views and settings it was given. Texts meant for boxes
// are collected in reports and notices. Actions on the tree run the message loop until idle, so a
// read after them sees the settled state. A second drive api passes its calls on to images but
// refuses to open one chosen drive.
failing_drive_api::failing_drive_api(std::vector<std::string> images, std::uint32_t failing_drive, std::uint32_t code)
    : images_(std::move(images)), failing_path_("\\\\.\\PhysicalDrive" + std::to_string(failing_drive)), code_(code) {}

win32::handle_t failing_drive_api::create_file(const std::string& path, std::uint32_t share_mode) {
    // The whole path must match: with failing_drive 1 only "\\.\PhysicalDrive1" fails, and other
    // paths go on to the images.
    if (path == failing_path_) {
        // Set just before returning, as the caller learns the reason from the last error.
        win32::set_last_error(code_);
        return win32::invalid_handle_value;
    }
    return images_.create_file(path, share_mode);
}

bool failing_drive_api::device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                                          std::uint32_t* returned) {
    return images_.device_io_control(handle, code, out, out_size, returned);
}

bool failing_drive_api::define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) {
    return images_.define_dos_device(flags, name, target);
}

bool failing_drive_api::set_file_pointer(win32::handle_t handle, std::int64_t position) {
    return images_.set_file_pointer(handle, position);
}

bool failing_drive_api::read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) {
    return images_.read_file(handle, buffer, length, read);
}

bool failing_drive_api::read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                                     std::uint32_t* read) {
    return images_.read_file_at(handle, position, buffer, length, read);
}

void failing_drive_api::close_handle(win32::handle_t handle) { images_.close_handle(handle); }

explorer_fixture::explorer_fixture() : key(shell_test::current_test_name()) {
    kit::app_module().init(GetModuleHandleA(nullptr));
}

// A test may have called close already; running it again only resets pointers that are empty by
// then.
explorer_fixture::~explorer_fixture() { close(); }

void explorer_fixture::close() {
    // The frame was built on references to the settings and the views, so it has to go first.
    frame.reset();
    MSG message{};
    // Drops what is still queued on this thread without dispatching it, so a later frame does not
    // receive it.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    views.reset();
    settings.reset();
    image_drives = nullptr;
}

void explorer_fixture::open(std::unique_ptr<device_api> drive_api, frame_visibility visibility,
                            version_query os_version) {
    // Replaces the former api, over which the former views were made, so close has to come before
    // a second open.
    drives = std::move(drive_api);
    settings = std::make_unique<app_settings>(key.path());
    // Details, so that the list's rows can be counted in every test alike.
    settings->view_type = 3;
    views = std::make_unique<explorer_views>(
        *drives, mode,
        [this](HWND owner, const std::string& text, const std::function<void()>&) {
            // The frame is assigned only after its constructor returns, so a report made before
            // that is expected to have no owner.
            EXPECT_EQ(owner, frame ? frame->handle() : nullptr) << "the frame owns the box";
            reports.push_back(text);
        },
        os_version);
    views->set_notice([this](HWND owner, const std::string& text, kit::notice_icon) {
        EXPECT_EQ(owner, frame ? frame->handle() : nullptr) << "the frame owns the box";
        notices.push_back(text);
    });
    // Only a modern open_images sets image_drives; the list is moved out, so it serves one open.
    if (image_drives) views->set_image_files(*image_drives, std::move(pending_images_));
    frame = std::make_unique<main_frame>(*settings, *views);
    if (remembered) frame->remember_in(*remembered);
    // A failure here leaves open but not the test that called it.
    ASSERT_TRUE(frame->create());
    SetWindowPos(frame->handle(), nullptr, 0, 0, 900, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    if (visibility == frame_visibility::shown) {
        ShowWindow(frame->handle(), SW_SHOWNORMAL);
        SetForegroundWindow(frame->handle());
        UpdateWindow(frame->handle());
    }
    // Run once for what creating and showing the frame queued, and again for what painting the
    // tree may add.
    run_until_idle();
    UpdateWindow(tree());
    run_until_idle();
}

void explorer_fixture::open_images(const std::vector<std::string>& images, frame_visibility visibility) {
    // Clears the pointer of an earlier modern opening, so that a classic one does not hand images
    // to the views.
    image_drives = nullptr;
    if (mode == program_mode::classic) {
        open(std::make_unique<image_device_api>(images), visibility);
        return;
    }
    // As modern fennrook-image.exe: the views open the images into empty drives.
    auto api = std::make_unique<image_device_api>(std::vector<std::string>{}, mode);
    // Taken before the move below empties api; the object itself stays where it is, owned by
    // drives.
    image_drives = api.get();
    pending_images_ = images;
    open(std::move(api), visibility);
}

// Direct children of the root are asked of the views, everything else of the control, whose text
// is cut to 255 bytes and a NUL.
std::string explorer_fixture::text_of(HTREEITEM item) const {
    // Modern mode shows a volume by its label and size; its item's name in paths stays its own.
    if (views && views->tree() && item && TreeView_GetParent(tree(), item) == root())
        if (const auto name = views->tree()->text(item)) return *name;
    char buffer[256] = {};
    TVITEMA read{};
    read.mask = TVIF_TEXT | TVIF_HANDLE;
    read.hItem = item;
    read.pszText = buffer;
    read.cchTextMax = sizeof buffer;
    SendMessageA(tree(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    // The control may point pszText at its own string instead of filling the buffer, so the
    // pointer is read back.
    return read.pszText ? read.pszText : buffer;
}

std::vector<std::string> explorer_fixture::child_texts(HTREEITEM parent) const {
    std::vector<std::string> texts;
    for (HTREEITEM c = TreeView_GetChild(tree(), parent); c; c = TreeView_GetNextSibling(tree(), c))
        texts.push_back(text_of(c));
    return texts;
}

// Returns the first match among siblings. A miss is recorded as a failure without ending the test,
// so callers have to check for null.
HTREEITEM explorer_fixture::child(HTREEITEM parent, const std::string& text) const {
    for (HTREEITEM c = TreeView_GetChild(tree(), parent); c; c = TreeView_GetNextSibling(tree(), c)) {
        if (text_of(c) == text) return c;
    }
    ADD_FAILURE() << "no child '" << text << "' under '" << text_of(parent) << "'";
    return nullptr;
}

// Gives the control's mark that an item has children, which can be set before any are inserted; it
// does not count the inserted ones.
int explorer_fixture::child_count(HTREEITEM item) const {
    TVITEMA read{};
    read.mask = TVIF_CHILDREN | TVIF_HANDLE;
    read.hItem = item;
    SendMessageA(tree(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    return read.cChildren;
}

void explorer_fixture::expand(HTREEITEM item) {
    TreeView_Expand(tree(), item, TVE_EXPAND);
    UpdateWindow(tree());
    run_until_idle();
}

// Each folder is expanded before the next name is looked up, because its children may be inserted
// only then. The last one is expanded too, and an empty list gives the root as it is.
HTREEITEM explorer_fixture::expand_path(const std::vector<std::string>& names) {
    HTREEITEM item = root();
    for (const std::string& name : names) {
        item = child(item, name);
        if (!item) return nullptr;
        expand(item);
    }
    return item;
}

void explorer_fixture::select(HTREEITEM item) {
    TreeView_SelectItem(tree(), item);
    UpdateWindow(tree());
    run_until_idle();
}

std::vector<std::string> explorer_fixture::box_lines() const {
    // The box is owner-drawn without strings of its own: each line carries the
    // position it was inserted at, and its text is the views' entry.
    std::vector<std::string> lines;
    const auto& entries = views->box()->lines().entries();
    // The texts come from the views, so this count is what ties them to the lines the control
    // really holds.
    EXPECT_EQ(SendMessageA(combo(), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(entries.size()));
    for (const folder_box_entry& e : entries) lines.push_back(e.text);
    return lines;
}

// CB_ERR, which is -1, when no line is selected.
int explorer_fixture::box_selection() const { return static_cast<int>(SendMessageA(combo(), CB_GETCURSEL, 0, 0)); }

int explorer_fixture::list_item_count() const { return ListView_GetItemCount(frame->item_list()); }

void explorer_fixture::save_picture(const std::string& name) const {
    // Paints what is still pending in the frame and its child windows at once, so the picture does
    // not show stale parts.
    RedrawWindow(frame->handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(shell_test::save_window_picture(frame->handle(),
                                                shell_test::output_folder("views_window") + "/" + name + ".bmp"));
}
