/*
 * Writes an id in decimal: {0, 12} gives "12", {5, 257} gives "5:257".
 */
#include "volume/item_id_text.h"

std::string item_id_text(item_id id) {
    if (id.high == 0) return std::to_string(id.low);
    return std::to_string(id.high) + ':' + std::to_string(id.low);
}
