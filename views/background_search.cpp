// background_search: the search thread and the hand-over of its batches.
#include "views/background_search.h"

#include <chrono>
#include <iterator>
#include <utility>

#include "views/modern_messages.h"
#include "views/tree_search.h"

namespace {

// A batch goes over at this many items, or when this long has passed with one
// waiting: the first results show at once, and a large result does not wake the
// window for each item.
constexpr std::size_t batch_items = 512;
constexpr auto batch_time = std::chrono::milliseconds(100);
// The count of items looked at is shown as it grows, also when nothing matches.
constexpr std::uint64_t count_step = 4096;

}  // namespace

background_search::background_search(mounted_volume& volume, item_id first, std::string first_path,
                                     name_pattern pattern, std::function<void()> wake)
    : wake_(std::move(wake)) {
    thread_ = std::thread([this, &volume, first, path = std::move(first_path), pattern = std::move(pattern)] {
        run(volume, first, path, pattern);
    });
}

background_search::~background_search() {
    stop();
    if (thread_.joinable()) thread_.join();
}

void background_search::stop() { stopping_ = true; }

search_batch background_search::take(std::size_t most) {
    std::lock_guard hold(lock_);
    search_batch batch;
    if (stopping_) waiting_.found.clear();
    if (waiting_.found.size() <= most) {
        batch.found = std::move(waiting_.found);
        waiting_.found.clear();
    } else {
        const auto end = waiting_.found.begin() + static_cast<std::ptrdiff_t>(most);
        batch.found.assign(std::make_move_iterator(waiting_.found.begin()), std::make_move_iterator(end));
        waiting_.found.erase(waiting_.found.begin(), end);
    }
    batch.unreadable = std::move(waiting_.unreadable);
    waiting_.unreadable.clear();
    batch.searched = searched_;
    batch.more = !waiting_.found.empty();
    batch.finished = waiting_.finished && !batch.more;
    taken_ = !batch.more;
    return batch;
}

void background_search::run(mounted_volume& volume, item_id first, const std::string& first_path,
                            const name_pattern& pattern) {
    auto last_handed = std::chrono::steady_clock::now();
    std::uint64_t next_count = count_step;
    const auto hand_over_when_due = [&] {
        const auto now = std::chrono::steady_clock::now();
        const bool due = gathering_.size() >= batch_items || (!gathering_.empty() && now - last_handed >= batch_time) ||
                         searched_ >= next_count;
        if (!due) return;
        hand_over(false);
        last_handed = now;
        next_count = searched_ + count_step;
    };
    tree_search_events events;
    events.found = [&](const volume_item& item, const std::string& folder) { gathering_.push_back({item, folder}); };
    events.unreadable = [&](const std::string& folder, const std::exception& e) {
        gathering_unreadable_.emplace_back(folder, reason_of(e));
    };
    std::uint64_t searched = 0;
    events.keep_going = [&] {
        searched_ = searched;
        hand_over_when_due();
        return !stopping_;
    };
    try {
        search_tree(volume, first, first_path, pattern, events, searched);
        searched_ = searched;
    } catch (const std::exception& e) {
        // Anything else the reader throws ends the search, named as a folder's damage.
        gathering_unreadable_.emplace_back(first_path, reason_of(e));
    }
    hand_over(true);
}

void background_search::hand_over(bool finished) {
    bool wake = false;
    {
        std::lock_guard hold(lock_);
        for (found_item& f : gathering_) waiting_.found.push_back(std::move(f));
        for (auto& u : gathering_unreadable_) waiting_.unreadable.push_back(std::move(u));
        gathering_.clear();
        gathering_unreadable_.clear();
        waiting_.finished = finished;
        wake = taken_ || finished;
        taken_ = false;
    }
    if (wake && wake_) wake_();
}
