// Files out of the real frame in modern mode, as a Windows user takes them: a
// drag with the mouse (xdotool) onto a drop target window, Copy and the
// clipboard, Open into the temp folder and Wine's notepad, Save as through the
// system's dialog; every file received compared with debugfs's dump.
#include <windows.h>
#include <aclapi.h>
#include <commctrl.h>
#include <ole2.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_text.h"
#include "copy/win32/copy_progress_dialog.h"
#include "copy/win32/copy_report_window.h"
#include "kit/com_object.h"
#include "kit/global_memory.h"
#include "kit/ole_apartment.h"
#include "resources/resource_ids.h"
#include "shell/modern_settings.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/received_files.h"
#include "tests/views/win32/list_window.h"
#include "tests/views/win32/selection_fixture.h"
#include "views/win32/drag_progress.h"
#include "views/win32/drop_source.h"
#include "views/win32/modern_folder_picker.h"
#include "views/win32/run_folder.h"

namespace {

// Sent to the window of a pop-up menu, it returns the HMENU on show, so a test can read the items
// while the menu is up.
constexpr UINT menu_get_hmenu = 0x01E1;  // MN_GETHMENU

std::string transfer_file(const std::string& relative) { return test_env::fixture_file("transfer", relative); }

// A Windows path of the prefix's Z: drive as the host names it.
std::string host_path_of(const std::string& windows_path) {
    // Z:\build\a.txt becomes /build/a.txt: the two characters of the drive go and the backslashes
    // turn. A path without a drive has only its separators changed.
    std::string path = windows_path.size() > 2 && windows_path[1] == ':' ? windows_path.substr(2) : windows_path;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string bytes_of_file(const std::wstring& path) {
    std::string bytes;
    // All three share modes are given, so a file that another program still has open, such as
    // notepad, can be read.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // A text instead of an empty result, so that a file that cannot be opened is told from one of
    // no bytes.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The file's last write in whole seconds since 1970, or -1 when its attributes cannot be read.
std::int64_t mtime_of(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    const std::uint64_t t = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    // A FILETIME counts 100 ns steps from 1601: dividing by 10000000 gives seconds, the fraction
    // dropped, and 11644473600 seconds lie between 1601 and 1970. So 132444736000000000 gives
    // 13244473600 and then 1600000000. The cast comes before the subtraction so that a time before
    // 1970 turns negative and does not wrap.
    return static_cast<std::int64_t>(t / 10000000u) - 11644473600LL;
}

// True for folders as well as files; a path whose attributes cannot be read counts as absent.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every file and folder below `folder`, by its path below it (names joined by '\').
void list_tree(const std::wstring& folder, const std::wstring& prefix, std::map<std::wstring, bool>& out) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that cannot be searched adds nothing, so it shows up as missing paths in the
    // caller's comparison.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // Going into these two entries would list the same folder, or its parent, without end.
        if (name == L"." || name == L"..") continue;
        const bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The value tells a folder (true) from a file, so comparing two maps compares kinds as
        // well as paths.
        out[prefix + name] = directory;
        if (directory) list_tree(folder + L"\\" + name, prefix + name + L"\\", out);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Compares `received` (holding drag\...) with debugfs's rdump of /drag: the same
// paths (':' in a name as '_'), kinds, bytes, sizes and modification times.
void expect_drag_folder_received(const std::wstring& received) {
    std::ifstream manifest(host_path_of(transfer_file("drag.manifest")));
    // A failed ASSERT leaves this function only; the test that called it goes on.
    ASSERT_TRUE(manifest) << "no manifest";
    // The top folder is put in by hand, as the manifest's paths are taken as lying below it.
    std::map<std::wstring, bool> expected{{L"drag", true}};
    std::string type;
    std::uint64_t size = 0;
    double mtime = 0;
    std::string path;
    const std::wstring reference = wide_of(transfer_file("windows-reference"), CP_UTF8);
    // Each line is a type, a size, a time and a path. The path is read last with getline, after
    // the blanks before it are skipped, so a name with spaces stays whole.
    while (manifest >> type >> size >> mtime && std::getline(manifest >> std::ws, path)) {
        std::string windows_path = path;
        for (char& c : windows_path) {
            if (c == '/') c = '\\';
            if (c == ':') c = '_';
        }
        const std::wstring got_path = received + L"\\drag\\" + wide_of(windows_path, CP_UTF8);
        SCOPED_TRACE(path);
        expected[L"drag\\" + wide_of(windows_path, CP_UTF8)] = type == "d";
        // The manifest's time may have a fraction; it is cut to whole seconds, as mtime_of cuts
        // the received file's. A file that did not arrive gives -1 and fails here.
        EXPECT_EQ(mtime_of(got_path), static_cast<std::int64_t>(mtime));
        if (type == "f") {
            const std::string want = bytes_of_file(reference + L"\\" + wide_of(windows_path, CP_UTF8));
            // Without this check a missing reference and a missing received file would both read
            // "<missing>" and compare equal.
            ASSERT_NE(want, "<missing>");
            const std::string got = bytes_of_file(got_path);
            EXPECT_EQ(got.size(), size);
            // Compared inside EXPECT_TRUE so that a failure prints two words and not the whole
            // contents of both files.
            EXPECT_TRUE(got == want) << "bytes differ";
        }
    }
    std::map<std::wstring, bool> got;
    list_tree(received, L"", got);
    // Whole maps are compared, so a file too many fails the test just as a missing one does.
    EXPECT_EQ(got, expected);
}

// A fresh, empty folder below the build's test-tmp for what one test receives.
std::wstring fresh_folder(const std::string& name) {
    const std::wstring folder = wide_of(test_env::tmp_dir() + "\\transfer-received\\" + name, CP_UTF8);
    // CreateDirectoryW makes one level only, so the shared parent comes first; when it is there
    // already the call fails, which does no harm.
    CreateDirectoryW(wide_of(test_env::tmp_dir() + "\\transfer-received", CP_UTF8).c_str(), nullptr);
    if (exists(folder)) delete_folder_tree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Runs a host command line through /bin/sh (Wine starts host programs, but gives
// no exit code for them) and waits for the file it touches at its end.
bool run_host_script(const std::string& script, int timeout_ms = 30000) {
    // With the process id, this count gives each call a marker file of its own, so a script that
    // ends after its time was up cannot be taken for a later one.
    static int runs = 0;
    const std::string done = test_env::tmp_dir() + "\\transfer-received\\script-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(++runs) + ".done";
    // The script stands inside double quotes, so it may hold single quotes but no double ones. The
    // semicolon runs touch even when the script fails: a true result means that it ended, not that
    // it succeeded.
    const std::string command = "/bin/sh -c \"" + script + "; touch '" + host_path_of(done) + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes the command line as a pointer to writable characters, hence the copy.
    std::string line = command;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Time is counted in sleeps of 50 ms, so the default of 30000 allows 600 looks for the marker.
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileA(done.c_str());
            return true;
        }
        Sleep(50);
    }
    return false;
}

// The mouse pressed on `from` and moved, in steps as a hand does, onto `to`; still held.
std::string press_and_drag(POINT from, POINT to) {
    std::ostringstream press;
    press << "xdotool mousemove " << from.x << " " << from.y << " mousedown 1 sleep 0.3 mousemove " << from.x + 6 << " "
          << from.y + 6 << " sleep 0.2 mousemove " << from.x + 30 << " " << from.y + 20 << " sleep 0.2 mousemove "
          << (from.x + to.x) / 2 << " " << (from.y + to.y) / 2 << " sleep 0.2 mousemove " << to.x << " " << to.y
          << " sleep 0.3 mousemove " << to.x + 4 << " " << to.y + 4 << " sleep 0.3";
    return press.str();
}

std::string click_at(POINT at) {
    std::ostringstream click;
    click << "xdotool mousemove " << at.x << " " << at.y << " click 1";
    return click.str();
}

// Whether two files hold the same bytes, read a block at a time.
bool same_bytes(const std::wstring& a, const std::wstring& b) {
    HANDLE files[2] = {};
    const std::wstring paths[2] = {a, b};
    for (int i = 0; i < 2; ++i)
        files[i] = CreateFileW(paths[i].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    bool same = files[0] != INVALID_HANDLE_VALUE && files[1] != INVALID_HANDLE_VALUE;
    std::vector<char> blocks[2] = {std::vector<char>(1 << 20), std::vector<char>(1 << 20)};
    while (same) {
        DWORD got[2] = {};
        for (int i = 0; i < 2; ++i) ReadFile(files[i], blocks[i].data(), 1 << 20, &got[i], nullptr);
        same = got[0] == got[1] && std::equal(blocks[0].begin(), blocks[0].begin() + got[0], blocks[1].begin());
        if (got[0] == 0) break;
    }
    for (HANDLE file : files)
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return same;
}

// The condition is tried at once, then after each 50 ms sleep, and once more when the time is up,
// so even a timeout of 0 tries it once. It runs on the calling thread; from a script it should
// read only what is safe to share, such as the drop target's atomic counts.
template <typename Condition>
bool wait_until(Condition condition, int timeout_ms = 10000) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (condition()) return true;
        Sleep(50);
    }
    return condition();
}

// The texts of the items by position, mnemonics and shortcuts included, with "-" for a separator.
// GetMenuItemCount gives -1 for a handle that is no menu, and the result is then empty.
std::vector<std::string> menu_texts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        // On input the room in the buffer, on output the length of the text; setting up `info`
        // afresh for each item keeps one item's length from limiting the next.
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        texts.emplace_back((info.fType & MFT_SEPARATOR) ? "-" : text);
    }
    return texts;
}

