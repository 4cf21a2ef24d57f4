// Phase 3 of a modern copy with writers: the job's thread makes each target in
// list order, as one worker would, and hands it on; the writers open the file,
// read and write its data, holes skipped, and finish the target.
#include <algorithm>
#include <memory>
#include <vector>

#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "base/last_error.h"
#include "base/trace_error.h"
#include "base/win32_error.h"
#include "copy/copy_job.h"
#include "copy/copy_writer.h"
#include "copy/file_time.h"
#include "volume/mounted_volume.h"

namespace {

// Holes shorter than this are written as zeros: a file is made sparse for no
// less, and shorter holes would only cut the writes into pieces.
constexpr std::uint64_t least_hole_skipped = 65536;

// A batch goes to the writers at this many files or bytes, whichever comes first.
constexpr std::size_t files_per_batch = 16;
constexpr std::uint64_t bytes_per_batch = 1 << 20;

}  // namespace

unsigned copy_writer_count(const copy_options& options) {
    if (options.mode == program_mode::classic) return 1;
    if (options.jobs > 0) return std::min(options.jobs, max_copy_jobs);
    // One per core, from two (a write may wait while another reads) to eight.
    return std::clamp(available_cores(), 2u, 8u);
}

std::uint32_t copy_writer::run() {
    set_priority(thread_priority_below_normal);
    job_.write_queued_files(buffer_.data());
    return 0;
}

bool copy_job::copy_files_by_writers(file_copy_state& state, unsigned count) {
    std::vector<std::unique_ptr<copy_writer>> writers;
    for (unsigned i = 0; i < count; ++i) {
        auto writer = std::make_unique<copy_writer>(*this);
        if (!writer->start()) break;
        writers.push_back(std::move(writer));
    }
    if (writers.empty()) return false;
    writers_running_ = true;

    std::size_t index = 0;
    bool handed_over = true;
    while (!check_cancel() && !ending()) {
        if (!open_next_file(state, index, false)) break;
        pending_file file;
        file.position = state.position;
        file.partition_index = list_[state.position].partition_index;
        file.id = list_[state.position].id;
        file.target_file_path = state.target_file_path;
        file.source_name = state.source_name;
        file.handle = std::move(state.handle);
        file.mtime = state.mtime;
        // The state holds nothing the end of the run would delete.
        state.size = state.written = 0;
        batch_bytes_ += list_[state.position].size;
        batch_.push_back(std::move(file));
        if ((batch_.size() >= files_per_batch || batch_bytes_ >= bytes_per_batch) && !(handed_over = hand_over_batch()))
            break;
        ++index;
    }
    if (handed_over) hand_over_batch();
    queue_.close();
    for (auto& writer : writers) writer->wait(0);
    writers.clear();
    writers_running_ = false;
    for (file_batch& files : queue_.take_rest())
        for (pending_file& file : files) discard_pending(file);
    if (ending() || cancel_requested_.load(std::memory_order_acquire)) files_done_ = false;
    return true;
}

bool copy_job::hand_over_batch() {
    batch_bytes_ = 0;
    if (batch_.empty()) return true;
    // A cancel or a writer's failure: what would go to the writers is not reached.
    if (check_cancel() || ending() || !queue_.push(batch_)) {
        for (pending_file& file : batch_) discard_pending(file);
        batch_.clear();
        return false;
    }
    return true;
}

void copy_job::write_queued_files(std::uint8_t* buffer) {
    file_batch files;
    while (queue_.pop(files)) {
        for (pending_file& file : files) {
            try {
                write_pending_file(file, buffer);
            } catch (const std::exception& failure) {
                // Whatever failed (memory, say) ends the copy cleanly, as on the job's own thread.
                discard_pending(file);
                const std::string text = error_while_text(failure, "copying.");
                report_.end_early(text);
                end_by_writer();
                requests_.report_error(text);
            }
            file = pending_file{};
        }
        files.clear();
        queue_.finished();
    }
}

void copy_job::discard_pending(pending_file& file) {
    file.reader.reset();
    if (!file.handle.is_open()) return;
    file.handle.close();
    if (!target_files_.delete_file(file.target_file_path))
        trace_error("Can't delete partial target: ", win32::last_error());
}

