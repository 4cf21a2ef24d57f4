// The target file system on POSIX hosts, one for both modes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "copy/host_target_files.h"
#include "copy/replacement_table.h"
#include "base/last_error.h"

namespace {

std::string host_path(const std::string& path) {
    std::string converted = path;
    for (char& c : converted)
        if (c == '\\') c = '/';
    return converted;
}

// The code Windows gives for the same failure; exists_code is what an existing
// name means for the call (a file or a directory).
std::uint32_t target_error_code(int err, std::uint32_t exists_code) noexcept {
    switch (err) {
        case EEXIST: return exists_code;
        case ENOENT:
        // A file standing where a folder of the path should be counts as a missing path.
        case ENOTDIR: return win32::error_path_not_found;
        case EACCES:
        case EPERM:
        case EISDIR: return win32::error_access_denied;
        case ENOSPC:
        case EDQUOT:
        // A used-up quota and a file too large share the code for which the copy offers Retry.
        case EFBIG: return win32::error_disk_full;
        default: return win32::code_from_errno(err);
    }
}

// Takes errno as an argument so that callers read it right after the failed call. Only
// create_directory passes another exists_code.
void fail(int err, std::uint32_t exists_code = win32::error_file_exists) noexcept {
    win32::set_last_error(target_error_code(err, exists_code));
}

int descriptor(win32::handle_t file) noexcept { return static_cast<int>(file); }

constexpr std::int64_t filetime_units_per_second = 10'000'000;
constexpr std::int64_t seconds_from_1601_to_1970 = 11'644'473'600;

// The value 116444735995000000, half a second before 1970, gives 11644473599 whole seconds, so
// tv_sec is -1 and tv_nsec 500000000: the fraction counts forward from the earlier second.
timespec unix_time_of(std::uint64_t filetime) noexcept {
    const auto units = static_cast<std::int64_t>(filetime);
    timespec time{};
    time.tv_sec = static_cast<time_t>(units / filetime_units_per_second - seconds_from_1601_to_1970);
    time.tv_nsec = static_cast<long>(units % filetime_units_per_second * 100);
    return time;
}

// Names here are bytes in either mode, and no code page reads them.
class posix_target_files final : public host_file_system {
public:
    bool create_directory(const std::string& path) override;
    win32::handle_t create_file(const std::string& path, creation_mode mode) override;
    bool write_file(win32::handle_t file, const void* data, std::uint32_t length, std::uint32_t* written) override;
    bool set_end_of_file(win32::handle_t file) override;
    bool set_last_write_time(win32::handle_t file, std::uint64_t filetime) override;
    void close_handle(win32::handle_t file) override;
    bool delete_file(const std::string& path) override;
    std::string utf8_of_ansi(const std::string& name) override { return name; }
    std::optional<existing_item> find_existing(const std::string& path) override;
    bool set_directory_time(const std::string& path, std::uint64_t filetime) override;
    // Every file here can have holes; where the file system cannot keep them
    // (FAT) the kernel writes the zeros itself.
    bool allow_holes(win32::handle_t) override { return true; }
    bool set_position(win32::handle_t file, std::uint64_t offset) override;
    bool names_are_exact() const override { return true; }
    bool folder_exists(const std::string& folder) override;

private:
    // Holds a replacement from create_file until close_handle takes it, found by the descriptor of
    // its temporary file.
    replacement_table replacements_;
};

// Without O_TRUNC an existing file keeps its contents when opened. O_NOFOLLOW makes the open fail
// if the last part of the path is a link.
int open_target(const std::string& host, int flags) {
    int fd;
    do {
        fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Keeps the slash, so a name can be appended directly: "out/a.txt" gives "out/", and "a.txt" gives
// an empty string, the current folder.
std::string folder_of(const std::string& host) {
    const std::size_t slash = host.rfind('/');
    return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

}  // namespace

std::unique_ptr<host_file_system> make_host_file_system(program_mode, zone_mark) {
    return std::make_unique<posix_target_files>();
}

// mkdir reports EEXIST whatever kind of item has the name, so the code alone does not prove that a
// directory is there; find_existing tells.
bool posix_target_files::create_directory(const std::string& path) {
    if (::mkdir(host_path(path).c_str(), 0777) == 0) return true;
    fail(errno, win32::error_already_exists);
    return false;
}

// A file that exists is replaced by a new one, written beside it first. The old
// one is opened for writing, untouched, so that a file that may not be written
// fails here as it would have; a link in its place is never followed.
win32::handle_t posix_target_files::create_file(const std::string& path, creation_mode mode) {
    const std::string host = host_path(path);
    if (mode == creation_mode::create_always) {
        const int existing = open_target(host, 0);
        if (existing >= 0) {
            ::close(existing);
            // In the same folder as the old file, so that the rename in close_handle stays within
            // one file system.
            const std::string temporary =
                replacements_.temporary_name(folder_of(host), static_cast<std::uint32_t>(::getpid()));
            // O_EXCL makes a name already in use an error instead of writing into that file.
            const int fd = open_target(temporary, O_CREAT | O_EXCL);
            if (fd < 0) {
                fail(errno);
                return win32::invalid_handle_value;
            }
            // The path is kept as given, besides its host form, because delete_file later looks it
            // up in that form.
            replacements_.add(fd, replacement{temporary, host, path});
            return fd;
        }
        // Only a missing file goes on to be created below; a link, a directory or a file without
        // write permission ends here.
        if (errno != ENOENT) {
            fail(errno);
            return win32::invalid_handle_value;
        }
    }
    // Should a file of this name appear after the check above, O_EXCL fails the call and leaves
    // that file alone.
    const int fd = open_target(host, O_CREAT | O_EXCL);
    if (fd < 0) {
        fail(errno);
        return win32::invalid_handle_value;
    }
    return fd;
}

// One call may take several ::write calls, as each may accept only part of the data. On success
// *written equals length, on failure it is 0.
bool posix_target_files::write_file(win32::handle_t file, const void* data, std::uint32_t length,
                                    std::uint32_t* written) {
    const int fd = descriptor(file);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(fd, bytes + done, length - done);
        if (put > 0) {
            done += static_cast<std::uint32_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno and would loop forever, so it counts as a full
        // disk. The code is saved here because the calls below may change errno.
        const int err = put < 0 ? errno : ENOSPC;
        // All or nothing, as on Windows, so that a retry writes the same bytes at the same place.
        const off_t here = done > 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
        // If 60 of 100 bytes went in at offset 4096, here is 4156 and start 4096: the file is cut
        // there and the position moved back. The cut drops everything after start, which suits a
        // file written front to back. With nothing written, here is -1 and the step is skipped.
        if (here >= static_cast<off_t>(done)) {
            const off_t start = here - static_cast<off_t>(done);
            if (::ftruncate(fd, start) == 0) ::lseek(fd, start, SEEK_SET);
        }
        *written = 0;
        fail(err);
        return false;
    }
    *written = done;
    return true;
}

bool posix_target_files::set_position(win32::handle_t file, std::uint64_t offset) {
    // A larger offset would turn negative as a signed value.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        fail(EINVAL);
        return false;
    }
    // Seeking past the end does not lengthen the file; a later write or set_end_of_file does.
    if (::lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) >= 0) return true;
    fail(errno);
    return false;
}

// The current position becomes the size. After 65536 bytes written and a seek to 200000 over a
// last hole, the file grows to 200000.
bool posix_target_files::set_end_of_file(win32::handle_t file) {
    const int fd = descriptor(file);
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here >= 0 && ::ftruncate(fd, here) == 0) return true;
    fail(errno);
    return false;
}

