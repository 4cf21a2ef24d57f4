// copy_progress_dialog: the modal "Copying ..." window (dialog 214). It owns the copy
// job, shows its phase, item and progress, asks its questions on the user-interface
// thread, confirms a cancel, and waits for the worker before it goes.
#pragma once
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "copy/copy_counts.h"
#include "copy/copy_dialog.h"
#include "copy/copy_job.h"
#include "copy/win32/copy_questions.h"
#include "copy/win32/tracked_target_files.h"
#include "volume/dir_entry.h"
#include "kit/dialog.h"
#include "kit/error_box_call.h"

// The one copy job while a progress dialog exists; used on the user-interface thread only.
extern copy_job* current_copy_job;

class copy_progress_dialog final : public kit::dialog, public copy_dialog {
public:
    // The worker's questions, the text passed as a pointer in wParam.
    static constexpr UINT msg_ask_overwrite = WM_USER + 1;
    static constexpr UINT msg_ask_retry = WM_USER + 2;
    static constexpr UINT msg_report_error = WM_USER + 3;

    static constexpr const char* cancel_question = classic_copy::cancel_question;
    static constexpr const char* cancel_caption = classic_copy::cancel_caption;
    static constexpr const char* overwrite_caption = classic_copy::overwrite_caption;
    // Modern mode: the two lines under the bar (items and bytes of the whole; speed and time left).
    static constexpr int counts_line_id = 1001;
    // Modern mode's questions have the program's caption (kit::notice_caption)
    // and their texts from modern_copy_questions.

    // Item texts that come faster than this are not each sent to the window (no
    // screen shows them); the newest one waits for the dialog's timer instead.
    static constexpr std::chrono::milliseconds item_text_interval{20};

    // Creates the job (not yet started) and makes it current_copy_job. The entries,
    // the folder, the volumes and the target file system must outlive the dialog.
    copy_progress_dialog(std::vector<dir_entry>& entries, const std::string& target_folder, volume_lookup volumes,
                         target_file_system& target_files, kit::error_box_call error_box, copy_options options = {});
    ~copy_progress_dialog() override;

    // Shows dialog 214 modally over `owner`; returns once the copy has ended and its
    // worker is gone. In modern mode a report that holds anything is shown then.
    void show(HWND owner);
    // The report of the ended copy (modern mode), as the window shows it.
    const copy_report& report() const noexcept { return report_; }

    // The dialog interface, called on the worker thread.
    void set_phase(copy_phase phase) override;
    void set_phase_text(const std::string& text) override;
    void set_item_text(const std::string& text) override;
    void set_progress(std::uint32_t position) override;
    overwrite_answer ask_overwrite(const std::string& target_path) override;
    // Modern mode passes the copied file's size and time on to the prompt.
    overwrite_answer ask_overwrite_file(const std::string& target_path, const copied_file_facts& source) override;
    int ask_retry(const std::string& text) override;
    void report_error(const std::string& text) override;
    void close_when_done() override;
    // Modern copies: nothing is asked per item; what did not arrive as asked is
    // in the job's report, which the report window shows once the copy has ended.
    // The kinds left out stay beside the phase text for the rest of the copy.
    void report_note(const std::string& text) override;
    void report_skipped(const skipped_kinds& skipped) override;

protected:
    bool process_message(kit::message& m, LRESULT& result) override;

private:
    LRESULT on_init_dialog(kit::message& m);
    LRESULT on_destroy(kit::message& m);
    LRESULT on_ask_overwrite(kit::message& m);
    LRESULT on_ask_retry(kit::message& m);
    LRESULT on_report_error(kit::message& m);
    LRESULT on_command(kit::message& m);
    LRESULT on_timer(kit::message& m);
    static const std::array<kit::message_entry<copy_progress_dialog>, 7> message_table;

    void cancel();
    // The cancel confirmation of the mode: true to stop.
    bool confirm_cancel();
    static void wait_for_worker(copy_job& job);
    // Modern mode: the counts line under the bar, made at the start.
    void make_counts_line();
    void show_counts();

    HWND phase_text_ = nullptr;
    HWND item_text_ = nullptr;
    HWND progress_bar_ = nullptr;
    HWND animation_ = nullptr;
    // Set by the worker when the job asks to close; read by the cancel on this thread.
    std::atomic<bool> closing_{false};
    // The cancel is decided: questions that still arrive are answered "stop" at once.
    bool ending_ = false;

    // The item text not yet shown, and when the worker last sent one itself.
    std::mutex item_mutex_;
    std::string pending_item_;
    bool item_pending_ = false;
    std::chrono::steady_clock::time_point item_sent_at_{};

    std::string skipped_text_;  // worker thread only
    // The phase the next text names (worker thread); the counts line and the
    // rate it shows (this thread).
    copy_phase phase_ = copy_phase::prepare_file_list;
    HWND counts_text_ = nullptr;
    progress_rate rate_;
    tracked_target_files target_files_;
    kit::error_box_call error_box_;
    // The mode's questions and texts, chosen when the window is made.
    std::unique_ptr<copy_questions> questions_;
    std::string target_folder_;
    copy_report report_;  // kept from the job when it goes
    std::unique_ptr<copy_job> job_;
};
