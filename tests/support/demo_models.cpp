/*
 * Fills a folder with the demo models, copying them from a set kept in the suite's shared folder
 * and building that set first when it is absent.
 */
#include "tests/support/demo_models.h"

#include <filesystem>
#include <system_error>

#include "tests/support/suite_folder.h"
#include "tools/kit/model_files.h"

namespace fs = std::filesystem;

namespace vxtest {

bool WriteDemoModels(const std::string& root, std::string* error) {
    const std::string shared = SuiteFolder();
    // With no shared folder there is nothing to reuse, so the models are made directly under
    // `root`.
    if (shared.empty()) return kit::WriteDemoModels(root, error);
    const fs::path made = fs::path(shared) / "demo-models";
    std::error_code ec;
    if (!fs::exists(made, ec)) {
        // The tests of a suite run one after another: only a test that failed half-way leaves
        // the temporary folder behind.
        const fs::path writing = fs::path(shared) / "demo-models.writing";
        fs::remove_all(writing, ec);
        if (!kit::WriteDemoModels(writing.string(), error)) return false;
        // Renaming only after a successful build means an existing "demo-models" can be taken as
        // complete; a failed build leaves just the ".writing" folder, which the next call clears.
        fs::rename(writing, made, ec);
        if (ec) {
            *error = "cannot keep the demo models in " + made.string() + ": " + ec.message();
            return false;
        }
    }
    fs::copy(made, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) *error = "cannot copy the demo models from " + made.string() + ": " + ec.message();
    return !ec;
}

}  // namespace vxtest
