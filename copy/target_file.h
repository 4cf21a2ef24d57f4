// target_file: an open file of the target folder, closed when it goes.
#pragma once
#include <utility>

#include "copy/target_file_system.h"

// Owns one open handle together with the file system that must close it, and passes both on by
// move, so the handle is closed once. The file system is only pointed to and must outlive the
// object.
class target_file {
public:
    target_file() = default;
    target_file(target_file_system& files, win32::handle_t handle) : files_(&files), handle_(handle) {}
    ~target_file() { close(); }
    target_file(const target_file&) = delete;
    target_file& operator=(const target_file&) = delete;
    target_file(target_file&& other) noexcept
        : files_(other.files_), handle_(std::exchange(other.handle_, win32::invalid_handle_value)) {}
    target_file& operator=(target_file&& other) noexcept {
        // Without this test a self-move would close the handle it is meant to keep.
        if (this != &other) {
            close();
            files_ = other.files_;
            handle_ = std::exchange(other.handle_, win32::invalid_handle_value);
        }
        return *this;
    }

    bool is_open() const noexcept { return handle_ != win32::invalid_handle_value; }
    // Ownership stays here; the caller must not close the handle.
    win32::handle_t get() const noexcept { return handle_; }

    void close() {
        // The member is cleared as the handle is handed over, so a second close() or the
        // destructor does nothing. files_ is null only while no file is open.
        if (is_open()) files_->close_handle(std::exchange(handle_, win32::invalid_handle_value));
    }

private:
    target_file_system* files_ = nullptr;
    win32::handle_t handle_ = win32::invalid_handle_value;
};
