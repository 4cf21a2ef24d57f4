#include "disk/container/formats.h"
namespace container {
bool is_vmdk_sparse(const std::uint8_t*, std::size_t) { return false; }
bool is_vmdk_descriptor(const std::uint8_t*, std::size_t) { return false; }
std::unique_ptr<host_file> open_vmdk_sparse(std::unique_ptr<host_file>, const image_links&) { return nullptr; }
std::unique_ptr<host_file> open_vmdk_descriptor(std::unique_ptr<host_file>, const image_links&) { return nullptr; }
}
