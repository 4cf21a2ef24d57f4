// export_list: what a drag or the clipboard offers of a selection: every file and
// folder below it, each with the path it gets in the target, its size and times;
// what cannot be offered, in a copy report. Nothing is read of the files' data.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "copy/copy_job.h"
#include "copy/copy_report.h"
#include "volume/dir_entry.h"

struct export_item {
    std::int32_t partition_index = 0;
    item_id id;
    bool directory = false;
    // UTF-8, names joined by '\', each name as a modern copy writes it.
    std::string path;
    std::uint64_t size = 0;  // files only
    std::int64_t mtime = 0;
    std::int64_t atime = 0;
    std::optional<std::int64_t> crtime;
};

struct export_list {
    // Parents before their children, each directory's children in on-disk order.
    std::vector<export_item> items;
    // Left out (links, fifos, devices, sockets), mapped names, folders that could not be read.
    copy_report report;
};

// The selection as the views give it (display names, partitions by their label).
// A directory that cannot be read is offered without the children not read, and
// named in the report; so is a cycle or nesting past max_directory_depth.
export_list list_exports(const std::vector<dir_entry>& selection, const volume_lookup& volumes,
                         const ansi_reader& utf8_of_ansi);
