// The kind of an entry from the file-type bits of its POSIX mode.
#include "volume/item_kind.h"

item_kind kind_from_mode(std::uint32_t mode) noexcept {
    switch (mode & 0xF000) {
        case 0x8000: return item_kind::regular_file;
        case 0x4000: return item_kind::directory;
        case 0xA000: return item_kind::link;
        case 0x2000: return item_kind::character_device;
        case 0x6000: return item_kind::block_device;
        case 0x1000: return item_kind::fifo;
        case 0xC000: return item_kind::socket;
        default: return item_kind::unknown;
    }
}
