// controlled_target_files: the host's target file system with writes that a test
// makes fail (a full disk on demand) or holds inside the worker until it lets go.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "copy/host_target_files.h"

namespace copy_ui_test {

class controlled_target_files final : public target_file_system {
public:
    explicit controlled_target_files(program_mode mode = program_mode::classic) : host_(mode) {}

    // Write number `write_number` (counting from 1, failed attempts included) and
    // the `times - 1` attempts after it fail with `code`, writing nothing.
    void fail_write(int write_number, std::uint32_t code, int times = 1);
    // Write number `write_number` stops before it writes, until release; then
    // `inside` runs on the worker thread, still inside the write.
    void hold_write(int write_number, std::function<void()> inside = {});
    // Every write takes at least this long, as on a slow disk.
    void slow_writes(int milliseconds) noexcept { write_delay_ms_ = milliseconds; }
    // True once the held write has begun; false if it did not within the time.
    bool wait_until_held(int timeout_ms = 20000);
    void release();
    // Write attempts begun so far.
    int writes() const noexcept { return write_count_.load(); }

    bool create_directory(const std::string& path) override { return host_.create_directory(path); }
    win32::handle_t create_file(const std::string& path, creation_mode mode) override {
        return host_.create_file(path, mode);
    }
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length, std::uint32_t* written) override;
    bool set_end_of_file(win32::handle_t file) override { return host_.set_end_of_file(file); }
    bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) override {
        return host_.set_last_write_time(file, filetime);
    }
    void close_handle(win32::handle_t file) override { host_.close_handle(file); }
    bool delete_file(const std::string& path) override { return host_.delete_file(path); }
    std::string utf8_of_ansi(const std::string& name) override { return host_.utf8_of_ansi(name); }
    std::optional<existing_item> find_existing(const std::string& path) override { return host_.find_existing(path); }
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override {
        return host_.set_directory_time(path, filetime);
    }

private:
    host_target_files host_;
    std::atomic<int> write_count_{0};
    std::atomic<int> write_delay_ms_{0};
    int fail_from_ = 0;
    int fail_until_ = 0;
    std::uint32_t fail_code_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    int hold_at_ = 0;
    bool held_ = false;
    bool released_ = false;
    std::function<void()> inside_;
};

}  // namespace copy_ui_test
