// Test entry: every test runs in a process of its own, in a scratch folder of its own that is
// removed at exit, so that the game's globals and the files it writes to its working folder
// never carry from one test to the next.
//
// ctest starts a program once per test suite with --vx_suite=<suite>: the program maps its
// libraries and registers its globals once, then forks a child for each test of the suite,
// which is as fresh as a process started for it alone at a fraction of the start-up cost.
// Without --vx_suite the program runs the tests its gtest flags select in this one process.
#include <gtest/gtest.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/end_with_parent.h"
#include "tests/support/runner_limits.h"
#include "tests/support/suite_folder.h"

// Leaks fail a test; what the display and sound libraries keep for themselves is
// suppressed. The game binaries that tests start read the same settings from the
// environment.
//
// intercept_tls_get_addr=0: the runtime's own record of dynamically loaded libraries' thread
// storage guesses block sizes from the 16 bytes before a block whose address ends in 0x010,
// and under this glibc those bytes are the allocator's chunk header; the leak check then scans
// from a small number and its tracer dies ("Tracer caught signal 11"), failing a sound run
// now and then. Those blocks are heap chunks that glibc's per-thread vector points to, so the
// check still reaches everything they hold without the record.
#define VX_LEAK_OPTIONS                                                                              \
    "suppressions=" VORNAK_SOURCE_DIR "/tests/support/leak_suppressions.txt:print_suppressions=0" \
    ":intercept_tls_get_addr=0"
extern "C" const char* __lsan_default_options() { return VX_LEAK_OPTIONS; }
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// Runs the selected tests in a fresh scratch folder; the folder goes when they end, unless
// VORNAK_TEST_KEEP is set.
int RunInScratch() {
    std::string scratch = (std::filesystem::temp_directory_path() / "vornak-test-XXXXXX").string();
    if (!mkdtemp(scratch.data()) || chdir(scratch.c_str()) != 0) {
        std::perror("vornak tests: scratch folder");
        return 2;
    }
    int result = RUN_ALL_TESTS();
    if (std::getenv("VORNAK_TEST_KEEP")) {  // kept for reading a failed run's logs
        std::fprintf(stderr, "vornak tests: scratch folder kept: %s\n", scratch.c_str());
        return result;
    }
    if (chdir("/") == 0) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return result;
}

// The full names of the tests of `suite`, in the order they were declared.
std::vector<std::string> TestsOf(const std::string& suite) {
    std::vector<std::string> names;
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& s = *all.GetTestSuite(i);
        if (suite != s.name()) continue;
        for (int j = 0; j < s.total_test_count(); ++j) names.push_back(suite + "." + s.GetTestInfo(j)->name());
    }
    return names;
}

// What a test may take before its child is ended, as a test of its own had.
constexpr unsigned kTestSeconds = 300;

// Reads one byte of each page of [begin, end), the globals' redzones among them.
__attribute__((no_sanitize("address"))) void TouchPages(uintptr_t begin, uintptr_t end) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (uintptr_t p = begin; p < end; p += page) (void)*reinterpret_cast<volatile const char*>(p);
}

// Backs the program's zero-filled globals (some 50 MB, most of it the model table) with huge
// pages before the children are forked. The leak check at the end of each child reads every
// page of the globals; on a virtual machine the first touch of each 4 KB page by a new
// process costs a fault in the host, which made that check about a fifth of a second a test.
// Read here once, the pages come as 2 MB pages that every child shares.
void BackGlobalsWithHugePages() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            constexpr uintptr_t kHuge = 2u << 20;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& seg = info->dlpi_phdr[i];
                if (seg.p_type != PT_LOAD || !(seg.p_flags & PF_W) || seg.p_memsz <= seg.p_filesz) continue;
                const uintptr_t zeroBegin = info->dlpi_addr + seg.p_vaddr + seg.p_filesz;
                const uintptr_t begin = (zeroBegin + kHuge - 1) & ~(kHuge - 1);
                const uintptr_t end = (info->dlpi_addr + seg.p_vaddr + seg.p_memsz) & ~(kHuge - 1);
                if (end <= begin) continue;
                if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0) TouchPages(begin, end);
            }
            return 1;  // the program comes first; the libraries' own globals gained nothing
        },
        nullptr);
}

