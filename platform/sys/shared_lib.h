// Shared libraries opened when their first user needs them rather than at process start:
// the program then starts without loading (and relocating) them and all they depend on.
#pragma once

#include <cstddef>
#include <iterator>
#include <mutex>

namespace plat {

// Opens the library `soname` with its own symbol scope. Null when it cannot be loaded;
// the first failure for each name writes one line naming the library and the loader's
// reason to standard error, so a missing package is plain to see.
void* Sys_OpenLibrary(const char* soname);

// Looks `count` functions up in `library` (opened from `soname`) and stores their
// addresses in `slots`, in the order of `names`. False when any of them is missing, with
// one line on standard error naming it.
bool Sys_BindFunctions(void* library, const char* soname, const char* const* names, void** slots, size_t count);

// The table that `load` fills, loaded by the first call of any thread; null when `load`
// failed (then and on every later call).
template <class Table, bool (*load)(Table*)>
const Table* Sys_LoadOnce() {
    static Table table;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = load(&table); });
    return loaded ? &table : nullptr;
}

}  // namespace plat

// Inside a function returning bool: opens `soname` and binds the functions that the
// X-macro list `calls` names (calls(X) expands X(name) for each) into the members of
// `*table` of the same names, declared as decltype(&::name). Returns false from the
// function when the library or one of the functions is missing.
#define VX_BIND_LIBRARY(table, calls, soname)                                                        \
    do {                                                                                              \
        static const char* const names_[] = {calls(VX_LIBRARY_FUNCTION_NAME)};                        \
        void* slots_[std::size(names_)] = {};                                                         \
        if (!plat::Sys_BindFunctions(plat::Sys_OpenLibrary(soname), soname, names_, slots_,            \
                                     std::size(names_)))                                              \
            return false;                                                                             \
        auto* const table_ = (table);                                                                 \
        size_t at_ = 0;                                                                               \
        calls(VX_LIBRARY_FUNCTION_COPY)                                                               \
        (void)at_;                                                                                    \
    } while (0)
#define VX_LIBRARY_FUNCTION_NAME(name) #name,
#define VX_LIBRARY_FUNCTION_COPY(name) table_->name = reinterpret_cast<decltype(&::name)>(slots_[at_++]);
// A member per function of an X-macro list, for a table that VX_BIND_LIBRARY fills.
#define VX_LIBRARY_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