// From a script thread: the message box of this process (not the frame, which
// has the same caption), read and answered; its text, or nothing if none came.
std::optional<std::string> answer_box(int button, int timeout_ms = 15000, const std::function<void()>& before = {}) {
    HWND box = shell_test::wait_for_top_level(
        [](HWND window) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            char class_name[16] = {};
            GetClassNameA(window, class_name, sizeof class_name);
            return process == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpA(class_name, "#32770") == 0 &&
                   shell_test::window_text(window) == "Fennrook";
        },
        timeout_ms);
    if (!box) return std::nullopt;
    std::string text = shell_test::message_box_text(box);
    if (before) {
        Sleep(500);
        before();
    }
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
    return text;
}

// The box after a drag or Copy names what did not go: the link and the fifo,
// and the name changed for Windows.
void expect_left_out_named(const std::string& report) {
    // Only these parts of the text are looked for, so their order and the words around them are
    // free; the whole report is printed when one is missing.
    EXPECT_NE(report.find("drag\\link_to_readme (left out): a link to 'readme.txt'"), std::string::npos) << report;
    EXPECT_NE(report.find("drag\\fifo (left out): a fifo"), std::string::npos) << report;
    EXPECT_NE(report.find("drag\\co:lon.txt (renamed for Windows): 'co:lon.txt' -> 'co_lon.txt'"), std::string::npos)
        << report;
}

// From a script thread: the copy report window's source paths, in its order, once it is up; then it is closed.
std::optional<std::vector<std::string>> read_and_close_copy_report(const std::string& picture, int timeout_ms = 15000) {
    HWND window = shell_test::wait_for_window(copy_report_caption, shell_test::caption_match::exact, timeout_ms);
    if (!window) return std::nullopt;
    Sleep(300);
    shell_test::save_window_picture(window, shell_test::output_folder("transfer-pictures") + "\\" + picture);
    HWND list = GetDlgItem(window, copy_report_list);
    std::vector<std::string> sources;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) sources.push_back(list_cell_text(list, r, 1));
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    return sources;
}

