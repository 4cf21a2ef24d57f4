// Phase 3 of a copy job: each regular file copied chunk by chunk into its target.
#include <algorithm>

#include "copy/copy_job.h"
#include "copy/file_time.h"
#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "base/last_error.h"
#include "base/trace_error.h"
#include "base/win32_error.h"
#include "volume/mounted_volume.h"

// Walks the list for regular files, pairs a file's reader with its target and moves the data
// across chunk by chunk, marking entries settled as their outcome is known. open_next_file fills
// the state and leaves position on the file it found, not past it; copy_chunk then advances that
// state until it is complete, and finish_target or abandon_file closes the target. When
// open_next_file returns false, files_done_ tells the end of the list from a create_target that
// stopped the copy. report_not_reached goes by the settled marks, so it has to come after the
// other steps.
bool copy_job::open_next_file(file_copy_state& state, std::size_t& position, bool open_reader) {
    state.handle.close();
    for (; position < list_.size(); ++position) {
        const copy_item& item = list_[position];
        if (item.kind != item_kind::regular_file) continue;
        if (policy_->passed_over(position)) continue;
        state.source_name = list_.path(position);
        requests_.set_item_text(state.source_name);
        state.target_file_path = targets_.full_path(position);
        state.mtime = item.mtime;
        state.position = position;
        state.abandoned = false;
        state.target_left_to_writer = false;
        state.reader.reset();
        state.size = state.read_offset = state.written = 0;
        // The reader comes before the target, so a file that can't be opened is already failed and
        // settled here and the loop goes on without having created anything.
        if (open_reader && !open_reader_of(state, position)) continue;
        // Without a reader the size stays 0 in the state, so complete() says nothing about such a
        // file.
        if (!open_reader && policy_->writer_makes_target(position)) {
            state.target_left_to_writer = true;
            return true;
        }
        bool skipped = false;
        if (!policy_->create_target(state, position, skipped)) return false;
        // A skipped file leaves no target to fill, so the search goes on with the next position.
        if (!skipped) return true;
    }
    files_done_ = true;
    return false;
}

// Needs source_name set already, as the error text quotes it. False means this one file failed,
// not the copy.
bool copy_job::open_reader_of(file_copy_state& state, std::size_t position) {
    const copy_item& item = list_[position];
    try {
        auto reader = volumes_(item.partition_index).open(item.id, block_caching::off);
        state.size = reader->size();
        // Stored only after size() has returned: if that throws, the state keeps the empty reader
        // open_next_file gave it.
        state.reader = std::move(reader);
        return true;
    } catch (const ext2fs::ext2fs_error& failure) {
        // No target is made: an empty file would pass for the copy of this one.
        const std::string text = error_while_text(failure, "opening file '" + state.source_name + "'.");
        requests_.report_error(text);
        fail(position, text);
        return false;
    }
}

// "No" and "No to All" keep the target that was there: the file is passed over.
bool copy_job::keep_existing_target(std::size_t position, const std::string& target_path, bool& skipped) {
    // The true returned below lets the copy go on; this flag is what tells that no target was
    // opened.
    skipped = true;
    ++existing_files_kept_;
    report_.add(report_outcome::kept_existing, list_.path(position), "'" + target_path + "' was kept", target_path);
    settle(position);
    return true;
}

// The file asked about is not reached either, but for a reason of its own.
void copy_job::end_at_question(std::size_t position, const std::string& target_path) {
    report_.add(report_outcome::not_reached, list_.path(position),
                "the copy was ended at the question about it; '" + target_path + "' was kept", target_path);
    // Settled although nothing was copied, or report_not_reached would list the file a second
    // time.
    settle(position);
    report_.end_early("the answer to the question about '" + target_path + "' was Abort");
}

void copy_job::settle(std::size_t position) {
    if (!settled_.mark(position, list_.size())) return;
    const item_kind kind = list_[position].kind;
    // Entries of other kinds are marked too, but don't count as items done.
    if (kind == item_kind::regular_file || kind == item_kind::directory)
        counts_.items_done.fetch_add(1, std::memory_order_relaxed);
}

void copy_job::fail(std::size_t position, const std::string& text) {
    report_.add(report_outcome::failed, list_.path(position), text);
    settle(position);
}

