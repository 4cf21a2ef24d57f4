// QCOW2, versions 2 and 3: a two-level table (L1, L2) maps guest clusters to host
// clusters, zero clusters, deflate-compressed clusters or the backing file.
// Internal snapshots keep their own tables; the header's L1 is the active state.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "disk/container/byte_reads.h"
#include "disk/container/container_error.h"
#include "disk/container/formats.h"
#include "disk/container/guest_disk.h"
#include "disk/container/inflate_grain.h"
#include "disk/container/shared_page_cache.h"

namespace container {
namespace {

const std::string format = "QCOW2";
// Keeps bits 9 to 55 of a table entry: the low bits and the top byte carry flags, so an entry must
// be masked before it is used as a file offset.
constexpr std::uint64_t offset_mask = 0x00fffffffffffe00ull;
constexpr std::uint64_t compressed_flag = 1ull << 62;
constexpr std::uint64_t incompatible_dirty = 1, incompatible_corrupt = 2, incompatible_data_file = 4,
                        incompatible_compression = 8, incompatible_extended_l2 = 16;
constexpr std::uint32_t extension_backing_format = 0xE2792ACA;
// Each qcow2_disk has its own two caches of these sizes, and each cache splits its bytes over 16
// shards: 2 MiB per shard for L2 tables, 256 KiB per shard for inflated clusters.
constexpr std::size_t table_cache_bytes = 32u << 20;
constexpr std::size_t cluster_cache_bytes = 4u << 20;

struct qcow2_header {
    std::uint32_t version = 0;
    std::uint32_t cluster_bits = 0;
    std::uint64_t size = 0;
    std::uint32_t l1_size = 0;
    std::uint64_t l1_offset = 0;
    bool extended_l2 = false;
    std::string backing_name;
    std::string backing_format;
};

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Checks each field before anything is derived from it, and tells damage (throw_damaged) from
// valid features this reader does not handle (throw_refused). The fixed fields come first, then
// the version 3 fields, then the extensions and the backing name, which are taken from a second,
// larger read.
qcow2_header read_header(host_file& file) {
    std::uint8_t h[112] = {};
    std::uint32_t got = 0;
    // 72 bytes hold every version 2 field. A shorter read fails here, while one between 72 and 112
    // bytes leaves zeros in the rest of h, so version 3 needs its own length check below.
    if (!file.read_at(0, h, sizeof h, &got) || got < 72) throw_damaged(format, "the header is cut short");
    qcow2_header header;
    header.version = load_be32(h + 4);
    if (header.version != 2 && header.version != 3)
        throw_refused(format, "version " + std::to_string(header.version) + " is not read (2 and 3 are)");
    header.cluster_bits = load_be32(h + 20);
    // Later shifts depend on this range: it gives clusters of 512 bytes to 2 MiB, so a cluster
    // size fits in 32 bits and cluster_bits - 8 stays positive when compressed entries are split.
    if (header.cluster_bits < 9 || header.cluster_bits > 21)
        throw_damaged(format, "a cluster size of 2^" + std::to_string(header.cluster_bits) + " bytes");
    header.size = load_be64(h + 24);
    const std::uint32_t crypt_method = load_be32(h + 32);
    if (crypt_method == 1) throw_refused(format, "the image is encrypted (AES)");
    if (crypt_method == 2) throw_refused(format, "the image is encrypted (LUKS)");
    if (crypt_method != 0)
        throw_refused(format, "the image is encrypted (method " + std::to_string(crypt_method) + ")");
    header.l1_size = load_be32(h + 36);
    header.l1_offset = load_be64(h + 40);
    const std::uint64_t cluster_size = 1ull << header.cluster_bits;
    // Version 2 has no length field, so its extensions start at byte 72.
    std::uint32_t header_length = 72;
    if (header.version == 3) {
        if (got < 104) throw_damaged(format, "the version 3 header is cut short");
        std::uint64_t incompatible = load_be64(h + 72);
        header_length = load_be32(h + 100);
        if (header_length < 104 || header_length > cluster_size) throw_damaged(format, "the header length");
        if (incompatible & incompatible_corrupt) throw_refused(format, "QEMU marked the image corrupt");
        if (incompatible & incompatible_data_file) throw_refused(format, "its data is in an external data file");
        if (incompatible & incompatible_compression) {
            // The type byte exists only in headers longer than 104 bytes; without it the type
            // counts as 0, which is the deflate that compressed_cluster inflates.
            const std::uint8_t type = header_length > 104 && got > 104 ? h[104] : 0;
            if (type == 1) throw_refused(format, "its clusters are compressed with zstd");
            if (type != 0) throw_refused(format, "compression type " + std::to_string(type));
        }
        header.extended_l2 = (incompatible & incompatible_extended_l2) != 0;
        if (header.extended_l2 && header.cluster_bits < 14)
            throw_damaged(format, "extended L2 entries with clusters under 16 KiB");
        // Clears the bits that were dealt with, so that whatever remains is unknown and refused.
        // The dirty bit is accepted because it concerns reference counts, which reading does not
        // use.
        incompatible &= ~(incompatible_dirty | incompatible_compression | incompatible_extended_l2);
        if (incompatible) throw_refused(format, "unknown incompatible features " + hex(incompatible));
    }
    // Header extensions follow the header inside the first cluster.
    const std::uint32_t first_cluster = static_cast<std::uint32_t>(std::min<std::uint64_t>(cluster_size, 65536));
    std::vector<std::uint8_t> head(first_cluster);
    if (!file.read_at(0, head.data(), first_cluster, &got)) throw_damaged(format, "the header cannot be read");
    head.resize(got);
    // Each extension is a type, a length and data padded to 8 bytes. A format name of 3 bytes,
    // such as "raw", advances at by 8 + 8 = 16. The length is checked against the bytes left
    // before use, which also keeps the rounding from overflowing.
    for (std::size_t at = header_length; at + 8 <= head.size();) {
        const std::uint32_t type = load_be32(&head[at]);
        const std::uint32_t length = load_be32(&head[at + 4]);
        if (type == 0) break;
        if (length > head.size() - at - 8) throw_damaged(format, "a header extension runs past the header cluster");
        if (type == extension_backing_format)
            header.backing_format.assign(reinterpret_cast<const char*>(&head[at + 8]), length);
        at += 8 + ((length + 7u) & ~7u);
    }
    const std::uint64_t backing_offset = load_be64(h + 8);
    const std::uint32_t backing_size = load_be32(h + 16);
    if (backing_offset != 0 && backing_size != 0) {
        // The offset is compared before it is subtracted: past the end of head, the subtraction
        // would wrap and let the size test pass.
        if (backing_size > 1023 || backing_offset > head.size() || backing_size > head.size() - backing_offset)
            throw_damaged(format, "the backing file name lies outside the header cluster");
        header.backing_name.assign(reinterpret_cast<const char*>(&head[backing_offset]), backing_size);
    }
    return header;
}

// A read goes from l1_ to an L2 table and then to file data, zeros, an inflated cluster or the
// parent. Spans may be read on several threads: l1_ does not change after construction, and a
// reader holds its cached page through a shared pointer, so eviction cannot free it in mid-read.
class qcow2_disk final : public guest_disk {
public:
    qcow2_disk(std::unique_ptr<host_file> file, const qcow2_header& header, std::unique_ptr<host_file> parent,
               std::string kind, table_budget& budget)
        : guest_disk(header.size, std::move(kind), span_reads::at_once),
          file_(std::move(file)),
          parent_(std::move(parent)),
          cluster_bits_(header.cluster_bits),
          cluster_size_(1u << header.cluster_bits),
          entry_size_(header.extended_l2 ? 16u : 8u),
          l2_bits_(header.cluster_bits - (header.extended_l2 ? 4u : 3u)),
          zero_flag_(header.version >= 3),
          tables_(table_cache_bytes),
          clusters_(cluster_cache_bytes) {
        // The guest bytes one L1 entry covers. With 64 KiB clusters and 8-byte entries, an L2
        // table has 8192 entries and spans 512 MiB, so a 10 GiB disk needs 20 L1 entries; 16-byte
        // entries halve the span. The division rounds up without an addition that could overflow.
        const std::uint64_t l2_span = std::uint64_t{cluster_size_} << l2_bits_;
        const std::uint64_t needed = header.size / l2_span + (header.size % l2_span != 0);
        if (needed > header.l1_size) throw_damaged(format, "the L1 table is too small for the disk size");
        // Bounding the count by the real file size comes before the budget and the allocation, so
        // a huge claimed disk size cannot make the reader reserve memory. The parameter file has
        // been moved from by now, hence file_.
        if (needed > file_->size() / 8 || header.l1_offset % 8 != 0)
            throw_damaged(format, "the L1 table lies outside the file");
        budget.take(format, "L1 table", needed * 8 * 2);  // its bytes as read, then as entries
        const auto bytes = read_bytes(*file_, header.l1_offset, needed * 8, format, "L1 table");
        // Only the entries the disk size needs are loaded, even when the header declares more. Any
        // offset inside the disk therefore indexes within l1_.
        l1_.resize(needed);
        for (std::size_t i = 0; i < needed; ++i) l1_[i] = load_be64(&bytes[i * 8]);
    }

private:
    // Answers for one stretch with a single source, which may be shorter than length; the caller
    // asks again for the rest. Count starts as what remains of the guest cluster and is then cut
    // to a subcluster or extended over adjoining clusters.
    std::uint32_t read_span(std::uint64_t offset, std::uint8_t* out, std::uint32_t length) override {
        const std::uint32_t in_cluster = static_cast<std::uint32_t>(offset & (cluster_size_ - 1));
        std::uint32_t count = std::min(length, cluster_size_ - in_cluster);
        const std::uint64_t cluster = offset >> cluster_bits_;
        const std::uint64_t l2_offset = l1_[cluster >> l2_bits_] & offset_mask;
        // No L2 table means that nothing in this whole range was written in this image. Still,
        // only the current cluster is answered here.
        if (l2_offset == 0) {
            read_parent_or_zeros(parent_.get(), format, offset, out, count);
            return count;
        }
        const shared_page_cache::page table = l2_table(l2_offset);
        const std::uint32_t index = static_cast<std::uint32_t>(cluster & ((1u << l2_bits_) - 1));
        const std::uint8_t* entry = table->data() + std::size_t{index} * entry_size_;
        const std::uint64_t descriptor = load_be64(entry);
        // Tested before any other field, because a compressed entry lays out its offset and length
        // differently and offset_mask would misread it.
        if (descriptor & compressed_flag) {
            const shared_page_cache::page bytes = compressed_cluster(descriptor, cluster);
            if (in_cluster + count > bytes->size()) throw_damaged(format, "a compressed cluster inflates short");
            std::memcpy(out, bytes->data() + in_cluster, count);
            return count;
        }
        const std::uint64_t host = descriptor & offset_mask;
        enum { data, zeros, parent } source = host != 0 ? data : parent;
        if (entry_size_ == 16) {
            // Extended entries: 32 subclusters, each allocated, zero or from the backing file.
            const std::uint32_t sub_size = cluster_size_ / 32;
            // With 64 KiB clusters a subcluster is 2048 bytes. A read at 5000 in the cluster falls
            // in subcluster 2, and count is capped at 3 * 2048 - 5000 = 1144 bytes, since the next
            // subcluster may have another source.
            const std::uint32_t sub = in_cluster / sub_size;
            count = std::min(count, (sub + 1) * sub_size - in_cluster);
            const std::uint64_t bitmap = load_be64(entry + 8);
            // The low 32 bits mark allocated subclusters and the high 32 mark zero ones; shifting
            // the high half down lines both up on the same bit.
            if (bitmap & (1ull << sub) & (bitmap >> 32)) throw_damaged(format, "a subcluster both allocated and zero");
            source = bitmap & (1ull << sub) ? data : bitmap & (1ull << (32 + sub)) ? zeros : parent;
            if (source == data && host == 0) throw_damaged(format, "an allocated subcluster without a cluster");
        } else if (zero_flag_ && (descriptor & 1)) {
            // The zero flag wins even when the entry also names a host cluster, whose contents are
            // then ignored. Version 2 does not define the flag, so there bit 0 is not consulted.
            source = zeros;
        }
        if (source == data) {
            if (host % cluster_size_ != 0) throw_damaged(format, "a data cluster at an unaligned offset");
            // Extended entries are left out, since each following cluster would need its own
            // bitmap checked. When length - count is not zero, count already reaches the cluster's
            // end, so the added clusters continue without a gap.
            if (entry_size_ == 8) count += contiguous_after(*table, index, host, length - count);
            read_data(*file_, format, host + in_cluster, out, count);
        } else if (source == zeros) {
            std::memset(out, 0, count);
        } else {
            read_parent_or_zeros(parent_.get(), format, offset, out, count);
        }
        return count;
    }

