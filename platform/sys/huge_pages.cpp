/*
 * Restarts the program once with a glibc setting that makes malloc ask for huge pages, if the
 * kernel grants them on request.
 */
#include "platform/sys/huge_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace plat {

std::string HugePagesTunables(const char* current, const char* optOut, const std::string& thpMode) {
    // This also ends the restart: the new process finds the setting in its environment, gets an
    // empty value and runs on.
    if (current && std::strstr(current, "glibc.malloc.hugetlb")) return {};
    if (optOut && std::strcmp(optOut, "0") == 0) return {};
    // The kernel puts the active mode in brackets, as in "always [madvise] never".
    if (thpMode.find("[madvise]") == std::string::npos) return {};
    std::string value = current && *current ? std::string(current) + ":" : std::string();
    return value + "glibc.malloc.hugetlb=1";
}

void StartOnHugePages(char** argv) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)argv;
#else
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    const std::string value = HugePagesTunables(std::getenv("GLIBC_TUNABLES"), std::getenv("VORNAK_HUGE_PAGES"), mode);
    if (value.empty()) return;
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);  // returns only when the new start fails: go on as we are
#endif
}

}  // namespace plat
