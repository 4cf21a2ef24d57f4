/*
 * Builds the two container errors, whose differing codes let a caller tell a damaged image from
 * one that uses an unsupported feature.
 */
#include "disk/container/container_error.h"

#include "base/last_error.h"
#include "base/win32_error.h"

namespace container {

void throw_damaged(const std::string& format, const std::string& what) {
    throw win32::win32_error(format + " image damaged: " + what, win32::error_disk_corrupt);
}

void throw_refused(const std::string& format, const std::string& what) {
    throw win32::win32_error(format + " image not read: " + what, error_not_supported);
}

}  // namespace container
