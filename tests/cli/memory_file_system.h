// memory_file_system: a small read-only file system whose tree lives in memory,
// mounted on any partition that starts with its magic. It goes through the mount
// registry and the volume interface only, as a new file system would.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "volume/mount_registry.h"
#include "volume/mounted_volume.h"

inline constexpr char memory_file_system_magic[] = "FENNMEM1";

struct memory_node {
    volume_item item;
    std::string data;              // a file's bytes, holes as zeros
    std::vector<byte_run> holes;   // a file's holes
    std::string target;            // a link's
    std::vector<std::uint64_t> children;  // a folder's, by node number
};

class memory_volume final : public mounted_volume {
public:
    memory_volume(partition& owner, std::map<std::uint64_t, memory_node> nodes);

    volume_item root() override { return read_item(root_id); }
    volume_item read_item(item_id id) override;
    bool list(item_id folder, const std::function<void(const volume_item&)>& child,
              const std::function<bool()>& keep_going = {}) override;
    std::optional<volume_item> look_up(item_id folder, const std::string& name, bool& is_folder) override;
    std::unique_ptr<volume_file> open(item_id file, block_caching caching) override;
    std::string link_target(item_id link) override;
    volume_facts facts() const override;
    program_mode read_mode() const noexcept override { return program_mode::modern; }
    std::vector<std::string> warnings() const override { return {"read from memory"}; }

    // Ids with both halves used, as a subvolume and an inode number.
    static constexpr std::uint64_t subvolume = 5;
    static constexpr item_id root_id{subvolume, 256};

private:
    const memory_node& node(item_id id) const;

    std::map<std::uint64_t, memory_node> nodes_;
};

// The tree every test mounts: a root with a file, a sparse file, a link and a
// folder holding a file and a name that is not UTF-8.
std::map<std::uint64_t, memory_node> sample_memory_tree();

// The registration, recognising the magic at the partition's start.
file_system_registration memory_file_system_registration();

// A drive image of one partition holding the magic.
std::vector<std::uint8_t> memory_file_system_image();
