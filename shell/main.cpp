// Process entry: hands the arguments to WinMain as one blank-separated command line.
#include <string>

#include "platform/sys/sys.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    int status = WinMain(commandLine.c_str(), 1);
    plat::Sys_Shutdown();
    return status;
}
