// ext2_file_reader: one opened inode of an ext2 volume, read at any position
// through its block map, its extent tree, or its inline data.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "disk/block_caching.h"
#include "disk/block_number.h"
#include "ext2/block_map.h"
#include "ext2/inode_extra.h"
#include "ext2/inode_image.h"
#include "ext2/extent_map.h"
#include "ext2/file_reader.h"
#include "ext2/inode_number.h"

class ext2_volume;

// Where an inode's content lies. Classic volumes know block maps only.
enum class content_layout { block_map, extents, inline_data };

// caching says whether data blocks go through the partition's block cache;
// index blocks always do.
class ext2_file_reader : public file_reader {
public:
    ext2_file_reader(ext2_volume& volume, block_caching caching);
    virtual ~ext2_file_reader();
    ext2_file_reader(const ext2_file_reader&) = delete;
    ext2_file_reader& operator=(const ext2_file_reader&) = delete;

    // Loads inode n (0: the root). Throws ext2fs::ext2fs_error for a number that
    // cannot be read, a failed device read, a damaged extent root or inline
    // data, and (modern volumes) a size beyond what the inode can map; the
    // reader then stays as it was.
    bool open(inode_number n);

    // Holes and uninitialised extents read as zeros. Throws
    // ext2fs::ext2fs_error for a block outside the volume, a damaged extent
    // node or a failed device read; what was copied before stays copied.
    void read(std::uint64_t position, std::uint64_t count, void* destination) override;

    bool is_directory() const override;

    // A run of bytes that the content does not map (holes, uninitialised
    // extents), which reads as zeros: [start, end).
    struct hole {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
    };
    // The first hole of at least min_bytes whole blocks (the last one may end
    // at the size) that starts at or after position and before start_limit;
    // none (start and end at start_limit) if there is no such hole. Throws as read.
    hole find_hole(std::uint64_t position, std::uint64_t start_limit, std::uint64_t min_bytes);

    // The volume block that holds logical block `logical` of the content; 0 for a
    // hole and for inline data. Throws as read.
    block_number block_of(std::uint32_t logical) {
        return layout_ == content_layout::inline_data ? block_number{} : map_block(logical);
    }

    // i_size, with i_size_high where the volume reads it.
    std::uint64_t size() const noexcept { return size_; }
    inode_number number() const noexcept { return number_; }
    const inode_image& inode() const noexcept { return inode_; }
    const inode_extra& extra() const noexcept { return extra_; }
    block_caching caching() const noexcept { return caching_; }
    content_layout layout() const noexcept { return layout_; }

private:
    block_number map_block(std::uint32_t logical);
    std::uint64_t hole_end(std::uint32_t logical, std::uint64_t limit);
    void read_cached(std::uint32_t logical, std::uint32_t first_offset, std::uint64_t n, std::uint8_t* out);
    void read_uncached(std::uint32_t logical, std::uint32_t first_offset, std::uint64_t n, std::uint8_t* out);
    void read_one_block(block_number b, block_caching caching);
    [[noreturn]] void fail_read(block_number first, std::uint64_t count) const;

    ext2_volume& volume_;
    block_caching caching_;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> data_buffer_;
    block_map map_;
    std::unique_ptr<extent_map> extents_;
    std::vector<std::uint8_t> inline_content_;
    content_layout layout_ = content_layout::block_map;
    inode_image inode_{};
    inode_extra extra_{};
    inode_number number_;
};
