// mounted_volume: what any read-only file system offers the rest of the program.
// A file system's mount makes one on its partition; the copy, the views and the
// console tool browse and read through it alone.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/program_mode.h"
#include "disk/block_caching.h"
#include "disk/file_system.h"
#include "volume/volume_facts.h"
#include "volume/volume_file.h"
#include "volume/volume_item.h"

class partition;

class mounted_volume : public file_system {
public:
    using file_system::file_system;

    // The root folder, named "".
    virtual volume_item root() = 0;

    // The item of that id read again, named ""; for an item kept from a listing
    // whose facts may have moved on. Throws as list.
    virtual volume_item read_item(item_id id) = 0;

    // Visits folder's children in the file system's order, without "." and
    // "..". keep_going, if given, is asked before each; false ends the listing
    // there. False, visiting nothing, when folder is not a folder. Throws
    // ext2fs::ext2fs_error (or its family) for damage; children visited stay visited.
    virtual bool list(item_id folder, const std::function<void(const volume_item&)>& child,
                      const std::function<bool()>& keep_going = {}) = 0;

    // The child of folder called name, matched as the file system matches names
    // (a case-insensitive folder without regard to case, the name as stored
    // winning), or none. is_folder tells whether folder is a folder at all.
    // Throws as list.
    virtual std::optional<volume_item> look_up(item_id folder, const std::string& name, bool& is_folder) = 0;

    // Opens a file for reads; caching says whether its data goes through the
    // partition's block cache. Throws as list.
    virtual std::unique_ptr<volume_file> open(item_id file, block_caching caching) = 0;

    // A symbolic link's target bytes, at most 4096 of them. Throws as list.
    virtual std::string link_target(item_id link) = 0;

    virtual volume_facts facts() const = 0;

    // The kind of facts() as a partition's type text shows it: "ext4", "XFS", "Btrfs".
    std::string kind_name() const override;

    // Classic for a volume read as the first release read it: sizes and times
    // in 32 bits, and shown so.
    virtual program_mode read_mode() const noexcept = 0;

    // One line each for the user about how the volume is read (a journal
    // replayed in memory, say); empty for most volumes.
    virtual std::vector<std::string> warnings() const = 0;

    // What the volume shows falls short of what Linux would show of it (a
    // journal replayed less far than Linux replays it); a warning says how.
    virtual bool read_short_of_linux() const noexcept { return false; }
};

// The volume mounted on the partition; none for a refused or missing one.
mounted_volume* volume_of(const partition& owner) noexcept;
