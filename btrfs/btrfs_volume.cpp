/*
 * Reads a Btrfs file system's metadata from its devices and answers questions about inodes,
 * folders and subvolumes. The constructor works in a fixed order, superblocks, system chunks,
 * chunk tree, then root tree, because the addresses of a later step resolve through the chunks of
 * an earlier one. After that, a query finds its tree's root with subvolume_root() and looks items
 * up there by key. Field offsets are fixed by the disk format, so an item's size is checked before
 * its fields are read. Only the cache of tree roots changes after construction, and a mutex guards
 * it.
 */
#include "btrfs/btrfs_volume.h"

#include <cstdio>
#include <cstring>

#include <gcrypt.h>
#include <lzo/lzo1x.h>

#include "base/crc32.h"
#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_file.h"

namespace btrfs {

namespace {

constexpr std::uint32_t inode_item_size = 160;
constexpr std::uint32_t root_item_minimum = 239;
// A 17-byte key, 8 bytes of transaction id, two 2-byte lengths and a type byte; the name follows.
constexpr std::uint32_t dir_item_header = 30;
constexpr std::uint32_t dev_item_size = 98;
// The offset is the last part of a key's order, so this bounds a range or a backward search over
// one object's items of one type.
constexpr key last_key_of(std::uint64_t objectid, std::uint8_t type) { return {objectid, type, ~0ull}; }

timestamp load_time(const std::uint8_t* p) {
    return {static_cast<std::int64_t>(load_le64(p)), load_le32(p + 8)};
}

struct member {
    partition_bytes* bytes;
    superblock super;
};

}  // namespace

btrfs_volume::btrfs_volume(const std::vector<partition_bytes*>& devices) {
    std::vector<member> found;
    for (partition_bytes* device : devices)
        if (auto super = read_superblock(*device)) found.push_back({device, *super});
    if (found.empty()) throw btrfs_error("no valid Btrfs superblock was found");
    // The highest generation is the latest commit, so its superblock describes the volume; on a
    // tie the first device given is kept.
    const member* newest = &found[0];
    for (const member& m : found)
        if (m.super.generation > newest->super.generation) newest = &m;
    super_ = newest->super;
    if (std::uint64_t unknown = super_.incompat_flags & ~incompat::known) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(unknown));
        throw btrfs_error("the Btrfs volume uses features this reader does not know (incompat " + std::string(text) +
                          ")");
    }
    // libgcrypt wants this call before its other functions; the crc32c and xxhash64 kinds do not
    // use it.
    if (super_.csum == checksum_kind::sha256 || super_.csum == checksum_kind::blake2b) gcry_check_version(nullptr);
    if (lzo_init() != LZO_E_OK) throw btrfs_error("lzo cannot be started");

    std::map<std::uint64_t, partition_bytes*> members;
    std::map<std::uint64_t, uuid> member_uuids;
    for (const member& m : found) {
        if (m.super.fsid != super_.fsid || members.count(m.super.devid)) continue;
        members[m.super.devid] = m.bytes;
        member_uuids[m.super.devid] = m.super.dev_uuid;
    }

    chunks_.add_system_chunks(super_.sys_chunk_array);
    logical_ = std::make_unique<logical_reader>(chunks_, members);
    trees_ = std::make_unique<tree_reader>(super_, *logical_);

    // The chunk tree maps the rest; it is read through the system chunks alone.
    std::vector<chunk> more;
    std::map<std::uint64_t, uuid> named_devices;
    tree_root chunk_root{super_.chunk_root, super_.chunk_root_level, super_.chunk_root_generation};
    // Device items sort before chunk items, so one walk over this key range gathers both.
    trees_->visit(chunk_root, key{1, item::dev, 0}, last_key_of(first_chunk_objectid, item::chunk),
                  [&](const key& k, const std::uint8_t* data, std::uint32_t size) {
                      if (k.objectid == 1 && k.type == item::dev && size >= dev_item_size) {
                          uuid id;
                          std::memcpy(id.data(), data + 66, 16);
                          named_devices[load_le64(data)] = id;
                      } else if (k.objectid == first_chunk_objectid && k.type == item::chunk) {
                          // Set aside until the walk ends, so the chunk map does not change while
                          // the walk runs.
                          more.push_back(decode_chunk(k.offset, data, size));
                      }
                      return true;
                  });
    std::map<std::uint64_t, partition_bytes*> checked;
    // A device counts only if its uuid matches the one the chunk tree records for its id. One that
    // carries id 2 but another uuid is treated as missing, so its bytes are not mixed into the
    // volume.
    for (auto& [devid, id] : named_devices) {
        auto given = members.find(devid);
        if (given != members.end() && member_uuids[devid] == id)
            checked[devid] = given->second;
        else
            missing_.push_back(devid);
    }
    if (named_devices.empty()) checked = members;
    for (chunk& c : more) chunks_.add(std::move(c));
    // Both readers are rebuilt, the tree reader second because it is made from the new logical
    // reader; the first pair was given devices not yet checked.
    logical_ = std::make_unique<logical_reader>(chunks_, checked);
    trees_ = std::make_unique<tree_reader>(super_, *logical_);

    root_tree_ = {super_.root, super_.root_level, super_.generation};
    csum_root_ = subvolume_root(tree_id::csum);
    // Called for its effect: it throws if the top level has no usable root item, and otherwise
    // leaves the root in the cache.
    subvolume_root(tree_id::top_subvolume);
    for (std::uint64_t devid : missing_)
        warnings_.push_back("device " + std::to_string(devid) + " of the Btrfs volume " + name() +
                            " is missing: what it holds is read from the copies on the other devices, "
                            "where the volume keeps them");
    if (super_.log_root != 0)
        warnings_.push_back("the Btrfs volume " + name() +
                            " holds an fsync log that is not replayed: what was written just before it was "
                            "last in use may be missing");
}

