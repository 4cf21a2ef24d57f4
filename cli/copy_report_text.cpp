// copy_report_text: the report's groups in a fixed order, one line per item.
#include "cli/copy_report_text.h"

#include "cli/escapes.h"

namespace {

// A message as one line of the report: escaped, its line breaks as spaces.
std::string one_line(const std::string& text) {
    std::string line = terminal_lines(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    for (char& c : line)
        if (c == '\n') c = ' ';
    return line;
}

const char* group_title(report_outcome outcome) {
    switch (outcome) {
        case report_outcome::failed: return "Failed";
        case report_outcome::not_reached: return "Not reached, the copy ended early";
        case report_outcome::kept_existing: return "Skipped, the target existed";
        case report_outcome::left_out: return "Left out by kind";
        case report_outcome::renamed: return "Renamed, the name met another";
        case report_outcome::mapped: return "Name mapped for the target";
    }
    return "";
}

}  // namespace

std::string copy_report_text(const copy_report& report) {
    if (report.empty() && report.early_end().empty()) return {};
    std::string text = "Copy report: " + std::to_string(report.items().size()) +
                       (report.items().size() == 1 ? " item" : " items") + " not copied as asked\n";
    if (!report.early_end().empty()) text += "The copy ended early: " + one_line(report.early_end()) + "\n";
    for (std::size_t g = 0; g < report_outcome_count; ++g) {
        const auto outcome = static_cast<report_outcome>(g);
        const std::size_t count = report.count(outcome);
        if (count == 0) continue;
        text += std::string(group_title(outcome)) + " (" + std::to_string(count) + "):\n";
        for (const report_item& item : report.items()) {
            if (item.outcome != outcome) continue;
            text += "  " + listed_name(item.source_path);
            if (!item.detail.empty()) text += ": " + one_line(item.detail);
            text += "\n";
        }
    }
    return text;
}
