// copy_writer: one of the threads that write a modern copy's files, each with
// its own transfer buffer, taking opened files from the job's queue.
#pragma once
#include <cstdint>

#include "copy/worker_thread.h"
#include "volume/page_aligned_buffer.h"

class copy_job;

// Each writer reads and writes at most this many bytes at a time: as fast as
// 256 KiB on tmpfs, and a quarter of the memory for eight writers.
inline constexpr std::uint32_t writer_chunk_size = 65536;

class copy_writer final : public worker_thread {
public:
    explicit copy_writer(copy_job& job) : job_(job) {}
    ~copy_writer() override { wait(0); }

protected:
    std::uint32_t run() override;

private:
    copy_job& job_;
    page_aligned_buffer buffer_{writer_chunk_size};
};
