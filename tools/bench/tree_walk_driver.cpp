// tree_walk_driver: one process that reads a whole volume, for search_bench.sh:
// "list" lists every folder as ls --tsv lists one (each row's fields written),
// "search WORDS" searches it as find and the search box do (each path written).
//
// Usage: tree_walk_driver IMAGE list | tree_walk_driver IMAGE search WORDS
// Writes its rows to stdout and the number of rows to stderr.
#include <cstdio>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "views/attributes_text.h"
#include "views/file_system_mounts.h"
#include "views/kind_names.h"
#include "views/tree_search.h"
#include "volume/mounted_volume.h"

namespace {

class rows_out {
public:
    ~rows_out() { flush(); }
    void add(const std::string& row) {
        pending_ += row;
        pending_ += '\n';
        ++count_;
        if (pending_.size() >= 64 * 1024) flush();
    }
    void flush() {
        std::fwrite(pending_.data(), 1, pending_.size(), stdout);
        pending_.clear();
    }
    std::size_t count() const noexcept { return count_; }

private:
    std::string pending_;
    std::size_t count_ = 0;
};

void list_every_folder(mounted_volume& volume, rows_out& rows) {
    std::vector<item_id> pending{volume.root().id};
    while (!pending.empty()) {
        const item_id folder = pending.back();
        pending.pop_back();
        volume.list(folder, [&](const volume_item& child) {
            rows.add(std::to_string(child.id.low) + '\t' + kind_name(child.kind) + '\t' + attributes_text(child.mode) +
                     '\t' + std::to_string(child.size) + '\t' + std::to_string(child.mtime.seconds) + '\t' +
                     child.name);
            if (child.kind == item_kind::directory && !child.stray_dot) pending.push_back(child.id);
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[2];
    image_device_api api({argv[1]}, program_mode::modern);
    physical_disk disk(api, file_system_mounts(program_mode::modern).factory(), program_mode::modern);
    if (!disk.open(drive_number{0}) || disk.partition_count() < 1) return 1;
    mounted_volume* volume = volume_of(disk.partition(0));
    if (!volume) return 1;
    rows_out rows;
    if (mode == "list") {
        list_every_folder(*volume, rows);
    } else if (mode == "search" && argc == 4) {
        tree_search_events events;
        events.found = [&](const volume_item& item, const std::string& folder) { rows.add(folder + '/' + item.name); };
        std::uint64_t searched = 0;
        search_tree(*volume, volume->root().id, "v", name_pattern(argv[3]), events, searched);
    } else {
        return 2;
    }
    rows.flush();
    std::fprintf(stderr, "%zu\n", rows.count());
    return 0;
}
