// The two target file systems of Windows: the ANSI calls on the path's bytes,
// and the wide calls on full \\?\ paths read as UTF-8. Files, once open, are
// handles alike.
#pragma once
#include <string>

#include "copy/host_target_files.h"
#include "copy/replacement_table.h"

class win32_target_handles : public host_file_system {
public:
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length, std::uint32_t* written) override;
    bool set_end_of_file(win32::handle_t file) override;
    bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) override;
    void close_handle(win32::handle_t file) override;
    bool allow_holes(win32::handle_t file) override;
    bool set_position(win32::handle_t file, std::uint64_t offset) override;
    std::string utf8_of_ansi(const std::string& name) override;

protected:
    // A folder opened for its time (or not opened: invalid_handle_value) gets
    // filetime and is closed; false with the failure's code as the last error.
    bool set_time_and_close(win32::handle_t folder, std::uint64_t filetime);
    // CreateFileW on the full path; an existing file (create_always) is
    // replaced by a new one written beside it, which takes its place when closed
    // complete. `given` is the path as the copy named it.
    win32::handle_t create_target(const std::wstring& full, const std::string& given, creation_mode mode,
                                  bool mark_zone);
    // DeleteFileW, but for a replacement dropped unfinished, whose file stays.
    bool delete_target(const std::wstring& full, const std::string& given);

private:
    replacement_table replacements_;
};

class ansi_target_files final : public win32_target_handles {
public:
    bool create_directory(const std::string& path) override;
    win32::handle_t create_file(const std::string& path, creation_mode mode) override;
    bool delete_file(const std::string& path) override;
    std::optional<existing_item> find_existing(const std::string& path) override;
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override;
    bool folder_exists(const std::string& folder) override;
};

class wide_target_files final : public win32_target_handles {
public:
    explicit wide_target_files(zone_mark mark = zone_mark::none) : mark_(mark) {}
    bool create_directory(const std::string& path) override;
    win32::handle_t create_file(const std::string& path, creation_mode mode) override;
    bool delete_file(const std::string& path) override;
    std::optional<existing_item> find_existing(const std::string& path) override;
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override;
    // Each component of the folder as UTF-8 or, failing that, ANSI.
    bool folder_exists(const std::string& folder) override;

private:
    zone_mark mark_;
};
