// The moonbridge travel page: its table, rules and loop. The drawing is
// moonbridge_screen_draw.cpp.
#include "screens/moonbridge_screen.h"

#include <cmath>
#include <cstring>

#include "characters/pc_inventory.h"
#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "net/effect_messages.h"
#include "net/moonbridge_messages.h"
#include "net/net_message.h"
#include "net/npc_messages.h"
#include "objects/gobj.h"
#include "render/card_pending.h"
#include "render/string_files.h"
#include "render/modal_frame.h"
#include "script/event_effects.h"
#include "script/scene.h"
#include "shell/audio.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "shell/status_message.h"
#include "world/bsp.h"

// A row's index is the destination's number throughout: its bit in the known flags and its name at
// text 8900 + index. Reordering the rows would change what stored quest flags mean.
const MoonbridgeDest gMoonbridgeDest[kMoonbridgeDests] = {
    {40, 2, 60, 200046, {4, 3, 0}, 0, {39.36f, 0.5f, 39.64f}},
    {0, -1, 60, 111, {2, 0, 5}, 0, {230.0f, 0.0f, 1323.0f}},
    {0, -1, 0, 325, {6, 2, 5}, 0, {564.42f, 0.0f, 1971.64f}},
    {0, -1, 60, 326, {5, 3, 2}, 0, {1283.5f, 0.0f, 1932.36f}},
    {0, -1, 60, 328, {0, 7, 1}, 0, {1675.58f, 0.0f, 603.78f}},
    {0, -1, 60, 327, {8, 6, 7}, 327, {700.73f, 0.0f, 193.8f}},
};
int16_t gMoonRunes[kMoonRunes];
MoonbridgePage gMoonbridgePage;

namespace {
constexpr int kLockSpoke = 0;  // the lock switches are spoke 0's
constexpr int kFirstName = 8900;
constexpr int kTextTravel = 5068, kTextUnknown = 5069, kTextClosed = 5070;
constexpr int kQuestFlagBits = 8;
constexpr float kWorldUnit = 1024.0f;
constexpr float kFloorOffset = 512.0f;
constexpr float kBeamHeight = 1024.0f;
// The beam: the scripted missile kind, its hit sound and the sound of the arrival.
constexpr int kBeamKind = 121, kBeamSound = 63;
constexpr int kArrivalSound = 60;

bool ValidDest(int d) { return d >= 0 && d < kMoonbridgeDests; }
// Bit d stands for destination d, so a value of 9 knows 0 and 3. The range check comes first and
// keeps a -1 away from the shift.
bool Known(int known, int d) { return ValidDest(d) && (known >> d) & 1; }

// Learns destination `d` for the row when it is new, and tells the host.
void Learn(int row, int d) {
    uint8_t& flags = gPCData[row].questFlags[kMoonbridgeQuestFlag];
    // A bit that is already set returns before the message, so a repeated visit sends nothing.
    if (flags & (1 << d)) return;
    flags = static_cast<uint8_t>(flags | (1 << d));
    NetMsg_PCQFLAGTo(NetMsg_HostPlayerId(), row, kMoonbridgeQuestFlag);
}

// Puts a rune into the next free slot. Unknown runes, runes already placed and a fourth rune are
// ignored.
void PlaceRune(MoonbridgePage& p, int rune) {
    if (rune < 0 || rune >= kMoonRunes || p.placedCount >= kMoonSlots) return;
    if (!(gMoonRunes[rune] & MOONRUNE_KNOWN) || (gMoonRunes[rune] & MOONRUNE_PLACED)) return;
    gMoonRunes[rune] = static_cast<int16_t>(gMoonRunes[rune] | MOONRUNE_PLACED);
    p.placed[p.placedCount++] = rune;
}

// Launches the beam and sets the countdown that Moonbridge_Update runs down. beamTop stays in the
// page because the arrival sound is played there later.
void StartJourney(MoonbridgePage& p) {
    p.countdown = kMoonJourneyMs;
    p.phase = 1;
    float from[3];
    for (int i = 0; i < 3; ++i) from[i] = gMoonbridgeDest[p.shown].point[i] * kWorldUnit;
    DropPointToFloor(gWorldGrid, from, kFloorOffset);
    std::memcpy(p.beamTop, from, sizeof from);
    p.beamTop[1] += kBeamHeight;
    LaunchEventMissile(kBeamKind, kBeamSound, -1, from, -1, p.beamTop, 1);
}
}  // namespace

