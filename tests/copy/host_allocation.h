// The bytes a host file takes on its disk, holes left out, read the way the
// platform tells them; the path is UTF-8, -1 when it cannot be read.
#pragma once
#include <cstdint>
#include <string>

namespace copy_test {

std::int64_t allocated_bytes(const std::string& path);

}  // namespace copy_test
