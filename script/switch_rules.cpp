// The per-frame scene rules: bound areas, specials and switch watchers, and the per-player
// arming of triggers and areas.
#include "script/switch_rules.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "characters/party_roster.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "script/event_code.h"
#include "script/scene.h"
#include "script/switch_local.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/spoke_state.h"
#include "world/terr_objects.h"

namespace {

// Spoke 45's puzzle: its two halves solved sets the switch that opens the way on.
constexpr int kPuzzleSpoke = 45;
constexpr int kPuzzleDone = 137, kPuzzleHalfA = 126, kPuzzleHalfB = 136;
// Spoke 45's areas that also count dead party members.
constexpr int kDeadAreaFirst = 255, kDeadAreaLast = 266;
// On this spoke a party area counts only the local player's members.
constexpr int kLocalPartySpoke = 6;

// Bound-area watch kinds.
enum : int8_t {
    WATCH_PARTY = 0,
    WATCH_PC_ROWS = 1,
    WATCH_USED_ROWS = 2,
    WATCH_CREATURE_ROWS = 3,
    WATCH_ONE_CREATURE = 4,
    WATCH_ALL_ROWS = 5,
    WATCH_WHOLE_PARTY = 6,
};

// Special kinds.
enum : int8_t { SPECIAL_CLOCK = 1, SPECIAL_DEAD = 2, SPECIAL_CARRIED = 3 };

// Terrain object list kind of a creature.
constexpr int kListCreature = 3;

// Bad indexes already logged since the scene was loaded; past the cap nothing more is logged
// (a peer sending ever new bad references cannot grow it).
std::set<std::pair<const char*, int>> gReported;
// One entry is kept for each (what, record) pair.
constexpr size_t kMaxReported = 1024;

// The box is half-open: with bounds 0 and 10, a coordinate of 0 is inside and 10 is outside. Two
// boxes sharing a face therefore never both hold a point on it, and a box with equal bounds holds
// nothing.
bool InArea(const float* p, const BoundArea& a) {
    for (int k = 0; k < 3; ++k) {
        const float lo = a.boxMin[k], hi = a.boxMax[k];
        if (p[k] < lo || p[k] >= hi) return false;
    }
    return true;
}

bool RowAlive(int row) { return Monster[row].inUse && Monster[row].lifeState == LIFE_ACTIVE; }

// The party rows in member order, each checked against the party's rows.
template <class Fn>
void ForEachPartyRow(Fn fn) {
    // The count is capped so that a larger gPartyCount cannot read past the member list.
    const int n = std::min<int>(gPartyCount, kMaxPartyRows);
    for (int i = 0; i < n; ++i) {
        const int row = gPartyList[i];
        if (row >= 0 && row < kPartySize) fn(row);
    }
}

// Serves as an exclusive end for row loops: a count of 12 scans rows up to 11, and a count of zero
// or less scans none.
int LastCreatureRow() { return std::clamp<int>(gMonsterCount, 0, MAX_MONSTER); }

// Collects the rows inside area `index` into `found`; returns the inside flag.
bool CollectInside(int index, const BoundArea& a, int* found, int* count) {
    *count = 0;
    bool inside = false;
    auto add = [&](int row) {
        found[(*count)++] = row;
        inside = true;
    };
    switch (a.who) {
        case WATCH_PARTY: {
            // In this range of areas a fallen member still counts, so the life state is skipped;
            // the row must still be in use.
            const bool deadToo = gSpokeNumber == kPuzzleSpoke && index >= kDeadAreaFirst && index <= kDeadAreaLast;
            const bool localOnly = gSpokeNumber == kLocalPartySpoke;
            ForEachPartyRow([&](int row) {
                const MonsterData& m = Monster[row];
                if (!m.inUse) return;
                if (localOnly) {
                    if (gPCData[row].owner != gNetState.localPlayerId || m.lifeState != LIFE_ACTIVE) return;
                } else if (!deadToo && m.lifeState != LIFE_ACTIVE) {
                    return;
                }
                if (InArea(m.position, a)) add(row);
            });
            return inside;
        }
        case WATCH_PC_ROWS: case WATCH_USED_ROWS: case WATCH_CREATURE_ROWS: case WATCH_ALL_ROWS: {
            // Party rows end at kPartyRows whatever the creature count, and creature rows start
            // there. The used-row and all-row kinds scan both groups, but only the latter keeps
            // ambient creatures.
            int first = a.who == WATCH_CREATURE_ROWS ? kPartyRows : 0;
            int end = a.who == WATCH_PC_ROWS ? kPartyRows : LastCreatureRow();
            for (int row = first; row < end; ++row) {
                const MonsterData& m = Monster[row];
                if (!RowAlive(row) || (a.who != WATCH_ALL_ROWS && (m.flags & MONF_AMBIENT))) continue;
                if (InArea(m.position, a)) add(row);
            }
            return inside;
        }
        case WATCH_ONE_CREATURE: {
            // The tag is resolved anew on each check, so the area follows the creature if its row
            // changes; a negative row means it has none now.
            const int32_t entry = WorldTag_Lookup(a.creatureTag);
            const int row = ObjTag_ToRow(entry);
            if (row < 0 || !RowAlive(row) || (Monster[row].flags & MONF_AMBIENT)) return false;
            if (InArea(Monster[row].position, a)) add(row);
            return inside;
        }
        case WATCH_WHOLE_PARTY: {
            // Life state is not tested, so a dead member outside the box still holds the area
            // back. Members inside are listed even when the result is false, and with no party row
            // in use the result is true with an empty list.
            bool all = true;
            ForEachPartyRow([&](int row) {
                if (!Monster[row].inUse) return;
                if (InArea(Monster[row].position, a))
                    found[(*count)++] = row;
                else
                    all = false;
            });
            return all;
        }
        default: return false;
    }
}

// Fires the area's trigger for the rows found inside; returns false when a run left the
// spoke (the records are gone).
bool FireAreaTrigger(BoundArea& a, TriggerRec& t, const int* found, int count, const SceneBlocks& blocks) {
    // Collects the players seen inside in this pass, one bit per slot: slots 0 and 2 give 1 + 4 =
    // 5. It replaces insideBits at the end, so a player who steps out loses the bit and can fire
    // again on return.
    uint8_t bits = 0;
    for (int i = 0; i < count; ++i) {
        const int row = found[i];
        // Tested for each row because an earlier firing in this loop may have disarmed the
        // trigger; with repeat 1 only the first eligible row fires it.
        if (!Trigger_ActiveFor(row, t.active, t.repeat)) continue;
        const int p = Trigger_PlayerSlot(row);
        // Condition 1 means on entry only. Rows without a player slot skip this test and fire on
        // each pass while inside and armed.
        if (t.condition == 1 && p >= 0) {
            const uint8_t bit = static_cast<uint8_t>(1u << p);
            bits |= bit;
            if (a.insideBits & bit) continue;  // was inside last frame
        }
        RunEventCode(t.codeOffset, row, t.params);
        // The event code may have freed both records, so this check must come before a or t is
        // touched again.
        if (!SceneRules_Same(blocks)) return false;
        // The trigger and the area each follow their own repeat setting, so one can be used up
        // while the other stays armed.
        t.active = Trigger_AfterFire(row, t.repeat, t.active);
        a.active = Trigger_AfterFire(row, a.repeat, a.active);
    }
    a.insideBits = bits;
    return true;
}

// Time is packed as hour x 100 + minute, so 22:30 is 2230. The start is included and the end is
// not. A start above the end wraps past midnight: 2200 to 600 holds at 2230 and at 130 but not at
// 1200. Equal bounds never match.
bool ClockWindowMet(const SpecialRec& s) {
    const uint32_t t = static_cast<uint32_t>(gWorldClock.hour * 100 + gWorldClock.minute);
    const uint32_t a = static_cast<uint32_t>(s.params[0]), b = static_cast<uint32_t>(s.params[1]);
    if (a <= t && t < b) return true;
    return a > b && (t >= a || t < b);
}

// Tags of zero or less are empty places in the list, and a list of only those counts as met. A
// listed creature counts as dead when its row is unused or marked dead.
bool ListedCreaturesDead(const SpecialRec& s) {
    for (int i = 0; i < 4; ++i) {
        const int32_t tag = s.params[i];
        if (tag <= 0) continue;
        const int row = ObjTag_ToRow(WorldTag_Lookup(tag));
        if (row >= 0) {
            // A creature with no row may still wait in a terrain spoke's object list, in which
            // case it is not yet dead. In other spokes having no row is enough.
            if (Monster[row].inUse && Monster[row].lifeState != LIFE_DEAD) return false;
        } else if (gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes) {
            const int index = WorldTagToIndex(tag);
            if (index >= 0 && TerrQuad_FindListObject(kListCreature, index) >= 0) return false;
        }
    }
    return true;
}

// One member holding the item is enough; neither life state nor use of the row is tested.
bool PartyCarries(int itemId) {
    bool carried = false;
    ForEachPartyRow([&](int row) {
        if (PCInv_FindItem(gPCData[row], itemId) >= 0) carried = true;
    });
    return carried;
}

bool SpecialMet(const SpecialRec& s) {
    switch (s.kind) {
        case SPECIAL_CLOCK: return ClockWindowMet(s);
        case SPECIAL_DEAD: return ListedCreaturesDead(s);
        case SPECIAL_CARRIED: return PartyCarries(s.params[0]);
        default: return false;
    }
}

}  // namespace

