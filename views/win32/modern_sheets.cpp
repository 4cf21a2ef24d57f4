// modern_sheets: modern mode's property sheets: the classic page with a page of
// details after it, and the sheet of a selection of several rows.
#include <memory>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "copy/link_target.h"
#include "disk/partition.h"
#include "volume/mounted_volume.h"
#include "kit/dialog.h"
#include "resources/resource_ids.h"
#include "views/volume_list.h"
#include "views/win32/details_page.h"
#include "views/win32/display_text.h"
#include "kit/explorer_sizes.h"
#include "views/win32/file_page.h"
#include "views/win32/partition_page.h"
#include "views/win32/property_sheet.h"

namespace {

// Builds property pages and runs a sheet with them, for one item or for several selected rows. For
// one item the kind picks the first page, and a partition or a link whose volume is found gets a
// second page of label and value lines. A selection gets a single page of such lines, worked out
// from the rows alone without reading a volume. Both paths leave out a page whose handle could not
// be made and run the sheet while the page objects still exist.
std::wstring size_with_bytes(std::uint64_t bytes) {
    return bytes < 1024 ? byte_count_text(bytes) : short_size_text(bytes) + L" (" + byte_count_text(bytes) + L")";
}

// Exactly 1 takes the singular; 0 reads as "0 files".
std::wstring counted(std::size_t count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

std::vector<detail_line> partition_lines(const volume_entry& volume, const drive_origin& drive) {
    std::vector<detail_line> lines;
    // rfind from position 0 tests only the start of the source: "\\.\PhysicalDrive0" gives a Drive
    // line, "C:\disk.img" an Image file line.
    const bool image = drive.source.rfind("\\\\.\\", 0) != 0;
    lines.push_back({image ? L"Image file:" : L"Drive:", wide_of(drive.source, CP_UTF8)});
    if (!drive.container.empty()) lines.push_back({L"Container:", wide_of(drive.container, CP_UTF8)});
    const volume_facts details = volume.volume->facts();
    lines.push_back({L"File system:", wide_of(volume.volume->kind_name(), CP_ACP)});
    lines.push_back({L"Label:", wide_name(details.label)});
    lines.push_back({L"UUID:", wide_of(details.uuid, CP_ACP)});
    lines.push_back({L"Block size:", byte_count_text(details.block_size)});
    lines.push_back({L"Size:", size_with_bytes(details.size_bytes)});
    lines.push_back({L"Free space:", size_with_bytes(details.free_bytes)});
    if (!details.default_subvolume.empty())
        lines.push_back({L"Default subvolume:", wide_path_text(details.default_subvolume)});
    return lines;
}

}  // namespace

void show_modern_property_sheet(HWND parent, const dir_entry& entry, const volume_list& volumes,
                                HIMAGELIST large_images, const drive_origin& drive) {
    // May be null. The first page is still shown then, but without details, as both kinds of
    // details need the volume.
    const volume_entry* found = volumes.find(entry.partition_index);
    std::unique_ptr<kit::property_page> general;
    // The template has to fit the page class made below, so the two change together in the
    // partition branch.
    UINT template_id = IDD_FILE_PAGE;
    std::unique_ptr<details_page> details;
    if (entry.kind == item_kind::partition) {
        general = std::make_unique<partition_page>(entry, volumes, large_images);
        template_id = IDD_PARTITION_PAGE;
        if (found) details = std::make_unique<details_page>(L"File system", partition_lines(*found, drive));
    } else {
        general = std::make_unique<file_page>(entry, large_images, view_policy_for(program_mode::modern));
        if (entry.kind == item_kind::link && found)
            details = std::make_unique<details_page>(
                L"Link", std::vector<detail_line>{{L"Target:", wide_path_text(link_target(*found->volume, entry))}});
    }
    // The sheet takes the page handles over and destroys them with itself; the
    // page objects go when this returns.
    std::vector<HPROPSHEETPAGE> pages;
    // The order of the handles is the order of the tabs: general first, details after it.
    if (HPROPSHEETPAGE page = general->create_page(template_id)) pages.push_back(page);
    if (details)
        if (HPROPSHEETPAGE page = details->create()) pages.push_back(page);
    kit::run_property_sheet(parent, entry.name.c_str(), pages.empty() ? nullptr : pages.data(),
                            static_cast<UINT>(pages.size()));
}

void show_selection_sheet(HWND parent, const std::vector<list_row>& rows, const std::string& location) {
    std::size_t folders = 0;
    std::uint64_t bytes = 0;
    for (const list_row& row : rows) {
        // Partitions count as folders. A link counts as a file and adds its own size, not that of
        // its target.
        if (row.kind == item_kind::directory || row.kind == item_kind::partition)
            ++folders;
        else if (row.kind == item_kind::regular_file || row.kind == item_kind::link)
            bytes += row.size;
    }
    // Whatever is not a folder counts as a file here, pipes and devices too, though they add no
    // bytes. A directory, a 500-byte file and a pipe give "2 files, 1 folder" and a size of 500
    // bytes.
    const std::size_t files = rows.size() - folders;
    std::vector<detail_line> lines{
        {L"Selected:", counted(files, L"file", L"files") + L", " + counted(folders, L"folder", L"folders")},
        {L"Size of the files:", size_with_bytes(bytes)},
    };
    if (!location.empty()) lines.push_back({L"Location:", wide_path_text(location)});
    details_page page(L"General", std::move(lines));
    HPROPSHEETPAGE handle = page.create();
    // Explorer names the first items, then "...".
    std::string title;
    // Rows a, b and c give "a, b, ..."; two rows give "a, b" with no dots.
    for (std::size_t i = 0; i < rows.size() && i < 2; ++i) title += (i ? ", " : "") + rows[i].name;
    if (rows.size() > 2) title += ", ...";
    kit::run_property_sheet(parent, title.c_str(), handle ? &handle : nullptr, handle ? 1 : 0);
}
