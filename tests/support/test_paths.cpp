/*
 * Stores the build's path macros in constants; the header's extern declarations give them the
 * linkage other files need.
 */
#include "tests/support/test_paths.h"

namespace vxtest {

const char* const kGameBinary = VORNAK_BINARY;
const char* const kLobbyServerBinary = VORNAK_LOBBY_SERVER;
const char* const kTestDataDir = VORNAK_TEST_DATA;
const char* const kTestOutput = VORNAK_TEST_OUTPUT;
const char* const kSourceDir = VORNAK_SOURCE_DIR;

}  // namespace vxtest
