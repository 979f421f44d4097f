// Keeping the loaded shared libraries mapped until exit in sanitizer builds.
#include "platform/sys/sys.h"

#if defined(__SANITIZE_ADDRESS__)
#define VX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_LEAK_CHECKED 1
#endif
#endif

#ifdef VX_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

namespace plat {

void Sys_KeepLibrariesLoaded() {
#ifdef VX_LEAK_CHECKED
    // The leak check runs at exit: what an unloaded library kept in its data (a driver's
    // caches) shows as leaked, and its frames name whatever module is mapped at their
    // addresses then, so no suppression can tell them from the game's.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // Opening a loaded library again with RTLD_NODELETE marks it never to be unloaded.
    for (const std::string& name : names)
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
#endif
}

}  // namespace plat