void copy_job::abandon_file(file_copy_state& state, const std::string& text) {
    // Closed before the delete, since Windows may refuse to delete a file that is still open.
    state.handle.close();
    if (!target_files_.delete_file(state.target_file_path))
        trace_error("Can't delete a target that failed: ", win32::last_error());
    // Makes complete() true although written is short of size, so the file counts as over.
    state.abandoned = true;
    fail(state.position, text);
}

void copy_job::report_not_reached() {
    for (std::size_t i = 0; i < list_.size(); ++i) {
        const item_kind kind = list_[i].kind;
        if (kind != item_kind::regular_file && kind != item_kind::directory) continue;
        if (settled_.marked(i)) continue;
        report_.add(report_outcome::not_reached, list_.path(i));
    }
}

existing_target copy_job::decide_existing(const std::string& target_path, std::size_t position) {
    return decide_existing_target(overwrite_answer_, [&] {
        // Writers finish the files before this one first, so that at the
        // question everything before it is copied, and a cancel there takes
        // only what comes after it.
        if (writers_.running()) writers_.wait_written();
        // Size and time come from the list, so the question needs no open reader.
        const copied_file_facts source{list_[position].size, list_[position].mtime};
        return known_overwrite_answer(static_cast<int>(requests_.ask_overwrite(target_path, source)));
    });
}

// False ends the copy; a file that can't be read is given up and still returns true. A file of
// 600000 bytes takes chunks of 262144, 262144 and 75712 if no write falls short. An empty file has
// n = 0: it skips the read, writes nothing and still reaches finish_target.
bool copy_job::copy_chunk(file_copy_state& state) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(state.size - state.written, copy_chunk_size));
    if (n > 0) {
        try {
            if (!state.reader) throw ext2fs::ext2fs_error("No file is open");
            state.reader->read_at(state.read_offset, n, state.buffer.data());
        } catch (const ext2fs::ext2fs_error& failure) {
            // A target with a gap of zeros would pass for a copy: it goes, and the copy goes on.
            const std::string text = error_while_text(failure, "reading file '" + state.source_name + "'.");
            requests_.report_error(text);
            abandon_file(state, text);
            return true;
        }
    }

    std::uint32_t written = 0;
    if (!write_chunk(state, n, written)) {
        // The partial target goes when the run ends.
        settle(state.position);
        return false;
    }
    // Both advance by what was written, not by n: if 100000 of 262144 bytes went out, the next
    // chunk is read again from 100000 on.
    state.written += written;
    state.read_offset += written;
    progress_.add(written);
    if (state.complete()) finish_target(state);
    return true;
}

// Repeats the write of the same buffer for as long as a full disk is answered with Retry; other
// errors end the copy without a question.
bool copy_job::write_chunk(file_copy_state& state, std::uint32_t n, std::uint32_t& written) {
    for (;;) {
        std::uint32_t code = 0;
        if (target_files_.write_file(state.handle.get(), state.buffer.data(), n, &written)) {
            // Keeps a count above n from pushing the state past the file's size. For n = 0, no
            // bytes written is success, not a full disk.
            written = std::min(written, n);
            if (written > 0 || n == 0) return true;
            // Success without a byte written would never finish the file.
            code = win32::error_disk_full;
        } else {
            // Fetched at once, before another system call can replace the thread's last error.
            code = win32::last_error();
        }
        written = 0;
        const win32::win32_error failure("Can't write file '" + state.target_file_path + "'", code);
        if (code != win32::error_disk_full) {
            requests_.report_error(failure.what());
            report_.add(report_outcome::failed, state.source_name, failure.what());
            report_.end_early(failure.what());
            return false;
        }
        // The question has already shown the text, so a refusal is reported without a further
        // error message.
        if (requests_.ask_retry(failure.what()) != retry_answer::retry) {
            report_.add(report_outcome::failed, state.source_name, failure.what());
            report_.end_early(failure.what());
            return false;
        }
    }
}

// Failures here are only traced, and the file still counts as copied. The time is set after the
// last write, which would otherwise change it again, and before the close, while the handle is
// still valid.
void copy_job::finish_target(file_copy_state& state) {
    const win32::handle_t handle = state.handle.get();
    if (!target_files_.set_end_of_file(handle)) trace_error("Can't set end of file: ", win32::last_error());
    if (!target_files_.set_last_write_time(handle, unix_to_filetime(state.mtime)))
        trace_error("Can't set file time: ", win32::last_error());
    state.handle.close();
    settle(state.position);
}
