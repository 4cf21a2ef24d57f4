// replacement_table: the files of a host target file system that replace an
// existing file. Each is written under a temporary name beside it and takes the
// old file's place only once written completely (its time set), so a read that
// fails, a cancel or a full disk leave the user's file as it was.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "disk/device_api.h"

struct replacement {
    // Both in the form the host's rename and delete calls take.
    std::string temporary;
    std::string replaced;
    // The path as the copy named the target, for its delete_file.
    std::string given;
    bool finished = false;
};

class replacement_table {
public:
    // A name for the temporary file in `folder` (ends in the separator), distinct
    // in this process.
    std::string temporary_name(const std::string& folder, std::uint32_t process_id);

    void add(win32::handle_t file, replacement r);
    // The file has its bytes and its time: on close it takes the old one's place.
    void finish(win32::handle_t file);
    // The replacement of a file being closed, if it is one.
    std::optional<replacement> take(win32::handle_t file);

    // A replacement dropped unfinished: the copy's delete of its target then
    // concerns the temporary file, already gone, not the file it was to replace.
    void dropped(const std::string& given);
    bool take_dropped(const std::string& given);

private:
    bool none_open() const noexcept;

    std::mutex mutex_;
    // The size of open_, so that the files of a copy that replaces nothing pass without the lock.
    std::atomic<std::size_t> open_count_{0};
    std::map<win32::handle_t, replacement> open_;
    std::multiset<std::string> dropped_;
    std::uint64_t next_ = 0;
};
