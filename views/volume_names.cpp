// volume_names: a volume's name and type in the words of modern mode's window.
#include "views/volume_names.h"

#include <iterator>

#include "disk/partition.h"
#include "views/volume_list.h"
#include "volume/mounted_volume.h"

namespace {

// A label of blanks or NULs alone says nothing.
bool says_something(const std::string& label) {
    // The length 3 is passed because the set itself holds a NUL, where a plain C string would end.
    // An empty label finds nothing either, so it counts as saying nothing.
    return label.find_first_not_of(std::string(" \t\0", 3)) != std::string::npos;
}

}  // namespace

std::string rounded_size_text(std::uint64_t bytes) {
    static constexpr const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    // Each unit is ten more bits of shift, and the loop climbs while the next unit would still
    // give at least 1. 1610612736 bytes is 1536 in MB and 1 in GB but 0 in TB, so it stops at GB.
    std::size_t unit = 1;
    while (unit + 1 < std::size(units) && (bytes >> (10 * (unit + 1))) != 0) ++unit;
    // In whole numbers, so a size never reads larger than it is.
    const std::uint64_t whole = bytes >> (10 * unit);
    // The ten bits just below the whole part, cut to tenths: for 1536 MB, 1536 & 1023 is 512, and
    // 512 * 10 / 1024 is 5, which reads "1.5 GB".
    const std::uint64_t tenths = ((bytes >> (10 * (unit - 1))) & 1023) * 10 / 1024;
    std::string text = std::to_string(whole);
    if (whole < 10 && tenths != 0) text += "." + std::to_string(tenths);
    return text + " " + units[unit];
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
    // A file system that reports no size (0) is shown with its partition's size.
    const std::uint64_t size =
        facts.size_bytes ? facts.size_bytes : static_cast<std::uint64_t>(entry.owner().size());
    return volume_display_name(facts.label, size, entry.volume->kind_name());
}

std::string volume_type_text(const volume_entry& entry) {
    const std::string& layout = entry.owner().shown_type();
    // Tested before the file system's kind, so a logical volume is called that whatever file
    // system it holds.
    if (layout.rfind("LVM logical volume", 0) == 0) return "LVM logical volume";
    static constexpr const char encrypted[] = " encrypted volume";
    // sizeof counts the closing NUL, hence the - 1 below. With "LUKS2" in front, the match is at 5
    // and 5 + 17 characters are kept, which drops whatever follows "volume".
    if (const auto at = layout.find(encrypted); at != std::string::npos)
        return layout.substr(0, at + sizeof encrypted - 1);
    const std::string kind = entry.volume ? entry.volume->kind_name() : std::string();
    return kind.empty() ? layout : kind + " file system";
}
