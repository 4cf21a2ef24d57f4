// copy_report: adding items and counting them by outcome.
#include "copy/copy_report.h"

#include <algorithm>

// A report's items, its counts by outcome and its early end change under one mutex. Copying holds
// the source's lock, so the counts match the items copied; the new report has a mutex of its own.
copy_report::copy_report(const copy_report& other) {
    const std::lock_guard lock(other.mutex_);
    items_ = other.items_;
    std::copy(std::begin(other.counts_), std::end(other.counts_), std::begin(counts_));
    early_end_ = other.early_end_;
}

// Takes both locks together, so two threads assigning two reports to each other can't deadlock.
// Self-assignment returns first, as one mutex can't be locked twice.
copy_report& copy_report::operator=(const copy_report& other) {
    if (this == &other) return *this;
    const std::scoped_lock lock(mutex_, other.mutex_);
    items_ = other.items_;
    std::copy(std::begin(other.counts_), std::end(other.counts_), std::begin(counts_));
    early_end_ = other.early_end_;
    return *this;
}

void copy_report::add(report_outcome outcome, std::string source_path, std::string detail, std::string target) {
    const std::lock_guard lock(mutex_);
    items_.push_back({outcome, std::move(source_path), std::move(detail), std::move(target)});
    ++counts_[static_cast<std::size_t>(outcome)];
}
