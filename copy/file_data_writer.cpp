// file_data_writer: one file's data on a writer's thread.
#include "copy/file_data_writer.h"

#include <algorithm>
#include <exception>
#include <string>

#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "base/last_error.h"
#include "base/trace_error.h"
#include "base/win32_error.h"
#include "copy/file_time.h"
#include "copy/target_failure.h"

namespace {

// Holes shorter than this are written as zeros: a file is made sparse for no
// less, and shorter holes would only cut the writes into pieces.
constexpr std::uint64_t least_hole_skipped = 65536;

}  // namespace

void file_data_writer::write(pending_file& file, std::uint8_t* buffer) {
    try {
        write_data(file, buffer);
    } catch (const std::exception& failure) {
        // Whatever failed (memory, say) ends the copy cleanly, as on the job's own thread.
        discard(file);
        const std::string text = error_while_text(failure, "copying.");
        resources_.report.end_early(text);
        pool_.end();
        resources_.requests.report_error(text);
    }
}

void file_data_writer::discard(pending_file& file) {
    file.reader.reset();
    if (!file.handle.is_open()) return;
    file.handle.close();
    if (!resources_.files.delete_file(file.target_file_path))
        trace_error("Can't delete partial target: ", win32::last_error());
}

bool file_data_writer::make_target(pending_file& file) {
    const win32::handle_t made = resources_.files.create_file(file.target_file_path, creation_mode::create_new);
    if (made != win32::invalid_handle_value) {
        file.handle = target_file(resources_.files, made);
        return true;
    }
    const std::uint32_t code = win32::last_error();
    const win32::win32_error failure("Error occured while creating file", code);
    const std::string text = error_while_text(failure, "creating file '" + file.target_file_path + "'.");
    resources_.requests.report_error(text);
    resources_.steps.fail(file.position, text);
    // Only files below a folder this copy made come here, never one at the top.
    if (creation_failure_ends_copy(code, false)) {
        resources_.report.end_early(text);
        pool_.end();
    }
    return false;
}

void file_data_writer::write_data(pending_file& file, std::uint8_t* buffer) {
    target_file_system& files = resources_.files;
    // The target of a file that cannot be read goes: an empty file, or one with a gap
    // of zeros, would pass for its copy. The copy goes on with the next.
    const auto give_up = [&](const ext2fs::ext2fs_error& failure, const char* doing) {
        const std::string text = error_while_text(failure, std::string(doing) + " file '" + file.source_name + "'.");
        discard(file);
        resources_.steps.fail(file.position, text);
        resources_.requests.report_error(text);
    };
    std::uint64_t size = 0;
    try {
        file.reader = resources_.volumes(file.partition_index).open(file.id, block_caching::off);
        size = file.reader->size();
    } catch (const ext2fs::ext2fs_error& failure) {
        give_up(failure, "opening");
        return;
    }
    if (file.make_target && !make_target(file)) return;
    const win32::handle_t handle = file.handle.get();
    std::uint64_t position = 0;
    // The target is new, or emptied as it was opened: only a hole at the end
    // leaves its end to be set.
    bool ends_in_hole = false;
    // Holes are looked for until the target turns out unable to keep them.
    bool look_for_holes = file.reader->may_have_holes();
    bool sparse = false;
    for (;;) {
        if (resources_.steps.check_cancel() || ending()) {
            // Not reached: its partial target goes.
            discard(file);
            return;
        }
        if (position >= size) break;
        std::uint64_t n = std::min<std::uint64_t>(size - position, writer_chunk_size);
        try {
            if (!file.reader) throw ext2fs::ext2fs_error("No file is open");
            if (look_for_holes) {
                const byte_run hole = file.reader->next_hole(position, position + n, least_hole_skipped);
                if (hole.start == position) {
                    if (!sparse) sparse = files.allow_holes(handle);
                    if (sparse && files.set_position(handle, hole.end)) {
                        progress_.add(hole.end - position);
                        position = hole.end;
                        ends_in_hole = true;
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
            discard(file);
            return;
        }
        position += n;
        ends_in_hole = false;
        progress_.add(n);
    }
    // After holes the position is the size; the end makes a last hole part of the file.
    if (ends_in_hole && !files.set_end_of_file(handle)) trace_error("Can't set end of file: ", win32::last_error());
    if (!files.set_last_write_time(handle, unix_to_filetime(file.mtime)))
        trace_error("Can't set file time: ", win32::last_error());
    file.handle.close();
    resources_.steps.settle(file.position);
}

void file_data_writer::end_copy(pending_file& file, const std::string& text) {
    resources_.steps.fail(file.position, text);
    resources_.report.end_early(text);
    pool_.end();
}

bool file_data_writer::write_all(pending_file& file, const std::uint8_t* data, std::uint32_t n) {
    std::uint32_t done = 0;
    while (done < n) {
        const std::uint64_t retries_before = retries_given_.load(std::memory_order_acquire);
        std::uint32_t written = 0;
        std::uint32_t code = 0;
        if (resources_.files.write_file(file.handle.get(), data + done, n - done, &written)) {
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
            if (resources_.requests.ask_retry(failure.what()) == retry_answer::retry) {
                retries_given_.fetch_add(1, std::memory_order_acq_rel);
                continue;
            }
            end_copy(file, failure.what());
            return false;
        }
        if (ending()) return false;
        end_copy(file, failure.what());
        resources_.requests.report_error(failure.what());
        return false;
    }
    return true;
}
