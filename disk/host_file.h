// host_file: a read-only file of the host system with positioned reads, for disk images.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class host_file {
public:
    // The path in UTF-8 (on Windows too, where the wide call opens it). None when
    // the file cannot be opened; the reason is left in win32::last_error().
    static std::unique_ptr<host_file> open_read(const std::string& path);
    // The same for a file another file names: only a regular file opens (a FIFO
    // or device does not, and none is waited on: error_bad_file_type), and on
    // Windows a server on the far end learns no identity it could act with.
    static std::unique_ptr<host_file> open_named_file(const std::string& path);
    // Where a folder lies once every link, junction and mount point on the way is
    // followed, in UTF-8 with '/' between names; empty when it cannot be told.
    static std::string final_folder_path(const std::string& folder);

    virtual ~host_file() = default;
    virtual std::uint64_t size() const = 0;
    // What holds the bytes when it is not the file itself ("dynamic VHDX"); empty for a raw file.
    virtual std::string kind() const { return {}; }
    // Where the open file lies, as final_folder_path spells it; empty when it
    // cannot be told (a file in memory, a disk a container holds).
    virtual std::string final_path() const { return {}; }
    // Reads up to length bytes at offset; fewer at the end of the file. False on a failure.
    virtual bool read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) = 0;
};
