// What the copy tests share: images mounted from the fixture, items looked up
// by path, a dialog that records every request, and listings of target trees.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "copy/copy_dialog.h"
#include "copy/copy_job.h"
#include "disk/image_device_api.h"
#include "disk/physical_disk.h"
#include "volume/dir_entry.h"
#include "ext2/ext2_volume.h"

namespace copy_test {

// The fixture's folder, as the program sees it.
std::string images_dir();
// A host path of the fixture, for reading the source trees.
std::string fixture_path(const std::string& relative);

class mounted_image {
public:
    explicit mounted_image(const std::string& image_name, program_mode mode = program_mode::classic);
    mounted_image(const mounted_image&) = delete;
    mounted_image& operator=(const mounted_image&) = delete;

    ext2_volume& volume() const { return *volume_; }
    // Partition index 0 is this image's volume; any other index is a fault.
    volume_lookup lookup() const;

private:
    image_device_api api_;
    physical_disk disk_;
    ext2_volume* volume_ = nullptr;
};

// The record the views would hand over for the item at path ("top/small.txt"),
// named by its last component. Fails the test if there is none.
dir_entry item_at(ext2_volume& volume, const std::string& path);
// A partition item as the list of partitions gives it.
dir_entry partition_item(const std::string& label);

// Records every request; answers questions from the queues, and "stop" when
// a queue runs dry (counted as unexpected).
class recording_dialog : public copy_dialog {
public:
    void set_phase_text(const std::string& text) override;
    void set_item_text(const std::string& text) override;
    void set_progress(std::uint32_t position) override;
    overwrite_answer ask_overwrite(const std::string& target_path) override;
    int ask_retry(const std::string& text) override;
    void report_error(const std::string& text) override;
    void report_note(const std::string& text) override;
    void report_skipped(const skipped_kinds& skipped) override;
    void close_when_done() override;

    std::deque<overwrite_answer> overwrite_answers;
    std::deque<int> retry_answers;
    // Called first in every request but close_when_done, with the request's name.
    std::function<void(const std::string& request)> on_request;

    std::vector<std::string> phases;
    std::vector<std::string> items;
    std::vector<std::uint32_t> positions;
    std::vector<std::string> overwrite_questions;
    std::vector<std::string> retry_questions;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    std::vector<skipped_kinds> skipped;
    int unexpected_questions = 0;
    int closes = 0;
};

// Paths in these helpers are UTF-8 (on POSIX hosts: bytes), as a modern copy
// names its targets; this is the form the host's file calls take them in.
std::filesystem::path utf8_path(const std::string& path);
std::string utf8_of(const std::filesystem::path& path);

// A fresh, empty folder for one test's targets; tmp/<name>/out, the parent
// holding nothing else.
std::string fresh_target_folder(const std::string& name);

// Joins as the engine does: folder, '\', relative path with '\' between components.
std::string engine_path(const std::string& folder, const std::string& relative);

// Starts the job and waits for it; false (after cancelling it) if it does not end.
bool run_to_end(copy_job& job);

struct listed_item {
    bool directory = false;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // Unix seconds; files only

    bool operator==(const listed_item&) const = default;
};

void PrintTo(const listed_item& item, std::ostream* out);

// Every directory and regular file below root, by relative path with '/'.
std::map<std::string, listed_item> list_tree(const std::string& root);
// The source tree's manifest of the fixture, below the given prefix ("top"; "" for all).
std::map<std::string, listed_item> manifest_below(const std::string& prefix);

// The names directly in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool exists(const std::string& path);

}  // namespace copy_test
