// The sentences in which the views report a failure to the user.
#include "views/error_texts.h"

#include "base/last_error.h"
#include "base/win32_error.h"

std::optional<std::string> drive_open_error_text(const win32::win32_error& error) {
    switch (error.code()) {
        case win32::error_file_not_found: return std::nullopt;
        case win32::error_access_denied: return std::string(error.what()) + administrator_hint_text;
        default: return std::string(error.what());
    }
}
