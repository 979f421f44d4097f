// vornak-mkdata <folder>: writes the demo data tree into <folder>.
#include <cstdio>
#include <string>

#include "tools/kit/datakit.h"

namespace {
void Progress(const char* step) { std::printf("vornak-mkdata: writing %s\n", step); }
}  // namespace

int main(int argc, char** argv) {
    // argc counts the program name, so 2 means exactly one folder; a wrong count exits with 2, a
    // failed write with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vornak-mkdata <folder>\n");
        return 2;
    }
    std::string error;
    // `error` is read only on failure and goes to standard error, apart from the progress lines on
    // standard output.
    if (!kit::WriteDemoTree(argv[1], &error, Progress)) {
        std::fprintf(stderr, "vornak-mkdata: %s\n", error.c_str());
        return 1;
    }
    std::printf("vornak-mkdata: demo data written to %s\n", argv[1]);
    return 0;
}
