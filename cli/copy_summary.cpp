// copy_summary: how a copy on the console ends.
#include "cli/copy_summary.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/copy_report_text.h"
#include "cli/exit_codes.h"

namespace {

// Closes a copy by printing its counts and report, writing the report file if one was asked for,
// and choosing the exit code. The outcome is read in order of weight: a cancel returns first, then
// a stop at a question or an early end is told, and errors outrank mere changes in modern mode. A
// failed report file counts as an error of the whole copy.
std::string files_kept_text(std::uint64_t count) {
    if (count == 1) return "1 file skipped because it existed";
    return std::to_string(count) + " files skipped because they existed";
}

}  // namespace

namespace {

bool write_report_file(const std::string& utf8_path, const std::string& text) {
    // Going through u8string makes the path read as UTF-8 whatever narrow encoding the platform
    // uses.
    std::ofstream out(std::filesystem::path(std::u8string(utf8_path.begin(), utf8_path.end())),
                      std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may reach the disk only at the close, so the state is checked after it; a
    // failed open shows up there too.
    out.close();
    return !out.fail();
}

// Modern mode: 0 only when every item arrived as asked.
int modern_exit_code(const copy_report& report, bool errors) {
    // Errors are tested first, so a copy with one failed and one renamed item returns
    // exit_error_reported, not exit_copied_with_changes.
    if (errors || report.count(report_outcome::failed) > 0 || !report.early_end().empty()) return exit_error_reported;
    for (const report_outcome outcome : {report_outcome::kept_existing, report_outcome::left_out,
                                         report_outcome::renamed, report_outcome::mapped, report_outcome::not_reached,
                                         report_outcome::damaged})
        if (report.count(outcome) > 0) return exit_copied_with_changes;
    return exit_success;
}

}  // namespace

int finish_copy(cli_session& session, const copy_outcome& outcome) {
    if (outcome.existing_files_kept > 0) session.note(files_kept_text(outcome.existing_files_kept));
    if (!outcome.skipped_kinds.empty()) session.note(outcome.skipped_kinds);
    const copy_report empty;
    // A missing report is treated as an empty one, so the counts below need no null checks.
    const copy_report& report = outcome.report ? *outcome.report : empty;
    const std::string report_text = copy_report_text(report);
    // The last character, the final line break, is dropped; the emptiness check keeps size() - 1
    // from wrapping around.
    if (outcome.modern && !report_text.empty()) session.note(report_text.substr(0, report_text.size() - 1));
    bool file_failed = false;
    if (!outcome.report_file.empty() && !write_report_file(outcome.report_file, report_text)) {
        session.report("Can't write the report to '" + outcome.report_file + "'");
        file_failed = true;
    }
    const std::size_t not_reached = report.count(report_outcome::not_reached);
    const auto tell_not_reached = [&] {
        if (not_reached > 0)
            session.note(std::to_string(not_reached) + (not_reached == 1 ? " item" : " items") + " not reached");
    };
    // Comes before the stop reasons, because Ctrl+C at a question can also set one; only the
    // cancel is then told.
    if (outcome.cancelled) {
        session.report("Copy cancelled");
        tell_not_reached();
        return exit_interrupted;
    }
    switch (outcome.stop) {
        case question_stop::answered: session.report("Copy aborted"); break;
        case question_stop::input_ended: session.report("Copy aborted: the input ended before an answer"); break;
        case question_stop::none:
            if (!report.early_end().empty()) session.report("Copy ended early: " + report.early_end());
            break;
    }
    tell_not_reached();
    const bool errors = outcome.error_reported || session.error_reported() || file_failed;
    if (outcome.modern) return modern_exit_code(report, errors);
    return errors ? exit_error_reported : exit_success;
}
