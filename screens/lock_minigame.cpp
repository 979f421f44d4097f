// The lock and trap minigame: its rules and its loop. The drawing is lock_minigame_draw.cpp.
#include "screens/lock_minigame.h"

#include <algorithm>
#include <cmath>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"
#include "net/object_use_messages.h"
#include "net/trap_messages.h"
#include "render/card_pending.h"
#include "render/modal_frame.h"
#include "shell/audio.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/random.h"
#include "shell/sound_table.h"

// Plays a timing game in which a character picks a lock, disarms a trap or forces the object, and
// sends the outcome to the host as a message. LockPick_Run calls LockPick_Start to work out the
// chances and lay out the pins, then loops: countdown step, drawing, mouse, end tests. The pin
// symbols, targets and sweep position are globals shared with the drawing code. LockPick_Draw also
// moves the sweep and registers the fields, so it must run in each frame before the clicks are
// handled.
int16_t gLockPinSymbol[kLockPins];
LockTarget gLockTargets[kLockTargetMax];
float gLockSweepPos = 0.0f;
const int16_t gTrapPinMask[14] = {0, 341, 186, 205, 314, 227, 117, 412, 214, 31, 481, 334, 186, 403};
const int16_t kLockToolItems[kLockTools] = {198, 615, 230};

namespace {
// Skills of the hero record the chances read.
constexpr int kSkillLocks = 29;
constexpr int kSkillTraps = 30;
constexpr int kSkillReveal = 28;
constexpr int kSkillForce = 36;
// Traits that better picking and disarming, with their bonuses.
constexpr int kTraitBonuses[][2] = {{17, 10}, {27, 10}, {39, 5}};
// A tool counts when its definition is of this class and subtype.
constexpr int kToolClass = 20;
constexpr int kToolSubtype = 0;
constexpr int kFailGrace = 5;  // a lock's failure draw above level + this harms nothing
constexpr int kForceOpenAt = 75;
constexpr int kForceSoundsA[4] = {419, 420, 421, 422};
constexpr int kForceSoundsB[4] = {460, 485, 486, 487};

int Skill(int row, int skill) {
    const int32_t level = gPCData[row].skills[skill].level;
    return level;
}

int Draw(int below) { return static_cast<int>(Rand_Below(static_cast<uint32_t>(std::max(1, below)))); }

// The trap kind of the row's prompt; a kind outside the table counts as a lock.
int PromptKind(int row) {
    const int32_t kind = gPCTrapPrompt[row].kind;
    return kind >= 0 && kind < kTrapKinds ? kind : 0;
}

// True when place `place` holds its tool and the tool's definition counts as a tool.
bool ToolCounts(const LockPickGame& g, int place) {
    // The slot was looked up when the game started, so the item in it is checked again in case the
    // inventory has changed since.
    if (place < 0 || place >= kLockTools || g.tools[place] < 0) return false;
    const int32_t item = gPCData[g.row].inventory[g.tools[place]].itemId;
    if (PCInv_FindItem(gPCData[g.row], kLockToolItems[place]) < 0 || item != kLockToolItems[place]) return false;
    const ItemDef& def = Item_Def(item);
    return def.itemClass == kToolClass && def.subtype == kToolSubtype;
}

// The quality of the selected tool, 0 without one.
int SelectedQuality(const LockPickGame& g) {
    if (g.selected < 0) return 0;
    return Item_Def(gPCData[g.row].inventory[g.tools[g.selected]].itemId).toolLevel;
}

int SelectedSlot(const LockPickGame& g) { return g.selected >= 0 ? g.tools[g.selected] : -1; }

// LockPick_Draw repeats this test for the first two buttons, so a change here must be made there
// too.
bool ButtonLive(const LockPickGame& g, int button) {
    if (button >= 2) return true;
    return !(g.sweeping || g.countdown != 0 || (g.kind == 0 && g.jam == -1));
}

void SelectTool(LockPickGame& g, int place) {
    if (g.tools[place] < 0) return;  // an empty place takes no clicks
    if (g.selected == place) {
        g.selected = -1;
    } else {
        g.selected = place;
        if (!ToolCounts(g, place)) g.selected = -1;
    }
    g.pick = LockPick_ToolChance(g.base, SelectedQuality(g));
    g.speed = LockPick_SweepSpeed(g.pick);
}

void ClickTarget(LockPickGame& g, int target) {
    if (!g.sweeping || target < 0 || target >= g.targets || (gLockTargets[target].flags & LOCKTARGET_MATCHED)) return;
    // A pin covers 39 sweep values, so a sweep at 80.5 is over pin 2. The limit keeps values of
    // 273 or more inside the row.
    const int p = std::min(static_cast<int>(std::trunc(gLockSweepPos)) / kLockPinWidth, kLockPins - 1);
    if (gLockTargets[target].symbol != gLockPinSymbol[p]) {
        LockPick_Fail(g);
        return;
    }
    gLockTargets[target].flags |= LOCKTARGET_MATCHED;
    for (int j = 0; j < g.targets; ++j)
        if (!(gLockTargets[j].flags & LOCKTARGET_MATCHED)) return;
    g.done = 1;
    DebugLog("LOCK PICK: PICKED (PC %d)", g.row);
    LockPick_SendResult(g.row, TRAPACT_PICKED, SelectedSlot(g));
}

// A hover over the field of `code` lights it on the next draw.
void Hover(int32_t code) {
    if (code >= kLockFieldTool && code < kLockFieldTool + kLockTools)
        gHud.highlight = kLockLightTool | (code - kLockFieldTool);
    else if (code >= kLockFieldTarget && code < kLockFieldTarget + kLockTargetMax)
        gHud.highlight = kLockLightTarget | (code - kLockFieldTarget);
    else if (code >= kLockFieldButton && code < kLockFieldButton + 3)
        gHud.highlight = kLockLightButton | (code - kLockFieldButton);
    else if (code == kLockFieldClose)
        gHud.highlight = kLockLightClose;
}
}  // namespace