// Files offered as Explorer's drags offer them: an HDROP of wide paths.
class file_names_data final : public kit::com_object<IDataObject> {
public:
    explicit file_names_data(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        std::wstring names;
        for (const std::wstring& path : paths_) names += path + L'\0';
        names += L'\0';
        kit::global_memory block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
        {
            kit::global_lock lock(block.get());
            auto* drop = static_cast<DROPFILES*>(lock.data());
            if (!drop) return E_OUTOFMEMORY;
            drop->pFiles = sizeof(DROPFILES);
            drop->fWide = TRUE;
            std::memcpy(drop + 1, names.data(), names.size() * sizeof(wchar_t));
        }
        *medium = STGMEDIUM{};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block.release();
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (!formats || direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC offered{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &offered, formats);
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> paths_;
};

// A window that starts an OLE drag of its files when the mouse is pressed on it.
class file_drag_source {
public:
    file_drag_source(std::vector<std::wstring> paths, RECT place) : paths_(std::move(paths)) {
        WNDCLASSW type{};
        type.lpfnWndProc = procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"fennrook_test_file_drag_source";
        type.hbrBackground = GetSysColorBrush(COLOR_INFOBK);
        RegisterClassW(&type);
        window_ = CreateWindowExW(WS_EX_TOPMOST, type.lpszClassName, L"Files to drag", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                  place.left, place.top, place.right - place.left, place.bottom - place.top, nullptr,
                                  nullptr, type.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~file_drag_source() { DestroyWindow(window_); }
    file_drag_source(const file_drag_source&) = delete;
    file_drag_source& operator=(const file_drag_source&) = delete;

    HRESULT result() const noexcept { return result_; }
    DWORD effect() const noexcept { return effect_; }
    bool ended() const noexcept { return ended_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<file_drag_source*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_LBUTTONDOWN && self) {
            kit::com_ptr<IDataObject> data = kit::make_com<file_names_data, IDataObject>(self->paths_);
            kit::com_ptr<IDropSource> source = make_drop_source();
            DWORD effect = DROPEFFECT_NONE;
            self->result_ = DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY, &effect);
            self->effect_ = effect;
            self->ended_ = true;
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    std::vector<std::wstring> paths_;
    HWND window_ = nullptr;
    HRESULT result_ = E_FAIL;
    DWORD effect_ = DROPEFFECT_NONE;
    std::atomic<bool> ended_{false};
};

class transfer_window : public selection_fixture {
protected:
    // Set before any test opens the frame.
    transfer_window() { mode = program_mode::modern; }
    // Closes the frame while `ole` still exists: a destructor's body runs before the members are
    // destroyed. Some tests call close() themselves, so it has to stand a second call.
    ~transfer_window() override { close(); }

    void open_transfer_image(const std::string& image = "transfer.img") {
        ASSERT_TRUE(ole.ready());
        open_images({test_env::fixture_file("transfer", image)}, frame_visibility::shown);
        MoveWindow(frame->handle(), 0, 0, 760, 560, TRUE);
        run_until_idle();
    }

    // The list shows the folder below the volume's root, with one row selected and the list focused.
    void select_row_in(const std::vector<std::string>& folder, const std::string& row) {
        // The volume's label comes first, so an empty `folder` means the volume's root.
        std::vector<std::string> names{selection_label};
        names.insert(names.end(), folder.begin(), folder.end());
        ASSERT_NE(show_folder(names), nullptr);
        run_until_idle();
        // The ASSERTs in here end this helper only, not the test that called it.
        ASSERT_GE(list_index_of(row), 0) << row;
        focus(frame->item_list());
        set_row_selected(row, true);
        // The row the keyboard acts on, as a click makes it.
        ListView_SetItemState(frame->item_list(), list_index_of(row), LVIS_FOCUSED, LVIS_FOCUSED);
        run_until_idle();
    }

    // The screen point at the centre of a row's icon.
    POINT row_point(const std::string& row) const {
        // In screen coordinates, since xdotool moves the pointer on the screen and not within a
        // window. The point holds only while the frame stays where it is and the list does not
        // scroll.
        RECT r{};
        ListView_GetItemRect(frame->item_list(), list_index_of(row), &r, LVIR_ICON);
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(frame->item_list(), &at);
        return at;
    }

    bool row_selected(const std::string& row) const {
        return ListView_GetItemState(frame->item_list(), list_index_of(row), LVIS_SELECTED) != 0;
    }

    struct dropped {
        bool moved = false;
        bool released = false;
        int enters = 0;
        int drops = 0;
        std::string drop_error;
        // The copy report's source paths, when one came.
        std::optional<std::vector<std::string>> report;
    };

    // The root folder's row dragged with the mouse (xdotool) onto a drop target
    // that writes into `received`, and let go there; pictures of the way, their
    // names begun with `pictures`.
    dropped drag_root_row(const std::string& row, const std::wstring& received, const std::string& pictures) {
        dropped drop;
        select_row_in({}, row);
        test_drop_target target(received, RECT{820, 120, 1180, 360});
        EXPECT_TRUE(target.registered());
        if (!target.registered()) return drop;
        run_until_idle();
        const POINT from = row_point(row);
        const POINT to{1000, 240};
        while_serving([&] {
            drop.moved = run_host_script(press_and_drag(from, to));
            if (wait_until([&] { return target.enters() > 0; })) save_screen(pictures + "drag_over_target.bmp");
            drop.released = run_host_script("xdotool mouseup 1");
            wait_until([&] { return target.drops() > 0; });
            Sleep(300);
            save_screen(pictures + "after_drop.bmp");
            drop.report = read_and_close_copy_report(pictures + "drag_report.bmp");
        });
        drop.enters = target.enters();
        drop.drops = target.drops();
        drop.drop_error = target.drop_error();
        return drop;
    }

    // Takes the whole desktop, so windows of other programs, such as notepad, are in the picture
    // too.
    void save_screen(const std::string& name) const {
        shell_test::save_window_picture(GetDesktopWindow(), shell_test::output_folder("transfer-pictures") + "\\" + name);
    }

    // Must outlive the frame and whatever OLE objects it holds; the destructor above sees to that.
    kit::ole_apartment ole;
};

TEST_F(transfer_window, a_folder_dragged_with_the_mouse_onto_a_drop_target_arrives_as_debugfs_dumps_it) {
    open_transfer_image();
    const std::wstring received = fresh_folder("drag");
    const dropped drop = drag_root_row("drag", received, "");
    ASSERT_TRUE(drop.moved);
    ASSERT_TRUE(drop.released);
    ASSERT_GT(drop.enters, 0) << "the drag never came over the target";
    ASSERT_EQ(drop.drops, 1);
    EXPECT_EQ(drop.drop_error, "");
    expect_drag_folder_received(received);
    ASSERT_TRUE(drop.report) << "no copy report named what was left out";
    std::vector<std::string> report = *drop.report;
    std::sort(report.begin(), report.end());
    EXPECT_EQ(report, (std::vector<std::string>{"drag\\co:lon.txt", "drag\\fifo", "drag\\link_to_readme"}));
}

// Greek and Cyrillic names that differ only in case are two files on the volume
// and one name to Windows: the drop gets both, one renamed as a copy renames it,
// and the report says which.
TEST_F(transfer_window, names_that_only_case_tells_apart_in_any_script_arrive_as_two_files) {
    open_transfer_image();
    const std::wstring received = fresh_folder("cases");
    const dropped drop = drag_root_row("cases", received, "cases_");
    ASSERT_TRUE(drop.moved);
    ASSERT_TRUE(drop.released);
    ASSERT_EQ(drop.drops, 1);
    EXPECT_EQ(drop.drop_error, "");
    std::map<std::wstring, bool> got;
    list_tree(received, L"", got);
    std::multiset<std::string> contents;
    int renamed_files = 0;
    for (const auto& [path, directory] : got) {
        if (directory) continue;
        contents.insert(bytes_of_file(received + L"\\" + path));
        if (path.find(L" (2)") != std::wstring::npos) ++renamed_files;
    }
    EXPECT_EQ(renamed_files, 2);
    EXPECT_EQ(contents,
              (std::multiset<std::string>{"small logos\n", "capital logos\n", "small dok\n", "capital dok\n"}));
    ASSERT_TRUE(drop.report) << "no copy report named the renamed files";
    EXPECT_EQ(drop.report->size(), 2u);
    for (const std::string& source : *drop.report) {
        const std::wstring renamed = L"\\" + wide_of(source, CP_UTF8);
        EXPECT_TRUE(renamed.find(L"\\cases\\") == 0) << source;
    }
}

// Explorer takes the data object's async offer and reads on a thread of its
// own: the drop returns at once and the window is the user's while 300 MiB go.
TEST_F(transfer_window, a_long_drag_to_a_target_that_reads_on_its_own_thread_leaves_the_window_answering_clicks) {
    open_transfer_image("large.img");
    select_row_in({"large"}, "large.bin");
    const std::wstring received = fresh_folder("async_drag");
    test_drop_target target(received, RECT{820, 120, 1180, 360}, drop_reading::own_thread);
    ASSERT_TRUE(target.registered());
    // The reading waits mid-file, as on a slow disk, until the click has been seen.
    target.hold_after(std::uint64_t{32} << 20);
    run_until_idle();
    const POINT from = row_point("large.bin");
    const POINT other = row_point("other.txt");
    bool held = false;
    bool selected_while_reading = false;
    bool finished = false;
    while_serving([&] {
        run_host_script(press_and_drag(from, POINT{1000, 240}));
        wait_until([&] { return target.enters() > 0; });
        run_host_script("xdotool mouseup 1");
        held = wait_until([&] { return target.holding(); }, 60000);
        run_host_script(click_at(other));
        selected_while_reading = wait_until([&] { return row_selected("other.txt") && !row_selected("large.bin"); });
        save_screen("async_drag_window_answers.bmp");
        target.release();
        finished = wait_until([&] { return target.finished(); }, 300000);
        save_screen("async_drag_done.bmp");
    });
    ASSERT_TRUE(target.went_async()) << "the target found no async offer";
    ASSERT_TRUE(held) << "the reading never got 32 MiB in";
    EXPECT_TRUE(selected_while_reading) << "a click on another row did nothing while the target read";
    ASSERT_TRUE(finished);
    EXPECT_EQ(target.drop_error(), "");
    EXPECT_TRUE(same_bytes(received + L"\\large.bin", wide_of(transfer_file("large.bin"), CP_UTF8)));
}

// A target that reads inside its Drop reads on the window's thread: the window
// paints meanwhile, a progress comes up and its Cancel ends the drop, after
// which the window takes clicks at once.
TEST_F(transfer_window, a_long_drag_to_a_target_that_reads_in_its_drop_shows_a_progress_whose_cancel_ends_it) {
    open_transfer_image("large.img");
    select_row_in({"large"}, "large.bin");
    const std::wstring received = fresh_folder("drop_drag");
    test_drop_target target(received, RECT{820, 120, 1180, 360}, drop_reading::in_drop);
    ASSERT_TRUE(target.registered());
    // A page a time, as the reads that took minutes did: the drop lasts long past the progress's delay.
    target.set_read_size(4096);
    run_until_idle();
    const POINT from = row_point("large.bin");
    const POINT other = row_point("other.txt");
    HWND progress = nullptr;
    bool frame_disabled = false;
    bool frame_answered = false;
    bool clicked_after = false;
    while_serving([&] {
        run_host_script(press_and_drag(from, POINT{1000, 240}));
        wait_until([&] { return target.enters() > 0; });
        run_host_script("xdotool mouseup 1");
        progress = shell_test::wait_for_window(utf8_of(drag_progress_caption), shell_test::caption_match::exact, 60000);
        if (progress) {
            frame_disabled = !IsWindowEnabled(frame->handle());
            DWORD_PTR answer = 0;
            frame_answered =
                SendMessageTimeoutW(frame->handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) != 0;
            Sleep(300);
            save_screen("drag_progress.bmp");
            RECT cancel{};
            GetWindowRect(GetDlgItem(progress, IDCANCEL), &cancel);
            run_host_script(click_at(POINT{(cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2}));
        }
        wait_until([&] { return target.drops() > 0 && !IsWindow(progress); }, 60000);
        Sleep(300);
        run_host_script(click_at(other));
        clicked_after = wait_until([&] { return row_selected("other.txt") && !row_selected("large.bin"); });
        save_screen("after_drag_cancelled.bmp");
    });
    ASSERT_NE(progress, nullptr) << "no progress came up during a long drop";
    EXPECT_TRUE(frame_disabled) << "the frame took input while the drop read on its thread";
    EXPECT_TRUE(frame_answered) << "the window's thread served no messages while the drop read";
    ASSERT_EQ(target.drops(), 1);
    EXPECT_NE(target.drop_error().find("read failed"), std::string::npos) << target.drop_error();
    EXPECT_FALSE(IsWindow(progress));
    EXPECT_TRUE(IsWindowEnabled(frame->handle()));
    EXPECT_TRUE(clicked_after) << "after the cancel a click on a row did nothing";
}

// Copy to in modern mode: the system's folder dialog, which opens the next time
// where the last copy went (kept in the Modern key); a large copy tells its
// items and bytes of the whole, and once it is cancelled early the window takes
// clicks at once.
TEST_F(transfer_window, copy_to_picks_its_folder_in_the_systems_dialog_and_a_cancelled_copy_leaves_the_window_usable) {
    modern_settings kept(key.path());
    remembered = &kept;
    open_transfer_image("large.img");
    select_row_in({"large"}, "other.txt");
    const std::wstring picked = fresh_folder("copy_to_picked");
    bool chosen = false;
    post_command(ID_COPY_TO);
    while_serving([&] { chosen = answer_copy_to_dialog(picked); });
    ASSERT_TRUE(chosen) << "no folder dialog, or it would not take the folder";
    run_until_idle();
    EXPECT_EQ(bytes_of_file(picked + L"\\other.txt"), "another row\r\n");
    EXPECT_EQ(wide_of(kept.views.last_copy_target, CP_UTF8), picked);

    // The next Copy to opens in that folder; the large file goes there and is cancelled early.
    const POINT other = row_point("other.txt");
    set_row_selected("other.txt", false);
    set_row_selected("large.bin", true);
    run_until_idle();
    std::string counts;
    bool asked_to_cancel = false;
    bool clicked_after = false;
    post_command(ID_COPY_TO);
    while_serving([&] {
        // The folder the dialog opens in is the one "." names.
        chosen = answer_copy_to_dialog(L".");
        HWND progress = shell_test::wait_for_window("Copying ...", shell_test::caption_match::exact, 15000);
        if (!progress) return;
        // Early: the copy halts at the question.
        PostMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        asked_to_cancel = answer_box(IDYES, 15000, [&] {
                              counts = copy_ui_test::control_text(progress, copy_progress_dialog::counts_line_id);
                              shell_test::save_window_picture(
                                  progress, shell_test::output_folder("transfer-pictures") + "\\copy_progress.bmp");
                          }).has_value();
        read_and_close_copy_report("copy_to_report.bmp");
        wait_until([&] { return !IsWindow(progress); });
        Sleep(500);
        run_host_script(click_at(other));
        clicked_after = wait_until([&] { return row_selected("other.txt") && !row_selected("large.bin"); });
        save_screen("after_copy_cancelled.bmp");
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(wide_of(kept.views.last_copy_target, CP_UTF8), picked) << "the dialog opened elsewhere";
    EXPECT_EQ(counts.rfind("0 of 1 item, ", 0), 0u) << counts;
    EXPECT_NE(counts.find(" of 300 MB\n"), std::string::npos) << counts;
    EXPECT_TRUE(asked_to_cancel);
    EXPECT_TRUE(clicked_after) << "after the cancelled copy a click on a row did nothing";
    EXPECT_TRUE(IsWindowEnabled(frame->handle()));
    close();
    remembered = nullptr;
}

// Image files dragged from another program by OLE, as Explorer drags them: the
// frame takes them as it takes WM_DROPFILES, and names what it could not open.
TEST_F(transfer_window, image_files_dragged_onto_the_window_by_ole_are_opened) {
    open_transfer_image();
    const std::wstring notes = wide_of(transfer_file("drag.manifest"), CP_UTF8);
    file_drag_source source({wide_of(transfer_file("transfer.img"), CP_UTF8), notes}, RECT{820, 420, 1020, 520});
    run_until_idle();
    bool ended = false;
    while_serving([&] {
        run_host_script(press_and_drag(POINT{900, 470}, POINT{450, 300}));
        run_host_script("xdotool mouseup 1");
        ended = wait_until([&] { return source.ended(); });
        Sleep(500);
        save_screen("ole_drop_of_images.bmp");
    });
    ASSERT_TRUE(ended) << "the drag never ended";
    EXPECT_EQ(source.result(), DRAGDROP_S_DROP);
    EXPECT_EQ(source.effect(), static_cast<DWORD>(DROPEFFECT_COPY));
    run_until_idle();
    EXPECT_EQ(child_texts(root()), (std::vector<std::string>{selection_label, "Harddisk1_Partition1"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(utf8_of(notes)), std::string::npos) << notices[0];
}

TEST_F(transfer_window, copy_puts_the_same_files_on_the_clipboard_and_they_are_refused_once_the_drives_are_gone) {
    open_transfer_image();
    select_row_in({}, "drag");
    // Ctrl+C, through the frame's accelerators.
    post_command(ID_EDIT_COPY);
    std::optional<std::string> report;
    // The box is answered from the script while this thread runs the box's own loop; the data
    // object is fetched from the clipboard only after that.
    while_serving([&] { report = answer_box(IDOK); });
    ASSERT_TRUE(report) << "no box named what was left out";
    expect_left_out_named(*report);

    kit::com_ptr<IDataObject> pasted;
    ASSERT_EQ(OleGetClipboard(pasted.put()), S_OK);
    const std::wstring received = fresh_folder("clipboard");
    EXPECT_EQ(write_offered_files(pasted.get(), received), "");
    expect_drag_folder_received(received);

    // A stream taken before the drives go, read after: refused, not read from freed volumes.
    const auto descriptors = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_FILEDESCRIPTORW));
    const auto contents = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_FILECONTENTS));
    kit::storage_medium group;
    // Index -1 asks for the format as a whole, here the one block of memory that describes all the
    // files.
    FORMATETC asked{descriptors, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    ASSERT_EQ(pasted->GetData(&asked, group.put()), S_OK);
    LONG file_index = -1;
    {
        // The lock lasts to the end of this block; the descriptors may be read only while it is
        // held.
        kit::global_lock lock(group.get().hGlobal);
        const auto* list = static_cast<const FILEGROUPDESCRIPTORW*>(lock.data());
        for (UINT i = 0; list && i < list->cItems; ++i)
            if (std::wstring(list->fgd[i].cFileName) == L"drag\\big.bin") file_index = static_cast<LONG>(i);
    }
    // A file's place in the descriptors is also the index by which its contents are asked for, so
    // -1 would ask for no single file.
    ASSERT_GE(file_index, 0);
    FORMATETC file{contents, nullptr, DVASPECT_CONTENT, file_index, TYMED_ISTREAM};
    kit::storage_medium stream;
    ASSERT_EQ(pasted->GetData(&file, stream.put()), S_OK);
    char bytes[16] = {};
    ULONG got = 0;
    // Shows that the stream works while the drives are open, so the refusal below comes from
    // closing them.
    EXPECT_EQ(stream.get().pstm->Read(bytes, sizeof bytes, &got), S_OK);
    EXPECT_EQ(got, sizeof bytes);

    close();
    // Cleared so that the 16 of the first read cannot be taken for a result of the second.
    got = 0;
    EXPECT_EQ(stream.get().pstm->Read(bytes, sizeof bytes, &got), STG_E_READFAULT);
    EXPECT_EQ(got, 0u);
    kit::com_ptr<IDataObject> after;
    // OleGetClipboard may succeed even with nothing on the clipboard, so what counts is whether
    // the file descriptors are still offered.
    if (OleGetClipboard(after.put()) == S_OK) {
        EXPECT_NE(after->QueryGetData(&asked), S_OK) << "the clipboard still offers files of closed drives";
    }
}

// Whether the formats of a data object include this one.
bool enumerates(IDataObject* data, CLIPFORMAT wanted) {
    kit::com_ptr<IEnumFORMATETC> formats;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, formats.put())) || !formats) return false;
    FORMATETC format{};
    while (formats->Next(1, &format, nullptr) == S_OK)
        if (format.cfFormat == wanted) return true;
    return false;
}

// What Copy puts on the clipboard (and a drag offers: the same object) names the
// Internet zone, which Explorer writes as the Zone.Identifier of each file it
// makes from it; the setting for copies turns that off.
TEST_F(transfer_window, copy_offers_the_zone_of_another_computer_unless_copies_are_not_marked) {
    const auto zone_format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_ZONEIDENTIFIER));
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "copies marked" : "copies not marked");
        modern_settings kept(key.path());
        kept.views.mark_copies = marked;
        remembered = &kept;
        open_transfer_image();
        select_row_in({"open"}, "notes.txt");
        post_command(ID_EDIT_COPY);
        run_until_idle();
        kit::com_ptr<IDataObject> pasted;
        ASSERT_EQ(OleGetClipboard(pasted.put()), S_OK);
        FORMATETC asked{zone_format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (marked) {
            kit::storage_medium zone;
            ASSERT_EQ(pasted->GetData(&asked, zone.put()), S_OK);
            kit::global_lock lock(zone.get().hGlobal);
            ASSERT_NE(lock.data(), nullptr);
            EXPECT_EQ(*static_cast<const DWORD*>(lock.data()), 3u) << "the Internet zone";
        } else {
            EXPECT_NE(pasted->QueryGetData(&asked), S_OK);
        }
        EXPECT_EQ(enumerates(pasted.get(), zone_format), marked);
        const std::wstring received = fresh_folder(marked ? "zone_marked" : "zone_unmarked");
        EXPECT_EQ(write_offered_files(pasted.get(), received), "");
        EXPECT_EQ(bytes_of_file(received + L"\\notes.txt").size(), 41u);
        pasted.reset();
        close();
        remembered = nullptr;
    }
}

