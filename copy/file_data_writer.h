// file_data_writer: how a writer of a modern copy writes one file whose target
// the job made: its reader opened on the writer's thread, its data read and
// written, holes skipped, and the target finished with its size and time.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "copy/copy_resources.h"
#include "copy/copy_progress.h"
#include "copy/writer_pool.h"

class file_data_writer final : public file_writer {
public:
    // None of these is owned; the pool is the one whose writers call this.
    file_data_writer(const copy_resources& resources, copy_progress& progress, writer_pool& pool)
        : resources_(resources), progress_(progress), pool_(pool) {}

    void write(pending_file& file, std::uint8_t* buffer) override;
    void discard(pending_file& file) override;

private:
    void write_data(pending_file& file, std::uint8_t* buffer);
    // The target as a new file; false, the failure reported, if it cannot be made.
    bool make_target(pending_file& file);
    bool write_all(pending_file& file, const std::uint8_t* data, std::uint32_t n);
    // A failure that ends the copy, reported once.
    void end_copy(pending_file& file, const std::string& text);
    bool ending() const noexcept { return pool_.ending(); }

    copy_resources resources_;
    copy_progress& progress_;
    writer_pool& pool_;
    // A full disk is asked about once for all writers that meet it: an answer
    // Retry counts for each writer that failed before it.
    std::mutex retry_mutex_;
    std::atomic<std::uint64_t> retries_given_{0};
};
