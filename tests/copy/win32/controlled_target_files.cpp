// controlled_target_files: failing and held writes.
#include "tests/copy/win32/controlled_target_files.h"

#include <chrono>
#include <thread>

#include "base/last_error.h"

namespace copy_ui_test {

// Numbers each write attempt and, going by that number, holds it or makes it fail before host_
// would do the real write. The delay comes first, then the hold, then the failure, so one write
// can be both held and failed. The fail fields and the check of hold_at_ take no lock: set them up
// before the copy starts.
void controlled_target_files::fail_write(int write_number, std::uint32_t code, int times) {
    fail_from_ = write_number;
    fail_until_ = write_number + times;
    fail_code_ = code;
}

void controlled_target_files::hold_write(int write_number, std::function<void()> inside) {
    std::lock_guard lock(mutex_);
    hold_at_ = write_number;
    inside_ = std::move(inside);
}

bool controlled_target_files::wait_until_held(int timeout_ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return held_; });
}

// released_ stays set, so a release that comes early lets the held write pass without waiting.
void controlled_target_files::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

bool controlled_target_files::write_file(win32::handle_t file, const void* data, std::uint32_t length,
                                         std::uint32_t* written) {
    const int number = ++write_count_;
    if (const int delay = write_delay_ms_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (number == hold_at_) {
        // Copied under the lock but run after it is dropped, so inside may itself call release.
        std::function<void()> inside;
        {
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            inside = inside_;
        }
        if (inside) inside();
    }
    if (number >= fail_from_ && number < fail_until_) {
        *written = 0;
        win32::set_last_error(fail_code_);
        return false;
    }
    return host_.write_file(file, data, length, written);
}

}  // namespace copy_ui_test
