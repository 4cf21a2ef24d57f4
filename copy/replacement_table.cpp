// replacement_table: the bookkeeping of replacements, shared by the host file systems.
#include "copy/replacement_table.h"

std::string replacement_table::temporary_name(const std::string& folder, std::uint32_t process_id) {
    const std::lock_guard lock(mutex_);
    return folder + "~fennrook-" + std::to_string(process_id) + "-" + std::to_string(++next_) + ".part";
}

void replacement_table::add(win32::handle_t file, replacement r) {
    const std::lock_guard lock(mutex_);
    open_[file] = std::move(r);
}

void replacement_table::finish(win32::handle_t file) {
    const std::lock_guard lock(mutex_);
    if (auto found = open_.find(file); found != open_.end()) found->second.finished = true;
}

std::optional<replacement> replacement_table::take(win32::handle_t file) {
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(file);
    if (found == open_.end()) return std::nullopt;
    replacement r = std::move(found->second);
    open_.erase(found);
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