    // Bytes of the clusters after the one at index of table whose data follows
    // host's in the file, up to room: read with it in one call.
    std::uint32_t contiguous_after(const std::vector<std::uint8_t>& table, std::uint32_t index, std::uint64_t host,
                                   std::uint32_t room) const {
        // Only whole clusters are added, and the run stops at the table's end. With 64 KiB
        // clusters, a 200000-byte read starting 4096 into a cluster has count 61440 and room
        // 138560: two more clusters fit, and the last 7488 bytes are left to the next span.
        std::uint32_t more = 0;
        const std::uint32_t entries = 1u << l2_bits_;
        for (std::uint32_t i = index + 1; i < entries && room - more >= cluster_size_; ++i) {
            const std::uint64_t next = load_be64(table.data() + std::size_t{i} * 8);
            const bool plain = !(next & compressed_flag) && !(zero_flag_ && (next & 1));
            if (!plain || (next & offset_mask) != host + std::uint64_t{i - index} * cluster_size_) break;
            more += cluster_size_;
        }
        return more;
    }

    // Keyed by the table's file offset. The alignment is checked only on a miss: a table that
    // fails throws out of the loader and is never cached, so a hit has passed already.
    shared_page_cache::page l2_table(std::uint64_t l2_offset) {
        return tables_.get(l2_offset, [&] {
            if (l2_offset % cluster_size_ != 0) throw_damaged(format, "an L2 table at an unaligned offset");
            return read_bytes(*file_, l2_offset, cluster_size_, format, "L2 table");
        });
    }

