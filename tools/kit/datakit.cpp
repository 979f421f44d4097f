/*
 * Gathers steps that register themselves during static initialization, then sorts and runs them
 * one by one against one root folder. The first step to fail ends the run, and its name is put
 * before its reason.
 */
#include "tools/kit/datakit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace kit {
namespace {
// Built on the first call, so registrars in other source files can add steps whatever order their
// statics are initialized in.
std::vector<DemoStep>& Registry() {
    static std::vector<DemoStep> steps;
    return steps;
}
}  // namespace

void RegisterDemoStep(const DemoStep& step) { Registry().push_back(step); }

// Sorts the shared list in place on each call; steps registered later stay unsorted at the end
// until the next call.
const std::vector<DemoStep>& DemoSteps() {
    auto& steps = Registry();
    std::stable_sort(steps.begin(), steps.end(), [](const DemoStep& a, const DemoStep& b) {
        if (a.order != b.order) return a.order < b.order;
        // Compares the text, since comparing the pointers would order by address.
        return std::string(a.name) < std::string(b.name);
    });
    return steps;
}

bool WriteDemoTree(const std::string& root, std::string* error, void (*progress)(const char* step)) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        if (error) *error = "cannot create " + root + ": " + ec.message();
        return false;
    }
    for (const DemoStep& step : DemoSteps()) {
        if (progress) progress(step.name);
        std::string why;
        // Files from earlier steps stay on disk after a failure.
        if (!step.write(root, &why)) {
            if (error) *error = std::string(step.name) + ": " + why;
            return false;
        }
    }
    return true;
}

bool WriteFileBytes(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes,
                    std::string* error) {
    fs::path path = fs::path(root) / relative;
    std::error_code ec;
    // An error here goes unchecked: without the folder the open fails and is reported below.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::remove(path, ec);  // a new file: one linked from elsewhere stays as it was
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteFileText(const std::string& root, const std::string& relative, const std::string& text,
                   std::string* error) {
    // Goes out in binary mode, so "\n" is not translated on Windows.
    return WriteFileBytes(root, relative, std::vector<uint8_t>(text.begin(), text.end()), error);
}

}  // namespace kit
