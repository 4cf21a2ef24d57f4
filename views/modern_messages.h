// modern_messages: what modern mode tells the user in a plain message box when
// something does not stop the program: what it is about, what went wrong, and
// what the user can do. Classic mode keeps its own sentences (error_texts.h).
#pragma once
#include <exception>
#include <string>
#include <vector>

// The reader's own sentence of an error, without the classic ending an
// ext2fs_error adds to its text.
std::string reason_of(const std::exception& error);

// A folder read part way: the rows read before the damage are listed.
std::string damaged_folder_text(const std::string& folder_path, const std::string& reason);

// An item whose inode could not be read again for its properties or a copy.
std::string unreadable_item_text(const std::string& item_path, const std::string& reason);

// A copy asked for with nothing selected.
inline constexpr const char* nothing_selected_text =
    "Select the files and folders to copy first, in the list or in the tree, then choose Copy to... again.";

// What could not be opened or read at start, or when images are added: `subject`
// names it (an image file, a drive, a partition on one), `reason` says why.
struct start_problem {
    std::string subject;
    std::string reason;
};

// Which kind of drives the program reads: image files, or the computer's drives.
enum class drive_source { image_files, computer_drives };

// All of them in one message. `any_volume`: some volume is open all the same.
std::string start_problems_text(const std::vector<start_problem>& problems, bool any_volume, drive_source source);
