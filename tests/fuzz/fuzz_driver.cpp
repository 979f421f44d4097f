// Runs a fuzz target over files instead of under libFuzzer: every file named, and every
// file below every folder named (those below a folder only when they match one of the
// --match patterns given before it, if any). Used by the tests to replay the seed corpus
// and the saved inputs of fixed faults in the ordinary builds.
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

bool Matches(const std::vector<std::string>& patterns, const std::string& relative) {
    if (patterns.empty()) return true;
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
        return fnmatch(p.c_str(), relative.c_str(), FNM_CASEFOLD) == 0;
    });
}

int RunFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("fuzz: %s (%zu bytes)\n", path.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The target works in a scratch folder of its own once it has started: names are
    // made absolute first.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(std::strncmp(argv[i], "--match=", 8) == 0 ? argv[i] : fs::absolute(argv[i]).string());
    std::vector<std::string> patterns;
    int files = 0, failures = 0;
    for (const std::string& arg : args) {
        if (arg.rfind("--match=", 0) == 0) {
            if (arg.size() > 8) patterns.push_back(arg.substr(8));
            else patterns.clear();
            continue;
        }
        fs::path path = arg;
        if (!fs::is_directory(path)) {
            failures += RunFile(path);
            ++files;
            continue;
        }
        std::vector<fs::path> found;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(path))
            if (e.is_regular_file() && Matches(patterns, fs::relative(e.path(), path).string()))
                found.push_back(e.path());
        std::sort(found.begin(), found.end());
        for (const fs::path& f : found) {
            failures += RunFile(f);
            ++files;
        }
    }
    std::printf("fuzz: %d inputs run\n", files);
    if (files == 0) {
        std::fprintf(stderr, "fuzz: no inputs found\n");
        return 1;
    }
    return failures ? 1 : 0;
}
