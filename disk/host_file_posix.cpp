/*
 * Opens files for reading through POSIX calls and reports failures through win32::set_last_error,
 * as callers on Windows expect. Both ways of opening share open_file(), which refuses directories,
 * settles the size once and hands the descriptor to a posix_file that closes it. Reads carry their
 * own offset, so they neither use nor move the descriptor's file position.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "disk/host_file.h"
#include "base/last_error.h"

namespace {

constexpr std::uint32_t error_bad_file_type = 222;

class posix_file final : public host_file {
public:
    posix_file(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~posix_file() override { ::close(fd_); }
    posix_file(const posix_file&) = delete;
    posix_file& operator=(const posix_file&) = delete;

    std::uint64_t size() const override { return size_; }

    std::string final_path() const override {
        // The link the kernel keeps for the descriptor names the file it opened, links followed.
        const std::string link = "/proc/self/fd/" + std::to_string(fd_);
        char target[4096];
        // readlink adds no terminating zero, so the string is built from the count. A count that
        // fills the buffer may mean a path cut short, and gives an empty result.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        return n > 0 && static_cast<std::size_t>(n) < sizeof target ? std::string(target, static_cast<std::size_t>(n))
                                                                     : std::string();
    }

    bool read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) override {
        auto* out = static_cast<char*>(buffer);
        std::uint32_t done = 0;
        while (done < length) {
            // pread may return fewer bytes than asked before the end of the file, so the loop goes
            // on from what is done until the length is met or 0 marks the end.
            const ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                win32::set_last_error_from_errno(errno);
                *got = done;
                return false;
            }
            if (n == 0) break;
            done += static_cast<std::uint32_t>(n);
        }
        *got = done;
        return true;
    }

private:
    int fd_;
    std::uint64_t size_;
};

enum class file_kinds { any, regular_only };

std::unique_ptr<host_file> open_file(const std::string& path, file_kinds kinds) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (kinds == file_kinds::regular_only ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        win32::set_last_error_from_errno(errno);
        return nullptr;
    }
    struct stat info {};
    // open() with O_RDONLY succeeds on a directory, so it has to be turned away here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        win32::set_last_error(win32::error_access_denied);
        ::close(fd);
        return nullptr;
    }
    if (kinds == file_kinds::regular_only && !S_ISREG(info.st_mode)) {
        win32::set_last_error(error_bad_file_type);
        ::close(fd);
        return nullptr;
    }
    std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (S_ISBLK(info.st_mode)) {
        // fstat gives no usable st_size for a block device; the end position gives its size. Reads
        // are positioned, so the moved file position does no harm.
        const off_t end = ::lseek(fd, 0, SEEK_END);
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    return std::make_unique<posix_file>(fd, size);
}

}  // namespace

std::unique_ptr<host_file> host_file::open_read(const std::string& path) { return open_file(path, file_kinds::any); }

std::unique_ptr<host_file> host_file::open_named_file(const std::string& path) {
    return open_file(path, file_kinds::regular_only);
}

std::string host_file::final_folder_path(const std::string& folder) {
    // With a null buffer realpath allocates the result, which must be freed. It fails for a path
    // that does not exist, and the answer is then empty.
    char* whole = ::realpath(folder.c_str(), nullptr);
    if (!whole) return {};
    std::string path(whole);
    std::free(whole);
    return path;
}
