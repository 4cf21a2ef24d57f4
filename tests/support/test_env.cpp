#include "tests/support/test_env.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

// A fixture the program needs that is not there (a run without fixtures, or one
// whose script failed) is named with the command that makes it, before a test
// meets its images as drives that cannot be opened.
void require_fixtures(const std::string& tmp) {
    const char* listed = std::getenv("FENNROOK_TEST_FIXTURES");
    std::string names = listed ? listed : "";
    for (std::size_t start = 0; start < names.size();) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(start, end - start);
        start = end + 1;
        std::error_code ignored;
        if (name.empty() || std::filesystem::exists(tmp + "/" + name + "/.fixture-stamp", ignored)) continue;
        const char* host_tmp = std::getenv("FENNROOK_TEST_TMP");
        // The folder may be shared by several builds; CTest names the one running.
        const char* build = std::getenv("FENNROOK_TEST_BUILD");
        const std::string build_dir = build ? std::string(build) : std::string(host_tmp) + "/..";
        std::fprintf(stderr,
                     "The fixture '%s' is missing: %s/%s holds no stamp. Make it with\n"
                     "  ctest --test-dir %s -R '^fixture_%s$'\n",
                     name.c_str(), host_tmp, name.c_str(), build_dir.c_str(), name.c_str());
        std::abort();
    }
}

}  // namespace

std::string tmp_dir() {
    std::string tmp = from_environment("FENNROOK_TEST_TMP");
    require_fixtures(tmp);
    return tmp;
}

std::string data_dir() { return from_environment("FENNROOK_TEST_DATA"); }

bool full_data_cases() {
#ifdef FENNROOK_TEST_SANITIZED
    return false;
#else
    const char* quick = std::getenv("FENNROOK_TEST_QUICK");
    return !quick || !*quick;
#endif
}

std::string fixture_file(const std::string& fixture, const std::string& name) {
    return tmp_dir() + "/" + fixture + "/" + name;
}

}  // namespace test_env
