// target_failure: which failures to make a target end a modern copy rather
// than leave the one item out.
#pragma once
#include <cstdint>

#include "base/last_error.h"

// Failures that no other name would mend: the target folder is gone, or the
// target takes nothing more.
inline bool creation_failure_ends_copy(std::uint32_t code, bool top_level) {
    constexpr std::uint32_t error_write_protect = 19;
    constexpr std::uint32_t error_not_ready = 21;
    constexpr std::uint32_t error_handle_disk_full = 39;
    switch (code) {
        case win32::error_disk_full:
        case error_handle_disk_full:
        case error_write_protect:
        case error_not_ready: return true;
        case win32::error_path_not_found: return top_level;
        default: return false;
    }
}