// The value is not part of the key, so a record that later names a different bad index is not
// logged again. The key holds the pointer of `what`, not its text, so callers pass string
// literals.
void SceneRules_ReportBad(const char* what, int record, int value) {
    if (gReported.size() >= kMaxReported || !gReported.insert({what, record}).second) return;
    DebugLog("SCENE: %s %d names %d, which is not in its table: skipped", what, record, value);
}

void SceneRules_ResetReports() { gReported.clear(); }

void SceneRules_SetSwitch(const char* what, int record, int number, uint8_t value) {
    if (!SwitchState_Set(number, value)) SceneRules_ReportBad(what, record, number);
}

// Index 0 is refused along with those past the count. The returned pointer lasts only until the
// records are freed, so check SceneRules_Same after running event code.
TriggerRec* SceneRules_Trigger(const char* what, int record, int index) {
    if (!gTrigRec || index < 1 || index > gNumTriggers) {
        SceneRules_ReportBad(what, record, index);
        return nullptr;
    }
    return &gTrigRec[index];
}

// Taken before a loop over the records, as the reference for SceneRules_Same after each event run.
SceneBlocks SceneRules_Blocks() { return {gTrigRec, gBoundArea, gSpecialRec, gSwitchRec}; }

bool SceneRules_Same(const SceneBlocks& b) {
    return b.triggers == gTrigRec && b.areas == gBoundArea && b.specials == gSpecialRec && b.switches == gSwitchRec &&
           gTrigRec != nullptr;
}

