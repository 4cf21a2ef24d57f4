/*
 * Answers reads at any offset of the virtual disk by asking the format for one span after another.
 * Exceptions from the format stop here and become a false result with a last error, as host_file
 * callers expect.
 */
#include "disk/container/guest_disk.h"

#include <cstring>

#include "base/last_error.h"
#include "base/win32_error.h"
#include "disk/container/byte_reads.h"

namespace container {

bool guest_disk::read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) {
    *got = 0;
    if (offset >= size_) return true;
    // Reading 200 bytes at 900 of a 1000-byte disk is cut to 100, a short read as at the end of a
    // file.
    if (length > size_ - offset) length = static_cast<std::uint32_t>(size_ - offset);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::unique_lock lock(reads_mutex_, std::defer_lock);
    if (reads_ == span_reads::one_at_a_time) lock.lock();
    try {
        while (*got < length) *got += read_span(offset + *got, out + *got, length - *got);
    } catch (const win32::win32_error& e) {
        // A zero code is replaced, so that a failed read does not look like success to whoever
        // checks the last error.
        win32::set_last_error(e.code() != 0 ? e.code() : win32::error_disk_corrupt);
        return false;
    } catch (const std::bad_alloc&) {
        win32::set_last_error(win32::error_not_enough_memory);
        return false;
    }
    return true;
}

void read_parent_or_zeros(host_file* parent, const std::string& format, std::uint64_t offset, std::uint8_t* out,
                          std::uint32_t length) {
    std::uint32_t got = 0;
    if (parent && !parent->read_at(offset, out, length, &got))
        throw win32::win32_error(format + " image: cannot read its parent");
    // Without a parent got is still 0 and the whole range is cleared; otherwise only the part past
    // the parent's end is.
    std::memset(out + got, 0, length - got);
}

void read_data(host_file& file, const std::string& format, std::uint64_t offset, std::uint8_t* out,
               std::uint32_t length) {
    read_exact(file, offset, out, length, format, "data block");
}

}  // namespace container
