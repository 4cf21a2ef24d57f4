// host_target_files: the target file system of the machine the program runs on.
#pragma once
#include "copy/target_file_system.h"
#include "base/program_mode.h"

// On Windows the Win32 calls themselves: in classic mode the ANSI calls with
// the path's bytes; in modern mode the path is UTF-8 and goes to the wide
// calls as a full path with the \\?\ prefix, so that neither the code page nor
// MAX_PATH limits it. Elsewhere POSIX calls on the joined path with every '\'
// turned into '/', failures given the Win32 codes the copy tests: 80 and 183
// for an existing file or directory, 112 for a full disk, 5 for access denied,
// 3 for a missing path. A failed write leaves the file as it was before it, so
// that the same bytes can be written again.
class host_target_files final : public target_file_system {
public:
    explicit host_target_files(program_mode mode = program_mode::classic) : mode_(mode) {}
    host_target_files(const host_target_files&) = delete;
    host_target_files& operator=(const host_target_files&) = delete;

    bool create_directory(const std::string& path) override;
    win32::handle_t create_file(const std::string& path, creation_mode mode) override;
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length,
                    std::uint32_t* written) override;
    bool set_end_of_file(win32::handle_t file) override;
    bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) override;
    void close_handle(win32::handle_t file) override;
    bool delete_file(const std::string& path) override;
    std::string utf8_of_ansi(const std::string& name) override;
    std::optional<existing_item> find_existing(const std::string& path) override;
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override;

    // Whether the folder a user gave is there, read as a copy in this mode reads
    // it (in modern mode each of its components as UTF-8 or, failing that, ANSI).
    bool folder_exists(const std::string& folder);

private:
    // Names are bytes on POSIX hosts in either mode.
    [[maybe_unused]] program_mode mode_;
};