int Trigger_PlayerSlot(int row) {
    if (row < 0 || row >= kPartySize) return -1;
    return Multi_GetPlayerIndex(gPCData[row].owner);
}

// With repeat 2, active is a mask: for 5, a row of player slot 2 gets 4 and one of slot 1 gets 0.
// Rows without a player are never armed in that mode.
uint8_t Trigger_ActiveFor(int row, uint8_t active, int repeat) {
    if (repeat != 2) return active;
    const int p = Trigger_PlayerSlot(row);
    return p >= 0 ? static_cast<uint8_t>(active & (1u << p)) : 0;
}

// Repeat 0 stays armed, 1 disarms for everyone, and 2 clears just the firing player's bit: mask 5
// fired by slot 2 leaves 1.
uint8_t Trigger_AfterFire(int row, int repeat, uint8_t active) {
    if (repeat == 1) return 0;
    if (repeat != 2) return active;
    const int p = Trigger_PlayerSlot(row);
    return p >= 0 ? static_cast<uint8_t>(active & ~(1u << p)) : active;
}

// Sets lastSeen to the opposite of the switch's present state, so the next Trigger_CheckSwitches
// sees a change and fires if the condition agrees. A switch at 3 gives lastSeen 0; one at 0 gives
// 1.
void Trigger_RearmWatchers(int number) {
    uint8_t value = 0;
    if (!SwitchState_Get(number, &value)) return;
    for (int i = 1; i <= gNumTriggers; ++i) {
        TriggerRec& t = gTrigRec[i];
        if (t.active && t.watchSwitch == number) t.lastSeen = value == 0 ? 1 : 0;
    }
}

