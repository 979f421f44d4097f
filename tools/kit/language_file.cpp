// "language.txt": its first letter picks the language of the language-dependent files.
#include "tools/kit/datakit.h"

namespace kit {

std::string LanguageFileText(char letter) { return std::string(1, letter) + "\n"; }

namespace {
bool WriteLanguage(const std::string& root, std::string* error) {
    return WriteFileText(root, "language.txt", LanguageFileText('E'), error);
}
}  // namespace

}  // namespace kit

VX_DEMO_STEP(language, 0, kit::WriteLanguage);