TEST_F(transfer_window, the_file_menu_items_come_first_for_a_file_and_go_again) {
    open_transfer_image();
    select_row_in({"open"}, "notes.txt");
    // Taken before the right-click, to compare with the same menu once it has closed.
    const std::vector<std::string> before = menu_texts(frame->list_context_menu());
    std::vector<std::string> shown;
    right_click_list("notes.txt", [&] {
        HWND menu = wait_for_menu();
        ASSERT_NE(menu, nullptr);
        // Read while the menu is up, as the file's items are in it only for that time.
        shown = menu_texts(reinterpret_cast<HMENU>(SendMessageA(menu, menu_get_hmenu, 0, 0)));
        Sleep(300);
        save_screen("file_context_menu.bmp");
        close_menu();
    });
    // Must hold before the first four texts are taken, or the range would run past the end.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"&Open", "Open &with...", "Save &as...", "-"}));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Co&py\tCtrl+C"), shown.end());
    // -1 means that no item is the default one, so the mark for a double-click's action does not
    // stay behind either.
    EXPECT_EQ(GetMenuDefaultItem(frame->list_context_menu(), FALSE, 0), static_cast<UINT>(-1));
    EXPECT_EQ(menu_texts(frame->list_context_menu()), before);
}

// Wine's prefix gives .txt no program; a user's Windows has notepad for it.
class text_files_open_with_notepad {
public:
    // Puts the class "txtfile" on .txt. When the key cannot be made nothing is set, and the test
    // then fails for want of a notepad window.
    text_files_open_with_notepad() {
        HKEY key = nullptr;
        // Wine's classes root reads the machine's classes only, not the user's.
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ".txt", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            // No value name means the key's default value; 8 bytes are the seven letters and the
            // closing null, which REG_SZ counts.
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("txtfile"), 8);
            RegCloseKey(key);
        }
    }
    // Takes the association away again, so later tests find .txt without a program.
    ~text_files_open_with_notepad() { RegDeleteKeyA(HKEY_CLASSES_ROOT, ".txt"); }
    text_files_open_with_notepad(const text_files_open_with_notepad&) = delete;
    text_files_open_with_notepad& operator=(const text_files_open_with_notepad&) = delete;
};

