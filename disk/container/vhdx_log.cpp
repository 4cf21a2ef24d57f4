#include "disk/container/vhdx_log.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "disk/container/byte_reads.h"
#include "disk/container/container_error.h"

namespace container {
namespace {

const std::string format = "VHDX";
constexpr std::uint32_t sector = 4096;
// With positions and lengths both held to 256 MiB, the 32-bit sums of the two made while walking
// the ring cannot wrap.
constexpr std::uint32_t largest_log = 256u << 20;

// One write of the log: bytes, or zeros when data is empty.
struct log_write {
    std::uint64_t offset;
    std::uint64_t length;
    std::vector<std::uint8_t> data;
};

struct log_entry {
    std::uint32_t position;
    std::uint32_t length;
    std::uint32_t tail;
    std::uint64_t sequence;
    std::uint64_t flushed_file_offset;
    std::vector<log_write> writes;
};

// The log as a ring: an entry may wrap past its end.
class log_ring {
public:
    explicit log_ring(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    // Copies in pieces, cutting each at the ring's end. In a 1 MiB ring, 8192 bytes from position
    // 1044480 come as 4096 bytes there and 4096 from position 0. The caller keeps length within
    // size(), or bytes would repeat.
    std::vector<std::uint8_t> read(std::uint32_t position, std::uint32_t length) const {
        std::vector<std::uint8_t> out(length);
        for (std::uint32_t done = 0; done < length;) {
            const std::uint32_t at = (position + done) % size();
            const std::uint32_t n = std::min(length - done, size() - at);
            std::memcpy(out.data() + done, bytes_.data() + at, n);
            done += n;
        }
        return out;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Returns nothing for whatever is not a whole, intact entry of this log, so it can be tried on
// each sector. Only 64 bytes are read until the header passes its checks.
std::optional<log_entry> parse_entry(const log_ring& ring, std::uint32_t position, const std::uint8_t* guid) {
    const auto head = ring.read(position, 64);
    if (std::memcmp(head.data(), "loge", 4) != 0) return std::nullopt;
    log_entry entry;
    entry.position = position;
    entry.length = load_le32(&head[8]);
    entry.tail = load_le32(&head[12]);
    entry.sequence = load_le64(&head[16]);
    const std::uint32_t descriptors = load_le32(&head[24]);
    entry.flushed_file_offset = load_le64(&head[48]);
    // The length must be a nonzero multiple of the sector: the chain walk steps by it, and a zero
    // would leave it standing still. The tail must fall on a sector inside the ring, and the GUID
    // must match, which rules out entries left by an earlier use of the log.
    if (entry.length == 0 || entry.length % sector != 0 || entry.length > ring.size() || entry.tail % sector != 0 ||
        entry.tail >= ring.size() || std::memcmp(&head[32], guid, 16) != 0 || descriptors > entry.length / 32)
        return std::nullopt;
    auto bytes = ring.read(position, entry.length);
    const std::uint32_t stored = load_le32(&bytes[4]);
    // The checksum is computed with its own field as zero, so the stored value is taken out first.
    store_le32(&bytes[4], 0);
    if (~crc32c(~0u, bytes.data(), bytes.size()) != stored) return std::nullopt;
    // Descriptors start after the 64-byte header and fill whole sectors; data sectors follow. 126
    // descriptors end exactly at 4096, while 127 push the data to 8192.
    const std::uint64_t descriptor_area = (64ull + 32ull * descriptors + sector - 1) / sector * sector;
    std::uint64_t data_at = descriptor_area;
    for (std::uint32_t i = 0; i < descriptors; ++i) {
        const std::uint8_t* d = &bytes[64 + 32 * i];
        const std::uint64_t offset = load_le64(d + 16);
        // The sequence number is repeated in each descriptor, and a mismatch drops the whole
        // entry, not just this write.
        if (load_le64(d + 24) != entry.sequence || offset % sector != 0) return std::nullopt;
        if (std::memcmp(d, "zero", 4) == 0) {
            const std::uint64_t length = load_le64(d + 8);
            if (length % sector != 0) return std::nullopt;
            entry.writes.push_back({offset, length, {}});
        } else if (std::memcmp(d, "desc", 4) == 0) {
            if (data_at + sector > entry.length) return std::nullopt;
            const std::uint8_t* s = &bytes[data_at];
            // A data sector carries the sequence number split in two: the high half after its
            // mark, the low half in its last four bytes. For 0x100000002 these are 1 and 2.
            if (std::memcmp(s, "data", 4) != 0 || load_le32(s + 4) != entry.sequence >> 32 ||
                load_le32(s + 4092) != static_cast<std::uint32_t>(entry.sequence))
                return std::nullopt;
            // The sector's first eight and last four bytes travel in the descriptor.
            std::vector<std::uint8_t> data(sector);
            std::memcpy(data.data(), d + 8, 8);
            std::memcpy(data.data() + 8, s + 8, 4084);
            std::memcpy(data.data() + 4092, d + 4, 4);
            entry.writes.push_back({offset, sector, std::move(data)});
            data_at += sector;
        } else {
            return std::nullopt;
        }
    }
    return entry;
}

// The file with the writes laid over it, in the order they were logged. Its
// size stays the real file's: what the log writes past the end reads back,
// but no table length is checked against a size the log made up.
class replayed_file final : public host_file {
public:
    replayed_file(std::unique_ptr<host_file> file, std::vector<log_write> writes, std::uint64_t end)
        : file_(std::move(file)), writes_(std::move(writes)), end_(end) {}

    std::uint64_t size() const override { return file_->size(); }

    bool read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) override {
        *got = 0;
        if (offset >= end_) return true;
        length = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, end_ - offset));
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::uint32_t base = 0;
        if (!file_->read_at(offset, out, length, &base)) return false;
        std::memset(out + base, 0, length - base);
        for (const log_write& w : writes_) {
            const std::uint64_t from = std::max(offset, w.offset);
            const std::uint64_t to = std::min(offset + length, w.offset + w.length);
            if (from >= to) continue;
            if (w.data.empty())
                std::memset(out + (from - offset), 0, to - from);
            else
                std::memcpy(out + (from - offset), w.data.data() + (from - w.offset), to - from);
        }
        *got = length;
        return true;
    }

private:
    std::unique_ptr<host_file> file_;
    std::vector<log_write> writes_;
    std::uint64_t end_;  // where the last write ends, or the file
};

}  // namespace

std::unique_ptr<host_file> replay_vhdx_log(std::unique_ptr<host_file> file, const vhdx_log_place& log) {
    if (log.length == 0 || log.length % (1u << 20) != 0 || log.length > largest_log || log.offset % (1u << 20) != 0)
        throw_damaged(format, "the log's place in the file");
    const log_ring ring(read_bytes(*file, log.offset, log.length, format, "log"));
    std::vector<std::optional<log_entry>> entries(ring.size() / sector);
    for (std::uint32_t i = 0; i < entries.size(); ++i) entries[i] = parse_entry(ring, i * sector, log.guid);

    // The active sequence: consecutive entries whose last one's tail lies in it,
    // the one that ends with the highest sequence number.
    std::vector<const log_entry*> active;
    for (const auto& start : entries) {
        if (!start) continue;
        std::vector<const log_entry*> run{&*start};
        std::uint64_t covered = start->length;
        for (;;) {
            const log_entry& last = *run.back();
            const auto& next = entries[((last.position + last.length) % ring.size()) / sector];
            if (!next || next->sequence != last.sequence + 1 || covered + next->length > ring.size()) break;
            covered += next->length;
            run.push_back(&*next);
        }
        const auto tail =
            std::find_if(run.begin(), run.end(), [&](const log_entry* e) { return e->position == run.back()->tail; });
        if (tail == run.end()) continue;
        if (active.empty() || run.back()->sequence > active.back()->sequence) active.assign(tail, run.end());
    }
    if (active.empty()) return file;

    std::vector<log_write> writes;
    std::uint64_t end = std::max(file->size(), active.back()->flushed_file_offset);
    for (const log_entry* entry : active)
        for (const log_write& w : entry->writes) {
            if (w.length > (1ull << 40) || w.offset > (1ull << 46)) throw_damaged(format, "a log entry writes too far");
            end = std::max(end, w.offset + w.length);
            writes.push_back(w);
        }
    return std::make_unique<replayed_file>(std::move(file), std::move(writes), end);
}

}  // namespace container