int LockPick_TraitBonus(int row) {
    int bonus = 0;
    for (const auto& [trait, amount] : kTraitBonuses)
        if (PC_TestTraitAlive(row, trait)) bonus += amount;
    return bonus;
}

// A chance of 50 gives 64, which crosses the row in 4.25 seconds. From 93 upwards the floor of 16
// holds, so the longest sweep takes 17 seconds.
float LockPick_SweepSpeed(int chance) { return std::max(16.0f, 120.0f - 1.12f * static_cast<float>(chance)); }

// Each step of quality adds 25 to the raw base. With quality 2, a base of 30 gives 80 and a base
// of 90 stops at 99. A base of -60 would give -10 but is lifted to 10, five for each step.
int LockPick_ToolChance(int base, int quality) {
    if (quality <= 0) return std::clamp(base, 1, 99);
    const int pick = base + 25 * quality;
    if (pick < 5 * quality) return 5 * quality;
    return std::min(pick, 99);
}

int LockPick_SetupPins(int kind, int level) {
    int order[kLockPins];
    bool taken[kLockPins] = {};
    for (int i = 0; i < kLockPins; ++i) {
        int p = 0;
        do p = Draw(kLockPins);
        while (taken[p]);
        taken[p] = true;
        order[i] = p;
    }
    std::fill(gLockPinSymbol, gLockPinSymbol + kLockPins, int16_t{-1});
    for (LockTarget& t : gLockTargets) t = {0, 0};
    gLockSweepPos = 0.0f;
    // Finds the smallest count whose triangular number reaches the level, at most 5: level 1 gives
    // 1, level 4 gives 3, level 11 gives 5.
    int wanted = 1;
    while (wanted < kLockTargetMax && wanted * (wanted + 1) / 2 < level) ++wanted;
    bool used[kLockSymbols] = {};
    auto place = [&](int i, int symbol) {
        used[symbol] = true;
        gLockPinSymbol[order[i]] = static_cast<int16_t>(symbol);
    };
    int n = 0;
    if (kind <= 0 || kind >= kTrapKinds) {
        for (; n < wanted; ++n) {
            int s = 0;
            do s = Draw(kLockSymbols);
            while (used[s]);
            gLockTargets[n] = {s, LOCKTARGET_LIVE};
            place(n, s);
        }
    } else {
        // A trap takes the lowest symbols of its mask, so the same kind and level give the same
        // targets. A mask with fewer bits than wanted gives fewer targets, hence the returned n.
        for (int s = 0; s < kLockSymbols && n < wanted; ++s) {
            if (!(gTrapPinMask[kind] & (1 << s))) continue;
            gLockTargets[n] = {s, LOCKTARGET_LIVE};
            place(n, s);
            ++n;
        }
    }
    // The remaining pins get unused symbols, so each target fits exactly one pin. The draws can
    // end because nine symbols serve seven pins.
    for (int i = n; i < kLockPins; ++i) {
        int s = 0;
        do s = Draw(kLockSymbols);
        while (used[s]);
        place(i, s);
    }
    return n;
}

