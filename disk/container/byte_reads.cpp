/*
 * Loads byte ranges of an image file in full or throws: read_bytes checks the range against the
 * file's size, then fills its buffer through read_exact, which tells a failed read from a short
 * one.
 */
#include "disk/container/byte_reads.h"

#include <algorithm>

#include "base/last_error.h"
#include "base/win32_error.h"
#include "disk/container/container_error.h"

namespace container {

void read_exact(host_file& file, std::uint64_t offset, void* buffer, std::uint32_t length, const std::string& format,
                const char* what) {
    std::uint32_t got = 0;
    if (!file.read_at(offset, buffer, length, &got))
        throw win32::win32_error(format + " image: cannot read the " + what);
    if (got != length) throw_damaged(format, std::string("the ") + what + " lies past the end of the file");
}

// The length is compared with what is left after offset, not added to it, so a sum past 64 bits
// cannot wrap.
std::vector<std::uint8_t> read_bytes(host_file& file, std::uint64_t offset, std::uint64_t length,
                                     const std::string& format, const char* what) {
    // Checked before the buffer is made: a hostile length must not cost memory.
    if (offset > file.size() || length > file.size() - offset)
        throw_damaged(format, std::string("the ") + what + " lies past the end of the file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // read_exact takes 32-bit lengths, so 2.5 GiB is read as 1, 1 and 0.5 GiB.
    constexpr std::uint64_t step = 1u << 30;
    for (std::uint64_t done = 0; done < length; done += step)
        read_exact(file, offset + done, bytes.data() + done, static_cast<std::uint32_t>(std::min(step, length - done)),
                   format, what);
    return bytes;
}

}  // namespace container
