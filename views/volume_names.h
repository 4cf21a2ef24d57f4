// volume_names: what modern mode's window calls a volume, as Explorer names
// drives: its label with its size and kind, and its type by what it is. The
// "Harddisk0_Partition1" label stays the volume's name in item paths.
#pragma once
#include <cstdint>
#include <string>

struct volume_entry;

// "25 GB", "1.5 GB", "512 MB": at most one decimal, none from ten units up.
std::string rounded_size_text(std::uint64_t bytes);

// "data (25 GB ext4)", or "ext4 volume (25 GB)" without a label. The label's
// bytes pass unchanged; the window shows them as it shows names.
std::string volume_display_name(const std::string& label, std::uint64_t size, const std::string& kind);
std::string volume_display_name(const volume_entry& entry);

// "ext4 file system", "XFS file system", "LVM logical volume", "LUKS2 encrypted volume".
std::string volume_type_text(const volume_entry& entry);