// The table's tags are turned into world tags before they are compared. A lookup that gives 0 is
// no match, so a gateTag of 0 finds nothing.
int Moonbridge_FindGate(int32_t gateTag, int spoke) {
    for (int d = 0; d < kMoonbridgeDests; ++d) {
        if (gMoonbridgeDest[d].spoke != spoke) continue;
        const int32_t tag = WorldTag_Lookup(gMoonbridgeDest[d].gateTag);
        if (tag != 0 && tag == gateTag) return d;
    }
    return -1;
}

// Order counts: 2, 0, 5 is destination 1, while 0, 2, 5 names none. The lock is looked at only for
// the row that matches, and a lockSwitch of 0 means it cannot be closed.
int Moonbridge_FindByRunes(int rune1, int rune2, int rune3) {
    for (int d = 0; d < kMoonbridgeDests; ++d) {
        const MoonbridgeDest& m = gMoonbridgeDest[d];
        if (m.runes[0] != rune1 || m.runes[1] != rune2 || m.runes[2] != rune3) continue;
        const int sw = m.lockSwitch;
        if (sw > 0 && sw < kSpokeSwitches && gSwitchState[kLockSpoke][sw]) return -2;
        return d;
    }
    return -1;
}

int Moonbridge_NextKnown(int current, int step, int known) {
    if (current < 0 || current >= kQuestFlagBits) {
        ShowStatusMessage("ERROR: MOONBRIDGE #BITS EXCEEDS QFLAG SIZE!");
        return 0;
    }
    const int dir = step < 0 ? -1 : 1;
    for (int k = 1; k < kMoonbridgeDests; ++k) {
        // Adding the count before the second % keeps a negative step in range: from 0 backwards,
        // (-1 + 6) % 6 = 5. With k up to 5, a current of 0 to 5 has the other five tried once
        // each.
        const int d = ((current + dir * k) % kMoonbridgeDests + kMoonbridgeDests) % kMoonbridgeDests;
        if (d != current && Known(known, d)) return d;
    }
    return current;
}

void Moonbridge_Open(int row, int32_t gateTag, int32_t extraBits) {
    MoonbridgePage& p = gMoonbridgePage;
    // Starts from a blank page: a leftover `done`, `arrived` or placed rune would otherwise end or
    // steer the new visit.
    p = MoonbridgePage{};
    std::memset(gMoonRunes, 0, sizeof gMoonRunes);
    p.row = row;
    p.gate = gateTag;
    p.here = Moonbridge_FindGate(gateTag, gSpokeNumber);
    if (p.here < 0) p.here = 0;  // a gate the table does not hold counts as the first
    p.shown = p.here;
    Learn(row, p.shown);
    if (PCInv_FindItem(gPCData[row], gMoonbridgeDest[kMoonKeyDest].keyItem) >= 0) Learn(row, kMoonKeyDest);
    // Read after both Learn calls, so that new bits count at once. The extra bits hold for this
    // visit only and are not written to the quest flags.
    p.known = gPCData[row].questFlags[kMoonbridgeQuestFlag] | extraBits;
    for (int d = 0; d < kMoonbridgeDests; ++d)
        if (Known(p.known, d))
            for (int16_t rune : gMoonbridgeDest[d].runes)
                if (rune >= 0 && rune < kMoonRunes) gMoonRunes[rune] |= MOONRUNE_KNOWN;
}

