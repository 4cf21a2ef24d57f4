// partition: one Linux partition as a bounded, read-only device of its own,
// with its block cache and its file system.
//
// A partition is made from values and a source of bytes, not from its drive:
// physical_disk gives it labels from its layout and a device_partition_bytes.
// Another source (a logical volume whose extents lie on several drives, say)
// makes its own partition_bytes and partition_labels and constructs a partition
// with the same file_system_factory; the file system sees no difference. A layer
// under the block cache (replayed journal blocks over the device's) goes in
// with layer_bytes, from the mount itself if need be.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "disk/block_cache.h"
#include "disk/block_caching.h"
#include "disk/block_number.h"
#include "disk/drive_number.h"
#include "disk/file_system.h"
#include "disk/partition_bytes.h"

// What the partition shows of itself in lists, labels and property pages.
struct partition_labels {
    std::uint32_t type = 0;    // the boot record's type byte, 0x83 for every Linux partition
    std::uint32_t number = 0;  // as the system numbers the partitions of its drive
    drive_number drive;
    std::string type_name;
    std::string location;  // the system's device name, "\Device\Harddisk0\Partition1"
    // The label in lists and ITEMs; when empty, "Harddisk0_Partition1" from drive and number.
    std::string name;
    // What the layout says the partition is, in modern mode: its GPT type's
    // name, "LVM logical volume"; empty for an MBR partition, whose type_name
    // is all it shows.
    std::string layout_type;
};

// The label a partition of these labels gets: name, else "Harddisk0_Partition1".
std::string partition_label_of(const partition_labels& labels);

// Makes the layer to put over the bytes under it; the layer keeps their size.
using partition_bytes_layer = std::function<std::unique_ptr<partition_bytes>(std::unique_ptr<partition_bytes> under)>;

class partition {
public:
    // Mounts the partition's file system with mount; lets its errors through.
    partition(partition_labels labels, std::unique_ptr<partition_bytes> bytes, const file_system_factory& mount);
    virtual ~partition();
    partition(const partition&) = delete;
    partition& operator=(const partition&) = delete;

    // Whole sectors straight from the source; false for a range outside the partition.
    bool read(std::int64_t offset, void* buffer, std::uint32_t length);

    // Whole blocks from first on (of the size set below), through the block
    // cache or straight from the source; false past the partition's end.
    // Threads may read at once when the source allows it; the cache is theirs
    // one at a time.
    bool read_blocks(block_number first, void* buffer, std::uint32_t length, block_caching caching);

    // Called once by the file system while it mounts: makes the 1 MiB cache.
    void set_block_size(std::uint32_t block_size);

    // Puts a layer over the bytes read so far; the cache starts empty again.
    void layer_bytes(const partition_bytes_layer& make_layer);

    file_system* fs() const noexcept { return file_system_.get(); }
    std::int64_t size() const noexcept { return bytes_->size(); }
    std::uint32_t type() const noexcept { return labels_.type; }
    std::uint32_t number() const noexcept { return labels_.number; }
    ::drive_number drive() const noexcept { return labels_.drive; }
    const std::string& type_name() const noexcept { return labels_.type_name; }
    // The type lists and property pages show: the layout's type and the file
    // system the mount found ("Linux home, ext4"), or type_name.
    const std::string& shown_type() const noexcept { return shown_type_; }
    const std::string& location() const noexcept { return labels_.location; }
    const std::string& name() const noexcept { return name_; }
    std::uint32_t block_size() const noexcept { return block_size_; }
    std::uint32_t sector_size() const noexcept { return bytes_->sector_size(); }
    block_cache* cache() const noexcept { return cache_.get(); }

private:
    // Under the cache's lock: a cached block copied out (false if not held), a read one kept.
    bool copy_cached(block_number b, std::uint8_t* out, std::uint32_t length);
    void keep_cached(block_number b, const std::uint8_t* block);

    partition_labels labels_;
    std::string name_;
    std::string shown_type_;
    std::unique_ptr<partition_bytes> bytes_;
    std::unique_ptr<file_system> file_system_;
    std::uint32_t block_size_ = 0;
    std::mutex cache_mutex_;
    std::unique_ptr<block_cache> cache_;
};