bool posix_target_files::set_last_write_time(win32::handle_t file, std::uint64_t filetime) {
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = unix_time_of(filetime);
    // Setting the time is the last step of a complete file, so it marks the replacement as
    // finished. It comes before futimens so that a failure to set the time does not cost the new
    // file. A replacement closed without this call is thrown away.
    replacements_.finish(file);
    if (::futimens(descriptor(file), times) == 0) return true;
    fail(errno);
    return false;
}

// A file without a replacement entry is just closed. A finished replacement is renamed over the
// old file, which keeps its name and contents until that moment; an unfinished one is deleted and
// the old file stays.
void posix_target_files::close_handle(win32::handle_t file) {
    ::close(descriptor(file));
    const std::optional<replacement> replaced = replacements_.take(file);
    if (!replaced) return;
    if (replaced->finished && ::rename(replaced->temporary.c_str(), replaced->replaced.c_str()) == 0) return;
    ::unlink(replaced->temporary.c_str());
    // The copy deletes a partial target by its path after closing it. Noting the path here keeps
    // that delete from removing the old file.
    if (!replaced->finished) replacements_.dropped(replaced->given);
}

bool posix_target_files::delete_file(const std::string& path) {
    // The partial file is already gone with its temporary name, so success is reported without
    // touching what has this path.
    if (replacements_.take_dropped(path)) return true;
    if (::unlink(host_path(path).c_str()) == 0) return true;
    fail(errno);
    return false;
}

std::optional<existing_item> posix_target_files::find_existing(const std::string& path) {
    struct stat status {};
    // lstat describes a link itself, not what it points to, so even a dangling link counts as
    // existing.
    if (::lstat(host_path(path).c_str(), &status) != 0) {
        fail(errno);
        return std::nullopt;
    }
    // Names differ only where they differ byte for byte, so the item has the name asked for.
    existing_item item;
    const std::size_t separator = path.find_last_of("\\/");
    item.name = separator == std::string::npos ? path : path.substr(separator + 1);
    item.directory = S_ISDIR(status.st_mode);
    item.link = S_ISLNK(status.st_mode);
    return item;
}

bool posix_target_files::set_directory_time(const std::string& path, std::uint64_t filetime) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = unix_time_of(filetime);
    // Applied to the item itself if it is a link, never to the link's destination.
    if (::utimensat(AT_FDCWD, host_path(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
    fail(errno);
    return false;
}

bool posix_target_files::folder_exists(const std::string& folder) {
    struct stat status {};
    // Unlike find_existing this follows links, so a link to a folder is accepted as the folder. It
    // sets no error code when the answer is false.
    return ::stat(host_path(folder).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
