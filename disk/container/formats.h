// The container formats: each recognised by its first bytes (a VHD also by its
// last sector) and opened as a guest disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "disk/container/image_links.h"

namespace container {

bool is_qcow2(const std::uint8_t* head, std::size_t size);
bool is_vhdx(const std::uint8_t* head, std::size_t size);
bool is_vmdk_sparse(const std::uint8_t* head, std::size_t size);
bool is_vmdk_descriptor(const std::uint8_t* head, std::size_t size);
bool is_vdi(const std::uint8_t* head, std::size_t size);
bool is_vhd(const std::uint8_t* head, std::size_t size, const std::uint8_t* tail, std::size_t tail_size);

std::unique_ptr<host_file> open_qcow2(std::unique_ptr<host_file> file, const image_links& links);
std::unique_ptr<host_file> open_vhdx(std::unique_ptr<host_file> file, const image_links& links);
std::unique_ptr<host_file> open_vmdk_sparse(std::unique_ptr<host_file> file, const image_links& links);
std::unique_ptr<host_file> open_vmdk_descriptor(std::unique_ptr<host_file> file, const image_links& links);
std::unique_ptr<host_file> open_vdi(std::unique_ptr<host_file> file, const image_links& links);
std::unique_ptr<host_file> open_vhd(std::unique_ptr<host_file> file, const image_links& links);

}  // namespace container
