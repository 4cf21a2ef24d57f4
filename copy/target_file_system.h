// target_file_system: the calls by which a copy makes directories and files in
// the target folder; each behaves as its Win32 namesake, last-error value included.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "disk/device_api.h"

// The CreateFileA dispositions a copy uses, with their Win32 values.
enum class creation_mode : std::uint32_t { create_new = 1, create_always = 2 };

// An item found in the target folder.
struct existing_item {
    // The name its folder keeps it under, which may differ from the name asked
    // for in case (or be the long name of a short one).
    std::string name;
    bool directory = false;
    // A symbolic link, junction or other reparse point: never written through.
    bool link = false;
};

// Paths are the target folder, '\' and the relative name. How their bytes are
// read is the implementation's: the ANSI calls (classic), or UTF-8 for the wide
// calls (modern).
class target_file_system {
public:
    virtual ~target_file_system() = default;

    // CreateDirectoryA(path, default security).
    virtual bool create_directory(const std::string& path) = 0;
    // CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, no security, mode,
    // FILE_FLAG_SEQUENTIAL_SCAN, no template); invalid_handle_value on failure.
    // The host's file systems replace an existing file (create_always) only once
    // the new one is complete: its last-write time set, then closed.
    virtual win32::handle_t create_file(const std::string& path, creation_mode mode) = 0;
    // WriteFile at the current position.
    virtual bool write_file(win32::handle_t file, const void* data, std::uint32_t length, std::uint32_t* written) = 0;
    // SetEndOfFile at the current position.
    virtual bool set_end_of_file(win32::handle_t file) = 0;
    // SetFileTime with the last-write time only; the others stay as they are.
    virtual bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) = 0;
    virtual void close_handle(win32::handle_t file) = 0;
    // DeleteFileA.
    virtual bool delete_file(const std::string& path) = 0;

    // Used in modern mode only.
    // A name that is not UTF-8, read as the ANSI calls read it (MultiByteToWideChar
    // with the ANSI code page), as UTF-8; where names are bytes, the bytes.
    virtual std::string utf8_of_ansi(const std::string& name) = 0;
    // FindFirstFile on the path: the item the path names, if there is one (both
    // modes ask it whether a name in the target is a link).
    virtual std::optional<existing_item> find_existing(const std::string& path) = 0;
    // SetFileTime on a directory with the last-write time only.
    virtual bool set_directory_time(const std::string& path, std::uint64_t filetime) = 0;

    // Holes, modern mode only. A file system that cannot keep them leaves
    // both false, and holes are written as zeros.
    // Makes the file able to keep holes (FSCTL_SET_SPARSE): false where its
    // file system cannot (FAT).
    virtual bool allow_holes(win32::handle_t) { return false; }
    // Moves the file's position to offset (SetFilePointerEx from the start);
    // the bytes passed over and never written stay a hole.
    virtual bool set_position(win32::handle_t, std::uint64_t) { return false; }

    // Names in the target meet exactly where their bytes are the same (no case
    // folding, no short names), so a copy knows from its own names which of
    // them meet in a folder it made.
    virtual bool names_are_exact() const { return false; }
};
