/*
 * Turns a raw tree block into a checked node and gives access to its keys, items and pointers.
 * Decoding verifies that the block is intact, is the one asked for and keeps within its own
 * bounds. The accessors compute positions from the index alone, so they need a successfully
 * decoded node and an index below its count.
 */
#include "btrfs/tree_node.h"

#include <cstring>

namespace btrfs {

bool tree_node::decode(std::vector<std::uint8_t> bytes, std::uint64_t logical, const superblock& super,
                       tree_node& node, std::string& why) {
    const std::uint8_t* b = bytes.data();
    std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    if (!checksum_matches(super.csum, b + 32, size - 32, b)) {
        why = "checksum mismatch";
        return false;
    }
    if (load_le64(b + 0x30) != logical) {
        why = "it names another address";
        return false;
    }
    if (std::memcmp(b + 0x20, super.metadata_fsid.data(), 16) != 0) {
        why = "it belongs to another file system";
        return false;
    }
    // From here on node is changed, so after a refusal it may be half filled and must not be used.
    node.generation_ = load_le64(b + 0x50);
    node.owner_ = load_le64(b + 0x58);
    node.count_ = load_le32(b + 0x60);
    node.level_ = b[0x64];
    if (node.level_ >= max_level) {
        why = "bad level";
        return false;
    }
    std::uint64_t room = size - header_size;
    // An empty leaf passes, an empty inner node does not. Counts are widened to 64 bits before
    // multiplying, so a huge one cannot wrap and slip under room.
    if (node.level_ == 0) {
        if (std::uint64_t{node.count_} * leaf_item_size > room) {
            why = "too many items";
            return false;
        }
        std::uint64_t headers_end = std::uint64_t{node.count_} * leaf_item_size;
        for (std::uint32_t i = 0; i < node.count_; ++i) {
            const std::uint8_t* p = b + header_size + i * leaf_item_size;
            std::uint64_t offset = load_le32(p + key_size), length = load_le32(p + key_size + 4);
            // Offsets count from the end of the header, where the item headers also start, so data
            // below headers_end would overlap them.
            if (offset < headers_end || offset + length > room) {
                why = "an item lies outside the leaf";
                return false;
            }
        }
    } else if (node.count_ == 0 || std::uint64_t{node.count_} * key_ptr_size > room) {
        why = "bad pointer count";
        return false;
    }
    // key_at reads bytes_ and level_, so both must be set before the order check. That check is
    // strict and refuses duplicate keys too.
    node.bytes_ = std::move(bytes);
    for (std::uint32_t i = 1; i < node.count_; ++i)
        if (!(node.key_at(i - 1) < node.key_at(i))) {
            why = "keys out of order";
            return false;
        }
    return true;
}

// Both layouts begin with the key and differ only in stride.
key tree_node::key_at(std::uint32_t i) const {
    std::uint32_t stride = level_ == 0 ? leaf_item_size : key_ptr_size;
    return load_key(bytes_.data() + header_size + i * stride);
}

leaf_item tree_node::item(std::uint32_t i) const {
    const std::uint8_t* p = bytes_.data() + header_size + i * leaf_item_size;
    return leaf_item{load_key(p), load_le32(p + key_size), load_le32(p + key_size + 4)};
}

key_pointer tree_node::pointer(std::uint32_t i) const {
    const std::uint8_t* p = bytes_.data() + header_size + i * key_ptr_size;
    return key_pointer{load_key(p), load_le64(p + key_size), load_le64(p + key_size + 8)};
}

}  // namespace btrfs
