// copy_progress_dialog: the handlers on the user-interface thread and the requests of the worker.
#include "copy/win32/copy_progress_dialog.h"

#include <commctrl.h>

#include "copy/skipped_kinds.h"
#include "copy/win32/copy_report_window.h"
#include "base/wide_text.h"
#include "kit/explorer_sizes.h"
#include "kit/modal_wait.h"
#include "resources/resource_ids.h"

// Runs a file copy on a worker thread behind a modal progress window. The worker calls the
// copy_dialog methods; its questions cross to the window's thread with SendMessage, which blocks
// it until a handler returns the answer. Item texts pass through a mutex-guarded slot that a timer
// empties, and a second timer polls the job's atomic counts. A cancel and a finished copy both
// lead to on_destroy, which cancels the job, waits for the worker, keeps the report and then frees
// the job; show reads that report afterwards.
copy_job* current_copy_job = nullptr;

// job_ is declared last, so target_files_ and questions_ exist before the job receives *this, and
// the job is destroyed before them.
copy_progress_dialog::copy_progress_dialog(std::vector<dir_entry>& entries, const std::string& target_folder,
                                           volume_lookup volumes, target_file_system& target_files,
                                           kit::error_box_call error_box, copy_options options)
    : target_files_(target_files),
      error_box_(std::move(error_box)),
      questions_(make_copy_questions(options.mode)),
      target_folder_(target_folder),
      job_(std::make_unique<copy_job>(entries, target_folder, *this, std::move(volumes), target_files_, options)) {
    current_copy_job = job_.get();
}

// The comparison leaves current_copy_job alone if it already points to another dialog's job.
copy_progress_dialog::~copy_progress_dialog() {
    // Only when the window never came up; otherwise WM_DESTROY has done this.
    if (current_copy_job == job_.get()) current_copy_job = nullptr;
}

void copy_progress_dialog::show(HWND owner) {
    run_modal(owner, IDD_COPY_PROGRESS);
    // An early end alone is enough to open the window, even when the report is otherwise empty.
    if (questions_->shows_report() && (!report_.empty() || !report_.early_end().empty())) {
        copy_report_window window(report_, target_folder_);
        window.show(owner);
    }
}

namespace {

constexpr UINT_PTR item_text_timer = 1;
// The counts line and the bar, read from the job's counts.
constexpr UINT_PTR counts_timer = 2;
constexpr UINT counts_interval_ms = 250;

}  // namespace

const std::array<kit::message_entry<copy_progress_dialog>, 7> copy_progress_dialog::message_table{{
    {WM_INITDIALOG, &copy_progress_dialog::on_init_dialog},
    {WM_DESTROY, &copy_progress_dialog::on_destroy},
    {msg_ask_overwrite, &copy_progress_dialog::on_ask_overwrite},
    {msg_ask_retry, &copy_progress_dialog::on_ask_retry},
    {msg_report_error, &copy_progress_dialog::on_report_error},
    {WM_COMMAND, &copy_progress_dialog::on_command},
    {WM_TIMER, &copy_progress_dialog::on_timer},
}};

bool copy_progress_dialog::process_message(kit::message& m, LRESULT& result) {
    return kit::dispatch<copy_progress_dialog>(*this, message_table, m, result);
}

