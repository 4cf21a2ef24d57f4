// host_target_files: the target file system of the machine the program runs on.
#pragma once
#include <memory>

#include "base/program_mode.h"
#include "copy/target_file_system.h"

// A target file system of this machine that can also tell whether the folder
// a user gave is there, read as a copy through it reads the folder.
class host_file_system : public target_file_system {
public:
    virtual bool folder_exists(const std::string& folder) = 0;
};

// The one place the mode picks the calls. On Windows: the ANSI calls with the
// path's bytes (classic), or the wide calls on full paths with the prefix
// \\?\ , the paths read as UTF-8, so that neither the code page nor MAX_PATH
// limits them (modern). Elsewhere POSIX calls on the joined path with every
// '\' turned into '/', names as bytes in either mode, failures given the Win32
// codes the copy tests: 80 and 183 for an existing file or directory, 112 for
// a full disk, 5 for access denied, 3 for a missing path. A failed write
// leaves the file as it was before it, so that the same bytes can be written
// again.
//
// With zone_mark::internet every file the modern calls make on Windows gets the
// Zone.Identifier stream of zone 3, as a file from another computer gets it,
// so that SmartScreen and Protected View treat it so; elsewhere, and where
// the target keeps no streams (FAT), nothing is marked.
enum class zone_mark { none, internet };
std::unique_ptr<host_file_system> make_host_file_system(program_mode mode, zone_mark mark = zone_mark::none);

// The host's file system for a copy in the given mode, as one object.
class host_target_files final : public target_file_system {
public:
    explicit host_target_files(program_mode mode = program_mode::classic, zone_mark mark = zone_mark::none)
        : files_(make_host_file_system(mode, mark)) {}
    host_target_files(const host_target_files&) = delete;
    host_target_files& operator=(const host_target_files&) = delete;

    bool create_directory(const std::string& path) override { return files_->create_directory(path); }
    win32::handle_t create_file(const std::string& path, creation_mode mode) override {
        return files_->create_file(path, mode);
    }
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length, std::uint32_t* written) override {
        return files_->write_file(file, data, length, written);
    }
    bool set_end_of_file(win32::handle_t file) override { return files_->set_end_of_file(file); }
    bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) override {
        return files_->set_last_write_time(file, filetime);
    }
    void close_handle(win32::handle_t file) override { files_->close_handle(file); }
    bool delete_file(const std::string& path) override { return files_->delete_file(path); }
    std::string utf8_of_ansi(const std::string& name) override { return files_->utf8_of_ansi(name); }
    std::optional<existing_item> find_existing(const std::string& path) override { return files_->find_existing(path); }
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override {
        return files_->set_directory_time(path, filetime);
    }
    bool allow_holes(win32::handle_t file) override { return files_->allow_holes(file); }
    bool names_are_exact() const override { return files_->names_are_exact(); }
    bool set_position(win32::handle_t file, std::uint64_t offset) override {
        return files_->set_position(file, offset);
    }

    bool folder_exists(const std::string& folder) { return files_->folder_exists(folder); }

private:
    std::unique_ptr<host_file_system> files_;
};