    // The entry's low bits are a byte offset and the bits above them count extra 512-byte sectors;
    // the split moves with the cluster size. For 64 KiB clusters the offset takes 54 bits and the
    // count 8. The cache key is the guest cluster number, not the host offset.
    shared_page_cache::page compressed_cluster(std::uint64_t descriptor, std::uint64_t cluster) {
        const unsigned offset_bits = 62 - (cluster_bits_ - 8);
        const std::uint64_t host = descriptor & ((1ull << offset_bits) - 1);
        const std::uint64_t sectors = (descriptor >> offset_bits) & ((1ull << (cluster_bits_ - 8)) - 1);
        return clusters_.get(cluster, [&] {
            // The count includes the sector the data starts in, so the bytes before the start are
            // taken off: a count of 2 with a start 496 bytes into its sector gives 3 * 512 - 496 =
            // 1040 bytes.
            std::uint64_t size = (sectors + 1) * 512 - (host & 511);
            // The last compressed cluster may be counted past the end of the file.
            if (host >= file_->size()) throw_damaged(format, "a compressed cluster lies outside the file");
            size = std::min(size, file_->size() - host);
            const auto packed =
                read_bytes(*file_, host, static_cast<std::uint32_t>(size), format, "compressed cluster");
            std::vector<std::uint8_t> bytes(cluster_size_);
            const auto made =
                inflate_grain(packed.data(), packed.size(), bytes.data(), bytes.size(), deflate_wrapping::raw);
            if (made < 0) throw_damaged(format, "a compressed cluster does not inflate");
            // Cut to what really came out, so that read_span can detect a read beyond it instead
            // of returning the buffer's zero filling as data.
            bytes.resize(static_cast<std::size_t>(made));
            return bytes;
        });
    }

