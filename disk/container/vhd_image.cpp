#include "disk/container/formats.h"
namespace container {
bool is_vhd(const std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t) { return false; }
std::unique_ptr<host_file> open_vhd(std::unique_ptr<host_file>, const image_links&) { return nullptr; }
}