btrfs_volume::~btrfs_volume() = default;

std::string btrfs_volume::name() const {
    return super_.label.empty() ? uuid_text(super_.fsid) : "'" + super_.label + "' (" + uuid_text(super_.fsid) + ")";
}

tree_root btrfs_volume::subvolume_root(std::uint64_t tree) const {
    {
        std::lock_guard lock(roots_mutex_);
        auto known = roots_.find(tree);
        if (known != roots_.end()) return known->second;
    }
    // The lock is not held during the read, so two threads may read the same root and store it one
    // after the other. The key's offset is not known beforehand, hence the search backward from
    // the highest one; the checks below reject a neighbour's item.
    auto found = trees_->last_at_or_before(root_tree_, last_key_of(tree, item::root));
    if (!found || found->k.objectid != tree || found->k.type != item::root || found->data.size() < root_item_minimum)
        throw btrfs_error("tree " + std::to_string(tree) + " of the Btrfs volume is missing from its root tree");
    const std::uint8_t* r = found->data.data();
    // The root item opens with a 160-byte inode item; the generation, the root folder's inode at
    // 168 and the tree's address follow it.
    tree_root root{load_le64(r + 176), r[238], load_le64(r + 160)};
    if (root.level >= max_level) throw btrfs_error("the root item of tree " + std::to_string(tree) + " is damaged");
    std::lock_guard lock(roots_mutex_);
    roots_[tree] = root;
    return root;
}

inode_info btrfs_volume::stat(inode_ref ref) const {
    inode_info info;
    // This placeholder folder has no inode item in a tree, so its attributes are made up here: an
    // empty folder with mode 0755.
    if (ref.inode == empty_subvolume_dir) {
        info.mode = 040755;
        info.nlink = 1;
        return info;
    }
    auto found = trees_->find(subvolume_root(ref.tree), key{ref.inode, item::inode, 0});
    if (!found || found->data.size() < inode_item_size)
        throw btrfs_error("inode " + std::to_string(ref.inode) + " of subvolume " + std::to_string(ref.tree) +
                          " is missing");
    const std::uint8_t* p = found->data.data();
    info.size = load_le64(p + 16);
    info.nbytes = load_le64(p + 24);
    info.nlink = load_le32(p + 40);
    info.uid = load_le32(p + 44);
    info.gid = load_le32(p + 48);
    info.mode = load_le32(p + 52);
    info.rdev = load_le64(p + 56);
    info.flags = load_le64(p + 64);
    info.atime = load_time(p + 112);
    info.ctime = load_time(p + 124);
    info.mtime = load_time(p + 136);
    info.otime = load_time(p + 148);
    return info;
}

