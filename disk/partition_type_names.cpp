/*
 * Looks a partition type up in a fixed table of names, row by row from the top.
 */
#include "disk/partition_type_names.h"

const partition_type_name partition_type_names[13] = {
    {0x00, "Empty"},
    {0x01, "DOS 12-bit FAT"},
    {0x04, "DOS 16-bit FAT (up to 32M)"},
    {0x05, "DOS 3.3+ extended partition"},
    {0x06, "DOS 3.31+ Large File System (16-bit FAT, over 32M)"},
    {0x07, "Windows NT NTFS"},
    {0x80, "Minix v1.1 - 1.4a"},
    {0x81, "Minix v1.4b+"},
    {0x81, "Linux"},
    {0x82, "Linux Swap partition"},
    {0x83, "Linux native file system (ext2fs/xiafs)"},
    {0xA5, "FreeBSD"},
    {0xFFFF, "Unknown"},
};

const char* partition_type_name_of(std::uint32_t type) noexcept {
    // The scan has no bounds check: it relies on the 0xFFFF row being last. Type 0x42 has no row
    // and ends there.
    const partition_type_name* row = partition_type_names;
    while (row->type != type && row->type != 0xFFFF) ++row;
    return row->name;
}
