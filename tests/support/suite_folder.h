// A folder the tests of one suite share while the suite runner runs them (each test in a
// process of its own): what one test makes for the next ones to reuse. The runner removes it
// when the suite ends.
#pragma once

#include <string>

namespace vxtest {

// The folder, or "" when the test does not run under the suite runner.
std::string SuiteFolder();

// The setting through which the runner names the folder to its tests.
constexpr const char* kSuiteFolderSetting = "VORNAK_TEST_SUITE_FOLDER";

}  // namespace vxtest