// Runs each test of `suite` in a child process of its own; fails if any child fails.
int RunSuiteInChildren(const std::string& suite) {
    const std::vector<std::string> tests = TestsOf(suite);
    if (tests.empty()) {
        std::fprintf(stderr, "vornak tests: no test suite is called \"%s\"\n", suite.c_str());
        return 2;
    }
    if (__lsan_do_leak_check) BackGlobalsWithHugePages();
    // The tests' shared folder, removed when the suite ends (a child ends without unwinding).
    struct SharedFolder {
        std::string path = (std::filesystem::temp_directory_path() / "vornak-suite-XXXXXX").string();
        ~SharedFolder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } shared;
    if (!mkdtemp(shared.path.data())) {
        shared.path.clear();
        std::perror("vornak tests: suite folder");
        return 2;
    }
    setenv(vxtest::kSuiteFolderSetting, shared.path.c_str(), 1);
    std::vector<std::string> failed;
    for (const std::string& name : tests) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t runner = getpid();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("vornak tests: fork");
            return 2;
        }
        if (child == 0) {
            // A test ends with its runner, and what the test started with the test.
            if (!vxtest::EndWithParent(runner)) std::_Exit(2);
            alarm(kTestSeconds);
            // The games a test starts end by their own limits before this one (RunGame checks),
            // and no test of a suite holds the network games' lock.
            setenv(vxtest::kTestLimitSetting, std::to_string(kTestSeconds).c_str(), 1);
            setenv(vxtest::kNetLockSetting, "0", 1);
            GTEST_FLAG_SET(filter, name);
            const int result = RunInScratch();
            // The test has ended: the leak check (which ends the child when it finds one)
            // and the exit, without the libraries' exit handlers, a good part of a short
            // test's cost.
            std::fflush(nullptr);
            if (__lsan_do_leak_check) __lsan_do_leak_check();
            std::_Exit(result);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0)
            if (errno != EINTR) {
                std::perror("vornak tests: waitpid");
                return 2;
            }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            std::printf("[  TIMEOUT ] %s: still running after %u s\n", name.c_str(), kTestSeconds);
        else if (WIFSIGNALED(status))
            std::printf("[  CRASHED ] %s: signal %d (%s)\n", name.c_str(), WTERMSIG(status), strsignal(WTERMSIG(status)));
        else
            std::printf("[  FAILED  ] %s: exit status %d\n", name.c_str(), WEXITSTATUS(status));
        failed.push_back(name);
    }
    std::printf("[==========] %zu of %zu tests of %s passed, each in a process of its own\n",
                tests.size() - failed.size(), tests.size(), suite.c_str());
    for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The layer's headless settings, for this process and every game it starts.
    setenv("VORNAK_VIDEO", "offscreen", 0);
    setenv("VORNAK_AUDIO", "null", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LSAN_OPTIONS", VX_LEAK_OPTIONS, 0);
    setenv("VORNAK_TIMER_MAX_MS", "2", 0);  // frames wait on the frame timer: keep its period short
    setenv("VORNAK_TIMER_SETTLE_MS", "1", 0);  // every card opened would spin 200 ms for its timer
    ::testing::InitGoogleTest(&argc, argv);
    constexpr const char kSuiteFlag[] = "--vx_suite=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kSuiteFlag, sizeof kSuiteFlag - 1) == 0) {
            // This process ran no test itself: nothing for a leak check or exit handlers.
            const int result = RunSuiteInChildren(argv[i] + sizeof kSuiteFlag - 1);
            std::fflush(nullptr);
            std::_Exit(result);
        }
    return RunInScratch();
}
