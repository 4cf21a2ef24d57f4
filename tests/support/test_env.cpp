#include "tests/support/test_env.h"

#include <cstdlib>

namespace test_env {

std::string native_path(const std::string& host_path) {
#ifdef _WIN32
    std::string path = host_path;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
#else
    return host_path;
#endif
}

namespace {

std::string from_environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? native_path(value) : std::string();
}

}  // namespace

std::string tmp_dir() { return from_environment("FENNROOK_TEST_TMP"); }

std::string data_dir() { return from_environment("FENNROOK_TEST_DATA"); }

}  // namespace test_env