void Moonbridge_Click(int32_t code) {
    MoonbridgePage& p = gMoonbridgePage;
    // Once the beam has started, clicks do nothing, so the placed runes cannot change before
    // Moonbridge_Close reads them.
    if (p.phase != 0) return;
    if (code >= kMoonFieldRune && code < kMoonFieldRune + kMoonRunes) {
        PlaceRune(p, code - kMoonFieldRune);
    } else if (code == kMoonFieldButton) {
        // Travel only needs three placed runes. Whether they name a destination is found out in
        // Moonbridge_Close, after the beam.
        if (p.placedCount == kMoonSlots) StartJourney(p);
    } else if (code == kMoonFieldButton + 1) {
        p.placedCount = 0;
        // Takes off the placed bit alone, so known runes can be chosen again.
        for (int16_t& rune : gMoonRunes) rune = static_cast<int16_t>(rune & ~MOONRUNE_PLACED);
    } else if (code == kMoonFieldButton + 2 || code == kMoonFieldClose) {
        p.done = 1;
    } else if (code == kMoonFieldArrow || code == kMoonFieldArrow + 1) {
        p.shown = Moonbridge_NextKnown(p.shown, code == kMoonFieldArrow ? -1 : 1, p.known);
    }
}

void Moonbridge_Update(int) {
    MoonbridgePage& p = gMoonbridgePage;
    if (p.phase == 0) return;
    p.countdown -= gFrameMs;
    // Moving to phase 2 makes the sound play once. A single long frame can pass both marks, and
    // then the sound and the arrival happen in the same call.
    if (p.phase == 1 && p.countdown < kMoonSoundAtMs) {
        NetMsg_SFX(kArrivalSound, EMIT_POINT_TRACKED, -1, p.beamTop);
        p.phase = 2;
    }
    if (p.countdown <= 0) {
        p.countdown = 0;
        p.phase = 0;
        p.arrived = 1;
        p.done = 1;
    }
}

void Moonbridge_Close() {
    MoonbridgePage& p = gMoonbridgePage;
    // A page that was closed or cut off before the countdown ended has `arrived` at 0 and goes
    // straight to the lock release.
    if (p.arrived && p.placedCount == kMoonSlots) {
        const int d = Moonbridge_FindByRunes(p.placed[0], p.placed[1], p.placed[2]);
        if (d == -2) {
            StatusText_Add(SysString(kTextClosed));
        } else if (ValidDest(d) && d != p.here) {
            // Runes of known destinations can spell an unknown one: 0 and 1 together supply 5, 3
            // and 2, the combination of destination 3.
            if (Known(p.known, d)) {
                char line[kMessageBufferBytes];
                Character_FormatText(SysString(kTextTravel), 0, SysString(kFirstName + d), line, sizeof line);
                StatusText_Add(line);
                const MoonbridgeDest& m = gMoonbridgeDest[d];
                // The table counts in units of 1,024, so 230.0 becomes 235520.
                const float point[3] = {m.point[0] * kWorldUnit, m.point[1] * kWorldUnit, m.point[2] * kWorldUnit};
                DebugLog("MOONBRIDGE: TRAVEL TO %d (SPOKE %d)", d, m.spoke);
                NetMsg_MBTELEPORT(m.spoke, m.entry, point);
            } else {
                StatusText_Add(SysString(kTextUnknown));
            }
        }
    }
    // Outside the travel test, so the lock is released on each way through, with or without a
    // journey.
    NetMsg_MOONBRLOCK(p.row, p.gate, 0);
    p.phase = 0;
}

int Moonbridge_Run(int row, int32_t gateTag, int32_t extraBits) {
    if (row < 0 || row >= kPartySize) return 1;
    ModalFrame_Begin(0);
    if (gCombatMode != 1) HUD_CentrePointer();
    Moonbridge_Open(row, gateTag, extraBits);
    MoonbridgePage& p = gMoonbridgePage;
    DebugLog("MOONBRIDGE: OPEN (PC %d, GATE %d)", row, p.here);
    while (!p.done && !gQuitGame) {
        ModalFrame_DrawWorld(row);
        Moonbridge_Draw(p.shown, p.placedCount, p.placed);
        // Cleared after the draw has used it and set again below for the next one. A positive
        // field from Mouse_Update is handled as a click, a negative one as the field pointed at.
        p.hover = 0;
        const int field = Mouse_Update(2);
        Input_UpdateFrame(2);
        Input_ReadMenuCommand();
        if (p.phase != 0)
            Moonbridge_Update(row);
        else if (field > 0)
            Moonbridge_Click(MouseButton_Id(field));
        if (field < 0) p.hover = MouseButton_Id(-field);
        if (ModalFrame_End()) break;  // cut off: no journey's end
    }
    Moonbridge_Close();
    ModalFrame_Begin(1);
    return 1;
}
