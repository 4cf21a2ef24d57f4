// modern_messages: the sentences, each reason ending in a full stop whatever it ends with.
#include "views/modern_messages.h"

#include "base/ext2fs_error.h"

namespace {

// Strips trailing spaces and line feeds before looking at the last character, so "bad block \n"
// becomes "Bad block." and a text already ending in . ! or ? gains no second mark.
std::string sentence(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    // Text that was empty or held only spaces and line feeds stays empty; back() and front() below
    // need at least one character.
    if (text.empty()) return text;
    if (text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    if (text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

constexpr const char* damage_advice =
    "The file system may be damaged. To repair it, check it with e2fsck on Linux.";

}  // namespace

// Tells the two apart by the object's dynamic type, so it works from a handler that caught a plain
// std::exception. The text comes back as it is; the builders below put it through sentence().
std::string reason_of(const std::exception& error) {
    if (const auto* ext2 = dynamic_cast<const ext2fs::ext2fs_error*>(&error)) return ext2->message();
    return error.what();
}

std::string damaged_folder_text(const std::string& folder_path, const std::string& reason) {
    return "Fennrook could not read all of the folder \"" + folder_path + "\".\n\n" + sentence(reason) +
           "\n\nThe items read before the damage are listed. " + damage_advice;
}

std::string unreadable_item_text(const std::string& item_path, const std::string& reason) {
    return "Fennrook could not read \"" + item_path + "\".\n\n" + sentence(reason) + "\n\n" + damage_advice;
}

std::string start_problems_text(const std::vector<start_problem>& problems, bool any_volume, drive_source source) {
    const bool images = source == drive_source::image_files;
    std::string text;
    if (!problems.empty()) {
        text = "Fennrook could not open the following:\n\n";
        // The indented reason sits under its subject, and the blank line after each entry sets the
        // closing advice apart as a paragraph of its own.
        for (const start_problem& p : problems) text += p.subject + "\n    " + sentence(p.reason) + "\n\n";
    } else {
        text = images ? "No ext2, ext3 or ext4 volume was found in the images.\n\n"
                      : "No ext2, ext3 or ext4 volume was found on the drives of this computer.\n\n";
    }
    if (images) {
        text += any_volume ? "The other volumes are shown. " : "No volume is open. ";
        text += "To open an image, choose File > Open image... or drop the image file on the window.";
    } else {
        text += any_volume ? "The other volumes are shown. " : "";
        text += "Reading the drives needs administrator rights: if a drive is missing, start Fennrook with "
                "Run as administrator.";
    }
    return text;
}
