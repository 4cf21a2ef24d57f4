// attributes_text: an inode mode as the ten-character permission string of the list.
#pragma once
#include <cstdint>
#include <string>

// Type letter ('f' for a fifo) and rwx triples; set-id and sticky show only over execute.
std::string attributes_text(std::uint16_t mode);