void LockPick_SendResult(int row, int result, int toolSlot) {
    if (row < 0 || row >= kPartySize) return;
    const int32_t object = gPCTrapPrompt[row].object;
    if (result == TRAPACT_PICKED || result == TRAPACT_FAILED)
        NetMsg_DISARMTRAP(row, object, PromptKind(row), result, toolSlot);
    else if (result == TRAPACT_FORCE_FAILED || result == TRAPACT_FORCED)
        NetMsg_DISARMTRAP(row, object, PromptKind(row), result, -1);
}

void LockPick_Start(LockPickGame& g, int row) {
    g = LockPickGame{};
    g.row = row;
    g.kind = PromptKind(row);
    g.level = gPCTrapPrompt[row].level;
    g.jam = gPCTrapPrompt[row].jam;
    // A failure left from an earlier attempt would make LockPick_Tick mark this object as jammed
    // on the first frame.
    gPCTrapResult[row] = 0;
    const int bonus = LockPick_TraitBonus(row);
    // Skill 3 against level 4 with a bonus of 10 gives 35. The base stays unclamped because
    // LockPick_ToolChance adds the tool to the raw value.
    g.base = 25 * (Skill(row, g.kind == 0 ? kSkillLocks : kSkillTraps) - g.level + 2) + bonus;
    g.pick = std::clamp(g.base, 1, 99);
    g.reveal = std::clamp(25 * (Skill(row, kSkillReveal) - g.level + 2) + bonus, 0, 100);
    g.forceChance = std::clamp(15 * (Skill(row, kSkillForce) - g.level) + 25, 5, 95);
    g.speed = LockPick_SweepSpeed(g.pick);
    g.targets = LockPick_SetupPins(g.kind, g.level);
    for (int j = 0; j < kLockTools; ++j) g.tools[j] = PCInv_FindItem(gPCData[row], kLockToolItems[j]);
    g.selected = -1;
}

void LockPick_Tick(LockPickGame& g) {
    // The frame that uses up the countdown also starts the sweep, so the drawing that follows
    // already moves it.
    if (g.countdown != 0) {
        if (g.countdown > gFrameMs) {
            g.countdown -= gFrameMs;
        } else {
            g.countdown = 0;
            g.sweeping = 1;
        }
    }
    if (gPCTrapResult[g.row] == TRAPACT_FAILED) g.jam = -1;
}

void LockPick_AdvanceSweep(float speed, int sweeping) {
    if (sweeping) gLockSweepPos += speed * gFrameSec;
}

void LockPick_Click(LockPickGame& g, int32_t code) {
    if (code >= kLockFieldTool && code < kLockFieldTool + kLockTools) {
        SelectTool(g, code - kLockFieldTool);
    } else if (code >= kLockFieldTarget && code < kLockFieldTarget + kLockTargetMax) {
        ClickTarget(g, code - kLockFieldTarget);
    } else if (code == kLockFieldClose || code == kLockFieldButton + 2) {
        g.done = 1;
    } else if (code == kLockFieldButton && ButtonLive(g, 0)) {
        g.countdown = kLockCountdownMs;
    } else if (code == kLockFieldButton + 1 && ButtonLive(g, 1)) {
        LockPick_Force(g);
    }
}

