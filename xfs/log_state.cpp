// log_state: finding the log's head by its cycle numbers and reading the record before it.
#include "xfs/log_state.h"

#include <algorithm>

#include "xfs/big_endian.h"
#include "xfs/metadata_reader.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

namespace {

constexpr std::uint32_t record_magic = 0xfeedbabe;
constexpr std::uint8_t op_unmount = 0x20;
constexpr std::uint16_t unmount_magic = 0x556e;
constexpr std::uint32_t basic_block = 512;
// A record is at most 256 KiB of data behind its headers.
constexpr std::uint64_t max_search_back = (256 * 1024 + 8 * 4096) / basic_block;

class log_blocks {
public:
    log_blocks(metadata_reader& reader, std::int64_t start, std::uint64_t count)
        : reader_(reader), start_(start), count_(count) {}

    std::uint64_t count() const { return count_; }
    std::vector<std::uint8_t> read(std::uint64_t bb, std::uint32_t n = 1) {
        return reader_.read(start_ + static_cast<std::int64_t>(bb * basic_block), n * basic_block);
    }
    // A basic block's cycle: in a record header after the magic, else its first word.
    std::uint32_t cycle(std::uint64_t bb) {
        std::vector<std::uint8_t> b = read(bb);
        return load_be32(b.data()) == record_magic ? load_be32(b.data() + 4) : load_be32(b.data());
    }

private:
    metadata_reader& reader_;
    std::int64_t start_;
    std::uint64_t count_;
};

// The first block written in an older cycle than block 0; count() when the
// whole log is of one cycle.
std::uint64_t head_block(log_blocks& log) {
    std::uint32_t newest = log.cycle(0);
    if (log.cycle(log.count() - 1) == newest) return log.count();
    std::uint64_t low = 0, high = log.count() - 1;  // cycle(low) == newest, cycle(high) != newest
    while (high - low > 1) {
        std::uint64_t mid = low + (high - low) / 2;
        (log.cycle(mid) == newest ? low : high) = mid;
    }
    return high;
}

bool is_unmount_record(log_blocks& log, std::uint64_t bb, const std::vector<std::uint8_t>& header) {
    if (load_be32(header.data() + 40) != 1) return false;  // one operation
    std::uint32_t size = load_be32(header.data() + 320);
    std::uint64_t header_blocks = std::max<std::uint32_t>(1, (size + 32767) / 32768);
    std::uint64_t data = (bb + header_blocks) % log.count();
    std::vector<std::uint8_t> op = log.read(data);
    // The first word of each data block was swapped for the cycle; only bytes 8 on
    // are read. The unmount magic is written in the byte order of the machine.
    std::uint16_t magic = load_be16(op.data() + 12);
    return (op[9] & op_unmount) != 0 && (magic == unmount_magic || magic == (unmount_magic >> 8 | (unmount_magic & 0xff) << 8));
}

}  // namespace

bool log_is_dirty(const xfs_superblock& sb, metadata_reader& reader) {
    std::int64_t start = fs_block_offset(sb, sb.log_start);
    std::uint64_t count = std::uint64_t{sb.log_blocks} * (sb.block_size / basic_block);
    if (start < 0 || count < 2 || fs_block_offset(sb, sb.log_start + sb.log_blocks - 1) < 0)
        throw xfs_error("XFS superblock: the log lies outside the volume");
    try {
        log_blocks log(reader, start, count);
        std::uint64_t head = head_block(log);
        std::uint32_t head_cycle = log.cycle(head - 1);
        for (std::uint64_t back = 1; back <= std::min(max_search_back, count); ++back) {
            std::uint64_t bb = (head + count - back) % count;
            std::vector<std::uint8_t> b = log.read(bb);
            if (load_be32(b.data()) != record_magic) continue;
            if (load_be32(b.data() + 4) != head_cycle) return true;
            return !is_unmount_record(log, bb, b);
        }
    } catch (const xfs_error&) {
        // A log that cannot be read is not a clean one; the files are read as they stand.
    }
    return true;
}
