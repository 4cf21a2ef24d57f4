// attributes_text: an inode mode as the ten-character permission string of the list.
#include "views/attributes_text.h"

namespace {

char type_letter(std::uint16_t mode) {
    switch (mode & 0xF000) {
        case 0xA000: return 'l';
        case 0x4000: return 'd';
        case 0x2000: return 'c';
        case 0x6000: return 'b';
        case 0x1000: return 'f';
        case 0xC000: return 's';
        default: return '-';
    }
}

char bit_letter(std::uint16_t mode, std::uint16_t bit, char letter) { return (mode & bit) ? letter : '-'; }

// Without the execute bit a set-id or sticky bit is not shown at all.
char execute_letter(std::uint16_t mode, std::uint16_t execute_bit, std::uint16_t special_bit, char special_letter) {
    if (!(mode & execute_bit)) return '-';
    return (mode & special_bit) ? special_letter : 'x';
}

}  // namespace

std::string attributes_text(std::uint16_t mode) {
    return {
        type_letter(mode),
        bit_letter(mode, 0x100, 'r'),
        bit_letter(mode, 0x080, 'w'),
        execute_letter(mode, 0x040, 0x800, 's'),
        bit_letter(mode, 0x020, 'r'),
        bit_letter(mode, 0x010, 'w'),
        execute_letter(mode, 0x008, 0x400, 's'),
        bit_letter(mode, 0x004, 'r'),
        bit_letter(mode, 0x002, 'w'),
        execute_letter(mode, 0x001, 0x200, 't'),
    };
}
