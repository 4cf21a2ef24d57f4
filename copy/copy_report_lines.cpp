// copy_report_lines: the report's groups in a fixed order, one line per item.
#include "copy/copy_report_lines.h"

// Builds the report's text in one string: a head line with the number of items, the early end if
// there is one, then a titled group for each outcome that occurs. The caller's style functions
// write the names and messages, so both must be set before a report that uses them is passed in.
const char* report_group_title(report_outcome outcome) {
    switch (outcome) {
        case report_outcome::failed: return "Failed";
        case report_outcome::not_reached: return "Not reached, the copy ended early";
        case report_outcome::kept_existing: return "Skipped, the target existed";
        case report_outcome::left_out: return "Left out by kind";
        case report_outcome::renamed: return "Renamed, the name met another";
        case report_outcome::mapped: return "Name mapped for the target";
        case report_outcome::damaged: return "Copied from a damaged folder";
    }
    return "";
}

std::string copy_report_lines(const copy_report& report, const report_text_style& style) {
    if (report.empty() && report.early_end().empty()) return {};
    std::string text = "Copy report: " + std::to_string(report.items().size()) +
                       (report.items().size() == 1 ? " item" : " items") + " not copied as asked\n";
    if (!report.early_end().empty()) text += "The copy ended early: " + style.message(report.early_end()) + "\n";
    // The enum's values 0 to 6 give the order of the groups, so report_outcome_count must grow
    // with the enum, or items of the added outcome get no group.
    for (std::size_t g = 0; g < report_outcome_count; ++g) {
        const auto outcome = static_cast<report_outcome>(g);
        const std::size_t count = report.count(outcome);
        if (count == 0) continue;
        text += std::string(report_group_title(outcome)) + " (" + std::to_string(count) + "):\n";
        // The whole list is gone through once per group, which keeps a group's items in the order
        // they were added.
        for (const report_item& item : report.items()) {
            if (item.outcome != outcome) continue;
            text += "  " + style.name(item.source_path);
            if (!item.detail.empty()) text += ": " + style.message(item.detail);
            if (style.with_targets && !item.target.empty()) text += "\n    target: " + style.name(item.target);
            text += "\n";
        }
    }
    return text;
}
