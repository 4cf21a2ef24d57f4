// scripted_target_files: the host's target file system with every write
// recorded, chosen writes and creations failing with a chosen Win32 code, and,
// on request, names that meet without case as they do on Windows. Safe for
// the writers of a copy, which call it from several threads.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "copy/host_target_files.h"
#include "base/last_error.h"

namespace copy_test {

class scripted_target_files final : public target_file_system {
public:
    explicit scripted_target_files(program_mode mode = program_mode::classic) : host_(mode) {}

    struct write_record {
        std::string path;
        std::uint32_t length;
        bool succeeded;
    };

    // Write number `write_number` (counting from 1, failed attempts included)
    // and the `times - 1` attempts after it fail with code.
    void fail_write(int write_number, std::uint32_t code, int times = 1) {
        fail_from_ = write_number;
        fail_until_ = write_number + times;
        fail_code_ = code;
    }

    // Every file time set fails with code.
    void fail_file_times(std::uint32_t code) { time_failure_ = code; }

    // Creating a directory or file whose path ends in `path_end` fails with code.
    void fail_create(const std::string& path_end, std::uint32_t code) { failing_creates_[path_end] = code; }

    // The last name of a path meets an item of its folder that differs from it
    // in ASCII case only, as on Windows: a new file or directory of that name
    // cannot be made, and every other call reaches the item under its own name.
    void ignore_case() { ignore_case_ = true; }

    bool create_directory(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        if (failed_create(path)) return false;
        if (stored_path(path) != path) {
            win32::set_last_error(win32::error_already_exists);
            return false;
        }
        return host_.create_directory(path);
    }
    win32::handle_t create_file(const std::string& path, creation_mode mode) override {
        const std::lock_guard lock(mutex_);
        if (failed_create(path)) return win32::invalid_handle_value;
        const std::string stored = stored_path(path);
        if (stored != path && mode == creation_mode::create_new) {
            win32::set_last_error(win32::error_file_exists);
            return win32::invalid_handle_value;
        }
        const win32::handle_t handle = host_.create_file(stored, mode);
        if (handle != win32::invalid_handle_value) paths_[handle] = path;
        return handle;
    }
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length, std::uint32_t* written) override {
        const std::lock_guard lock(mutex_);
        ++write_count_;
        if (write_count_ >= fail_from_ && write_count_ < fail_until_) {
            writes.push_back({paths_[file], length, false});
            *written = 0;
            win32::set_last_error(fail_code_);
            return false;
        }
        const bool ok = host_.write_file(file, data, length, written);
        writes.push_back({paths_[file], length, ok});
        return ok;
    }
    bool set_end_of_file(win32::handle_t file) override { return host_.set_end_of_file(file); }
    bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) override {
        if (time_failure_ != 0) {
            win32::set_last_error(time_failure_);
            return false;
        }
        return host_.set_last_write_time(file, filetime);
    }
    void close_handle(win32::handle_t file) override {
        const std::lock_guard lock(mutex_);
        paths_.erase(file);
        host_.close_handle(file);
    }
    bool delete_file(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        deleted.push_back(path);
        return host_.delete_file(stored_path(path));
    }
    std::string utf8_of_ansi(const std::string& name) override { return host_.utf8_of_ansi(name); }
    std::optional<existing_item> find_existing(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        return host_.find_existing(stored_path(path));
    }
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override {
        const std::lock_guard lock(mutex_);
        return host_.set_directory_time(stored_path(path), filetime);
    }

    bool allow_holes(win32::handle_t file) override { return holes_ && host_.allow_holes(file); }
    bool set_position(win32::handle_t file, std::uint64_t offset) override {
        return host_.set_position(file, offset);
    }
    bool names_are_exact() const override { return !ignore_case_ && host_.names_are_exact(); }
    // Files cannot keep holes, as on FAT: holes are written as zeros.
    void refuse_holes() { holes_ = false; }

    // The lengths of the writes to one target, in order.
    std::vector<std::uint32_t> write_lengths(const std::string& path) const {
        std::vector<std::uint32_t> lengths;
        for (const write_record& record : writes)
            if (record.path == path) lengths.push_back(record.length);
        return lengths;
    }

    std::vector<write_record> writes;
    std::vector<std::string> deleted;

private:
    bool failed_create(const std::string& path) {
        for (const auto& [end, code] : failing_creates_) {
            if (path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0) {
                win32::set_last_error(code);
                return true;
            }
        }
        return false;
    }

    static bool same_without_case(const std::string& a, const std::string& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

    // The path with its last name as its folder keeps it, if an item there meets it.
    std::string stored_path(const std::string& path) const {
        if (!ignore_case_) return path;
        const std::size_t separator = path.find_last_of("\\/");
        if (separator == std::string::npos) return path;
        const std::string name = path.substr(separator + 1);
        std::string folder = path.substr(0, separator);
        std::replace(folder.begin(), folder.end(), '\\', '/');
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            const std::string stored = item.path().filename().string();
            if (same_without_case(stored, name)) return path.substr(0, separator + 1) + stored;
        }
        return path;
    }

    host_target_files host_;
    std::mutex mutex_;
    bool holes_ = true;
    std::map<std::string, std::uint32_t> failing_creates_;
    bool ignore_case_ = false;
    std::map<win32::handle_t, std::string> paths_;
    int write_count_ = 0;
    int fail_from_ = 0;
    int fail_until_ = 0;
    std::uint32_t fail_code_ = 0;
    std::uint32_t time_failure_ = 0;
};

}  // namespace copy_test
