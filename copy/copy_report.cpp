// copy_report: adding items and counting them by outcome.
#include "copy/copy_report.h"

void copy_report::add(report_outcome outcome, std::string source_path, std::string detail, std::string target) {
    items_.push_back({outcome, std::move(source_path), std::move(detail), std::move(target)});
    ++counts_[static_cast<std::size_t>(outcome)];
}
