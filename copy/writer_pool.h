// writer_pool: the threads that write a modern copy's files, each with its own
// transfer buffer, taking the files the job hands in a batch at a time, so
// that a writer wakes once for several small files and few targets are open.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "copy/file_queue.h"

// Each writer reads and writes at most this many bytes at a time, as cat does.
inline constexpr std::uint32_t writer_chunk_size = 262144;

// What a writer does with a file, on the writer's thread; neither may throw.
class file_writer {
public:
    virtual void write(pending_file& file, std::uint8_t* buffer) = 0;
    // A file no writer finished: its target goes.
    virtual void discard(pending_file& file) = 0;

protected:
    ~file_writer() = default;
};

class writer_pool {
public:
    // The writer is not owned and must outlive the pool.
    explicit writer_pool(file_writer& writer);
    // Stops the writers and waits for them.
    ~writer_pool();
    writer_pool(const writer_pool&) = delete;
    writer_pool& operator=(const writer_pool&) = delete;

    // Starts up to count writers at a Win32 thread priority; false if none could be started.
    bool start(unsigned count, int priority);
    bool running() const noexcept { return !threads_.empty(); }

    // The file goes to the writers, with the next ones of its batch. False once
    // the copy ends: the batch's files are discarded then.
    bool add(pending_file file, std::uint64_t size);
    // Waits until every file added is written, or the copy ends.
    void wait_written();
    // No file comes any more: waits for the writers; what none of them took is discarded.
    void finish();

    // Writers waiting for files, and the job waiting for room, go on to their
    // check points. From any thread.
    void interrupt();
    // A writer's failure ends the copy: every writer stops at its next chunk.
    void end();
    bool ending() const noexcept { return ending_.load(std::memory_order_acquire); }

    class writer_thread;

private:
    bool hand_over_batch();
    void discard(file_batch& files);

    file_writer& writer_;
    file_queue queue_{8};
    std::atomic<bool> ending_{false};
    // The job's thread only: the files not yet handed over, and the writers.
    file_batch batch_;
    std::uint64_t batch_bytes_ = 0;
    std::size_t batch_open_targets_ = 0;
    std::vector<std::unique_ptr<writer_thread>> threads_;
};
