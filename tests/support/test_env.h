// Where the tests find their inputs, as paths the program under test can open.
#pragma once
#include <string>

namespace test_env {

// A path of the host file system as the program sees it: unchanged natively,
// on Z: with backslashes under Wine.
std::string native_path(const std::string& host_path);

// <build>/test-tmp, where fixture scripts leave their images. Both folders abort
// the test program when their variable is unset.
std::string tmp_dir();

// A file that the fixture of that name left: <build>/test-tmp/FIXTURE/NAME.
std::string fixture_file(const std::string& fixture, const std::string& name);

// tests/data of the source tree.
std::string data_dir();

// Whether the heavy data cases (copies of 4 GiB, long seeded damage runs) run in
// full: in plain builds, not under the sanitizers nor in the quick stage
// (FENNROOK_TEST_QUICK set), where a small table of them stands in.
bool full_data_cases();

}  // namespace test_env
