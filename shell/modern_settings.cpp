// modern_settings: one DWORD a field, the last folder as the bytes of its path
// (names on a volume need not be text in any code page), each checked when read.
#include "shell/modern_settings.h"

#include <string_view>
#include <vector>

namespace {

// A null key, a missing value, another type and another size all give nullopt, so each caller
// picks its own default with value_or.
std::optional<std::uint32_t> read_dword(HKEY key, const char* name) {
    DWORD data = 0;
    DWORD size = sizeof data;
    DWORD type = 0;
    if (!key || RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return std::nullopt;
    return data;
}

void write_dword(HKEY key, const char* name, std::uint32_t value) {
    if (key) RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Queries twice: first for type and size, then for the data. A value over 65536 bytes counts as
// absent, which keeps a damaged entry from forcing a huge allocation.
std::string read_bytes(HKEY key, const char* name) {
    DWORD size = 0;
    DWORD type = 0;
    if (!key || RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size > 64 * 1024)
        return {};
    std::vector<BYTE> data(size);
    if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return {};
    // The second query sets size again, so only the bytes really delivered are used.
    return std::string(data.begin(), data.begin() + size);
}

constexpr const char* rect_names[] = {"window_left", "window_top", "window_right", "window_bottom"};

// An item path as the tree makes it: names joined and ended by '/', none empty,
// none "." or "..", no NUL. Anything else is no folder of ours, and is forgotten.
std::string remembered_folder(std::string path) {
    if (path.empty()) return path;
    if (path.back() != '/' || path.find('\0') != std::string::npos) return {};
    std::size_t start = 0;
    for (std::size_t end = path.find('/'); end != std::string::npos; end = path.find('/', start)) {
        const std::string_view name(path.data() + start, end - start);
        if (name.empty() || name == "." || name == "..") return {};
        start = end + 1;
    }
    return path;
}

}  // namespace

modern_settings::modern_settings(const std::string& key_path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, (key_path + "\\Modern").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        key_.reset(key);
    HKEY k = key_.get();
    std::optional<std::uint32_t> edges[4];
    for (int i = 0; i < 4; ++i) edges[i] = read_dword(k, rect_names[i]);
    if (edges[0] && edges[1] && edges[2] && edges[3]) {
        placement p;
        p.normal = RECT{static_cast<LONG>(*edges[0]), static_cast<LONG>(*edges[1]), static_cast<LONG>(*edges[2]),
                        static_cast<LONG>(*edges[3])};
        p.maximized = read_dword(k, "window_maximized").value_or(0) == 1;
        if (p.normal.right > p.normal.left && p.normal.bottom > p.normal.top) window = p;
    }
    views.sized_columns = read_dword(k, "sized_columns").value_or(0);
    views.sort_column = static_cast<std::int32_t>(read_dword(k, "sort_column").value_or(~0u));
    views.sort_direction = read_dword(k, "sort_descending").value_or(0) == 1 ? -1 : 1;
    if (views.sort_column < -1 || views.sort_column > 7) views.sort_column = -1;
    views.last_folder = remembered_folder(read_bytes(k, "last_folder"));
    views.mark_copies = read_dword(k, "mark_copies").value_or(1) != 0;
    views.last_copy_target = read_bytes(k, "last_copy_target");
}

modern_settings::~modern_settings() {
    HKEY k = key_.get();
    if (!k) return;
    if (window) {
        const LONG edges[] = {window->normal.left, window->normal.top, window->normal.right, window->normal.bottom};
        for (int i = 0; i < 4; ++i) write_dword(k, rect_names[i], static_cast<std::uint32_t>(edges[i]));
        write_dword(k, "window_maximized", window->maximized ? 1 : 0);
    }
    write_dword(k, "sized_columns", views.sized_columns);
    write_dword(k, "sort_column", static_cast<std::uint32_t>(views.sort_column));
    write_dword(k, "sort_descending", views.sort_direction < 0 ? 1 : 0);
    write_dword(k, "mark_copies", views.mark_copies ? 1 : 0);
    RegSetValueExA(k, "last_folder", 0, REG_BINARY, reinterpret_cast<const BYTE*>(views.last_folder.data()),
                   static_cast<DWORD>(views.last_folder.size()));
    RegSetValueExA(k, "last_copy_target", 0, REG_BINARY, reinterpret_cast<const BYTE*>(views.last_copy_target.data()),
                   static_cast<DWORD>(views.last_copy_target.size()));
}

void restore_placement(HWND frame, const modern_settings& settings, int show) {
    if (!settings.window) {
        ShowWindow(frame, show);
        return;
    }
    RECT normal = settings.window->normal;
    // A rectangle on no monitor any more (a screen since taken away) is not used.
    if (!MonitorFromRect(&normal, MONITOR_DEFAULTTONULL)) {
        ShowWindow(frame, show);
        return;
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.rcNormalPosition = normal;
    // A start that asks for a minimized window keeps that request, even over a saved maximized
    // state. The normal rectangle is set in each case, so a later restore returns to it.
    const bool minimized = show == SW_MINIMIZE || show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE;
    placement.showCmd = minimized ? static_cast<UINT>(show) : settings.window->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    SetWindowPlacement(frame, &placement);
}

// If the placement cannot be read, settings.window keeps its earlier value.
void keep_placement(HWND frame, modern_settings& settings) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(frame, &placement)) return;
    // A frame minimized while maximized reports only the minimized state; the flag shows that it
    // would return to maximized, so that is remembered.
    const bool maximized = placement.showCmd == SW_SHOWMAXIMIZED ||
                           (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
    settings.window = modern_settings::placement{placement.rcNormalPosition, maximized};
}
