#include "disk/partition.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t cache_bytes = 1048576;

}  // namespace

std::string partition_label_of(const partition_labels& labels) {
    if (!labels.name.empty()) return labels.name;
    char text[96];
    std::snprintf(text, sizeof text, "Harddisk%u_Partition%u", unsigned{labels.drive.value}, labels.number);
    return text;
}

partition::partition(partition_labels labels, std::unique_ptr<partition_bytes> bytes, const file_system_factory& mount)
    : labels_(std::move(labels)), name_(partition_label_of(labels_)), bytes_(std::move(bytes)) {
    file_system_ = mount(*this);
    shown_type_ = labels_.type_name;
    if (!labels_.layout_type.empty()) {
        const std::string kind = file_system_ ? file_system_->kind_name() : std::string();
        shown_type_ = kind.empty() ? labels_.layout_type : labels_.layout_type + ", " + kind;
    }
}

partition::~partition() {
    // The file system may still read while it goes.
    file_system_.reset();
    cache_.reset();
    bytes_.reset();
}

bool partition::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (offset < 0) return false;
    if (offset + static_cast<std::int64_t>(length) > bytes_->size()) return false;
    return bytes_->read(offset, buffer, length);
}

bool partition::read_blocks(block_number first, void* buffer, std::uint32_t length, block_caching caching) {
    if (block_size_ == 0 || first.value > static_cast<std::uint64_t>(INT64_MAX) / block_size_) return false;
    auto offset = static_cast<std::int64_t>(first.value * block_size_);
    if (caching == block_caching::off || !cache_) return read(offset, buffer, length);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t remaining = length;
    std::vector<std::uint8_t> part;  // the whole of a block only partly asked for
    for (block_number b = first; remaining > 0; ++b.value) {
        const std::uint32_t chunk = remaining < block_size_ ? remaining : block_size_;
        if (!copy_cached(b, out, chunk)) {
            // Read outside the lock, so that one miss holds up no reader of
            // another block; two readers missing one block both read it.
            std::uint8_t* block = out;
            if (chunk < block_size_) {
                part.resize(block_size_);
                block = part.data();
            }
            if (!read(offset, block, block_size_)) return false;
            if (block != out) std::memcpy(out, block, chunk);
            keep_cached(b, block);
        }
        offset += block_size_;
        out += chunk;
        remaining -= chunk;
    }
    return true;
}

bool partition::copy_cached(block_number b, std::uint8_t* out, std::uint32_t length) {
    const std::lock_guard lock(cache_mutex_);
    if (!cache_->contains(b)) return false;
    std::memcpy(out, cache_->get(b), length);
    return true;
}

void partition::keep_cached(block_number b, const std::uint8_t* block) {
    const std::lock_guard lock(cache_mutex_);
    std::memcpy(cache_->get(b), block, block_size_);
}

void partition::set_block_size(std::uint32_t block_size) {
    block_size_ = block_size;
    // A size that leaves the cache without a slot never gets one; the file
    // system refuses such a volume before it reads a block.
    if (block_size == 0 || block_size > cache_bytes) return;
    cache_ = std::make_unique<block_cache>(block_size, cache_bytes / block_size);
}

void partition::layer_bytes(const partition_bytes_layer& make_layer) {
    bytes_ = make_layer(std::move(bytes_));
    // Blocks cached from below the layer may be the ones it changes.
    if (cache_) cache_ = std::make_unique<block_cache>(block_size_, cache_->slot_count());
}
