/*
 * Turns host paths into the form the tested program opens and builds the test folders' paths from
 * environment variables. Each folder call reads its variable again and converts the value before
 * fixture_file() appends to it.
 */
#include "tests/support/test_env.h"

#include <cstdio>
#include <cstdlib>

namespace test_env {

std::string native_path(const std::string& host_path) {
#ifdef _WIN32
    std::string path = host_path;
    // The drive goes on before the slashes are turned: "/a/b" becomes "Z:\a\b", while a relative
    // path only gets backslashes.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
#else
    return host_path;
#endif
}

namespace {

// Without the variable a relative path would land in the work tree: refuse to run.
std::string from_environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        std::fprintf(stderr, "%s is not set: run the tests through ctest\n", name);
        std::abort();
    }
    return native_path(value);
}

}  // namespace

std::string tmp_dir() { return from_environment("FENNROOK_TEST_TMP"); }

std::string data_dir() { return from_environment("FENNROOK_TEST_DATA"); }

std::string fixture_file(const std::string& fixture, const std::string& name) {
    return tmp_dir() + "/" + fixture + "/" + name;
}

}  // namespace test_env
