// copy_counts: the weighting and the rate over a sliding window of samples.
#include "copy/copy_counts.h"

#include <algorithm>

namespace {

// What a rate is taken over: long enough to smooth a burst, short enough to follow a change.
constexpr std::chrono::seconds rate_window{5};

double weight_of(std::uint64_t items, std::uint64_t bytes) {
    return static_cast<double>(items) * static_cast<double>(item_weight_bytes) + static_cast<double>(bytes);
}

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::uint32_t weighted_position(const progress_snapshot& counts, std::uint32_t range) {
    const double total = weight_of(counts.items_total, counts.bytes_total);
    if (total <= 0) return 0;
    const double done = weight_of(std::min(counts.items_done, counts.items_total),
                                  std::min(counts.bytes_done, counts.bytes_total));
    return static_cast<std::uint32_t>(std::min(done / total, 1.0) * range);
}

void progress_rate::add(clock::time_point at, const progress_snapshot& counts) {
    weight_total_ = weight_of(counts.items_total, counts.bytes_total);
    samples_.push_back({at, weight_of(counts.items_done, counts.bytes_done), counts.bytes_done});
    while (samples_.size() > 2 && at - samples_[1].at >= rate_window) samples_.pop_front();
}

std::optional<double> progress_rate::bytes_per_second() const {
    if (samples_.size() < 2) return std::nullopt;
    const double seconds = std::chrono::duration<double>(samples_.back().at - samples_.front().at).count();
    if (seconds < 1.0) return std::nullopt;
    return static_cast<double>(samples_.back().bytes_done - samples_.front().bytes_done) / seconds;
}

std::optional<std::chrono::seconds> progress_rate::time_left() const {
    if (samples_.size() < 2) return std::nullopt;
    const double seconds = std::chrono::duration<double>(samples_.back().at - samples_.front().at).count();
    const double done = samples_.back().weight_done - samples_.front().weight_done;
    if (seconds < 1.0 || done <= 0) return std::nullopt;
    const double left = std::max(weight_total_ - samples_.back().weight_done, 0.0) / (done / seconds);
    // Past a day the figure says nothing a user can act on.
    return std::chrono::seconds(static_cast<std::int64_t>(std::min(left, 86400.0 * 30) + 0.5));
}

std::string time_left_text(std::chrono::seconds left) {
    const std::int64_t s = std::max<std::int64_t>(left.count(), 0);
    if (s < 5) return "A few seconds left";
    // Seconds in fives, then whole minutes, then hours and minutes.
    if (s < 55) return "About " + counted(static_cast<std::uint64_t>((s + 4) / 5 * 5), "second", "seconds") + " left";
    const std::int64_t minutes = std::max<std::int64_t>((s + 30) / 60, 1);
    if (minutes < 60) return "About " + counted(static_cast<std::uint64_t>(minutes), "minute", "minutes") + " left";
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes % 60;
    std::string text = "About " + counted(static_cast<std::uint64_t>(hours), "hour", "hours");
    if (rest > 0) text += " " + counted(static_cast<std::uint64_t>(rest), "minute", "minutes");
    return text + " left";
}
