/*
 * Recognises a virtual-disk container by its first and last 512 bytes and gives back a file that
 * reads as the guest disk, or the given file itself when no format matches. A format's reader
 * receives an image_links, through which it opens the other files the image names. Each name is
 * resolved against the image's folder, checked against that folder and the user's allowed paths
 * and, unless allowed, checked again once open. Parents go through the same detection, so a chain
 * opens recursively, sharing one image_session with the opener, the allowed keys and the paths
 * opened so far.
 */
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

std::filesystem::path path_of(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Through UTF-8 both ways: the narrow forms would pass the ANSI code page on Windows.
std::string key_of(const std::filesystem::path& path) {
    // The generic form has '/' on every platform, which lets lies_below test for that separator
    // alone.
    const std::u8string text = path.generic_u8string();
    std::string key(text.begin(), text.end());
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
    return key;
}

// Two names of one file compare equal: loops are found however the names are written.
std::string identity_of(const std::string& path) {
    std::error_code ignored;
    // Worked out from the text, links not followed: "/vm/x/../a.vhd" gives "/vm/a.vhd". A share
    // can therefore be compared without being looked up.
    const std::string key = key_of(std::filesystem::absolute(path_of(path), ignored).lexically_normal());
    return key.empty() ? path : key;
}

// Where a path leads, links and ".." followed; empty when it cannot be told.
std::string place_of(const std::filesystem::path& path) {
    std::error_code failed;
    const auto whole = std::filesystem::weakly_canonical(std::filesystem::absolute(path, failed), failed);
    return failed ? std::string() : key_of(whole);
}

// A share or a device ("\\server\x", "\\.\PhysicalDrive0", "\\?\", pipes): never
// looked up at all, since even a look-up of a share sends the user's credentials.
bool is_share_or_device(const std::string& path) {
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

std::unique_ptr<host_file> open_host_file(const std::string& path) {
    auto file = host_file::open_read(path);
    if (!file && win32::last_error() == error_sharing_violation)
        throw win32::win32_error(
            "the image file '" + path + "' is locked by another program (a running virtual machine?)",
            error_sharing_violation);
    return file;
}

std::shared_ptr<image_session> session_for(const file_opener& open, const image_open_options& options) {
    auto session = std::make_shared<image_session>();
    session->open = open;
    // Each allowed path is kept under two keys, as written and as its links lead, since
    // check_place compares both. An empty place may get in, but is_allowed never matches an empty
    // key.
    for (const std::string& allowed : options.allowed_paths) {
        session->allowed.push_back(identity_of(allowed));
        if (!is_share_or_device(allowed)) session->allowed.push_back(place_of(path_of(allowed)));
    }
    return session;
}

}  // namespace

// chain holds the identities of the images that led here, outermost first, without path itself; it
// is empty for the image the user opened.
image_links::image_links(std::string path, std::shared_ptr<image_session> session, std::vector<std::string> chain)
    : path_(std::move(path)), session_(std::move(session)), chain_(std::move(chain)) {}

std::string image_links::resolve(const std::string& name) const {
    std::string local = name;
#ifndef _WIN32
    std::replace(local.begin(), local.end(), '\\', '/');
#endif
    // Tested on the name as given, while the converted one is returned. A relative name is put
    // after the image's last separator: outside Windows, "/vm/a.vmdk" with "sub\b.vmdk" gives
    // "/vm/sub/b.vmdk".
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

// Whether place lies below the folder inside, both spelt by key_of.
bool lies_below(const std::string& inside, const std::string& place) {
    // The character after the prefix must be a separator: "/vm" holds "/vm/a" but not "/vm2/a". A
    // root such as "/" already ends in one. An empty key, meaning an unknown place, holds nothing,
    // and a folder does not lie below itself.
    return !inside.empty() && place.size() > inside.size() && place.compare(0, inside.size(), inside) == 0 &&
           (inside.back() == '/' || place[inside.size()] == '/');
}

// True means the user allowed this path, so open_named skips check_opened; false means it lies in
// the image's folder as far as can be told before opening. Any other path throws.
bool image_links::check_place(const std::string& format, const std::string& what, const std::string& path) const {
    const auto& allowed = session_->allowed;
    const auto is_allowed = [&](const std::string& key) {
        return !key.empty() && std::find(allowed.begin(), allowed.end(), key) != allowed.end();
    };
    if (is_allowed(identity_of(path))) return true;
    const std::string refused = format + " image: its " + what + " '" + path + "' ";
    // Beside an image the user opened from a share, a name may lead to the share too.
    if (is_share_or_device(path) && !lies_below(identity_of(key_of(folder())), identity_of(path)))
        throw refused_image_path(refused + "is a network or device path, not opened", path);
    const std::string place = place_of(path_of(path));
    if (is_allowed(place)) return true;
    // An empty place is below no folder, so a path that cannot be placed is refused too.
    if (!lies_below(place_of(folder()), place))
        throw refused_image_path(refused + "lies outside the image's folder, not opened", path);
    return false;
}

void image_links::check_opened(const std::string& format, const std::string& what, const std::string& path,
                               const host_file& file) const {
    // Where the open file really is: a junction or link on the way (which the
    // names alone may not show on Windows) cannot lead out unnoticed.
    const std::string opened = file.final_path();
    const std::string inside = host_file::final_folder_path(key_of(folder()));
    if (opened.empty() || inside.empty()) return;
    if (!lies_below(key_of(path_of(inside)), key_of(path_of(opened))))
        throw refused_image_path(
            format + " image: its " + what + " '" + path + "' leads out of the image's folder to '" + opened +
                "', not opened",
            path);
}

std::filesystem::path image_links::folder() const {
    const std::filesystem::path folder = path_of(path_).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Tries the names in order and returns the first that opens. Refused names are passed over and
// those that fail to open are gathered in tried, so the final error can report both. A locked file
// or one of the wrong type ends the search at once.
std::unique_ptr<host_file> image_links::open_named(const std::string& format, const std::string& what,
                                                   const std::vector<std::string>& names,
                                                   std::string* opened_path) const {
    std::string tried;
    std::unique_ptr<refused_image_path> first_refused;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const std::string path = resolve(name);
        bool allowed = false;
        try {
            allowed = check_place(format, what, path);
        } catch (const refused_image_path& e) {
            // Another name of the same file may lead to it inside the folder.
            if (!first_refused) first_refused = std::make_unique<refused_image_path>(e.message(), e.path());
            continue;
        }
        if (auto file = session_->open(path)) {
            if (!allowed) check_opened(format, what, path, *file);
            if (opened_path) *opened_path = path;
            session_->opened.push_back(path);
            return file;
        }
        if (win32::last_error() == error_sharing_violation)
            throw win32::win32_error(format + " image: its " + what + " '" + path + "' is locked by another program",
                                     error_sharing_violation);
        if (win32::last_error() == error_bad_file_type)
            throw win32::win32_error(format + " image: its " + what + " '" + path + "' is no regular file, not opened",
                                     error_bad_file_type);
        tried += (tried.empty() ? "'" : ", '") + path + "'";
    }
    // Reached only when no name opened. If names were refused and none tried, the refusal itself
    // is thrown; with both, the error is still a refused_image_path, so the caller has a path to
    // offer the user. With only empty names, or no names, the image counts as damaged.
    const std::string missing = format + " image: its " + what + " is missing (" + tried + ")";
    if (first_refused && tried.empty()) throw *first_refused;
    // The names that lead outside are told too: the user may allow one.
    if (first_refused)
        throw refused_image_path(missing + "; " + first_refused->message(), first_refused->path());
    if (tried.empty()) throw_damaged(format, "its " + what + " has no name");
    throw win32::win32_error(missing, win32::error_file_not_found);
}

std::unique_ptr<host_file> image_links::open_parent(const std::string& format, const std::vector<std::string>& names,
                                                    bool force_raw) const {
    if (chain_.size() >= deepest_chain)
        throw_refused(format, "the chain of parent images is deeper than " + std::to_string(deepest_chain));
    std::string parent_path;
    auto file = open_named(format, "parent image", names, &parent_path);
    std::vector<std::string> chain = chain_;
    // The image's own identity joins the chain first, so one that names itself as parent is
    // caught. The check comes before the parent is parsed, or open_container would recurse round
    // the loop until the depth limit.
    chain.push_back(identity_of(path_));
    const std::string key = identity_of(parent_path);
    if (std::find(chain.begin(), chain.end(), key) != chain.end())
        throw_damaged(format, "the chain of parent images loops back to '" + parent_path + "'");
    // A parent the caller declares raw is not probed, so guest data that happens to resemble a
    // container signature is not taken for one.
    if (force_raw) return file;
    image_links links(parent_path, session_, std::move(chain));
    if (auto guest = open_container(file, links)) return guest;
    return file;
}

// file is taken by reference because ownership passes only to a matching format's reader; on null
// the caller still holds it and uses it as a raw disk.
std::unique_ptr<host_file> open_container(std::unique_ptr<host_file>& file, const image_links& links) {
    std::uint8_t head[512] = {};
    std::uint32_t got = 0;
    if (!file->read_at(0, head, sizeof head, &got))
        throw win32::win32_error("cannot read the image file '" + links.path() + "'");
    std::uint8_t tail[512] = {};
    std::uint32_t tail_got = 0;
    // A file under 512 bytes has no tail: tail_got stays 0 and the subtraction, which would wrap,
    // is not reached. At exactly 512 bytes head and tail are the same.
    if (file->size() >= sizeof tail && !file->read_at(file->size() - sizeof tail, tail, sizeof tail, &tail_got))
        throw win32::win32_error("cannot read the image file '" + links.path() + "'");
    if (is_qcow2(head, got)) return open_qcow2(std::move(file), links);
    if (is_vhdx(head, got)) return open_vhdx(std::move(file), links);
    if (is_vmdk_sparse(head, got)) return open_vmdk_sparse(std::move(file), links);
    if (is_vmdk_descriptor(head, got)) return open_vmdk_descriptor(std::move(file), links);
    if (is_vdi(head, got)) return open_vdi(std::move(file), links);
    if (is_vhd(head, got, tail, tail_got)) return open_vhd(std::move(file), links);
    // Asked only after every format has declined; a near match throws, so that the file does not
    // pass as a raw disk.
    if (const std::string damaged = damaged_signature(head, got, tail, tail_got); !damaged.empty())
        throw win32::win32_error(damaged, win32::error_disk_corrupt);
    return nullptr;
}

std::unique_ptr<host_file> open_disk_image(std::unique_ptr<host_file> file, const std::string& path,
                                           const file_opener& open, const image_open_options& options,
                                           std::vector<std::string>* other_files) {
    auto session = session_for(open, options);
    image_links links(path, session, {});
    auto guest = open_container(file, links);
    // Copied after the container is open, so the files opened for its parents are listed too; if
    // opening throws, other_files is left as it was.
    if (other_files) *other_files = session->opened;
    return guest ? std::move(guest) : std::move(file);
}

std::unique_ptr<host_file> open_disk_image(const std::string& path, const image_open_options& options,
                                           std::vector<std::string>* other_files) {
    auto file = open_host_file(path);
    if (!file) throw win32::win32_error("cannot open the image file '" + path + "'");
    return open_disk_image(std::move(file), path, &host_file::open_named_file, options, other_files);
}

std::string container_text(const std::string& kind, const std::string& image,
                           const std::vector<std::string>& other_files) {
    if (other_files.empty()) return kind;
    // Each named from the image's folder, as the image names it.
    const std::size_t slash = image.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : image.substr(0, slash + 1);
    const auto name_of = [&](const std::string& path) {
        // With the image in "/vm/", "/vm/b.vmdk" is shown as "b.vmdk", while a file elsewhere
        // keeps its whole path. When image has no separator the folder is empty, matches every
        // path and cuts nothing.
        return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
    };
    std::string text = kind + ": " + name_of(image);
    for (const std::string& file : other_files) text += ", " + name_of(file);
    return text;
}

}  // namespace container
