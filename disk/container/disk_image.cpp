#include "disk/container/disk_image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "base/last_error.h"
#include "base/win32_error.h"
#include "disk/container/container_error.h"
#include "disk/container/damaged_signature.h"
#include "disk/container/formats.h"
#include "disk/container/image_links.h"

namespace container {
namespace {

constexpr std::size_t deepest_chain = 64;

bool is_absolute_name(const std::string& name) {
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
           (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
}

// Two names of one file compare equal: loops are found however the names are written.
std::string identity_of(const std::string& path) {
    // Through UTF-8 both ways: the narrow forms would pass the ANSI code page on Windows.
    std::error_code ignored;
    const std::u8string normal =
        std::filesystem::absolute(std::filesystem::path(std::u8string(path.begin(), path.end())), ignored)
            .lexically_normal()
            .generic_u8string();
    std::string key(normal.begin(), normal.end());
    if (key.empty()) key = path;
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
    return key;
}

std::unique_ptr<host_file> open_host_file(const std::string& path) {
    auto file = host_file::open_read(path);
    if (!file && win32::last_error() == error_sharing_violation)
        throw win32::win32_error(
            "the image file '" + path + "' is locked by another program (a running virtual machine?)",
            error_sharing_violation);
    return file;
}

}  // namespace

image_links::image_links(std::string path, file_opener open, std::vector<std::string> chain)
    : path_(std::move(path)), open_(std::move(open)), chain_(std::move(chain)) {}

std::string image_links::resolve(const std::string& name) const {
    std::string local = name;
#ifndef _WIN32
    std::replace(local.begin(), local.end(), '\\', '/');
#endif
    if (is_absolute_name(name)) return local;
    const std::size_t slash = path_.find_last_of(
#ifdef _WIN32
        "/\\"
#else
        "/"
#endif
    );
    return slash == std::string::npos ? local : path_.substr(0, slash + 1) + local;
}

std::unique_ptr<host_file> image_links::open_named(const std::string& format, const std::string& what,
                                                   const std::vector<std::string>& names,
                                                   std::string* opened_path) const {
    std::string tried;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const std::string path = resolve(name);
        if (auto file = open_(path)) {
            if (opened_path) *opened_path = path;
            return file;
        }
        if (win32::last_error() == error_sharing_violation)
            throw win32::win32_error(format + " image: its " + what + " '" + path + "' is locked by another program",
                                     error_sharing_violation);
        tried += (tried.empty() ? "'" : ", '") + path + "'";
    }
    if (tried.empty()) throw_damaged(format, "its " + what + " has no name");
    throw win32::win32_error(format + " image: its " + what + " is missing (" + tried + ")",
                             win32::error_file_not_found);
}

std::unique_ptr<host_file> image_links::open_parent(const std::string& format, const std::vector<std::string>& names,
                                                    bool force_raw) const {
    if (chain_.size() >= deepest_chain)
        throw_refused(format, "the chain of parent images is deeper than " + std::to_string(deepest_chain));
    std::string parent_path;
    auto file = open_named(format, "parent image", names, &parent_path);
    std::vector<std::string> chain = chain_;
    chain.push_back(identity_of(path_));
    const std::string key = identity_of(parent_path);
    if (std::find(chain.begin(), chain.end(), key) != chain.end())
        throw_damaged(format, "the chain of parent images loops back to '" + parent_path + "'");
    if (force_raw) return file;
    image_links links(parent_path, open_, std::move(chain));
    if (auto guest = open_container(file, links)) return guest;
    return file;
}

std::unique_ptr<host_file> open_container(std::unique_ptr<host_file>& file, const image_links& links) {
    std::uint8_t head[512] = {};
    std::uint32_t got = 0;
    if (!file->read_at(0, head, sizeof head, &got))
        throw win32::win32_error("cannot read the image file '" + links.path() + "'");
    std::uint8_t tail[512] = {};
    std::uint32_t tail_got = 0;
    if (file->size() >= sizeof tail && !file->read_at(file->size() - sizeof tail, tail, sizeof tail, &tail_got))
        throw win32::win32_error("cannot read the image file '" + links.path() + "'");
    if (is_qcow2(head, got)) return open_qcow2(std::move(file), links);
    if (is_vhdx(head, got)) return open_vhdx(std::move(file), links);
    if (is_vmdk_sparse(head, got)) return open_vmdk_sparse(std::move(file), links);
    if (is_vmdk_descriptor(head, got)) return open_vmdk_descriptor(std::move(file), links);
    if (is_vdi(head, got)) return open_vdi(std::move(file), links);
    if (is_vhd(head, got, tail, tail_got)) return open_vhd(std::move(file), links);
    if (const std::string damaged = damaged_signature(head, got, tail, tail_got); !damaged.empty())
        throw win32::win32_error(damaged, win32::error_disk_corrupt);
    return nullptr;
}

std::unique_ptr<host_file> open_disk_image(std::unique_ptr<host_file> file, const std::string& path,
                                           const file_opener& open) {
    image_links links(path, open, {});
    if (auto guest = open_container(file, links)) return guest;
    return file;
}

std::unique_ptr<host_file> open_disk_image(const std::string& path) {
    auto file = open_host_file(path);
    if (!file) throw win32::win32_error("cannot open the image file '" + path + "'");
    return open_disk_image(std::move(file), path, open_host_file);
}

}  // namespace container