// Enter (as the keyboard sends it) or a double-click with the mouse on the row.
enum class open_gesture { enter, double_click };

TEST_F(transfer_window, enter_and_a_double_click_start_notepad_on_read_only_copies_in_the_run_folder_which_goes_at_the_end) {
    // Declared first and so destroyed last, after both files have been opened.
    text_files_open_with_notepad association;
    open_transfer_image();
    select_row_in({"open"}, "notes.txt");
    const std::string reference = bytes_of_file(wide_of(transfer_file("reference\\notes.txt"), CP_UTF8));
    // Each opening copies into a numbered folder of its own: Enter's file is expected in 1, the
    // double-click's in 2.
    int slot = 0;
    for (open_gesture gesture : {open_gesture::enter, open_gesture::double_click}) {
        SCOPED_TRACE(gesture == open_gesture::enter ? "Enter" : "double-click");
        ++slot;
        const POINT row = row_point("notes.txt");
        HWND notepad = nullptr;
        // Needed on each round, since the notepad of the round before had taken the focus.
        focus(frame->item_list());
        // The key as the focused list receives it.
        if (gesture == open_gesture::enter) PostMessageW(frame->item_list(), WM_KEYDOWN, VK_RETURN, 1);
        while_serving([&] {
            if (gesture == open_gesture::double_click) {
                std::ostringstream clicks;
                // Two clicks 80 ms apart, well within the usual double-click time of 500 ms.
                clicks << "xdotool mousemove " << row.x << " " << row.y << " click --repeat 2 --delay 80 1";
                run_host_script(clicks.str());
            }
            notepad = shell_test::wait_for_window("notes.txt", shell_test::caption_match::contains, 30000);
            Sleep(500);
            save_screen(notepad ? "notepad_opened_" + std::to_string(slot) + ".bmp" : "notepad_missing.bmp");
            // If opening failed a message box may be up, and its loop would keep this thread from
            // ever leaving while_serving; OK closes it.
            if (!notepad) answer_box(IDOK, 2000);
        });
        ASSERT_NE(notepad, nullptr) << "no notepad window named the file";
        const std::wstring opened =
            views->transfer()->temp_folder().path() + L"\\" + std::to_wstring(slot) + L"\\notes.txt";
        EXPECT_EQ(bytes_of_file(opened), reference);
        // Read-only, so that edits are not saved into a copy that is deleted at the end.
        EXPECT_TRUE(GetFileAttributesW(opened.c_str()) & FILE_ATTRIBUTE_READONLY);
        PostMessageA(notepad, WM_CLOSE, 0, 0);
        // The old window must be gone before the next round, which would otherwise find it by its
        // caption and take it for the new one.
        EXPECT_TRUE(wait_until([&] { return !IsWindow(notepad); }, 10000));
    }
    // Copied before close(), after which the views can no longer be asked.
    const std::wstring run = views->transfer()->temp_folder().path();
    // rfind from position 0 matches only at the start, so this checks that the run's folder lies
    // below the default parent.
    EXPECT_EQ(run.rfind(run_folder::default_parent(), 0), 0u);
    close();
    EXPECT_FALSE(exists(run)) << "the run's folder is still there";
}