std::optional<dir_entry> btrfs_volume::entry_from(inode_ref dir, const std::uint8_t* item, std::uint32_t size,
                                                  std::uint32_t& used) const {
    if (size < dir_item_header) throw btrfs_error("a folder entry of the Btrfs volume is damaged");
    key location = load_key(item);
    std::uint32_t data_length = load_le16(item + 25), name_length = load_le16(item + 27);
    // Both lengths are 16-bit, so the sum cannot overflow. used is set before a subvolume can be
    // skipped, so a caller walking packed entries can step over one that returned nothing; damage
    // throws instead.
    used = dir_item_header + name_length + data_length;
    if (used > size || name_length == 0 || name_length > 255)
        throw btrfs_error("a folder entry of the Btrfs volume is damaged");
    dir_entry entry;
    entry.name.assign(reinterpret_cast<const char*>(item + dir_item_header), name_length);
    entry.type = item[29] <= 7 ? static_cast<file_type>(item[29]) : file_type::unknown;
    if (location.type == item::root) {
        std::uint64_t child = location.objectid;
        if (child < tree_id::first_subvolume || child > tree_id::last_subvolume)
            throw btrfs_error("a folder entry of the Btrfs volume names a tree that is no subvolume");
        entry.type = file_type::directory;
        entry.subvolume = true;
        // A snapshot keeps its source's entry of a nested subvolume, but no reference to it.
        auto reference = trees_->find(root_tree_, key{dir.tree, item::root_ref, child});
        // The reference begins with the inode of the folder holding the subvolume. If it names
        // another folder than dir, this entry is a leftover copy and shows as an empty folder.
        if (!reference || reference->data.size() < 8 || load_le64(reference->data.data()) != dir.inode) {
            entry.target = {child, empty_subvolume_dir};
            return entry;
        }
        auto root_item = trees_->last_at_or_before(root_tree_, last_key_of(child, item::root));
        if (!root_item || root_item->k.objectid != child || root_item->k.type != item::root ||
            root_item->data.size() < root_item_minimum)
            return std::nullopt;  // a subvolume being deleted
        entry.target = {child, load_le64(root_item->data.data() + 168)};
        return entry;
    }
    if (location.type != item::inode) throw btrfs_error("a folder entry of the Btrfs volume is damaged");
    entry.target = {dir.tree, location.objectid};
    return entry;
}

std::vector<dir_entry> btrfs_volume::list(inode_ref dir) const {
    std::vector<dir_entry> entries;
    if (dir.inode == empty_subvolume_dir) return entries;
    trees_->visit(subvolume_root(dir.tree), key{dir.inode, item::dir_index, 0}, last_key_of(dir.inode, item::dir_index),
                  [&](const key&, const std::uint8_t* data, std::uint32_t size) {
                      std::uint32_t used = 0;
                      if (auto entry = entry_from(dir, data, size, used)) entries.push_back(std::move(*entry));
                      return true;
                  });
    return entries;
}

std::optional<dir_entry> btrfs_volume::lookup(inode_ref dir, std::string_view name) const {
    if (dir.inode == empty_subvolume_dir || name.empty()) return std::nullopt;
    // Btrfs seeds the name hash with ~1 and does not invert the result, unlike the block checksum;
    // either change would make lookups miss.
    std::uint64_t hash = crc32c(~1u, name.data(), name.size());
    auto found = trees_->find(subvolume_root(dir.tree), key{dir.inode, item::dir_item, hash});
    if (!found) return std::nullopt;
    // Names of the same hash share one item.
    std::uint32_t at = 0;
    // entry_from throws on a truncated entry, and an accepted one takes at least 31 bytes, so the
    // loop moves forward and ends.
    while (at < found->data.size()) {
        std::uint32_t used = 0;
        auto entry = entry_from(dir, found->data.data() + at, static_cast<std::uint32_t>(found->data.size() - at), used);
        if (entry && entry->name == name) return entry;
        at += used;
    }
    return std::nullopt;
}

