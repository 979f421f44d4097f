/*
 * Reads the shared folder's path from the environment, turning an unset variable into "".
 */
#include "tests/support/suite_folder.h"

#include <cstdlib>

namespace vxtest {

std::string SuiteFolder() {
    const char* folder = std::getenv(kSuiteFolderSetting);
    return folder ? folder : "";
}

}  // namespace vxtest