std::string zone_of(const std::wstring& path) { return bytes_of_file(path + L":Zone.Identifier"); }

// Closes the folder windows that Show in folder opened: visible windows of another
// process started from explorer.exe. True when one was closed.
bool close_folder_windows() {
    struct found_windows {
        std::vector<HWND> windows;
    } found;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD process_id = 0;
            GetWindowThreadProcessId(window, &process_id);
            if (process_id == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
            if (!process) return TRUE;
            wchar_t image[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            const bool named = QueryFullProcessImageNameW(process, 0, image, &size) != FALSE;
            CloseHandle(process);
            std::wstring path = image;
            std::transform(path.begin(), path.end(), path.begin(), towlower);
            if (named && path.size() >= 12 && path.compare(path.size() - 12, 12, L"explorer.exe") == 0)
                reinterpret_cast<found_windows*>(data)->windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    for (HWND window : found.windows) PostMessageW(window, WM_CLOSE, 0, 0);
    return !found.windows.empty();
}

// A double-click, Enter or Open on a program, script or shortcut from the volume
// starts nothing: the box says why, and nothing is copied before an answer.
// "report<U+202E>txt.bat" shows its direction mark, in the list and in the box.
TEST_F(transfer_window, open_starts_no_program_from_the_disk_and_says_why) {
    open_transfer_image();
    const std::wstring marker = wide_of(transfer_file("program-ran.txt"), CP_UTF8);
    DeleteFileW(marker.c_str());
    const char* shown_bidi = "report[U+202E]txt.bat";
    const struct {
        const char* row;
        const char* kind;
        open_gesture gesture;
    } programs[] = {
        {"tool.exe", ".exe", open_gesture::enter},
        {"setup.bat", ".bat", open_gesture::double_click},
        {"doc.lnk", ".lnk", open_gesture::double_click},
        {"site.url", ".url", open_gesture::double_click},
        {shown_bidi, ".bat", open_gesture::double_click},
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(program.row);
        select_row_in({"programs"}, program.row);
        const POINT row = row_point(program.row);
        focus(frame->item_list());
        if (program.gesture == open_gesture::enter) PostMessageW(frame->item_list(), WM_KEYDOWN, VK_RETURN, 1);
        std::optional<std::string> box;
        while_serving([&] {
            if (program.gesture == open_gesture::double_click) {
                std::ostringstream clicks;
                clicks << "xdotool mousemove " << row.x << " " << row.y << " click --repeat 2 --delay 80 1";
                run_host_script(clicks.str());
            }
            box = answer_box(IDCANCEL, 15000, [&] {
                if (std::string(program.row) == "setup.bat") save_screen("program_refused.bmp");
            });
        });
        ASSERT_TRUE(box) << "no box said why " << program.row << " did not start";
        EXPECT_NE(box->find("is a program from the disk (a " + std::string(program.kind) + " file)"), std::string::npos)
            << *box;
        EXPECT_TRUE(views->transfer()->temp_folder().path().empty()) << "copied before an answer";
    }
    select_row_in({"programs"}, shown_bidi);
    post_command(ID_OPEN_FILE);
    std::optional<std::string> box;
    while_serving([&] { box = answer_box(IDCANCEL); });
    ASSERT_TRUE(box);
    EXPECT_NE(box->find("'report[U+202E]txt.bat' is a program"), std::string::npos) << *box;
    Sleep(2000);
    EXPECT_FALSE(exists(marker)) << "a script from the disk ran";
}

// Show in folder (No at the box) copies the program into the run folder, marked as
// from another computer, and starts it no more than Open did.
// With copies left unmarked by the setting too: it never reaches what Open and
// Show in folder write.
TEST_F(transfer_window, show_in_folder_copies_the_program_with_the_zone_of_another_computer) {
    modern_settings kept(key.path());
    kept.views.mark_copies = false;
    remembered = &kept;
    open_transfer_image();
    const std::wstring marker = wide_of(transfer_file("program-ran.txt"), CP_UTF8);
    DeleteFileW(marker.c_str());
    select_row_in({"programs"}, "setup.bat");
    post_command(ID_OPEN_FILE);
    std::optional<std::string> box;
    bool folder_shown = false;
    while_serving([&] {
        box = answer_box(IDNO);
        folder_shown = wait_until([] { return close_folder_windows(); }, 15000);
    });
    ASSERT_TRUE(box);
    EXPECT_TRUE(folder_shown) << "no folder window showed the copy";
    const std::wstring copied = views->transfer()->temp_folder().path() + L"\\1\\setup.bat";
    EXPECT_EQ(bytes_of_file(copied).rfind("@echo ran > ", 0), 0u);
    EXPECT_EQ(zone_of(copied), "[ZoneTransfer]\r\nZoneId=3\r\n");
    Sleep(1500);
    EXPECT_FALSE(exists(marker)) << "a script from the disk ran";
    close();
    remembered = nullptr;
}

TEST_F(transfer_window, open_asks_first_for_a_file_above_256_mib_and_no_copies_nothing) {
    open_transfer_image();
    select_row_in({"open"}, "huge.bin");
    post_command(ID_OPEN_FILE);
    std::optional<std::string> question;
    // Answers No while this thread runs the question's loop.
    while_serving([&] { question = answer_box(IDNO); });
    ASSERT_TRUE(question) << "no question before the copy";
    EXPECT_NE(question->find("'huge.bin' is 300 MB"), std::string::npos) << *question;
    // The run's folder is made only when a copy needs it, so an empty path shows that nothing was
    // copied.
    EXPECT_TRUE(views->transfer()->temp_folder().path().empty());
}

TEST_F(transfer_window, save_as_writes_the_file_where_the_system_dialog_was_told) {
    open_transfer_image();
    select_row_in({"open"}, "report.dat");
    const std::wstring folder = fresh_folder("saved");
    // The name has a space and differs from the one the dialog offers, so a save under the default
    // name would not pass.
    const std::string target = utf8_of(folder) + "\\kept report.dat";
    post_command(ID_SAVE_AS);
    std::string default_name;
    while_serving([&] {
        HWND dialog = shell_test::wait_for_window("Save As", shell_test::caption_match::exact, 15000);
        ASSERT_NE(dialog, nullptr);
        Sleep(500);
        save_screen("save_as_dialog.bmp");
        char name[MAX_PATH] = {};
        GetDlgItemTextA(dialog, 0x047c /* cmb13, the file name */, name, sizeof name);
        // The file name may be in a combo box or in a plain edit field, depending on the dialog;
        // the second is asked only when the first gives nothing.
        if (!name[0]) GetDlgItemTextA(dialog, 0x0480 /* edt1 */, name, sizeof name);
        default_name = name;
        SetForegroundWindow(dialog);
        // Ctrl+A selects the name on offer so that typing replaces it. The single quotes keep the
        // path one word for the shell in spite of its space.
        run_host_script("xdotool key --clearmodifiers ctrl+a type --delay 20 '" + target + "'");
        run_host_script("xdotool key Return");
        wait_until([&] { return exists(wide_of(target, CP_UTF8)); }, 15000);
        // The file exists from the moment it is created; the pause leaves time for its bytes and
        // its time to be written.
        Sleep(500);
    });
    EXPECT_EQ(default_name, "report.dat");
    const std::wstring saved = wide_of(target, CP_UTF8);
    EXPECT_EQ(bytes_of_file(saved), bytes_of_file(wide_of(transfer_file("reference\\report.dat"), CP_UTF8)));
    // The time stored in the image, not the time of saving.
    EXPECT_EQ(mtime_of(saved), 1600000000);
}

TEST(run_folder, leftovers_of_earlier_runs_go_at_start_and_a_live_run_stays) {
    const std::wstring parent = wide_of(test_env::tmp_dir() + "\\transfer-run-folders", CP_UTF8);
    if (exists(parent)) delete_folder_tree(parent);
    CreateDirectoryW(parent.c_str(), nullptr);
    // An earlier run that ended without deleting its folder: a read-only file in a slot.
    const std::wstring leftover = parent + L"\\run-1-1";
    CreateDirectoryW(leftover.c_str(), nullptr);
    CreateDirectoryW((leftover + L"\\1").c_str(), nullptr);
    const std::wstring kept_file = leftover + L"\\1\\open.txt";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is made read-only.
    std::ofstream(utf8_of(kept_file)) << "left";
    // Windows refuses to delete a read-only file, so the clean-up has to clear the attribute
    // before it can remove the folder.
    SetFileAttributesW(kept_file.c_str(), FILE_ATTRIBUTE_READONLY);
    // A lock file that no process holds open, as an ended run leaves it.
    std::ofstream(utf8_of(leftover + L"\\run.lock")) << "";

    std::wstring live_path;
    {
        run_folder live(parent);
        // A slot is asked for before path() is read, since the run's folder does not exist until
        // it is needed.
        const std::wstring slot = live.new_slot();
        ASSERT_FALSE(slot.empty());
        live_path = live.path();
        // Called while `live` still exists, with both folders under one parent, so it has to tell
        // the ended run from the one in use.
        delete_leftover_run_folders(parent);
        EXPECT_FALSE(exists(leftover));
        EXPECT_TRUE(exists(slot)) << "a live run's folder was deleted";
    }
    // The end of the block destroyed `live`, and its destructor removes the folder with the slot
    // in it.
    EXPECT_FALSE(exists(live_path));
}

}  // namespace

// Links planted among the run folders, as anyone who can write to %TEMP% could
// plant them: the clean-up deletes a link as itself, never what it leads to, and
// leaves every folder without our lock file, or behind a link, as it is.
TEST(run_folder, the_clean_up_never_deletes_through_links_nor_folders_without_a_lock) {
    const std::wstring base = wide_of(test_env::tmp_dir() + "\\transfer-run-links", CP_UTF8);
    // Wine deletes no link of the host's, so the host clears what an earlier run left.
    ASSERT_TRUE(run_host_script("rm -rf '" + host_path_of(utf8_of(base)) + "'"));
    CreateDirectoryW(base.c_str(), nullptr);
    const std::wstring outside = base + L"\\outside";
    CreateDirectoryW(outside.c_str(), nullptr);
    CreateDirectoryW((outside + L"\\run-9-9").c_str(), nullptr);
    std::ofstream(utf8_of(outside + L"\\run-9-9\\run.lock")) << "";
    std::ofstream(utf8_of(outside + L"\\precious.txt")) << "mine";
    const std::wstring parent = base + L"\\Fennrook";
    CreateDirectoryW(parent.c_str(), nullptr);
    CreateDirectoryW((parent + L"\\run-1-1").c_str(), nullptr);
    std::ofstream(utf8_of(parent + L"\\run-1-1\\run.lock")) << "";
    CreateDirectoryW((parent + L"\\run-2-2").c_str(), nullptr);
    std::ofstream(utf8_of(parent + L"\\run-2-2\\someone.txt")) << "not ours";
    const std::string host_outside = host_path_of(utf8_of(outside));
    const std::string host_parent = host_path_of(utf8_of(parent));
    ASSERT_TRUE(run_host_script("ln -s '" + host_outside + "' '" + host_parent + "/run-1-1/docs' && ln -s '" +
                                host_outside + "/run-9-9' '" + host_parent + "/run-3-3' && ln -s '" + host_outside +
                                "' '" + host_path_of(utf8_of(base)) + "/linked-parent'"));
    ASSERT_TRUE(exists(parent + L"\\run-1-1\\docs\\precious.txt")) << "the link was not planted";

    delete_leftover_run_folders(parent);
    EXPECT_EQ(bytes_of_file(outside + L"\\precious.txt"), "mine");
    EXPECT_TRUE(exists(outside + L"\\run-9-9\\run.lock")) << "a run folder behind a link was deleted";
    EXPECT_EQ(bytes_of_file(parent + L"\\run-2-2\\someone.txt"), "not ours");
    EXPECT_FALSE(exists(parent + L"\\run-1-1\\run.lock"));

    // A parent that is itself a link is not ours to clean or to use.
    const std::wstring linked = base + L"\\linked-parent";
    delete_leftover_run_folders(linked);
    EXPECT_TRUE(exists(outside + L"\\run-9-9\\run.lock"));
    run_folder refused(linked);
    EXPECT_TRUE(refused.new_slot().empty());
    EXPECT_EQ(bytes_of_file(outside + L"\\precious.txt"), "mine");
}

TEST(run_folder, the_parent_is_made_for_this_user_alone) {
    const std::wstring parent = wide_of(test_env::tmp_dir() + "\\transfer-run-parent", CP_UTF8);
    if (exists(parent)) delete_folder_tree(parent);
    run_folder run(parent);
    ASSERT_FALSE(run.new_slot().empty());
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(parent.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    wchar_t* text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                     DACL_SECURITY_INFORMATION, &text, nullptr));
    const std::wstring sddl = text;
    LocalFree(text);
    LocalFree(descriptor);
    // Access for the user (and the system, which Wine adds), for nobody else.
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE user[256] = {};
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
    CloseHandle(token);
    BYTE system[SECURITY_MAX_SID_SIZE] = {};
    DWORD system_size = sizeof system;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &system_size));
    bool user_allowed = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        const bool for_user = EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user)->User.Sid) != FALSE;
        user_allowed = user_allowed || for_user;
        EXPECT_TRUE(for_user || EqualSid(sid, system)) << utf8_of(sddl);
    }
    EXPECT_TRUE(user_allowed) << utf8_of(sddl);
}
