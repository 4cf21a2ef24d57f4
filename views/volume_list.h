// volume_list: the mounted partitions shown to the user; a position is the
// partition index that items carry to reach their volume.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class mounted_volume;
class partition;

struct volume_entry {
    mounted_volume* volume;  // not owned: the disk list owns it through its partition
    std::string label;

    partition& owner() const;
};

class volume_list {
public:
    // Returns the new element's position.
    std::size_t append(volume_entry entry);

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    const volume_entry& operator[](std::size_t i) const { return entries_[i]; }
    // The entry a partition index names; null when it names none (an index read
    // from outside, or one from a list since rebuilt).
    const volume_entry* find(std::int32_t partition_index) const noexcept;
    // The volume a partition index names, for the copy engine's lookup; an index
    // that names none throws std::out_of_range.
    mounted_volume& volume_at(std::int32_t partition_index) const;
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }

private:
    std::vector<volume_entry> entries_;
};