    std::unique_ptr<host_file> file_;
    std::unique_ptr<host_file> parent_;
    std::uint32_t cluster_bits_;
    std::uint32_t cluster_size_;
    std::uint32_t entry_size_;
    std::uint32_t l2_bits_;
    bool zero_flag_;
    std::vector<std::uint64_t> l1_;
    shared_page_cache tables_;
    shared_page_cache clusters_;
};

}  // namespace

bool is_qcow2(const std::uint8_t* head, std::size_t size) { return size >= 4 && std::memcmp(head, "QFI\xfb", 4) == 0; }

// The header is read before file is moved into the disk, and the parent is opened before the disk
// is built. A backing format of "raw" must be passed on: guest data in a raw file could begin like
// a container and would otherwise be opened as one. Any other format name leaves the recognition
// to the content.
std::unique_ptr<host_file> open_qcow2(std::unique_ptr<host_file> file, const image_links& links) {
    const qcow2_header header = read_header(*file);
    std::unique_ptr<host_file> parent;
    if (!header.backing_name.empty())
        parent = links.open_parent(format, {header.backing_name}, header.backing_format == "raw");
    std::string kind = "QCOW2 v" + std::to_string(header.version);
    if (parent) kind += " over a backing file";
    return std::make_unique<qcow2_disk>(std::move(file), header, std::move(parent), std::move(kind),
                                        links.budget());
}

}  // namespace container
