// damaged_signature: a file whose container signature is one byte off (a
// VHDX, VMDK, QCOW2, VDI or VHD that a flipped byte hid) is named as the
// damaged container it looks like, not read as a raw disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace container {

// "This looks like a damaged VHDX: ..." for a head (the file's first bytes)
// or tail (its last 512) that matches no format but is one byte from one;
// empty when it looks like none.
std::string damaged_signature(const std::uint8_t* head, std::size_t head_size, const std::uint8_t* tail,
                              std::size_t tail_size);

}  // namespace container
