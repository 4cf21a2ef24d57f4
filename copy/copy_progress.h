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
        copied_bytes_.fetch_add(bytes, std::memory_order_relaxed);
        // Writers give positions in the order they reach them, so the bar only grows.
        const std::lock_guard lock(mutex_);
        const std::uint64_t position = copied_bytes() / std::max<std::uint64_t>(bytes_per_step_, 1);
        if (position <= position_) return;
        position_ = static_cast<std::uint32_t>(position);
        requests_.set_progress(position_);
    }

    // Safe from any thread while the job runs.
    std::uint64_t copied_bytes() const noexcept { return copied_bytes_.load(std::memory_order_relaxed); }
    std::uint64_t bytes_per_step() const noexcept { return bytes_per_step_; }
    std::uint32_t position() const noexcept { return position_; }

private:
    guarded_dialog& requests_;
    std::atomic<std::uint64_t> copied_bytes_{0};
    std::uint64_t bytes_per_step_ = 0;
    std::mutex mutex_;
    std::uint32_t position_ = 0;
};
