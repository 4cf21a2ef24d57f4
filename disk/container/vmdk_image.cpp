// VMDK: a descriptor (its own small file, or embedded in a sparse extent) lists
// extents in order: flat files, sparse extents (grain directory and grain tables;
// the redundant copy is not read), zeros. A streamOptimized extent deflates each
// grain and may keep its grain directory in the footer. A delta disk reads the
// grains it lacks from its parent.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "base/little_endian.h"
#include "disk/container/byte_reads.h"
#include "disk/container/container_error.h"
#include "disk/container/formats.h"
#include "disk/container/guest_disk.h"
#include "disk/container/inflate_grain.h"
#include "disk/container/shared_page_cache.h"

namespace container {
namespace {

const std::string format = "VMDK";
// Stands in the header's directory offset when the directory's place is given by the footer.
constexpr std::uint64_t gd_at_end = ~0ull;
constexpr std::uint32_t flag_zero_grain = 1u << 2, flag_compressed = 1u << 16;
// Descriptors are read whole into memory, so their size is bounded before the read.
constexpr std::uint32_t largest_descriptor = 1u << 20;
constexpr std::size_t table_cache_bytes = 16u << 20;
constexpr std::size_t grain_cache_bytes = 4u << 20;

// Header fields as stored: offsets and sizes are in 512-byte sectors, and nothing is checked until
// read_sparse_header.
struct sparse_header {
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    std::uint64_t capacity = 0;  // sectors
    std::uint64_t grain_sectors = 0;
    std::uint64_t descriptor_offset = 0;
    std::uint64_t descriptor_size = 0;
    std::uint32_t gtes_per_gt = 0;
    std::uint64_t gd_offset = 0;
    std::uint16_t compression = 0;
};

// Needs at least 79 readable bytes at h. Fields are loaded one at a time because the layout is
// packed: the compression field sits at the odd offset 77.
sparse_header parse_header(const std::uint8_t* h) {
    sparse_header s;
    s.version = load_le32(h + 4);
    s.flags = load_le32(h + 8);
    s.capacity = load_le64(h + 12);
    s.grain_sectors = load_le64(h + 20);
    s.descriptor_offset = load_le64(h + 28);
    s.descriptor_size = load_le64(h + 36);
    s.gtes_per_gt = load_le32(h + 44);
    s.gd_offset = load_le64(h + 56);
    s.compression = load_le16(h + 77);
    return s;
}

// Returns a header whose grain size, table size and capacity are within bounds, which the
// sparse_extent constructor relies on when it divides and multiplies by them.
sparse_header read_sparse_header(host_file& file) {
    std::uint8_t h[512] = {};
    read_exact(file, 0, h, sizeof h, format, "sparse extent header");
    sparse_header s = parse_header(h);
    if (s.version < 1 || s.version > 3) throw_refused(format, "sparse extent version " + std::to_string(s.version));
    // 1536 bytes is room for the header, the footer and one closing sector. The footer is the
    // second sector from the end, hence size minus 1024.
    if (s.gd_offset == gd_at_end) {
        // A stream's tables come last: the footer repeats the header with their place.
        if (file.size() < 1536) throw_damaged(format, "the stream has no footer");
        read_exact(file, file.size() - 1024, h, sizeof h, format, "footer");
        if (load_le32(h) != 0x564d444b) throw_damaged(format, "the footer's magic number");
        const sparse_header footer = parse_header(h);
        // Only the directory's place comes from the footer; the other fields stay those of the
        // first header. A footer that still holds the marker value is rejected by the
        // constructor's range check.
        s.gd_offset = footer.gd_offset;
    }
    // A power of two has a single bit set, so anding it with itself minus one gives zero: 128 &
    // 127 is 0, but 96 & 95 is 64. The upper limit makes a grain at most 1 MiB, so its byte size
    // fits 32 bits.
    if (s.grain_sectors == 0 || s.grain_sectors > 2048 || (s.grain_sectors & (s.grain_sectors - 1)))
        throw_damaged(format, "a grain of " + std::to_string(s.grain_sectors) + " sectors");
    if (s.gtes_per_gt == 0 || s.gtes_per_gt > 65536) throw_damaged(format, "the grain table size");
    // At most 2^40 sectors, so the size in bytes is at most 2^49 and cannot overflow.
    if (s.capacity > (1ull << 40)) throw_damaged(format, "a capacity of " + std::to_string(s.capacity) + " sectors");
    if ((s.flags & flag_compressed) && s.compression != 1)
        throw_refused(format, "compression algorithm " + std::to_string(s.compression));
    return s;
}

// The grain tables and inflated grains of all the sparse extents of one disk,
// each extent's under keys of its own: however many extents a descriptor
// lists, they take the memory of one.
struct grain_caches {
    shared_page_cache tables{table_cache_bytes};
    shared_page_cache grains{grain_cache_bytes};
    std::uint64_t extents = 0;  // the key spaces given out
};

// One sparse extent's grains.
class sparse_extent {
public:
    sparse_extent(std::unique_ptr<host_file> file, const sparse_header& header, table_budget& budget,
                  std::shared_ptr<grain_caches> caches)
        : file_(std::move(file)),
          header_(header),
          grain_size_(static_cast<std::uint32_t>(header.grain_sectors * 512)),
          caches_(std::move(caches)),
          key_base_(caches_->extents++ << 32) {
        const std::uint64_t grains = (header.capacity + header.grain_sectors - 1) / header.grain_sectors;
        const std::uint64_t tables = (grains + header.gtes_per_gt - 1) / header.gtes_per_gt;
        if (tables * 4 > file_->size()) throw_damaged(format, "the grain directory lies outside the file");
        if (header.gd_offset > file_->size() / 512) throw_damaged(format, "the grain directory lies outside the file");
        budget.take(format, "grain directory", tables * 4 * 2);  // its bytes as read, then as entries
        const auto bytes = read_bytes(*file_, header.gd_offset * 512, tables * 4, format, "grain directory");
        directory_.resize(tables);
        for (std::uint64_t i = 0; i < tables; ++i) directory_[i] = load_le32(&bytes[i * 4]);
    }

