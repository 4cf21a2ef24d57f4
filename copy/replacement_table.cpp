// replacement_table: the bookkeeping of replacements, shared by the host file systems.
#include "copy/replacement_table.h"

std::string replacement_table::temporary_name(const std::string& folder, std::uint32_t process_id) {
    const std::lock_guard lock(mutex_);
    return folder + "~fennrook-" + std::to_string(process_id) + "-" + std::to_string(++next_) + ".part";
}

void replacement_table::add(win32::handle_t file, replacement r) {
    const std::lock_guard lock(mutex_);
    open_[file] = std::move(r);
    open_count_.store(open_.size(), std::memory_order_release);
}

// A file comes to the thread that finishes it after its add (on that thread, or
// handed over under a lock), so that thread sees its count.
bool replacement_table::none_open() const noexcept { return open_count_.load(std::memory_order_acquire) == 0; }

void replacement_table::finish(win32::handle_t file) {
    if (none_open()) return;
    const std::lock_guard lock(mutex_);
    if (auto found = open_.find(file); found != open_.end()) found->second.finished = true;
}

std::optional<replacement> replacement_table::take(win32::handle_t file) {
    if (none_open()) return std::nullopt;
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(file);
    if (found == open_.end()) return std::nullopt;
    replacement r = std::move(found->second);
    open_.erase(found);
    open_count_.store(open_.size(), std::memory_order_release);
    return r;
}

void replacement_table::dropped(const std::string& given) {
    const std::lock_guard lock(mutex_);
    dropped_.insert(given);
}

bool replacement_table::take_dropped(const std::string& given) {
    const std::lock_guard lock(mutex_);
    const auto found = dropped_.find(given);
    if (found == dropped_.end()) return false;
    dropped_.erase(found);
    return true;
}
