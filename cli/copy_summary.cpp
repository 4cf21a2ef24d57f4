// copy_summary: how a copy on the console ends.
#include "cli/copy_summary.h"

#include <string>

#include "cli/exit_codes.h"

namespace {

std::string files_kept_text(std::uint64_t count)
{
    if (count == 1)
        return "1 file skipped because it existed";
    return std::to_string(count) + " files skipped because they existed";
}

}  // namespace

int finish_copy(cli_session& session, const copy_outcome& outcome)
{
    if (outcome.existing_files_kept > 0)
        session.note(files_kept_text(outcome.existing_files_kept));
    if (outcome.cancelled) {
        session.report("Copy cancelled");
        return exit_interrupted;
    }
    switch (outcome.stop) {
        case question_stop::answered: session.report("Copy aborted"); break;
        case question_stop::input_ended: session.report("Copy aborted: the input ended before an answer"); break;
        case question_stop::none: break;
    }
    return outcome.error_reported || session.error_reported() ? exit_error_reported : exit_success;
}