    std::uint64_t size() const { return header_.capacity * 512; }

    // Reads within one grain; where the extent has no grain, the parent's bytes at
    // guest_offset, or zeros.
    std::uint32_t read(std::uint64_t offset, std::uint8_t* out, std::uint32_t length, host_file* parent,
                       std::uint64_t guest_offset) {
        const std::uint64_t grain = offset / grain_size_;
        const std::uint32_t in_grain = static_cast<std::uint32_t>(offset % grain_size_);
        const std::uint32_t count = std::min(length, grain_size_ - in_grain);
        const std::uint32_t table_sector = directory_[grain / header_.gtes_per_gt];
        const std::uint32_t entry =
            table_sector == 0 ? 0 : load_le32(grain_table(table_sector)->data() + grain % header_.gtes_per_gt * 4);
        if (entry == 0) {
            read_parent_or_zeros(parent, format, guest_offset, out, count);
        } else if (entry == 1 && (header_.flags & flag_zero_grain)) {
            std::memset(out, 0, count);
        } else if (header_.flags & flag_compressed) {
            const shared_page_cache::page bytes = compressed_grain(entry);
            if (in_grain + count > bytes->size()) throw_damaged(format, "a compressed grain inflates short");
            std::memcpy(out, bytes->data() + in_grain, count);
        } else {
            read_data(*file_, format, std::uint64_t{entry} * 512 + in_grain, out, count);
        }
        return count;
    }

private:
    shared_page_cache::page grain_table(std::uint32_t sector) {
        return caches_->tables.get(key_base_ | sector, [&] {
            return read_bytes(*file_, std::uint64_t{sector} * 512, header_.gtes_per_gt * 4, format, "grain table");
        });
    }

    shared_page_cache::page compressed_grain(std::uint32_t sector) {
        return caches_->grains.get(key_base_ | sector, [&] {
            // One read for the marker and, most often, the whole grain after it.
            const std::uint64_t at = std::uint64_t{sector} * 512;
            if (at >= file_->size()) throw_damaged(format, "a compressed grain lies outside the file");
            std::vector<std::uint8_t> packed(
                static_cast<std::size_t>(std::min<std::uint64_t>(grain_size_ + 1024, file_->size() - at)));
            read_exact(*file_, at, packed.data(), static_cast<std::uint32_t>(packed.size()), format, "grain marker");
            if (packed.size() < 12) throw_damaged(format, "a grain marker is cut short");
            const std::uint32_t size = load_le32(&packed[8]);
            if (size == 0 || size > 2 * grain_size_ + 4096) throw_damaged(format, "a compressed grain's size");
            if (size + 12ull > packed.size()) packed = read_bytes(*file_, at, size + 12, format, "compressed grain");
            std::vector<std::uint8_t> bytes(grain_size_);
            const auto made =
                inflate_grain(packed.data() + 12, size, bytes.data(), bytes.size(), deflate_wrapping::zlib);
            if (made < 0) throw_damaged(format, "a compressed grain does not inflate");
            bytes.resize(static_cast<std::size_t>(made));
            return bytes;
        });
    }

