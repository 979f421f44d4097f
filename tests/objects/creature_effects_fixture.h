// A creature of the demo's generic kind standing with its sword, on the card the test opens,
// with effect textures of our own at the ids the bone emitters, burning weapons and trails draw
// with. Shared by the bone-effect tests and their snaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "creatures/creature_appearance.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "shell/spoke.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/object_files.h"
#include "tools/kit/text_files.h"

namespace bonetest {

constexpr int kRow = 10;
constexpr int kSword = 29;        // longsword
constexpr int kTextureSide = 16;  // of the fixture effect textures

// An effect texture of two frames, every texel `argb`, written where the cache looks for `id`.
inline void WriteEffectTexture(int id, uint32_t argb) {
    char name[64];
    EFXCACHE_GetFileName(id, name);
    ASSERT_NE(name[0], '\0') << id;
    std::vector<uint8_t> frame;
    for (int i = 0; i < kTextureSide * kTextureSide; ++i)
        for (int k = 0; k < 4; ++k) frame.push_back(static_cast<uint8_t>(argb >> (8 * k)));
    const std::vector<uint8_t> bytes = kit::AnimTexBytes(true, kTextureSide, kTextureSide, {frame, frame});
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Opens the model manager on `backend`, loads the item table and puts the creature in kRow,
// sword in hand, standing at `at` facing `heading`.
inline GOBJ* StandArmedCreature(cardtest::Backend backend, const float* at, float heading) {
    cardtest::OpenModelManager(backend);
    std::string error;
    EXPECT_TRUE(kit::WriteDemoObjectFiles(".", &error)) << error;  // the item models
    gNumItems = MakeITEMS();
    gSpokeNumber = 1;
    static MonRec record{};
    record = MonRec{};
    record.data.equipment[0] = {1, 100, kSword};
    MonsterData& m = Monster[kRow];
    for (ItemInstance& item : m.items) item = ItemInstance{};  // an earlier test's sword is not still in hand
    m.rec = &record;
    CreateMonsterModel(kRow, 0);
    GOBJ* obj = m.obj;
    if (!obj || !obj->model) return nullptr;
    m.inUse = 1;
    for (int k = 0; k < 3; ++k) obj->base[k] = m.position[k] = at[k];
    m.angles[1] = heading;
    obj->angles[1] = heading;
    EquipMonsterItem(kRow, kSword);
    gModelClock = 0.5f;
    return obj;
}

inline void FreeCreature() {
    DetachCreatureAttachments(kRow);
    UnloadMonsterModel(kRow);
    Monster[kRow].inUse = 0;
}

inline float Distance(const float* a, const float* b) {
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(d);
}

}  // namespace bonetest
