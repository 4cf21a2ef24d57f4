// copy_report_text: the shared lines, with names and messages escaped for a terminal.
#include "cli/copy_report_text.h"

#include "cli/escapes.h"
#include "copy/copy_report_lines.h"

namespace {

// A message as one line of the report: escaped, its line breaks as spaces.
std::string one_line(std::string_view text) {
    std::string line = terminal_lines(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    for (char& c : line)
        if (c == '\n') c = ' ';
    return line;
}

}  // namespace

std::string copy_report_text(const copy_report& report) {
    report_text_style style;
    style.name = [](std::string_view name) { return listed_name(name); };
    style.message = one_line;
    return copy_report_lines(report, style);
}
