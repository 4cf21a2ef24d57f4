// copy_report_text: a copy's report as the console tool prints it and as
// `copy --report FILE` writes it: grouped by outcome, each group with its
// count, every name and text escaped as the listing escapes names, so that the
// text is UTF-8 and cannot act on a terminal.
#pragma once
#include <string>

#include "copy/copy_report.h"

// Empty when the report holds nothing and the copy did not end early.
std::string copy_report_text(const copy_report& report);
