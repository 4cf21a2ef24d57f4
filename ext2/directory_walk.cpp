#include "ext2/directory_walk.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/ext2fs_error.h"
#include "ext2/directory_checksum.h"
#include "ext2/directory_record.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inline_data.h"
#include "ext2/inode_fields.h"

namespace {

// The directory's content, read through the cache as far as the walk has
// needed it and kept from the block of the record being read on: the walk only
// goes forward, so a directory of any size takes a block or two of memory. Each
// block is read once; a directory that maps one volume block twice is damaged
// (its records would be yielded again, and a few blocks could claim gigabytes).
class directory_content {
public:
    directory_content(ext2_file_reader& reader, const directory_block_checker& checker, std::uint32_t block_size)
        : reader_(reader), checker_(checker), block_size_(block_size) {}

    // Makes bytes [from, end) available, from never below an earlier from; end
    // is at most the size. Points at the byte at from.
    const std::uint8_t* bytes_at(std::uint64_t from, std::uint64_t end) {
        const std::uint64_t from_block = from / block_size_ * block_size_;
        if (from_block > start_) {
            const std::uint64_t dropped = std::min<std::uint64_t>(from_block - start_, bytes_.size());
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(dropped));
            start_ = from_block;
        }
        const std::uint64_t have_end = start_ + bytes_.size();
        if (end > have_end) {
            // Whole blocks at a time, so each block is read and checked once.
            const std::uint64_t rounded = (end + block_size_ - 1) / block_size_ * block_size_;
            const std::uint64_t want = std::min<std::uint64_t>(rounded, reader_.size());
            const std::size_t kept = bytes_.size();
            for (std::uint64_t at = have_end; at < want; at += block_size_) note_block(at);
            bytes_.resize(static_cast<std::size_t>(kept + (want - have_end)));
            try {
                std::uint8_t* fresh = bytes_.data() + kept;
                reader_.read(have_end, want - have_end, fresh);
                // have_end is a whole number of blocks: each block is checked once.
                std::uint64_t at = have_end;
                for (; at + block_size_ <= want; at += block_size_)
                    checker_.check(static_cast<std::uint32_t>(at / block_size_), fresh + (at - have_end));
                if (at < want) checker_.check_partial(static_cast<std::uint32_t>(at / block_size_), reader_.size());
            } catch (...) {
                bytes_.resize(kept);
                throw;
            }
        }
        return bytes_.data() + (from - start_);
    }

private:
    void note_block(std::uint64_t at) {
        const block_number block = reader_.block_of(static_cast<std::uint32_t>(at / block_size_));
        if (block.value != 0 && !blocks_seen_.insert(block.value).second)
            throw ext2fs::ext2fs_error("Directory inode " + to_string(reader_.number()) + " maps block " +
                                       to_string(block) + " twice");
    }

    ext2_file_reader& reader_;
    const directory_block_checker& checker_;
    std::uint32_t block_size_;
    std::uint64_t start_ = 0;  // the first byte kept
    std::vector<std::uint8_t> bytes_;
    std::unordered_set<std::uint64_t> blocks_seen_;
};

// Being noreturn, it ends each damage case of the walk's switch without a break.
[[noreturn]] void damaged_record(inode_number d, std::uint64_t position, const directory_record_header& r,
                                 const char* fault) {
    throw ext2fs::ext2fs_error("Damaged record in directory inode " + to_string(d) + " at byte " +
                               std::to_string(position) + " (rec_len " + std::to_string(r.rec_len) + ", name_len " +
                               std::to_string(r.name_len) + "): " + fault);
}

}  // namespace

bool directory_walk(ext2_volume& volume, inode_number d, const std::function<void(const directory_child&)>& child,
                    const std::function<bool()>& keep_going,
                    const std::function<bool(std::string_view)>& wanted) {
    ext2_file_reader reader(volume, block_caching::on);
    reader.open(d);
    if (!reader.is_directory()) return false;
    const inode_number self = reader.number();
    const std::uint64_t size = reader.size();
    if (size > volume.volume_bytes())
        throw ext2fs::ext2fs_error("Directory inode " + to_string(self) + " claims " + std::to_string(size) +
                                   " bytes, more than its volume holds");

    const directory_block_checker checker(volume, reader);
    directory_content content(reader, checker, volume.block_size());
    const std::uint32_t block_size = volume.block_size();
    // 16 bits cannot say 65536: the kernel stores a record spanning such a block as 0xFFFF (or 0).
    const bool whole_block_records = volume.capabilities().whole_block_records && block_size == 65536;
    // An inline directory names its parent first, without a record.
    const bool inline_layout = reader.layout() == content_layout::inline_data;
    std::uint64_t position = inline_layout ? inline_directory_header_size : 0;
    // Records in order; an inline directory's own two are in its header, not among them.
    std::uint64_t ordinal = inline_layout ? 2 : 0;
    while (position < size) {
        if (keep_going && !keep_going()) break;
        if (size - position < directory_record_header_size)
            throw ext2fs::ext2fs_error("Damaged record in directory inode " + to_string(self) + " at byte " +
                                       std::to_string(position) +
                                       ": the record header runs past the end of the directory");
        directory_record_header record =
            decode_directory_record(content.bytes_at(position, position + directory_record_header_size));
        if (whole_block_records && position % block_size == 0 && (record.rec_len == 0 || record.rec_len == 0xFFFF))
            record.rec_len = block_size;
        switch (check_directory_record(record, position, size)) {
            case record_damage::none: break;
            case record_damage::zero_length: damaged_record(self, position, record, "rec_len is 0");
            case record_damage::shorter_than_name:
                damaged_record(self, position, record, "rec_len does not reach past the name");
            case record_damage::past_end:
                damaged_record(self, position, record, "the record runs past the end of the directory");
        }
        if (record.inode != 0) {
            const std::uint8_t* name =
                content.bytes_at(position, position + directory_record_header_size + record.name_len) +
                directory_record_header_size;
            const std::string_view record_name(reinterpret_cast<const char*>(name), record.name_len);
            const bool dot = record_name == ".";
            const bool dot_dot = record_name == "..";
            const bool own_dot = ordinal == 0 && dot && record.inode == self.value;
            if (!own_dot && (dot || dot_dot || record.inode != self.value) && (!wanted || wanted(record_name))) {
                directory_child found{};
                found.inode_number = record.inode;
                if (!volume.read_inode(inode_number{record.inode}, found.inode.data(), &found.extra))
                    throw ext2fs::ext2fs_error("Can't read inode " + std::to_string(record.inode));
                const bool own_dot_dot = ordinal == 1 && dot_dot && inode_is_directory(found.inode);
                if (!own_dot_dot) {
                    found.name.assign(record_name);
                    found.stray_dot = dot || dot_dot;
                    child(found);
                }
            }
        }
        position += record.rec_len;
        ++ordinal;
    }
    return true;
}
