// tracked_target_files: a target file system that passes every call on and keeps
// the paths of the files open right now, so that a copy ended by the process
// itself leaves no unfinished file behind under its final name.
#pragma once
#include <map>
#include <mutex>
#include <string>

#include "copy/target_file_system.h"

class tracked_target_files final : public target_file_system {
public:
    explicit tracked_target_files(target_file_system& files) : files_(files) {}
    tracked_target_files(const tracked_target_files&) = delete;
    tracked_target_files& operator=(const tracked_target_files&) = delete;

    bool create_directory(const std::string& path) override;
    win32::handle_t create_file(const std::string& path, creation_mode mode) override;
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length, std::uint32_t* written) override;
    bool set_end_of_file(win32::handle_t file) override;
    bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) override;
    // Only handles this object gave out and has not discarded are closed.
    void close_handle(win32::handle_t file) override;
    bool delete_file(const std::string& path) override;
    std::string utf8_of_ansi(const std::string& name) override { return files_.utf8_of_ansi(name); }
    std::optional<existing_item> find_existing(const std::string& path) override { return files_.find_existing(path); }
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override {
        return files_.set_directory_time(path, filetime);
    }
    bool allow_holes(win32::handle_t file) override { return files_.allow_holes(file); }
    bool set_position(win32::handle_t file, std::uint64_t offset) override {
        return files_.set_position(file, offset);
    }

    // Closes and deletes every file still open: a copy closes a target as soon as
    // it is complete, so each of them is unfinished. Safe from another thread
    // while the copy waits for an answer; the copy must not use them afterwards.
    void discard_open_targets();

private:
    target_file_system& files_;
    std::mutex mutex_;
    std::map<win32::handle_t, std::string> open_;
};