void copy_job::end_by_writer() {
    ending_.store(true, std::memory_order_release);
    queue_.stop();
}

void copy_job::write_pending_file(pending_file& file, std::uint8_t* buffer) {
    const win32::handle_t handle = file.handle.get();
    // The target of a file that cannot be read goes: an empty file, or one with a gap
    // of zeros, would pass for its copy. The copy goes on with the next.
    const auto give_up = [&](const ext2fs::ext2fs_error& failure, const char* doing) {
        const std::string text = error_while_text(failure, std::string(doing) + " file '" + file.source_name + "'.");
        discard_pending(file);
        fail(file.position, text);
        requests_.report_error(text);
    };
    std::uint64_t size = 0;
    try {
        file.reader = volumes_(file.partition_index).open(file.id, block_caching::off);
        size = file.reader->size();
    } catch (const ext2fs::ext2fs_error& failure) {
        give_up(failure, "opening");
        return;
    }
    std::uint64_t position = 0;
    // Holes are looked for until the target turns out unable to keep them.
    bool look_for_holes = file.reader->may_have_holes();
    bool sparse = false;
    for (;;) {
        if (check_cancel() || ending()) {
            // Not reached: its partial target goes.
            discard_pending(file);
            return;
        }
        if (position >= size) break;
        std::uint64_t n = std::min<std::uint64_t>(size - position, writer_chunk_size);
        try {
            if (!file.reader) throw ext2fs::ext2fs_error("No file is open");
            if (look_for_holes) {
                const byte_run hole = file.reader->next_hole(position, position + n, least_hole_skipped);
                if (hole.start == position) {
                    if (!sparse) sparse = target_files_.allow_holes(handle);
                    if (sparse && target_files_.set_position(handle, hole.end)) {
                        copied_bytes_ += hole.end - position;
                        position = hole.end;
                        report_progress();
                        continue;
                    }
                    // Zeros, then, as the reader gives them for holes.
                    look_for_holes = false;
                } else if (hole.start < position + n) {
                    n = hole.start - position;
                }
            }
            file.reader->read_at(position, n, buffer);
        } catch (const ext2fs::ext2fs_error& failure) {
            give_up(failure, "reading");
            return;
        }
        if (!write_all(file, buffer, static_cast<std::uint32_t>(n))) {
            discard_pending(file);
            return;
        }
        position += n;
        copied_bytes_ += n;
        report_progress();
    }
    // After holes the position is the size; the end makes a last hole part of the file.
    if (!target_files_.set_end_of_file(handle)) trace_error("Can't set end of file: ", win32::last_error());
    if (!target_files_.set_last_write_time(handle, unix_to_filetime(file.mtime)))
        trace_error("Can't set file time: ", win32::last_error());
    file.handle.close();
    settle(file.position);
}

bool copy_job::write_all(pending_file& file, const std::uint8_t* data, std::uint32_t n) {
    std::uint32_t done = 0;
    while (done < n) {
        const std::uint64_t retries_before = retries_given_.load(std::memory_order_acquire);
        std::uint32_t written = 0;
        std::uint32_t code = 0;
        if (target_files_.write_file(file.handle.get(), data + done, n - done, &written)) {
            done += std::min(written, n - done);
            if (written > 0) continue;
            // Success without a byte written would never finish the file.
            code = win32::error_disk_full;
        } else {
            code = win32::last_error();
        }
        const win32::win32_error failure("Can't write file '" + file.target_file_path + "'", code);
        if (code == win32::error_disk_full) {
            const std::lock_guard lock(retry_mutex_);
            if (ending()) return false;
            // Another writer's question was answered Retry after this write began.
            if (retries_given_.load(std::memory_order_acquire) != retries_before) continue;
            if (requests_.ask_retry(failure.what()) == retry_answer::retry) {
                retries_given_.fetch_add(1, std::memory_order_acq_rel);
                continue;
            }
            fail(file.position, failure.what());
            report_.end_early(failure.what());
            end_by_writer();
            return false;
        }
        if (ending()) return false;
        fail(file.position, failure.what());
        report_.end_early(failure.what());
        end_by_writer();
        requests_.report_error(failure.what());
        return false;
    }
    return true;
}
