#include "tests/fuzz/heap_watch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The sanitizer's allocator interface, when the program has it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));
extern "C" void __asan_describe_address(void* p) __attribute__((weak));

namespace fuzz {
namespace {

// The noted blocks: an open-addressed set of addresses (linear probing, deleted by shifting
// back, so an emptied set is all zeros again). It lives outside the heap: the hooks run inside
// the allocator and must not allocate.
constexpr int kBits = 20;
constexpr size_t kSlots = size_t{1} << kBits;
constexpr size_t kMask = kSlots - 1;
constexpr size_t kMostNoted = kSlots / 2;
uintptr_t s_slots[kSlots];
size_t s_noted = 0;
bool s_overflow = false;
// Every address noted, in order, so that the set is read and emptied without a pass over
// all its slots.
constexpr size_t kMostLogged = kSlots;
uintptr_t s_log[kMostLogged];
size_t s_logged = 0;

enum class Mode { Off, Record, Run };
Mode s_mode = Mode::Off;
bool s_foreignFree = false;
thread_local bool t_watched = false;

// VORNAK_FUZZ_HEAP_WHY=1: a run that changes the heap says how (the stack of the first block it
// frees that it did not make, where the first block it leaves was made).
bool Why() {
    static const bool why = [] {
        const char* v = std::getenv("VORNAK_FUZZ_HEAP_WHY");
        return v && *v == '1';
    }();
    return why;
}

// The hooks run inside the allocator for every block: they are kept out of the sanitizers'
// and the coverage's reach.
#if defined(__clang__)
#define VX_UNWATCHED __attribute__((no_sanitize("address", "undefined", "coverage")))
#else
#define VX_UNWATCHED
#endif

VX_UNWATCHED size_t Home(uintptr_t p) { return static_cast<size_t>(((p >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kBits)); }

VX_UNWATCHED bool Holds(uintptr_t p) {
    for (size_t i = Home(p); s_slots[i]; i = (i + 1) & kMask)
        if (s_slots[i] == p) return true;
    return false;
}

VX_UNWATCHED void Note(uintptr_t p) {
    if (s_noted >= kMostNoted || s_logged >= kMostLogged) {
        s_overflow = true;
        return;
    }
    size_t i = Home(p);
    while (s_slots[i]) {
        if (s_slots[i] == p) return;
        i = (i + 1) & kMask;
    }
    s_slots[i] = p;
    ++s_noted;
    s_log[s_logged++] = p;
}

VX_UNWATCHED bool Forget(uintptr_t p) {
    size_t i = Home(p);
    while (s_slots[i] != p) {
        if (!s_slots[i]) return false;
        i = (i + 1) & kMask;
    }
    // Shift back the entries of the run after the hole that may not stay behind it.
    for (size_t j = (i + 1) & kMask; s_slots[j]; j = (j + 1) & kMask) {
        const size_t home = Home(s_slots[j]);
        const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (between) continue;
        s_slots[i] = s_slots[j];
        i = j;
    }
    s_slots[i] = 0;
    --s_noted;
    return true;
}

void Clear() {
    if (s_overflow) {
        std::memset(s_slots, 0, sizeof s_slots);
        s_noted = 0;
    }
    for (size_t i = 0; i < s_logged && s_noted; ++i) Forget(s_log[i]);
    s_logged = 0;
    s_overflow = false;
    s_foreignFree = false;
}

VX_UNWATCHED void OnMalloc(const volatile void* p, size_t) {
    if (s_mode == Mode::Off || !t_watched || !p) return;
    Note(reinterpret_cast<uintptr_t>(p));
}

VX_UNWATCHED void OnFree(const volatile void* p) {
    if (s_mode == Mode::Off || !t_watched || !p) return;
    if (!Forget(reinterpret_cast<uintptr_t>(p)) && s_mode == Mode::Run) {
        if (!s_foreignFree && Why() && __sanitizer_print_stack_trace) {
            std::fprintf(stderr, "fuzz: the run frees a block it did not make:\n");
            __sanitizer_print_stack_trace();
        }
        s_foreignFree = true;
    }
}

void Begin(Mode mode) {
    static const bool installed = HeapWatch_Available() && __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    (void)installed;
    (void)Why();
    Clear();
    t_watched = true;
    s_mode = mode;
}

}  // namespace

bool HeapWatch_Available() { return __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size; }

void HeapWatch_BeginRecord() { Begin(Mode::Record); }

std::vector<HeapBlock> HeapWatch_EndRecord(bool* complete) {
    s_mode = Mode::Off;
    std::vector<uintptr_t> found;
    *complete = !s_overflow && HeapWatch_Available();
    if (*complete) {
        found.reserve(s_noted);
        for (size_t i = 0; i < s_logged; ++i)
            if (Holds(s_log[i])) found.push_back(s_log[i]);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    Clear();
    std::vector<HeapBlock> blocks;
    blocks.reserve(found.size());
    for (uintptr_t p : found) {
        void* at = reinterpret_cast<void*>(p);
        blocks.push_back({at, __sanitizer_get_allocated_size(at)});
    }
    return blocks;
}

void HeapWatch_BeginRun() { Begin(Mode::Run); }

bool HeapWatch_EndRun() {
    s_mode = Mode::Off;
    const bool same = HeapWatch_Available() && !s_overflow && !s_foreignFree && s_noted == 0;
    if (s_noted && Why() && __asan_describe_address) {
        for (size_t i = 0; i < s_logged; ++i) {
            if (!Holds(s_log[i])) continue;
            std::fprintf(stderr, "fuzz: the run leaves %zu blocks it made, the first:\n", s_noted);
            __asan_describe_address(reinterpret_cast<void*>(s_log[i]));
            break;
        }
    }
    Clear();
    return same;
}

}  // namespace fuzz
