// Scene fixtures for the script tests: scenes assembled from event scripts and written with
// the data kit, then loaded as the game loads them.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script/scene.h"
#include "tests/support/service_calls.h"
#include "shell/spoke_state.h"
#include "tools/kit/datakit.h"
#include "tools/kit/scene_files.h"

namespace scenetest {

inline void WriteScene(const std::string& script, const kit::SceneSpokeFiles& files, int spoke) {
    kit::EventAssembly events = kit::AssembleEvents(script);
    ASSERT_TRUE(events.ok()) << events.error;
    std::string error;
    ASSERT_TRUE(kit::WriteSceneFiles(".", events, {{spoke, files}}, &error)) << error;
}

// Writes and loads a scene of one script whose triggers are given; the spoke becomes current.
inline void LoadScene(const std::string& script, const std::vector<kit::SceneTrigger>& triggers, int spoke = 7) {
    kit::SceneSpokeFiles files;
    files.triggers = triggers;
    WriteScene(script, files, spoke);
    gSpokeNumber = spoke;
    Scene_Load();
    ServiceCall_Clear();
}

inline kit::SceneTrigger Trig(const char* name, std::initializer_list<int32_t> params) {
    kit::SceneTrigger t;
    t.name = name;
    int i = 0;
    for (int32_t p : params) t.params[i++] = p;
    return t;
}

inline std::string LastLogLine() {
    FILE* f = std::fopen("debug.log", "r");
    std::string last;
    if (!f) return last;
    char line[1100];
    while (std::fgets(line, sizeof line, f)) last = line;
    std::fclose(f);
    return last;
}

inline bool ExitedNonZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

}  // namespace scenetest

// Runs `body` in a death test and checks the fatal line it leaves in "debug.log".
#define EXPECT_FATAL_LINE(body, line)                                                       \
    do {                                                                                    \
        std::remove("debug.log");                                                           \
        EXPECT_EXIT({ body; }, scenetest::ExitedNonZero, "");                               \
        EXPECT_EQ(scenetest::LastLogLine(), std::string("KORVEX ERROR: ") + (line) + "\n"); \
    } while (0)
