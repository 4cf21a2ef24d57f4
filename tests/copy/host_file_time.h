// The modification time of a host file or folder in Unix seconds, read the way
// the platform stores it (the runtime's own conversion loses times before 1970
// on Windows); the path is UTF-8, -1 when it cannot be read.
#pragma once
#include <cstdint>
#include <string>

namespace copy_test {

std::int64_t modification_time(const std::string& path);

}  // namespace copy_test