std::string btrfs_volume::read_link(inode_ref ref) const {
    inode_info info = stat(ref);
    // Checked before the buffer is allocated, so a damaged size cannot ask for a huge one.
    if (info.size > 4095) throw btrfs_error("a link of the Btrfs volume is longer than a link can be");
    btrfs_file file(*this, ref, info);
    std::string target(info.size, '\0');
    file.read(0, target.data(), target.size());
    return target;
}

std::uint64_t btrfs_volume::default_subvolume() const {
    const std::string name = "default";
    // The root tree's own folder has an entry named default whose location is the chosen
    // subvolume. The name is compared as well, as another name may share its hash.
    auto found = trees_->find(root_tree_, key{tree_id::root_tree_dir, item::dir_item, crc32c(~1u, name.data(), name.size())});
    if (!found || found->data.size() < dir_item_header + name.size() ||
        std::string_view(reinterpret_cast<const char*>(found->data.data() + dir_item_header), name.size()) != name)
        return tree_id::top_subvolume;
    std::uint64_t id = load_le64(found->data.data());
    return id == 0 ? tree_id::top_subvolume : id;
}

std::string btrfs_volume::subvolume_path(std::uint64_t tree) const {
    // The path grows from its end. For @/home, home is put in first, then the climb reaches its
    // parent tree @ and puts that in front, and the loop stops at the top level.
    std::string path;
    auto prepend = [&](std::string_view name) { path = path.empty() ? std::string(name) : std::string(name) + "/" + path; };
    // Each step climbs one subvolume; a chain longer than there can be is damage.
    for (int depth = 0; tree != tree_id::top_subvolume; ++depth) {
        if (depth > 1000) throw btrfs_error("the subvolumes of the Btrfs volume refer to each other in a circle");
        // The back reference's key offset is the parent tree; its data holds the folder's inode, a
        // sequence number, the name's length at 16 and the name at 18.
        auto back = trees_->last_at_or_before(root_tree_, last_key_of(tree, item::root_backref));
        if (!back || back->k.objectid != tree || back->k.type != item::root_backref || back->data.size() < 18)
            throw btrfs_error("subvolume " + std::to_string(tree) + " of the Btrfs volume has no place");
        const std::uint8_t* r = back->data.data();
        std::uint64_t parent = back->k.offset, dir = load_le64(r);
        std::uint16_t length = load_le16(r + 16);
        if (back->data.size() < 18u + length) throw btrfs_error("a subvolume reference of the Btrfs volume is damaged");
        prepend(std::string_view(reinterpret_cast<const char*>(r + 18), length));
        // The folders between the parent's root and the subvolume, by their references.
        tree_root parent_root = subvolume_root(parent);
        for (int steps = 0; dir != first_inode; ++steps) {
            if (steps > 4096) throw btrfs_error("the folders of the Btrfs volume refer to each other in a circle");
            // An inode reference's key offset is the parent folder, so taking it as dir moves one
            // level up. The climb ends at first_inode, the tree's root folder, whose name comes
            // from the subvolume reference.
            auto ref = trees_->last_at_or_before(parent_root, last_key_of(dir, item::inode_ref));
            if (!ref || ref->k.objectid != dir || ref->k.type != item::inode_ref || ref->data.size() < 10)
                throw btrfs_error("a folder of the Btrfs volume has no place");
            std::uint16_t name_length = load_le16(ref->data.data() + 8);
            if (ref->data.size() < 10u + name_length) throw btrfs_error("a folder reference of the Btrfs volume is damaged");
            prepend(std::string_view(reinterpret_cast<const char*>(ref->data.data() + 10), name_length));
            dir = ref->k.offset;
        }
        tree = parent;
    }
    return path;
}

std::unique_ptr<btrfs_file> btrfs_volume::open_file(inode_ref ref) const {
    return std::make_unique<btrfs_file>(*this, ref, stat(ref));
}

}  // namespace btrfs
