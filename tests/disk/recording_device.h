// A device_api that passes every call on to a real one and keeps a log of the
// calls that tests count: device reads, and device-name definitions. Reads can
// be made to fail, or to succeed short.
#pragma once
#include <string>
#include <vector>

#include "disk/device_api.h"
#include "disk/drive_layout_ex.h"

class recording_device final : public device_api {
public:
    explicit recording_device(device_api& real) : real_(real) {}

    win32::handle_t create_file(const std::string& path, std::uint32_t share_mode) override {
        log.push_back("open " + path);
        return real_.create_file(path, share_mode);
    }
    bool device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t size,
                           std::uint32_t* returned) override {
        if (code == win32::ioctl_disk_get_drive_layout || code == win32::ioctl_disk_get_drive_layout_ex)
            ++layout_requests;
        return real_.device_io_control(handle, code, out, size, returned);
    }
    bool define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) override {
        log.push_back(std::string(flags & win32::ddd_remove_definition ? "remove " : "define ") + name + " " + target);
        return real_.define_dos_device(flags, name, target);
    }
    bool set_file_pointer(win32::handle_t handle, std::int64_t position) override {
        return real_.set_file_pointer(handle, position);
    }
    bool read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) override {
        ++reads;
        if (fail_reads) return false;
        if (!real_.read_file(handle, buffer, length, read)) return false;
        shorten(read);
        return true;
    }
    bool read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                      std::uint32_t* read) override {
        ++reads;
        if (fail_reads) return false;
        if (!real_.read_file_at(handle, position, buffer, length, read)) return false;
        shorten(read);
        return true;
    }
    void close_handle(win32::handle_t handle) override { real_.close_handle(handle); }

    std::vector<std::string> log;
    int reads = 0;
    int layout_requests = 0;
    bool fail_reads = false;
    std::uint32_t short_by = 0;  // successful reads count this many bytes fewer

private:
    // The bytes past the count stay as the real read left them, so a caller
    // that trusts them shows stale data.
    void shorten(std::uint32_t* read) const {
        if (short_by > 0) *read = *read > short_by ? *read - short_by : 0;
    }

    device_api& real_;
};
