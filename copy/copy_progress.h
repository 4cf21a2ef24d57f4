// copy_progress: the bytes a copy has written and the bar's position, grown by
// the job's thread and its writers alike.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "copy/guarded_dialog.h"

class copy_progress {
public:
    explicit copy_progress(guarded_dialog& requests) : requests_(requests) {}

    // Phase 2 has added up the bytes to copy: one step of the bar is this many.
    void begin(std::uint64_t total_bytes) { bytes_per_step_ = std::max<std::uint64_t>(total_bytes / progress_range, 1); }

    void add(std::uint64_t bytes) {
        const std::uint64_t copied = copied_bytes_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        const std::uint64_t step = std::max<std::uint64_t>(bytes_per_step_, 1);
        // Most small files move the bar by less than a step: no lock for them.
        if (copied / step <= position_.load(std::memory_order_relaxed)) return;
        // Writers give positions in the order they reach them, so the bar only grows.
        const std::lock_guard lock(mutex_);
        const std::uint64_t position = copied_bytes() / step;
        if (position <= position_.load(std::memory_order_relaxed)) return;
        position_.store(static_cast<std::uint32_t>(position), std::memory_order_relaxed);
        requests_.set_progress(static_cast<std::uint32_t>(position));
    }

    // Safe from any thread while the job runs.
    std::uint64_t copied_bytes() const noexcept { return copied_bytes_.load(std::memory_order_relaxed); }
    std::uint64_t bytes_per_step() const noexcept { return bytes_per_step_; }
    std::uint32_t position() const noexcept { return position_.load(std::memory_order_relaxed); }

private:
    guarded_dialog& requests_;
    std::atomic<std::uint64_t> copied_bytes_{0};
    std::uint64_t bytes_per_step_ = 0;
    std::mutex mutex_;
    std::atomic<std::uint32_t> position_{0};
};
