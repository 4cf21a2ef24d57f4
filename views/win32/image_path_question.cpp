/*
 * Opens the image on trial, with the same options the run uses, and turns each refused path into a
 * Yes/No question. A Yes adds the path to the allowed ones and the open is tried again, since the
 * next refusal may only show once this file can be read. The loop ends when the image opens, on a
 * No, on another fault or after 64 rounds.
 */
#include "views/win32/image_path_question.h"

#include <algorithm>
#include <exception>

#include "base/wide_text.h"
#include "disk/container/container_error.h"
#include "disk/container/disk_image.h"
#include "disk/image_device_api.h"

namespace {

// A chain deeper than this is refused by the reader anyway.
constexpr int most_questions = 64;

bool allowed_by_user(HWND owner, const std::string& image, const container::refused_image_path& refusal) {
    const std::string text = "The disk image\n\n" + image + "\n\nnames a file outside its own folder:\n\n" +
                             refusal.path() + "\n\n" + refusal.message() +
                             ".\n\nAn image from someone else can name any file this way. Open exactly this "
                             "file, only to read it, for this run?";
    const std::wstring wide = wide_of(text, CP_UTF8);
    const std::wstring caption = wide_of(image_path_question_caption, CP_UTF8);
    // A message box that cannot be shown returns 0, which counts as No.
    return MessageBoxW(owner, wide.c_str(), caption.c_str(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) == IDYES;
}

}  // namespace

void ask_for_paths_outside(HWND owner, const std::string& image, image_device_api& images) {
    for (int asked = 0; asked < most_questions; ++asked) {
        try {
            container::open_disk_image(image, images.image_options());
            return;
        } catch (const container::refused_image_path& refusal) {
            const auto& allowed = images.image_options().allowed_paths;
            // A path refused although it is already allowed would be refused again after another
            // Yes, so asking stops here.
            if (std::find(allowed.begin(), allowed.end(), refusal.path()) != allowed.end()) return;
            if (!allowed_by_user(owner, image, refusal)) return;
            images.allow_image_path(refusal.path());
        } catch (const std::exception&) {
            // Any other fault is told with the image's other problems once it is opened.
            return;
        }
    }
}
