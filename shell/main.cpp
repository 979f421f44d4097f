// Process entry: starts again on huge pages where the kernel wants them asked for, reads the
// input replay (once the game's replay conditions, which its waits are checked against, are
// registered), then hands the arguments to WinMain as one blank-separated command line.
#include <cstdio>
#include <string>

#include "platform/sys/huge_pages.h"
#include "platform/sys/sys.h"
#include "shell/entry.h"
#include "shell/world_dump.h"

int main(int argc, char** argv) {
    plat::StartOnHugePages(argv);
    WorldDump_Install();
    std::string error;
    if (!plat::Replay_Load(&error)) {
        std::fprintf(stderr, "vornak: %s\n", error.c_str());
        return 1;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    int status = WinMain(commandLine.c_str(), 1);
    plat::Sys_Shutdown();
    return status;
}