    std::unique_ptr<host_file> file_;
    sparse_header header_;
    std::uint32_t grain_size_;
    std::vector<std::uint32_t> directory_;
    std::shared_ptr<grain_caches> caches_;
    std::uint64_t key_base_;  // this extent's sectors are keys above it
};

struct extent {
    enum kind_t { flat, sparse, zero } kind = zero;
    std::uint64_t start = 0;   // guest byte offset
    std::uint64_t length = 0;  // bytes
    std::shared_ptr<host_file> file;
    std::uint64_t file_offset = 0;
    std::shared_ptr<sparse_extent> grains;  // one for every line that names the same file
};

class vmdk_disk final : public guest_disk {
public:
    vmdk_disk(std::vector<extent> extents, std::uint64_t size, std::unique_ptr<host_file> parent, std::string kind)
        : guest_disk(size, std::move(kind), span_reads::at_once),
          extents_(std::move(extents)),
          parent_(std::move(parent)) {}

private:
    // Serves at most one extent, and within a sparse one at most one grain, so it may return less
    // than length. The offset must lie inside the disk.
    std::uint32_t read_span(std::uint64_t offset, std::uint8_t* out, std::uint32_t length) override {
        const auto next = std::upper_bound(extents_.begin(), extents_.end(), offset,
                                           [](std::uint64_t at, const extent& e) { return at < e.start; });
        // upper_bound finds the first extent starting after offset, so the one before it holds
        // offset. With starts 0 and 1000, offset 1000 gives the second extent. The first start is
        // 0, so there is always one before.
        extent& e = *(next - 1);
        const std::uint64_t in_extent = offset - e.start;
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, e.length - in_extent));
        switch (e.kind) {
            case extent::flat: read_data(*e.file, format, e.file_offset + in_extent, out, count); return count;
            case extent::sparse: return e.grains->read(in_extent, out, count, parent_.get(), offset);
            case extent::zero: std::memset(out, 0, count); return count;
        }
        return count;
    }

    std::vector<extent> extents_;
    std::unique_ptr<host_file> parent_;
};

struct descriptor {
    std::string create_type;
    std::string parent_hint;
    bool has_parent = false;
    struct line {
        std::uint64_t sectors;
        std::string type;
        std::string file;
        std::uint64_t offset;
    };
    std::vector<line> extents;
    // ddb.geometry: cylinders, heads, sectors; 0 where not given.
    std::uint64_t geometry[3] = {};
};

// Trims blanks at both ends first, so that the quotes are outermost when tested, then removes one
// pair. A lone quote is left in place.
std::string unquoted(std::string value) {
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? "" : value.substr(first);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

descriptor parse_descriptor(const std::string& text) {
    descriptor d;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        std::istringstream words(line);
        std::string access;
        words >> access;
        if (access == "RW" || access == "RDONLY" || access == "NOACCESS") {
            descriptor::line e{};
            std::string sectors;
            words >> sectors >> e.type;
            try {
                e.sectors = std::stoull(sectors);
            } catch (const std::exception&) {
                throw_damaged(format, "an extent line without its size: " + line);
            }
            const auto open_quote = line.find('"'), close_quote = line.rfind('"');
            if (open_quote != std::string::npos && close_quote > open_quote) {
                e.file = line.substr(open_quote + 1, close_quote - open_quote - 1);
                std::istringstream rest(line.substr(close_quote + 1));
                rest >> e.offset;
            }
            if (access == "NOACCESS") e.type = "ZERO";
            d.extents.push_back(e);
        } else if (equals != std::string::npos) {
            const std::string key = unquoted(line.substr(0, equals));
            const std::string value = unquoted(line.substr(equals + 1));
            if (key == "createType") d.create_type = value;
            if (key == "parentFileNameHint") d.parent_hint = value;
            if (key == "parentCID") d.has_parent = value != "ffffffff" && value != "FFFFFFFF";
            static constexpr const char* geometry_keys[] = {"ddb.geometry.cylinders", "ddb.geometry.heads",
                                                            "ddb.geometry.sectors"};
            for (int i = 0; i < 3; ++i)
                if (key == geometry_keys[i]) d.geometry[i] = std::strtoull(value.c_str(), nullptr, 10) & 0xFFFFFFFF;
        }
    }
    return d;
}

std::string kind_of(const descriptor& d, bool has_parent) {
    std::string kind = (d.create_type.empty() ? std::string("sparse") : d.create_type) + " VMDK";
    if (has_parent) kind += " over a parent";
    return kind;
}

std::unique_ptr<host_file> open_with(descriptor d, std::vector<extent> extents, const image_links& links) {
    std::uint64_t size = 0;
    for (const extent& e : extents) size += e.length;
    std::unique_ptr<host_file> parent;
    if (d.has_parent) {
        if (d.parent_hint.empty()) throw_damaged(format, "a delta disk without parentFileNameHint");
        parent = links.open_parent(format, {d.parent_hint});
    }
    if (extents.empty()) throw_damaged(format, "the descriptor lists no extents");
    // The geometry is the capacity rounded down to whole cylinders: extents
    // that cover less leave part of the disk it declares without bytes.
    const std::uint64_t declared = d.geometry[0] * d.geometry[1] * d.geometry[2];
    if (declared > size / 512)
        throw_damaged(format, "its extents cover " + std::to_string(size / 512) + " sectors, less than the " +
                                  std::to_string(declared) + " of its geometry (" + std::to_string(d.geometry[0]) +
                                  " cylinders, " + std::to_string(d.geometry[1]) + " heads, " +
                                  std::to_string(d.geometry[2]) + " sectors)");
    const std::string kind = kind_of(d, parent != nullptr);
    return std::make_unique<vmdk_disk>(std::move(extents), size, std::move(parent), kind);
}

}  // namespace

