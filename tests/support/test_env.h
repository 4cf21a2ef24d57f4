// Where the tests find their inputs, as paths the program under test can open.
#pragma once
#include <string>

namespace test_env {

// A path of the host file system as the program sees it: unchanged natively,
// on Z: with backslashes under Wine.
std::string native_path(const std::string& host_path);

// Each aborts the test program when its variable is unset.
// <build>/test-tmp, where fixture scripts leave their images.
std::string tmp_dir();

// tests/data of the source tree.
std::string data_dir();

}  // namespace test_env
