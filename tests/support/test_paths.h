// Where this checkout's build keeps what the tests start and read. Only the support library
// is compiled with these paths, so that the test sources do not depend on where the checkout
// lies and the compiler cache serves them to every checkout.
#pragma once

namespace vxtest {

extern const char* const kGameBinary;         // the game the replayed runs start
extern const char* const kLobbyServerBinary;  // the lobby server program
extern const char* const kTestDataDir;        // the demo data tree the build wrote once
extern const char* const kTestOutput;         // pictures the tests keep for a person to look at
extern const char* const kSourceDir;          // the checkout

}  // namespace vxtest
