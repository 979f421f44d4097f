// The message windows and the dialog queue without a display: GUI fonts 34 and 35 replaced
// by an in-memory font whose every character (the blank too) is 10 pixels wide, so that
// breaks and widths can be counted by hand; a controlled PC in its fighting stance; the
// NPC message queue empty, and real NPC lines queued through it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "render/gui_text.h"
#include "render/screen.h"
#include "screens/tooltips.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_msgq.h"
#include "shell/control_pc.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "tests/support/service_calls.h"
#include "shell/speech_box.h"
#include "shell/speech_queue.h"
#include "tests/support/game_run.h"

namespace dialogtest {

constexpr int kAdvance = 10;

// Creature row `row` as a live NPC with a dialogue record.
inline void MakeSpeaker(int row, NPCDialogRec* rec) {
    Monster[row] = MonsterData{};
    Monster[row].inUse = 1;
    Monster[row].npcNumber = 5;
    Monster[row].npc = rec;
}

// An NPC line of `speaker` to party row 0 through the NPC message queue, handed on to the
// dialog queue. Speech -1 (no voice) lets the line count its own time down.
inline void QueueNpcLine(const char* text, int kind, int speaker, int speech = -1, int replies = 0) {
    NPCMsgQ_Add(text, speaker, 0, 0, replies, speech, 0, 0, kind);
    NPCMsgQ_Pump();
}

inline GUIFont* FixedFont() {
    static GUIGlyph glyph{'A', 0, 0, kAdvance, 8, 0};
    static GUIFont font = [] {
        GUIFont f{};
        f.texWidth = f.texHeight = 16;
        f.glyphCount = 1;
        f.spaceWidth = kAdvance;
        for (int32_t& m : f.map) m = 0;
        f.glyphs = &glyph;
        return f;
    }();
    return &font;
}

// Notes a frame box as a service call, so that tests see where the message windows put it.
inline void NoteFrameBox(int x, int y, int w, int h, int style) {
    ServiceCall_Note("UI_DrawFrameBox(%d, %d, %d, %d, %d)", x, y, w, h, style);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gGUIFonts[kDialogFont] = gGUIFonts[kChatFont] = FixedFont();
        gScreenWidth = 1280;
        gScreenHeight = 1024;
        gLanguage = 'E';
        gControlPC = 0;
        gPCActionMode[0] = ACTMODE_STANCE;
        gPCTalkChoice[0] = TalkChoiceState{};
        gNetState.running = 0;
        gFrameMs = 100;
        gQuitGame = 1;  // the warnings' waits for Enter end at once
        NPCMsgQ_Clear();
        InitSFXQ();
        Dialog_Reset();
        ChatLog_Clear();
        ServiceCall_Clear();
        gFrameBoxObserver = NoteFrameBox;
    }
    void TearDown() override {
        gFrameBoxObserver = nullptr;
        gGUIFonts[kDialogFont] = gGUIFonts[kChatFont] = nullptr;
        Dialog_Reset();
        NPCMsgQ_Clear();
    }
};

// The text of the log line `age` lines older than the newest.
inline std::string LogLine(int age) { return gMsgLog.lines[gMsgLog.order[age]].text; }

inline bool LogHas(const std::string& line) {
    for (const std::string& l : vxtest::ReadLines("debug.log"))
        if (l == line) return true;
    return false;
}

// A frame of the message windows: the per-frame flag cleared, then the driver; true when a
// frame box (speech box or chat panel) was drawn.
inline bool WindowsFrame(int buttonId = -1) {
    gSpeechBoxFrameCount = 0;
    ServiceCall_Clear();
    DialogWindows_Update(buttonId);
    return ServiceCall_Count("UI_DrawFrameBox") > 0;
}

}  // namespace dialogtest
