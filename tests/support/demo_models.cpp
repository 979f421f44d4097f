#include "tests/support/demo_models.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tests/support/suite_folder.h"
#include "tools/kit/model_files.h"

namespace fs = std::filesystem;

namespace vxtest {

namespace {

// Copies every file under `from` to the same place under `to`.
bool CopyTree(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory())
            fs::create_directories(target, ec);
        else
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (ec) *error = "cannot copy the demo models from " + from.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

bool WriteDemoModels(const std::string& root, std::string* error) {
    const std::string shared = SuiteFolder();
    if (shared.empty()) return kit::WriteDemoModels(root, error);
    const fs::path made = fs::path(shared) / "demo-models";
    std::error_code ec;
    if (!fs::exists(made, ec)) {
        // The tests of a suite run one after another: only a test that failed half-way leaves
        // the temporary folder behind.
        const fs::path writing = fs::path(shared) / "demo-models.writing";
        fs::remove_all(writing, ec);
        if (!kit::WriteDemoModels(writing.string(), error)) return false;
        fs::rename(writing, made, ec);
        if (ec) {
            *error = "cannot keep the demo models in " + made.string() + ": " + ec.message();
            return false;
        }
    }
    return CopyTree(made, root, error);
}

}  // namespace vxtest
