// guarded_dialog: the job's requests to its dialog, dropped or answered "stop"
// once a cancel has come, so that a cancelled job does not wait for a dialog
// that is waiting for it to end. One request at a time reaches the dialog,
// whichever of the copy's threads makes it, so questions come one by one.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "copy/copy_dialog.h"

class guarded_dialog {
public:
    guarded_dialog(copy_dialog& dialog, const std::atomic<bool>& cancel_requested)
        : dialog_(dialog), cancel_requested_(cancel_requested) {}

    void set_phase_text(copy_phase phase, const std::string& text) {
        const std::lock_guard lock(mutex_);
        if (cancelled()) return;
        dialog_.set_phase(phase);
        dialog_.set_phase_text(text);
    }
    void set_item_text(const std::string& text) {
        const std::lock_guard lock(mutex_);
        if (!cancelled()) dialog_.set_item_text(text);
    }
    void set_progress(std::uint32_t position) {
        const std::lock_guard lock(mutex_);
        if (!cancelled()) dialog_.set_progress(position);
    }
    overwrite_answer ask_overwrite(const std::string& target_path, const copied_file_facts& source) {
        const std::lock_guard lock(mutex_);
        return cancelled() ? overwrite_answer::abort : dialog_.ask_overwrite_file(target_path, source);
    }
    int ask_retry(const std::string& text) {
        const std::lock_guard lock(mutex_);
        return cancelled() ? retry_answer::cancel : dialog_.ask_retry(text);
    }
    // After a cancel the run ends at its next check point anyway.
    void report_error(const std::string& text) {
        const std::lock_guard lock(mutex_);
        if (!cancelled()) dialog_.report_error(text);
    }
    void report_note(const std::string& text) {
        const std::lock_guard lock(mutex_);
        if (!cancelled()) dialog_.report_note(text);
    }
    void report_skipped(const skipped_kinds& skipped) {
        const std::lock_guard lock(mutex_);
        if (!cancelled()) dialog_.report_skipped(skipped);
    }
    void close_when_done() { dialog_.close_when_done(); }

private:
    bool cancelled() const noexcept { return cancel_requested_.load(std::memory_order_acquire); }

    copy_dialog& dialog_;
    const std::atomic<bool>& cancel_requested_;
    std::mutex mutex_;
};
