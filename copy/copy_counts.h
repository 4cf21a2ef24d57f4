// copy_counts: what a copy has done of what it will do, kept by the job and read
// by its progress window from another thread; the bar's weighting and the rate
// and time left the window shows from them.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// Set once the file list is made; the items are the files and folders a copy makes.
struct copy_counts {
    std::atomic<std::uint64_t> items_total{0};
    std::atomic<std::uint64_t> items_done{0};
    std::atomic<std::uint64_t> bytes_total{0};
};

struct progress_snapshot {
    std::uint64_t items_done = 0;
    std::uint64_t items_total = 0;
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
};

// Each item weighs as this many bytes besides its own, about what making a
// file costs against writing bytes: a copy of many small files moves the bar
// by its items, a copy of one large file by its bytes.
inline constexpr std::uint64_t item_weight_bytes = 256 * 1024;

// The bar's position, 0 to range, of the work done by weight.
std::uint32_t weighted_position(const progress_snapshot& counts, std::uint32_t range);

// The speed and the time left, from the weighted work done over the last seconds.
class progress_rate {
public:
    using clock = std::chrono::steady_clock;
    void add(clock::time_point at, const progress_snapshot& counts);
    // Bytes a second over the window; nothing before two samples a second apart.
    std::optional<double> bytes_per_second() const;
    // Nothing until the rate is known.
    std::optional<std::chrono::seconds> time_left() const;

private:
    struct sample {
        clock::time_point at;
        double weight_done;
        std::uint64_t bytes_done;
    };
    std::deque<sample> samples_;
    double weight_total_ = 0;
};

// "About 2 minutes left", "About 45 seconds left", "About 1 hour 5 minutes left".
std::string time_left_text(std::chrono::seconds left);
