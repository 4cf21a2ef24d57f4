// win32_device_api: the machine's physical drives through the Win32 raw device calls.
#pragma once
#include "disk/device_api.h"

// Forwards device_api calls to Win32 and keeps no state of its own: what lasts between calls, such
// as the file pointer, belongs to the handle passed in. The caller owns a handle from create_file
// and gives it back through close_handle.
class win32_device_api final : public device_api {
public:
    win32::handle_t create_file(const std::string& path, std::uint32_t share_mode) override;
    bool device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                           std::uint32_t* returned) override;
    bool define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) override;
    bool set_file_pointer(win32::handle_t handle, std::int64_t position) override;
    bool read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) override;
    bool read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                      std::uint32_t* read) override;
    void close_handle(win32::handle_t handle) override;
};
