// tracked_target_files: the calls passed on, the open targets kept by handle.
#include "copy/win32/tracked_target_files.h"

#include "base/last_error.h"
#include "base/trace_error.h"

bool tracked_target_files::create_directory(const std::string& path) { return files_.create_directory(path); }

win32::handle_t tracked_target_files::create_file(const std::string& path, creation_mode mode) {
    // The error code is taken before the lock and the map insertion, since either may make system
    // calls that overwrite it, and put back at the end.
    const win32::handle_t file = files_.create_file(path, mode);
    // The copy reads the last error of a failed creation.
    const std::uint32_t code = win32::last_error();
    if (file != win32::invalid_handle_value) {
        std::lock_guard lock(mutex_);
        open_[file] = path;
    }
    win32::set_last_error(code);
    return file;
}

bool tracked_target_files::write_file(win32::handle_t file, const void* data, std::uint32_t length,
                                      std::uint32_t* written) {
    return files_.write_file(file, data, length, written);
}

bool tracked_target_files::set_end_of_file(win32::handle_t file) { return files_.set_end_of_file(file); }

bool tracked_target_files::set_last_write_time(win32::handle_t file, std::uint64_t filetime) {
    return files_.set_last_write_time(file, filetime);
}

// The entry goes before the handle is closed: once closed, its value may be given out again, and a
// later erase could drop the entry of a new file. A handle already discarded is not found, so it
// is not closed twice.
void tracked_target_files::close_handle(win32::handle_t file) {
    {
        std::lock_guard lock(mutex_);
        if (open_.erase(file) == 0) return;
    }
    files_.close_handle(file);
}

bool tracked_target_files::delete_file(const std::string& path) { return files_.delete_file(path); }

void tracked_target_files::discard_open_targets() {
    std::map<win32::handle_t, std::string> open;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock gives each handle to either this method or close_handle, and the
        // slow file calls then run unlocked.
        open.swap(open_);
    }
    for (const auto& [file, path] : open) {
        // Closing comes first, because Windows refuses to delete a file held open without delete
        // sharing.
        files_.close_handle(file);
        if (!files_.delete_file(path)) trace_error("Can't delete unfinished target: ", win32::last_error());
    }
}