void BoundArea_Check() {
    const SceneBlocks blocks = SceneRules_Blocks();
    // Static storage shared by all areas of the loop, so a check started from within an event run
    // would overwrite the list still in use.
    static int found[MAX_MONSTER];
    for (int i = 1; gBoundArea && i <= gNumBoundAreas; ++i) {
        BoundArea& a = gBoundArea[i];
        if (!a.active) continue;
        int count = 0;
        const bool inside = CollectInside(i, a, found, &count);
        if (a.trigger > 0) {
            TriggerRec* t = SceneRules_Trigger("bound area", i, a.trigger);
            if (!t) continue;
            if (!inside)
                a.insideBits = 0;
            else if (!FireAreaTrigger(a, *t, found, count, blocks))
                return;
        } else {
            // The switch follows the area on each pass, back to 0 when empty. With repeat set, the
            // first entry stops the checks and the switch stays at 1.
            SceneRules_SetSwitch("bound area", i, a.switchNum, inside ? 1 : 0);
            if (inside && a.repeat) a.active = 0;
        }
    }
}

void Special_Check() {
    const SceneBlocks blocks = SceneRules_Blocks();
    for (int i = 1; gSpecialRec && i <= gNumSpecials; ++i) {
        SpecialRec& s = gSpecialRec[i];
        if (!s.active) continue;
        const bool met = SpecialMet(s);
        if (s.trigger > 0) {
            TriggerRec* t = SceneRules_Trigger("special", i, s.trigger);
            // Nothing is used up while the trigger is disarmed, so a one-time special waits for
            // it.
            if (!t || !met || !t->active) continue;
            // Row -1 tells the event code that no creature caused the run. Without a row there is
            // no player bit to clear, so any nonzero repeat disarms the trigger outright.
            RunEventCode(t->codeOffset, -1, t->params);
            if (!SceneRules_Same(blocks)) return;
            if (t->repeat) t->active = 0;
            if (s.once) s.active = 0;
        } else {
            SceneRules_SetSwitch("special", i, s.switchNum, met ? 1 : 0);
            if (met && s.once) s.active = 0;
        }
    }
}

void Trigger_CheckSwitches() {
    // Done before the loop, so triggers watching the finished switch can react in this same pass.
    if (gSpokeNumber == kPuzzleSpoke) {
        uint8_t* s = gSwitchState[kPuzzleSpoke];
        if (!s[kPuzzleDone] && s[kPuzzleHalfA] && s[kPuzzleHalfB]) s[kPuzzleDone] = 1;
    }
    const SceneBlocks blocks = SceneRules_Blocks();
    for (int i = 1; gTrigRec && i <= gNumTriggers; ++i) {
        TriggerRec& t = gTrigRec[i];
        if (!t.active) continue;
        uint8_t v = 0;
        if (!SwitchState_Get(t.watchSwitch, &v)) {
            SceneRules_ReportBad("trigger", i, t.watchSwitch);
            continue;
        }
        if (v == t.lastSeen) continue;
        // Stored before the condition test, so a change in the unwanted direction is also
        // consumed: with condition 1, going 0, 1, 0, 1 fires twice. Storing it before the run also
        // keeps a re-arm made by the event code from being overwritten.
        t.lastSeen = v;
        const bool fire = t.condition == 0 || (t.condition == 1 && v != 0) || (t.condition == 2 && v == 0);
        if (!fire) continue;
        RunEventCode(t.codeOffset, -1, t.params);
        if (!SceneRules_Same(blocks)) return;
        if (t.repeat) t.active = 0;
    }
}

// Areas and specials write their switches first, so the triggers watching those switches respond
// in the same frame.
void SceneRules_Update() {
    if (!Net_HasWorldAuthority()) return;
    BoundArea_Check();
    Special_Check();
    Trigger_CheckSwitches();
}