void LockPick_Fail(LockPickGame& g) {
    g.done = 1;
    int result = TRAPACT_FAILED;
    // At level 3 with a pick chance of 50, draws of 9 to 49 give result 1, which
    // LockPick_SendResult does not send. A chance of level + 6 or less leaves no such draw, and a
    // trap never gets one.
    if (g.kind == 0 && Draw(g.pick) > g.level + kFailGrace) result = 1;  // nothing happens
    DebugLog("LOCK PICK: FAILED (PC %d, RESULT %d)", g.row, result);
    LockPick_SendResult(g.row, result, SelectedSlot(g));
}

void LockPick_Force(LockPickGame& g) {
    Sound_Play(SFX_RowEntry(kForceSoundsA[Draw(4)]), 0);
    Sound_Play(SFX_RowEntry(kForceSoundsB[Draw(4)]), 0);
    const int half = g.forceChance / 2;
    // A force chance of 60 with three targets adds 10 to 19 a press. The sum lasts for the whole
    // run.
    g.force += (half + Draw(half)) / std::max(1, g.targets);
    // Above 75 each press may open the object: at 85 it does for 10 draws of 25, from 100 on for
    // all.
    if (g.force > kForceOpenAt && Draw(25) < g.force - kForceOpenAt) {
        g.done = 1;
        DebugLog("LOCK PICK: FORCED (PC %d)", g.row);
        LockPick_SendResult(g.row, TRAPACT_FORCED, -1);
        return;
    }
    // A press that does not open the object has a bad outcome for 10 of forceChance + 40 draws,
    // one in ten at 60. The game goes on afterwards, as done stays unset.
    if (Draw(g.forceChance + 40) >= 10) return;
    int result = TRAPACT_FORCE_FAILED;
    if (g.kind == 0 && Draw(g.forceChance) <= g.level + kFailGrace) result = TRAPACT_FAILED;
    LockPick_SendResult(g.row, result, -1);
}

void LockPick_Run(int row) {
    if (row < 0 || row >= kLevelPartyRows) return;
    LockPickGame g;
    LockPick_Start(g, row);
    DebugLog("LOCK PICK: OPEN (PC %d, KIND %d, LEVEL %d)", row, g.kind, g.level);
    ModalFrame_Begin(0);
    gCursorHideRequest = 0;
    if (gCombatMode != 1) HUD_CentrePointer();
    do {
        ModalFrame_DrawWorld(row);
        Mouse_ClearFields();
        LockPick_Tick(g);
        LockPick_Draw(row, g.kind, g.level, g.force, g.pick, g.forceChance, g.jam, g.targets, g.speed, g.sweeping,
                      g.countdown, g.reveal, g.tools, g.selected);
        // Cleared only after the drawing has read it, so a light goes out unless Hover sets it
        // again below.
        gHud.highlight = 0;
        const int field = Mouse_Update(2);
        Input_UpdateFrame(2);
        // Tested before the click, so a click in the frame where the sweep runs out is ignored and
        // only the failure is handled.
        if (gLockSweepPos >= kLockSweepEnd)
            LockPick_Fail(g);
        else if (field > 0)
            LockPick_Click(g, MouseButton_Id(field));
        if (field < 0) Hover(MouseButton_Id(-field));
        if (ModalFrame_End()) g.done = 1;
    } while (gPCData[row].lifeState == 0 && !g.done && !gQuitGame);
    DebugLog("LOCK PICK: CLOSED (PC %d)", row);
    gCursorHideRequest = 0;
    ModalFrame_Begin(1);
    PC_SetHandMode(row, ACTMODE_STANCE, 0, 1);
    MonsterData& m = Monster[row];
    m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
    m.bodyTimer = m.actionTimer = 0;
}