bool is_vmdk_sparse(const std::uint8_t* head, std::size_t size) { return size >= 4 && load_le32(head) == 0x564d444b; }

bool is_vmdk_descriptor(const std::uint8_t* head, std::size_t size) {
    // sizeof counts the terminating zero, which the file does not hold, hence the minus one.
    static constexpr char mark[] = "# Disk DescriptorFile";
    return size >= sizeof mark - 1 && std::memcmp(head, mark, sizeof mark - 1) == 0;
}

std::unique_ptr<host_file> open_vmdk_sparse(std::unique_ptr<host_file> file, const image_links& links) {
    const sparse_header header = read_sparse_header(*file);
    descriptor d;
    if (header.descriptor_offset != 0 && header.descriptor_size != 0) {
        if (header.descriptor_size * 512 > largest_descriptor)
            throw_damaged(format, "an embedded descriptor over 1 MiB");
        const auto text = read_bytes(*file, header.descriptor_offset * 512,
                                     static_cast<std::uint32_t>(header.descriptor_size * 512), format, "descriptor");
        d = parse_descriptor(std::string(text.begin(), std::find(text.begin(), text.end(), 0)));
    }
    std::vector<extent> extents(1);
    extents[0].kind = extent::sparse;
    extents[0].grains =
        std::make_shared<sparse_extent>(std::move(file), header, links.budget(), std::make_shared<grain_caches>());
    extents[0].length = extents[0].grains->size();
    if (d.create_type.empty()) d.create_type = header.flags & flag_compressed ? "streamOptimized" : "monolithicSparse";
    return open_with(std::move(d), std::move(extents), links);
}

std::unique_ptr<host_file> open_vmdk_descriptor(std::unique_ptr<host_file> file, const image_links& links) {
    if (file->size() > largest_descriptor) throw_damaged(format, "a descriptor file over 1 MiB");
    const auto text = read_bytes(*file, 0, static_cast<std::uint32_t>(file->size()), format, "descriptor");
    descriptor d = parse_descriptor(std::string(text.begin(), std::find(text.begin(), text.end(), 0)));
    std::vector<extent> extents;
    // A file listed on many lines is opened once, and its tables kept once.
    std::map<std::string, std::shared_ptr<host_file>> flat_files;
    std::map<std::string, std::shared_ptr<sparse_extent>> sparse_files;
    const auto caches = std::make_shared<grain_caches>();
    std::uint64_t start = 0;
    for (const descriptor::line& line : d.extents) {
        extent e;
        e.start = start;
        if (line.sectors > (1ull << 40))
            throw_damaged(format, "an extent of " + std::to_string(line.sectors) + " sectors");
        e.length = line.sectors * 512;
        if (line.type == "FLAT" || line.type == "VMFS") {
            e.kind = extent::flat;
            auto& file_of_extent = flat_files[line.file];
            if (!file_of_extent) file_of_extent = links.open_named(format, "extent", {line.file});
            e.file = file_of_extent;
            e.file_offset = line.offset * 512;
            if (line.offset > (1ull << 40) || e.file->size() < e.file_offset + e.length)
                throw_damaged(format, "the extent '" + line.file + "' holds " + std::to_string(e.file->size()) +
                                          " bytes, less than the " + std::to_string(e.file_offset + e.length) +
                                          " its line needs");
        } else if (line.type == "SPARSE" || line.type == "VMFSSPARSE") {
            e.kind = extent::sparse;
            auto& grains = sparse_files[line.file];
            if (!grains) {
                auto file_of_extent = links.open_named(format, "extent", {line.file});
                const sparse_header header = read_sparse_header(*file_of_extent);
                grains = std::make_shared<sparse_extent>(std::move(file_of_extent), header, links.budget(), caches);
            }
            e.grains = grains;
            if (e.grains->size() < e.length) throw_damaged(format, "a sparse extent smaller than its descriptor says");
        } else if (line.type == "ZERO") {
            e.kind = extent::zero;
        } else {
            throw_refused(format, "extents of type " + line.type);
        }
        start += e.length;
        if (e.length != 0) extents.push_back(std::move(e));
    }
    return open_with(std::move(d), std::move(extents), links);
}

}  // namespace container
