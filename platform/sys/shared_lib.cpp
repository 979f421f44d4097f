// Opening shared libraries on first use.
#include "platform/sys/shared_lib.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace plat {
namespace {

// Threads may fail on different libraries at once; this guards the set in Report and its output.
std::mutex s_reportLock;

// Writes each library's failure once.
void Report(const char* soname, const char* what, const char* why) {
    std::lock_guard<std::mutex> hold(s_reportLock);
    // Never freed, so a failure reported while static objects are destroyed at exit still finds
    // the set.
    static auto* reported = new std::set<std::string>;
    if (!reported->insert(soname).second) return;
    std::fprintf(stderr, "vornak: cannot use the shared library %s: %s (%s)\n", soname, what, why ? why : "unknown");
}

}  // namespace

void* Sys_OpenLibrary(const char* soname) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) Report(soname, "it could not be loaded; install its package", dlerror());
    return library;
}

bool Sys_BindFunctions(void* library, const char* soname, const char* const* names, void** slots, size_t count) {
    // Sys_OpenLibrary has already reported a null library.
    if (!library) return false;
    for (size_t i = 0; i < count; ++i) {
        // Clears any earlier error, so the reason read after a failed dlsym belongs to this name.
        dlerror();
        slots[i] = dlsym(library, names[i]);
        if (!slots[i]) {
            const std::string what = std::string("it has no function ") + names[i] + "; a newer version is needed";
            Report(soname, what.c_str(), dlerror());
            // Slots filled before the missing name keep their addresses, so callers must go by the
            // result.
            return false;
        }
    }
    return true;
}

}  // namespace plat
