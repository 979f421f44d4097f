// The demo's sound table and the sounds the game plays from its rows: every row names a file
// the kit writes, the moving scenery's sounds have their rows, and a door's sound plays from
// its row's cache entry without a load error.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/audio/audio.h"
#include "script/event_queue.h"
#include "shell/audio.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "tests/support/game_run.h"
#include "tools/kit/sound_files.h"

namespace {

void OpenDemoSounds() {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    LoadSOUNDS();
}

int LoadErrors() {
    int n = 0;
    for (const std::string& l : vxtest::ReadLines("debug.log")) n += l.rfind("SOUND LOAD ERROR ON:", 0) == 0;
    return n;
}

TEST(KitSounds, EveryRowNamesAFileTheKitWritesAndEverySceneryKindHasItsRows) {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    std::set<int> rows;
    for (const kit::MonSoundRow& r : kit::DemoMonSoundRows()) {
        rows.insert(r.row);
        EXPECT_FALSE(r.file.empty()) << r.row;
        EXPECT_TRUE(std::filesystem::exists("sounds/" + r.file)) << r.row << " " << r.file;
        EXPECT_LT(r.row, kit::DemoMonSoundCount());
    }
    for (int kind = 1; kind < kEntitySoundKinds; ++kind) {
        EXPECT_TRUE(rows.count(gEntitySoundKind[kind].start)) << "start of kind " << kind;
        EXPECT_TRUE(rows.count(gEntitySoundKind[kind].stop)) << "stop of kind " << kind;
    }
}

TEST(KitSounds, ADoorPlaysItsRowsSoundsFromTheirCacheEntries) {
    OpenDemoSounds();
    const EntitySoundKind door = gEntitySoundKind[1];
    EntitySound_Preload(1);
    ASSERT_GE(SFX_CacheEntry(door.start), 0) << "the row is registered";
    const int handle = EntitySound_PlayAt(0, 0, door.start);
    EXPECT_GE(handle, 0) << "the start sound plays";
    EXPECT_NE(SFXCache_HasVoice(SFX_CacheEntry(door.start), handle), nullptr);
    EntitySound_Stop(door.start, handle);
    EXPECT_EQ(SFXCache_HasVoice(SFX_CacheEntry(door.start), handle), nullptr) << "and stops";
    EXPECT_GE(EntitySound_PlayAt(0, 0, door.stop), 0) << "the stop sound plays too";
    EXPECT_EQ(LoadErrors(), 0);
}

}  // namespace
