// What the copy tests share: mounted images, items by path, the recording dialog, tree listings.
#include "tests/copy/copy_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "disk/partition.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_item.h"
#include "ext2/inode_fields.h"
#include "tests/copy/host_file_time.h"
#include "tests/support/test_env.h"
#include "views/kind_names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace copy_test {

std::string images_dir() { return test_env::tmp_dir() + "/copy"; }

// A path built from char8_t text is read as UTF-8 on every host. Built from a plain std::string it
// would be read in the host's narrow encoding, which on Windows is a code page.
fs::path utf8_path(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string fixture_path(const std::string& relative) { return images_dir() + "/" + relative; }

// Members are built in the order they are declared, so api_ has to stay declared before disk_,
// whose constructor uses it.
mounted_image::mounted_image(const std::string& image_name, program_mode mode)
    : api_({fixture_path(image_name)}, mode), disk_(api_, ext2_volume::mount_factory({mode}), mode) {
    disk_.open(drive_number{0});
    volume_ = dynamic_cast<ext2_volume*>(disk_.partition(0).fs());
    // The cast gives null both when the partition has no file system and when it has one of
    // another type, so past this line volume_ is never null.
    if (volume_ == nullptr) throw std::runtime_error("no ext2 volume in " + image_name);
}

volume_lookup mounted_image::lookup() const {
    // The lambda copies the pointer and not this. The volume still comes from disk_, so the image
    // has to outlive every lookup made from it.
    ext2_volume* volume = volume_;
    return [volume](std::int32_t index) -> ext2_volume& {
        if (index != 0) throw std::out_of_range("no partition " + std::to_string(index));
        return *volume;
    };
}

// Goes down from the root one component at a time: "top/small.txt" looks for "top" in the root,
// then for "small.txt" in what it found. An empty path runs no step and gives the root with an
// empty name.
dir_entry item_at(ext2_volume& volume, const std::string& path) {
    dir_entry entry;
    entry.item = volume.root();
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        bool found = false;
        // The inode number is worked out before the walk begins, so the callback may replace
        // entry.item while the walk runs. The callback returns nothing that could end the walk;
        // found makes it ignore whatever follows the first match.
        directory_walk(volume, inode_number{ext2_inode_of(entry.item.id)}, [&](const directory_child& child) {
            if (found || child.name != part) return;
            found = true;
            entry.item = ext2_item(child.inode_number, child.inode, child.extra, child.name);
        });
        if (!found) {
            // This marks the test failed but does not leave it. The caller still gets an entry,
            // for the last component that was found.
            ADD_FAILURE() << "no item " << path << " on the image";
            break;
        }
        entry.name = part;
    }
    entry.kind = entry.item.kind;
    entry.type_name = kind_name(entry.kind);
    return entry;
}

dir_entry partition_item(const std::string& label) {
    dir_entry entry;
    entry.kind = item_kind::partition;
    entry.type_name = kind_name(item_kind::partition);
    entry.name = label;
    return entry;
}

void recording_dialog::set_phase_text(const std::string& text) {
    // The hook runs before the text is stored, so a test looking at phases from inside it sees
    // only the earlier requests. An empty std::function throws when called, hence the check.
    if (on_request) on_request("phase");
    phases.push_back(text);
}

void recording_dialog::set_item_text(const std::string& text) {
    if (on_request) on_request("item");
    items.push_back(text);
}

void recording_dialog::set_progress(std::uint32_t position) {
    if (on_request) on_request("progress");
    positions.push_back(position);
}

overwrite_answer recording_dialog::ask_overwrite(const std::string& target_path) {
    if (on_request) on_request("overwrite");
    overwrite_questions.push_back(target_path);
    // The question is recorded even when no answer is queued. With one answer queued and two
    // questions asked, the second gets abort and unexpected_questions becomes 1.
    if (overwrite_answers.empty()) {
        ++unexpected_questions;
        return overwrite_answer::abort;
    }
    const overwrite_answer answer = overwrite_answers.front();
    overwrite_answers.pop_front();
    return answer;
}

int recording_dialog::ask_retry(const std::string& text) {
    if (on_request) on_request("retry");
    retry_questions.push_back(text);
    if (retry_answers.empty()) {
        ++unexpected_questions;
        return retry_answer::cancel;
    }
    const int answer = retry_answers.front();
    retry_answers.pop_front();
    return answer;
}

void recording_dialog::report_error(const std::string& text) {
    if (on_request) on_request("error");
    errors.push_back(text);
}

void recording_dialog::report_note(const std::string& text) {
    if (on_request) on_request("note");
    notes.push_back(text);
}

void recording_dialog::report_skipped(const skipped_kinds& counts) {
    if (on_request) on_request("skipped");
    skipped.push_back(counts);
}

