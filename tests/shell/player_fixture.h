// A controlled party member standing on the flat placeholder floor, with the default key
// bindings and a frame clock the test advances: one Frame() is one level input step and
// movement step, fed through the input layer as real input would arrive.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/spoke_creature_services.h"
#include "platform/input/input.h"
#include "platform/sys/sys.h"
#include "render/cursor.h"
#include "render/input_frame.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "shell/bindings.h"
#include "shell/camera.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/input_devices.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "tests/support/service_calls.h"
#include "shell/spoke.h"
#include "tests/support/input_feed.h"
#include "tools/kit/key_bindings.h"
#include "tools/kit/message_pack_files.h"

namespace vxtest {

constexpr int kKeyW = 17, kKeyS = 31, kKeyA = 30, kKeyD = 32;

class PlayerFixture : public ::testing::Test {
protected:
    uint32_t clock_ = 100000;

    void SetUp() override {
        gScreenWidth = 1280;
        gScreenHeight = 1024;
        gFullScreen = 3;
        ASSERT_TRUE(StartInputDevices());
        InitBindings();
        std::ofstream("default.kbd") << kit::KbdScriptText(kit::DefaultKeyBindings());
        ConLex_Process("exec default.kbd");
        TrigTables();
        plat::FrameClock_SetSourceForTest(&clock_);
        FrameClock_Reset(0);
        gCombatMode = 0;
        gInLevel = 1;
        gControlPC = 0;
        std::string error;
        ASSERT_TRUE(kit::WriteMessagePackFiles(".", &error)) << error;  // the hero's talk pack
        InitPCMonsterSlot(0);
        Monster[0].angles[1] = 0.0f;  // facing +z
        Move_ResetController();
        MonsterMove_Reset();
        gMoveSpeed = 1.0f;  // the body moves by the request as it stands (running aside)
        ServiceCall_Clear();
    }
    void TearDown() override { plat::FrameClock_SetSourceForTest(nullptr); }

    MonsterData& Body() { return Monster[0]; }
    void SetSkill(int level) { gPCData[0].skills[32].level = level; }

    // One frame of `ms` milliseconds: the clock, the mouse and input steps, the movement step.
    void Frame(int ms) {
        clock_ += static_cast<uint32_t>(ms);
        FrameClock_Tick();
        Cursor_Animate();
        Mouse_Update(0);
        Input_UpdateFrame(0);
        Player_Move(gControlPC);
    }
    void Frames(int ms, int count) {
        for (int i = 0; i < count; ++i) Frame(ms);
    }
    // Frames of `ms` for `seconds`.
    void Run(int ms, float seconds) { Frames(ms, static_cast<int>(seconds * 1000.0f / static_cast<float>(ms) + 0.5f)); }
    void Key(int code, bool down) { FeedKey(code, down); }
};

}  // namespace vxtest
