// folder_count: a walk down the folder, one folder at a time from a stack, so
// that no depth of folders deepens the call stack.
#include "views/folder_count.h"

#include <set>
#include <utility>
#include <vector>

#include "volume/mounted_volume.h"

folder_count::folder_count(mounted_volume& volume, item_id folder)
    : worker_([this, &volume, folder](std::stop_token stop) { count(stop, volume, folder); }) {}

folder_count::~folder_count() {
    worker_.request_stop();
    if (worker_.joinable()) worker_.join();
}

folder_tally folder_count::tally() const noexcept {
    folder_tally t;
    t.done = done_.load();
    t.files = files_.load();
    t.folders = folders_.load();
    t.bytes = bytes_.load();
    t.incomplete = incomplete_.load();
    return t;
}

void folder_count::count(std::stop_token stop, mounted_volume& volume, item_id folder) {
    // A damaged volume may give a folder inside itself: each is walked once.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen{{folder.high, folder.low}};
    std::vector<item_id> waiting{folder};
    const auto keep_going = [&stop] { return !stop.stop_requested(); };
    while (!waiting.empty() && !stop.stop_requested()) {
        const item_id next = waiting.back();
        waiting.pop_back();
        try {
            volume.list(
                next,
                [&](const volume_item& child) {
                    if (child.kind == item_kind::directory) {
                        if (child.stray_dot || !seen.insert({child.id.high, child.id.low}).second) return;
                        folders_.fetch_add(1);
                        waiting.push_back(child.id);
                        return;
                    }
                    files_.fetch_add(1);
                    if (child.kind == item_kind::regular_file || child.kind == item_kind::link)
                        bytes_.fetch_add(child.size);
                },
                keep_going);
        } catch (const std::exception&) {
            incomplete_ = true;
        }
    }
    done_ = !stop.stop_requested();
}
