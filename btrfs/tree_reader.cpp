/*
 * Looks up keys in Btrfs trees, walking from a root down to the leaves. Blocks come from a cache
 * guarded by a mutex, or are read copy by copy until one passes the checks. On the way down each
 * parent hands on its pointer's key and generation, with the next key as an upper bound, so an
 * intact block that is stale or misplaced is caught. A block with no good copy ends the search
 * with a btrfs_error.
 */
#include "btrfs/tree_reader.h"

#include <sstream>

#include "btrfs/btrfs_error.h"

namespace btrfs {

namespace {

// Reaching this count empties the whole cache; nodes still in use live on through their shared
// pointers.
constexpr std::size_t cached_nodes = 4096;

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

}  // namespace

tree_reader::node_ptr tree_reader::node(std::uint64_t logical, int level, std::uint64_t generation,
                                        const key* first, const key* limit) const {
    // Keys in a node ascend, so testing the first and the last covers them all. A null first or
    // limit, as for a root, or generation 0 turns that comparison off.
    auto fits = [&](const tree_node& n) {
        return n.level() == level && (generation == 0 || n.generation() == generation) &&
               (!first || (n.count() > 0 && n.key_at(0) == *first)) &&
               (!limit || n.count() == 0 || n.key_at(n.count() - 1) < *limit);
    };
    {
        // The lock covers the lookup but not the device reads, so two threads may load the same
        // block; the later one replaces the entry.
        std::lock_guard lock(mutex_);
        auto hit = cache_.find(logical);
        if (hit != cache_.end() && fits(*hit->second)) return hit->second;
    }
    std::string why = "it is not mapped to any device";
    int copies = reader_.copies(logical);
    for (int mirror = 0; mirror < copies; ++mirror) {
        std::vector<std::uint8_t> bytes(super_.nodesize);
        if (!reader_.read(logical, bytes.data(), bytes.size(), mirror)) {
            why = "it cannot be read";
            continue;
        }
        auto n = std::make_shared<tree_node>();
        if (!tree_node::decode(std::move(bytes), logical, super_, *n, why)) continue;
        if (!fits(*n)) {
            why = "its level, generation or first key is not the one its parent gives";
            continue;
        }
        std::lock_guard lock(mutex_);
        if (cache_.size() >= cached_nodes) cache_.clear();
        cache_[logical] = n;
        return n;
    }
    throw btrfs_error("the metadata block at " + hex(logical) + " is damaged (" + why + ")" +
                      (copies > 1 ? " in every copy" : ""));
}

// Returns false to end the whole walk, either because a key passed max or because visit asked to
// stop.
bool tree_reader::visit_node(const node_ptr& n, const key* limit, const key& min, const key& max,
                             const std::function<bool(const key&, const std::uint8_t*, std::uint32_t)>& visit) const {
    std::uint32_t count = n->count();
    if (n->level() == 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            leaf_item item = n->item(i);
            if (item.k < min) continue;
            if (max < item.k) return false;
            if (!visit(item.k, n->data(item), item.size)) return false;
        }
        return true;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        key_pointer p = n->pointer(i);
        if (max < p.k) return false;
        std::optional<key> next;
        if (i + 1 < count) next = n->key_at(i + 1);
        // The child's keys all lie below next. With pointers 10, 20, 30 and min 20, child 10 is
        // skipped and child 20 is entered.
        if (next && *next <= min) continue;
        node_ptr child = node(p.blockptr, n->level() - 1, p.generation, &p.k, next ? &*next : limit);
        if (!visit_node(child, next ? &*next : limit, min, max, visit)) return false;
    }
    return true;
}

void tree_reader::visit(const tree_root& root, const key& min, const key& max,
                        const std::function<bool(const key&, const std::uint8_t*, std::uint32_t)>& visit) const {
    visit_node(node(root.bytenr, root.level, root.generation, nullptr, nullptr), nullptr, min, max, visit);
}

std::optional<found_item> tree_reader::last_at_or_before(const tree_root& root, const key& target) const {
    node_ptr n = node(root.bytenr, root.level, root.generation, nullptr, nullptr);
    std::optional<key> limit;
    auto last_at_or_before_in = [&](const tree_node& in) {
        // The count itself stands for none: with keys 10, 20, 30, target 25 picks 1, while target
        // 5 leaves 3.
        std::uint32_t pick = in.count();
        for (std::uint32_t i = 0; i < in.count() && in.key_at(i) <= target; ++i) pick = i;
        return pick;
    };
    while (n->level() > 0) {
        std::uint32_t pick = last_at_or_before_in(*n);
        if (pick == n->count()) return std::nullopt;
        key_pointer p = n->pointer(pick);
        // On a node's last pointer the limit from further up still holds, so it is kept.
        if (pick + 1 < n->count()) limit = n->key_at(pick + 1);
        n = node(p.blockptr, n->level() - 1, p.generation, &p.k, limit ? &*limit : nullptr);
    }
    std::uint32_t pick = last_at_or_before_in(*n);
    if (pick == n->count()) return std::nullopt;
    leaf_item item = n->item(pick);
    // The bytes are copied, so the result does not depend on the node staying in memory.
    return found_item{item.k, std::vector<std::uint8_t>(n->data(item), n->data(item) + item.size)};
}

std::optional<found_item> tree_reader::find(const tree_root& root, const key& target) const {
    auto found = last_at_or_before(root, target);
    if (found && found->k == target) return found;
    return std::nullopt;
}

}  // namespace btrfs
