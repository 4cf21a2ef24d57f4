// image_opener: the menu item, the key, the file dialog and the drop.
#include "views/win32/image_opener.h"

#include <commdlg.h>
#include <shellapi.h>

#include "base/wide_text.h"
#include "kit/module.h"
#include "resources/resource_ids.h"

namespace {

// Ctrl+O is the resource's key for this command number, which nothing else answers.
constexpr UINT open_image_command = ID_FILE_OPEN;

// IsChild follows parents at any depth but not owners, so keys typed in a dialog the frame merely
// owns are left alone.
bool belongs_to(HWND window, HWND frame) noexcept { return window == frame || IsChild(frame, window); }

}  // namespace

image_opener::image_opener(HWND frame, HMENU main_menu, open_call open)
    : frame_(frame), open_(std::move(open)), drop_target_(frame, [this](const std::vector<std::string>& paths) {
          open_(paths);
      }) {
    // The first submenu gets the item and a separator at positions 0 and 1, moving its former
    // entries down by two. Without a menu this is skipped, and the key and drops still work.
    if (HMENU file = main_menu ? GetSubMenu(main_menu, 0) : nullptr) {
        InsertMenuA(file, 0, MF_BYPOSITION | MF_STRING, open_image_command, open_image_menu_text);
        InsertMenuA(file, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        DrawMenuBar(frame_);
    }
    DragAcceptFiles(frame_, TRUE);
    // With no message loop on this thread there is no filter, so the key, the menu command and
    // WM_DROPFILES are not taken here; the OLE drop target does not depend on it.
    if ((loop_ = kit::app_module().message_loop_of_this_thread())) loop_->add_message_filter(*this);
}

image_opener::~image_opener() {
    if (loop_) loop_->remove_message_filter(*this);
    if (IsWindow(frame_)) DragAcceptFiles(frame_, FALSE);
}

bool image_opener::pre_translate_message(MSG& message) {
    if (!belongs_to(message.hwnd, frame_)) return false;
    switch (message.message) {
        case WM_KEYDOWN:
            // GetKeyState is negative while a key is down: Ctrl must be held, with Alt and Shift
            // up. wParam is a virtual key code, so 'O' matches whatever the Caps Lock state.
            if (message.wParam != 'O' || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0 ||
                GetKeyState(VK_SHIFT) < 0)
                return false;
            choose_files();
            return true;
        case WM_COMMAND:
            if (message.hwnd != frame_ || LOWORD(message.wParam) != open_image_command) return false;
            choose_files();
            return true;
        case WM_DROPFILES: take_drop(reinterpret_cast<HDROP>(message.wParam)); return true;
        default: return false;
    }
}

void image_opener::take_drop(HDROP drop) {
    // The names are copied out first, since DragFinish frees the memory behind the handle.
    const std::vector<std::string> paths = paths_of_drop(drop);
    DragFinish(drop);
    if (!paths.empty()) open_(paths);
}

void image_opener::choose_files() {
    // Room for many names: the dialog gives the folder, then each name.
    std::wstring buffer(32768, L'\0');
    // The filter is a list of label and pattern pairs, each ended by a zero. The literal's own
    // closing zero supplies the second one that ends the list.
    const wchar_t filter[] =
        L"Disk images (*.img, *.raw, *.vhd, *.vhdx, *.vmdk, *.vdi, *.qcow2)\0"
        L"*.img;*.raw;*.bin;*.dd;*.vhd;*.vhdx;*.vmdk;*.vdi;*.qcow2;*.qcow\0All files (*.*)\0*.*\0";
    const std::wstring title = wide_of(open_image_title, CP_UTF8);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = frame_;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // False on Cancel and also when the selection does not fit the buffer; in both cases nothing
    // is opened.
    if (!GetOpenFileNameW(&dialog)) return;
    // One name: the whole path. More: the folder, then the names, each ended by a zero.
    std::vector<std::wstring> parts;
    // An empty string marks the end. The folder C:\d followed by a.img and b.img gives three
    // parts, and so the paths C:\d\a.img and C:\d\b.img.
    for (const wchar_t* p = buffer.c_str(); *p; p += wcslen(p) + 1) parts.emplace_back(p);
    std::vector<std::string> paths;
    if (parts.size() == 1) {
        paths.push_back(utf8_of(parts[0]));
    } else {
        std::wstring folder = parts[0];
        // A drive's root, such as C:\, already ends in a backslash.
        if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
        for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(utf8_of(folder + parts[i]));
    }
    open_(paths);
}
