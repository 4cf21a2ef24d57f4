// copy_report_lines: a copy's report as text, shared by the console tool and the
// window's saved report: grouped by outcome, each group with its title and
// count, one line per item, in a fixed order. How a name and a message are
// written (escaped for a terminal, or kept as UTF-8) is the caller's.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "copy/copy_report.h"

struct report_text_style {
    // A source path or a target path as it is written.
    std::function<std::string(std::string_view)> name;
    // A message (an error, a reason) as one line.
    std::function<std::string(std::string_view)> message;
    // Whether each item's target path follows it.
    bool with_targets = false;
};

// "Left out by kind", "Name mapped for the target", ...
const char* report_group_title(report_outcome outcome);

// Empty when the report holds nothing and the copy did not end early.
std::string copy_report_lines(const copy_report& report, const report_text_style& style);
