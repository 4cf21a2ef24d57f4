// scripted_target_files: the host's target file system with every write
// recorded, and chosen writes failing with a chosen Win32 code.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "copy/host_target_files.h"
#include "base/last_error.h"

namespace copy_test {

class scripted_target_files final : public target_file_system {
public:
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

    bool create_directory(const std::string& path) override { return host_.create_directory(path); }
    win32::handle_t create_file(const std::string& path, creation_mode mode) override {
        const win32::handle_t handle = host_.create_file(path, mode);
        if (handle != win32::invalid_handle_value) paths_[handle] = path;
        return handle;
    }
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length,
                    std::uint32_t* written) override {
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
        return host_.set_last_write_time(file, filetime);
    }
    void close_handle(win32::handle_t file) override {
        paths_.erase(file);
        host_.close_handle(file);
    }
    bool delete_file(const std::string& path) override {
        deleted.push_back(path);
        return host_.delete_file(path);
    }
    std::string utf8_of_ansi(const std::string& name) override { return host_.utf8_of_ansi(name); }
    std::optional<existing_item> find_existing(const std::string& path) override {
        return host_.find_existing(path);
    }
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override {
        return host_.set_directory_time(path, filetime);
    }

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
    host_target_files host_;
    std::map<win32::handle_t, std::string> paths_;
    int write_count_ = 0;
    int fail_from_ = 0;
    int fail_until_ = 0;
    std::uint32_t fail_code_ = 0;
};

}  // namespace copy_test