LRESULT copy_progress_dialog::on_init_dialog(kit::message& m) {
    kit::center_window(m.window, GetWindow(m.window, GW_OWNER));
    phase_text_ = item(IDC_COPY_PHASE_TEXT);
    item_text_ = item(IDC_COPY_ITEM_TEXT);
    progress_bar_ = item(IDC_COPY_PROGRESS_BAR);
    animation_ = item(IDC_COPY_ANIMATION);
    // No instance handle: the control's own, the program's. Autoplay starts the clip.
    SendMessageA(animation_, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_COPY_ANIMATION)));
    // MAKELPARAM keeps 16 bits of each bound, so progress_range must fit in them.
    SendMessageA(progress_bar_, PBM_SETRANGE, 0, MAKELPARAM(0, progress_range));
    SetTimer(m.window, item_text_timer, static_cast<UINT>(item_text_interval.count()), nullptr);
    if (questions_->shows_counts()) {
        make_counts_line();
        SetTimer(m.window, counts_timer, counts_interval_ms, nullptr);
    }
    // Started last: the worker may write to the controls as soon as it runs, so their handles and
    // the bar's range must be in place.
    if (!current_copy_job->start()) {
        // Without a worker nothing would ever ask the dialog to close.
        closing_.store(true, std::memory_order_release);
        PostMessageA(m.window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// WM_CLOSE has no entry in the table; the standard dialog procedure turns it into this IDCANCEL
// command, so a finished copy takes the same way out as the Cancel button.
LRESULT copy_progress_dialog::on_command(kit::message& m) {
    if (LOWORD(m.wparam) != IDCANCEL) {
        m.handled = false;
        return 0;
    }
    cancel();
    return 0;
}

// The job is paused before the question and resumed on No. When closing_ is set there is nothing
// left to confirm, so the window ends without asking.
void copy_progress_dialog::cancel() {
    copy_job* job = current_copy_job;
    job->pause();
    if (!closing_.load(std::memory_order_acquire) && !confirm_cancel()) {
        job->resume();
        return;
    }
    // Set before the window goes, because on_destroy still serves the worker's questions while it
    // waits, and they must not open new boxes. A plain bool is enough: it is used on this thread
    // only.
    ending_ = true;
    job->cancel();
    end_dialog(IDCANCEL);
}

bool copy_progress_dialog::confirm_cancel() { return questions_->confirm_cancel(handle(), target_folder_); }

void copy_progress_dialog::make_counts_line() {
    // In dialog units: 218 wide and 18 high, room for the two lines of show_counts at 8 units a
    // line. MapDialogRect turns them into pixels for the dialog's font.
    RECT place{7, 82, 225, 100};
    MapDialogRect(handle(), &place);
    counts_text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, place.left,
                                   place.top, place.right - place.left, place.bottom - place.top, handle(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(counts_line_id)), nullptr, nullptr);
    // A control made at run time starts with the system font, so it is given the dialog's.
    SendMessageW(counts_text_, WM_SETFONT, SendMessageW(handle(), WM_GETFONT, 0, 0), FALSE);
}

// The counters are loaded one by one while the worker changes them, so they may stem from slightly
// different moments. The std::min calls keep the text sensible: 11 done against a total read as 10
// shows "10 of 10".
void copy_progress_dialog::show_counts() {
    if (!job_ || !counts_text_) return;
    const copy_counts& counts = job_->counts();
    progress_snapshot now;
    now.items_total = counts.items_total.load(std::memory_order_relaxed);
    now.items_done = counts.items_done.load(std::memory_order_relaxed);
    now.bytes_total = counts.bytes_total.load(std::memory_order_relaxed);
    now.bytes_done = job_->copied_bytes();
    // Leaving before rate_.add also keeps samples without totals out of the speed.
    if (now.items_total == 0) return;  // the list is still being made
    rate_.add(std::chrono::steady_clock::now(), now);
    SendMessageW(progress_bar_, PBM_SETPOS, weighted_position(now, progress_range), 0);
    std::wstring text = count_text(std::min(now.items_done, now.items_total)) + L" of " +
                        count_text(now.items_total) + (now.items_total == 1 ? L" item, " : L" items, ") +
                        short_size_text(std::min(now.bytes_done, now.bytes_total)) + L" of " +
                        short_size_text(now.bytes_total) + L"\n";
    const std::optional<double> speed = rate_.bytes_per_second();
    const std::optional<std::chrono::seconds> left = rate_.time_left();
    if (speed && left)
        text += short_size_text(static_cast<std::uint64_t>(*speed)) + L"/s, " + wide_of(time_left_text(*left), CP_UTF8);
    else
        text += L"Working out the time left...";
    SetWindowTextW(counts_text_, text.c_str());
}

LRESULT copy_progress_dialog::on_timer(kit::message& m) {
    if (m.wparam == counts_timer) {
        show_counts();
        return 0;
    }
    if (m.wparam != item_text_timer) {
        m.handled = false;
        return 0;
    }
    std::string text;
    {
        std::lock_guard lock(item_mutex_);
        if (!item_pending_) return 0;
        item_pending_ = false;
        // Taken out under the lock but shown after it is released, so the worker is not held up by
        // the drawing.
        text.swap(pending_item_);
    }
    questions_->set_text(item_text_, text);
    return 0;
}

// The order matters: the worker uses the job and this dialog until it ends, so the report is
// copied and job_ freed only after the wait. The job may already have been cancelled by cancel(),
// so its cancel has to bear a second call.
LRESULT copy_progress_dialog::on_destroy(kit::message& m) {
    KillTimer(m.window, item_text_timer);
    KillTimer(m.window, counts_timer);
    ending_ = true;
    if (copy_job* job = current_copy_job) {
        job->cancel();
        wait_for_worker(*job);
        // Complete now that the worker is gone.
        report_ = job->report();
    }
    job_.reset();
    current_copy_job = nullptr;
    return 0;
}

void copy_progress_dialog::wait_for_worker(copy_job& job) {
    // The worker may be in the middle of a request raised before the cancel; it is
    // served here (questions are answered "stop"), so neither thread waits for the other.
    if (HANDLE thread = job.native_handle()) {
        if (kit::wait_serving_sent_messages(thread) == kit::wait_outcome::signalled) return;
    }
    // Reached when there is no thread handle or the first wait ended otherwise. PeekMessage
    // delivers waiting sent messages even with PM_NOREMOVE, which frees a worker blocked in
    // SendMessage; the filter leaves posted messages in the queue.
    while (!job.wait(10)) {
        MSG message{};
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// Both pointers refer to the worker's own data, valid only while it is blocked in SendMessage. A
// zero lparam means that no file facts were sent.
LRESULT copy_progress_dialog::on_ask_overwrite(kit::message& m) {
    if (ending_) return static_cast<LRESULT>(overwrite_answer::abort);
    const std::string path = reinterpret_cast<const char*>(m.wparam);
    const auto* source = reinterpret_cast<const copied_file_facts*>(m.lparam);
    return static_cast<LRESULT>(questions_->ask_overwrite(m.window, path, source));
}

LRESULT copy_progress_dialog::on_ask_retry(kit::message& m) {
    if (ending_) return IDCANCEL;
    return questions_->ask_retry(m.window, reinterpret_cast<const char*>(m.wparam));
}

// IDNO is returned on every path, and report_error ignores it.
LRESULT copy_progress_dialog::on_report_error(kit::message& m) {
    // After the cancel the copy ends at its next check point either way.
    if (ending_) return IDNO;
    // Modern mode: every failure is a line of the report, shown at the end.
    if (!questions_->shows_each_failure()) return IDNO;
    error_box_(m.window, reinterpret_cast<const char*>(m.wparam), [this] { target_files_.discard_open_targets(); });
    return IDNO;
}

// Must be called before set_phase_text, which may choose its text by this phase instead of by the
// job's text.
void copy_progress_dialog::set_phase(copy_phase phase) { phase_ = phase; }

void copy_progress_dialog::set_phase_text(const std::string& job_text) {
    const std::string text = questions_->phase_text(phase_, job_text);
    const std::string shown = skipped_text_.empty() ? text : text + "  " + skipped_text_;
    questions_->set_text(phase_text_, shown);
}

void copy_progress_dialog::report_note(const std::string&) {
    // Only modern copies note anything; the report holds it.
}

// Only stored here; it becomes visible with the next set_phase_text.
void copy_progress_dialog::report_skipped(const skipped_kinds& skipped) { skipped_text_ = skipped_kinds_text(skipped); }

void copy_progress_dialog::set_item_text(const std::string& text) {
    // One text per file would cost the worker a round trip to this thread per
    // file, most of them for texts that no screen refresh ever shows.
    {
        std::lock_guard lock(item_mutex_);
        const auto now = std::chrono::steady_clock::now();
        // With a text sent at 0 ms, those at 5 and 12 ms are only stored, the second replacing the
        // first; one at 25 ms is sent directly. The timer shows a stored text if no newer one is
        // sent first.
        if (now - item_sent_at_ < item_text_interval) {
            pending_item_ = text;
            item_pending_ = true;
            return;
        }
        item_sent_at_ = now;
        // Drops the stored older text, which the timer would otherwise put over this newer one.
        item_pending_ = false;
    }
    // Outside the lock on purpose: setting the text waits for the window's thread, and that thread
    // may itself be waiting for item_mutex_ in on_timer. Holding the lock here would block both
    // for good.
    questions_->set_text(item_text_, text);
}

void copy_progress_dialog::set_progress(std::uint32_t position) {
    // A bar weighted by items as well is set by the counts' timer.
    if (questions_->shows_counts()) return;
    SendMessageA(progress_bar_, PBM_SETPOS, position, 0);
}

overwrite_answer copy_progress_dialog::ask_overwrite(const std::string& target_path) {
    return known_overwrite_answer(
        static_cast<int>(SendMessageA(handle(), msg_ask_overwrite, reinterpret_cast<WPARAM>(target_path.c_str()), 0)));
}

overwrite_answer copy_progress_dialog::ask_overwrite_file(const std::string& target_path,
                                                          const copied_file_facts& source) {
    // Classic sends what it always sent: the path alone.
    const LPARAM facts = questions_->sends_file_facts() ? reinterpret_cast<LPARAM>(&source) : 0;
    // SendMessage returns only after the handler has finished, so passing pointers to the caller's
    // string and facts needs no copy.
    return known_overwrite_answer(static_cast<int>(
        SendMessageA(handle(), msg_ask_overwrite, reinterpret_cast<WPARAM>(target_path.c_str()), facts)));
}

int copy_progress_dialog::ask_retry(const std::string& text) {
    return static_cast<int>(SendMessageA(handle(), msg_ask_retry, reinterpret_cast<WPARAM>(text.c_str()), 0));
}

void copy_progress_dialog::report_error(const std::string& text) {
    if (!questions_->shows_each_failure()) return;
    SendMessageA(handle(), msg_report_error, reinterpret_cast<WPARAM>(text.c_str()), 0);
}

// closing_ is stored before the message is posted, so the cancel() it leads to sees true and asks
// nothing. Posting lets the worker run on to its end while the window waits for it.
void copy_progress_dialog::close_when_done() {
    closing_.store(true, std::memory_order_release);
    PostMessageA(handle(), WM_CLOSE, 0, 0);
}