void recording_dialog::close_when_done() { ++closes; }

#ifdef _WIN32
namespace {

// Trees a modern copy made may be deeper than MAX_PATH, which the runtime's
// own calls stop at; these take the \\?\ form.
void remove_long_tree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that does not exist ends here quietly, as on the first run in a new temporary folder.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // The search lists these two as well, but they name the folder itself and its parent,
            // not children.
            if (name != L"." && name != L"..") remove_long_tree(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        // An open search keeps a handle on the folder, so it is closed before the folder is
        // removed. RemoveDirectoryW takes only an empty folder, which is why the children go
        // first.
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace
#endif

// Name "counts" gives copy-targets/counts/out below the temporary folder. All of
// copy-targets/counts is deleted first, so tests that may run at the same time need different
// names.
std::string fresh_target_folder(const std::string& name) {
    const fs::path parent = fs::path(test_env::tmp_dir()) / "copy-targets" / name;
#ifdef _WIN32
    remove_long_tree(L"\\\\?\\" + fs::absolute(parent).wstring());
#else
    fs::remove_all(parent);
#endif
    fs::create_directories(parent / "out");
    return (parent / "out").string();
}

std::string engine_path(const std::string& folder, const std::string& relative) {
    std::string joined = folder + '\\' + relative;
    // Starting at folder.size() leaves slashes in the folder alone: "/tmp/x" and "top/small.txt"
    // give "/tmp/x\top\small.txt".
    for (std::size_t i = folder.size(); i < joined.size(); ++i)
        if (joined[i] == '/') joined[i] = '\\';
    return joined;
}

bool run_to_end(copy_job& job) {
    if (!job.start()) return false;
    // Longer than the slowest build's copies (the sanitizers on a busy machine);
    // only a copy that hangs meets it.
    if (job.wait(1200000)) return true;
    // The result stays false even if the job ends once it is cancelled.
    job.cancel();
    job.wait(0);
    return false;
}

std::map<std::string, listed_item> list_tree(const std::string& root) {
    std::map<std::string, listed_item> items;
    for (const fs::directory_entry& found : fs::recursive_directory_iterator(utf8_path(root))) {
        listed_item item;
        item.directory = found.is_directory();
        // Directories keep size and mtime 0 here and in manifest_below, so comparing the two maps
        // checks only that a directory is there.
        if (!item.directory) {
            item.size = found.file_size();
            item.mtime = modification_time(utf8_of(found.path()));
        }
        const std::u8string relative = fs::relative(found.path(), utf8_path(root)).generic_u8string();
        items[std::string(relative.begin(), relative.end())] = item;
    }
    return items;
}

std::map<std::string, listed_item> manifest_below(const std::string& prefix) {
    std::ifstream manifest(fixture_path("tree.manifest"));
    std::map<std::string, listed_item> items;
    std::string type;
    std::uint64_t size = 0;
    double mtime = 0;
    std::string path;
    // The path is the rest of the line, so names with spaces stay whole. A manifest that cannot be
    // opened gives an empty map.
    while (manifest >> type >> size >> mtime && std::getline(manifest >> std::ws, path)) {
        // The added slash keeps "top" from matching "topmost/a" and also drops the line for "top"
        // itself.
        if (!prefix.empty() && path.rfind(prefix + "/", 0) != 0) continue;
        listed_item item;
        item.directory = type == "d";
        if (!item.directory) {
            item.size = size;
            // The manifest's time may have a fraction, which the cast cuts off: 1600000000.75
            // becomes 1600000000.
            item.mtime = static_cast<std::int64_t>(mtime);
        }
        // For prefix "top", substr(4) turns "top/small.txt" into "small.txt", the form of key
        // list_tree makes.
        items[prefix.empty() ? path : path.substr(prefix.size() + 1)] = item;
    }
    return items;
}

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// listed_item.
void PrintTo(const listed_item& item, std::ostream* out) {
    if (item.directory)
        *out << "directory";
    else
        *out << "file of " << item.size << " bytes, mtime " << item.mtime;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& found : fs::directory_iterator(utf8_path(folder)))
        names.push_back(utf8_of(found.path().filename()));
    // A directory iterator promises no order; sorting lets tests compare the result with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path) {
    // Binary mode keeps Windows from turning "\r\n" into "\n", so the content compares byte for
    // byte. A file that cannot be opened reads as an empty string, just like an empty one;
    // exists() tells them apart.
    std::ifstream file(utf8_path(path), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void write_file(const std::string& path, const std::string& content) {
    // Replaces what the file held. The folder must already be there, since opening a stream
    // creates none.
    std::ofstream file(utf8_path(path), std::ios::binary | std::ios::trunc);
    file << content;
}

bool exists(const std::string& path) { return fs::exists(utf8_path(path)); }

}  // namespace copy_test
