// volume_list: the ext2 partitions shown to the user; a position is the
// partition index that items carry to reach their volume.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class ext2_volume;
class partition;

struct volume_entry {
    ext2_volume* volume;  // not owned: the disk list owns it through its partition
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
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }

private:
    std::vector<volume_entry> entries_;
};
