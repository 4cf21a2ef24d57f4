// volume_names: a volume's name and type in the words of modern mode's window.
#include "views/volume_names.h"

#include <cstdio>

#include "disk/partition.h"
#include "views/volume_list.h"
#include "volume/mounted_volume.h"

namespace {

// A label of blanks or NULs alone says nothing.
bool says_something(const std::string& label) {
    return label.find_first_not_of(std::string(" \t\0", 3)) != std::string::npos;
}

}  // namespace

std::string rounded_size_text(std::uint64_t bytes) {
    static constexpr const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    std::size_t unit = 0;
    double value = static_cast<double>(bytes);
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // Rounded down, so a size never reads larger than it is.
    char text[32];
    if (value >= 10)
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value), units[unit]);
    else {
        const auto tenths = static_cast<unsigned>(value * 10);
        if (tenths % 10 == 0)
            std::snprintf(text, sizeof text, "%u %s", tenths / 10, units[unit]);
        else
            std::snprintf(text, sizeof text, "%u.%u %s", tenths / 10, tenths % 10, units[unit]);
    }
    return text;
}

std::string volume_display_name(const std::string& label, std::uint64_t size, const std::string& kind) {
    const std::string size_words = rounded_size_text(size);
    if (!says_something(label)) return (kind.empty() ? std::string("Linux") : kind) + " volume (" + size_words + ")";
    const std::string shown = label.substr(0, label.find('\0'));
    return shown + " (" + size_words + (kind.empty() ? "" : " " + kind) + ")";
}

std::string volume_display_name(const volume_entry& entry) {
    if (!entry.volume) return entry.label;
    const volume_facts facts = entry.volume->facts();
    const std::uint64_t size =
        facts.size_bytes ? facts.size_bytes : static_cast<std::uint64_t>(entry.owner().size());
    return volume_display_name(facts.label, size, entry.volume->kind_name());
}

std::string volume_type_text(const volume_entry& entry) {
    const std::string& layout = entry.owner().shown_type();
    if (layout.rfind("LVM logical volume", 0) == 0) return "LVM logical volume";
    static constexpr const char encrypted[] = " encrypted volume";
    if (const auto at = layout.find(encrypted); at != std::string::npos)
        return layout.substr(0, at + sizeof encrypted - 1);
    const std::string kind = entry.volume ? entry.volume->kind_name() : std::string();
    return kind.empty() ? layout : kind + " file system";
}
