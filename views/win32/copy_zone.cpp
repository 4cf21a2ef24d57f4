// copy_zone: the setting, then the target volume's flags.
#include "views/win32/copy_zone.h"

#include <windows.h>

#include <vector>

#include "base/utf8_text.h"
#include "base/wide_text.h"
#include "copy/target_name.h"

// Decides whether copied files get the Internet zone mark: the setting is asked first, and the
// target volume is queried for named streams only if the setting allows the mark. A volume that
// cannot be queried counts as keeping no streams, so copies to it go unmarked.
bool keeps_named_streams(const std::string& folder) {
    const std::wstring path =
        wide_of(utf8_folder(folder, [](const std::string& ansi) { return utf8_of_ansi(ansi); }), CP_UTF8);
    // Sized from the path, since a volume mounted deep in a folder has a root about as long as the
    // path.
    std::vector<wchar_t> root(path.size() + MAX_PATH + 1, L'\0');
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return false;
    DWORD flags = 0;
    if (!GetVolumeInformationW(root.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) return false;
    return (flags & FILE_NAMED_STREAMS) != 0;
}

zone_mark zone_mark_of_copies(const modern_view_settings* settings, const std::string& folder) {
    if (zone_mark_of_offers(settings) == zone_mark::none || !keeps_named_streams(folder)) return zone_mark::none;
    return zone_mark::internet;
}

zone_mark zone_mark_of_offers(const modern_view_settings* settings) {
    return settings && !settings->mark_copies ? zone_mark::none : zone_mark::internet;
}
