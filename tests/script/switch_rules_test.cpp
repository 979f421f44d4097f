// The scene rules over small scenes written with the data kit: switch watchers in every
// mode, bound areas by what they watch and per player, specials, switch chains, keys, the
// switch request and the checks of bad record indexes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/object_use_messages.h"
#include "objects/gobj.h"
#include "render/string_files.h"
#include "scene_fixture.h"
#include "script/event_code.h"
#include "script/switch_rules.h"
#include "shell/byte_io.h"
#include "shell/frame_clock.h"
#include "shell/status_lines.h"
#include "tests/net/net_roles.h"

namespace {

using namespace scenetest;

constexpr int kSpoke = 7;
constexpr int kFlag = 7;         // the quest flag a firing counts on its PC activator
constexpr int kFired = 20;       // the switch a firing sets
constexpr int kAreaSwitch = 30;  // the switch an area without trigger drives
constexpr int kKey = 300;        // the key item
constexpr int kPropTag = 50;     // world tag of the switched prop
constexpr int kPropObject = 40;  // its world object index

// Each firing sets S[20] and moves its PC activator's quest flag 7 from 0 to 1, then 1 to 2.
const char* const kScript =
    "event FIRE\n"
    " setsw p0 p1\n"
    " qflag p2 p3 p4\n"
    " qflag p5 p6 p7\n"
    " end\n";

// Fills p0 to p7 in order: S[20] = 1, flag 7 from 1 to 2, flag 7 from 0 to 1. The step from 1 to 2
// has to come first: the other way round, one firing would carry the flag from 0 straight to 2 and
// the tests could not count firings. A third firing leaves the flag at 2.
kit::SceneTrigger FireTrigger() { return Trig("FIRE", {kFired, 1, kFlag, 1, 2, kFlag, 0, 1}); }

// kIn is the middle of the box that Area() builds; kOut leaves it along x alone.
const float kIn[3] = {50.0f, 50.0f, 50.0f};
const float kOut[3] = {500.0f, 50.0f, 50.0f};

// Trigger 0 stands for no trigger: such an area writes 1 or 0 to S[30] instead, which is what most
// area tests read. Record numbers start at 1, so `trigger` 1 is the first entry of files.triggers.
kit::SceneBoundArea Area(int8_t who, int16_t trigger) {
    kit::SceneBoundArea a;
    a.who = who;
    a.trigger = trigger;
    a.switchNum = kAreaSwitch;
    for (int k = 0; k < 3; ++k) a.boxMax[k] = 100.0f;
    return a;
}

// Runs the scene rules on a scene of spoke 7 that each test writes and loads itself. The usual
// order is SetUp, Load, then Member or Creature to place the actors, then Frame for each step. PCs
// and creatures share the Monster table, and a party member is a row that is also entered in
// gPartyList.
class SwitchRules : public ::testing::Test {
protected:
    // Tests that loop over a table also call this by hand, so that actors, party and switch states
    // of one case don't reach the next. The world tags, item data and clock are not reset here; a
    // test that needs them sets them itself.
    void SetUp() override {
        nettest::SinglePlayer();  // captures what would be sent
        for (int row = 0; row < MAX_MONSTER; ++row) Monster[row] = MonsterData{};
        std::memset(gPCData, 0, sizeof gPCData);
        gPartyCount = 0;
        gMonsterCount = kPartyRows;
        std::memset(gSwitchState, 0, sizeof gSwitchState);
    }
    void TearDown() override {
        Scene_Free();
        NetSend_StopCapture();
    }

    void Load(const kit::SceneSpokeFiles& files, const std::string& script = kScript) {
        WriteScene(script, files, kSpoke);
        gSpokeNumber = kSpoke;
        Scene_Load();
    }
    // A party member of `owner` standing at `at`.
    static void Member(int row, const float* at, int32_t owner = 1) {
        // Appends to the party list without looking for the row, so a row is to be added once per
        // SetUp.
        Creature(row, at);
        gPCData[row].owner = owner;
        gPartyList[gPartyCount++] = row;
    }
    static void Creature(int row, const float* at) {
        Monster[row].inUse = 1;
        Monster[row].lifeState = LIFE_ACTIVE;
        std::memcpy(Monster[row].position, at, sizeof Monster[row].position);
        // Keeps the row inside the count: row 9 needs a count of at least 10.
        if (row >= gMonsterCount) gMonsterCount = row + 1;
    }
    // A party area and its trigger, both once per player.
    void LoadPerPlayerArea() {
        // Both records need repeat 2. With it the active byte holds the player slots still to be
        // served, 0xFF after loading, instead of a plain 1.
        kit::SceneTrigger t = FireTrigger();
        t.repeat = 2;
        kit::SceneBoundArea a = Area(0, 1);
        a.repeat = 2;
        kit::SceneSpokeFiles files;
        files.triggers = {t};
        files.areas = {a};
        Load(files);
    }
    static uint8_t& S(int number) { return gSwitchState[kSpoke][number]; }
    // One frame of the rules; whether a trigger fired (S[20] was set), cleared for the next.
    static bool Frame() {
        // S[20] is read after the rules have run and cleared at once; otherwise a single firing
        // would be reported again in each later frame.
        SceneRules_Update();
        const bool fired = S(kFired) != 0;
        S(kFired) = 0;
        return fired;
    }
};

// --- Switch watchers ---------------------------------------------------------------------------

TEST_F(SwitchRules, WatchersFireByConditionAndRepeatMode) {
    struct Case {
        const char* name;
        int8_t condition;
        uint8_t repeat;
        std::vector<uint8_t> values;  // S[5] in each frame
        const char* fired;            // one letter a frame: y fired, n not
    };
    // A loaded watcher starts with 0 as the last value seen, so a first frame at 0 is no change
    // and one at 1 is. The "once" case shows that this does not come from the switch table: S[5]
    // is still 1 from the case before, yet its first frame at 1 fires. "To nonzero" also fires
    // from 1 to 2, as it asks for a change that ends at a nonzero value. For a watcher, once per
    // player gives the same result as once.
    const Case cases[] = {
        {"any change", 0, 0, {0, 1, 1, 2, 0}, "nynyy"},  // 1 to 1 is no change
        {"to nonzero", 1, 0, {1, 2, 0, 3}, "yyny"},
        {"to zero", 2, 0, {1, 0, 0, 1, 0}, "nynny"},
        {"unknown condition", 3, 0, {1, 0, 1}, "nnn"},
        {"once", 0, 1, {1, 0, 1}, "ynn"},
        {"once per player", 0, 2, {1, 0, 1}, "ynn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::SceneTrigger t = FireTrigger();
        t.watchSwitch = 5;
        t.condition = c.condition;
        t.repeat = c.repeat;
        kit::SceneSpokeFiles files;
        files.triggers = {t};
        Load(files);
        std::string fired;
        for (uint8_t v : c.values) {
            S(5) = v;
            fired += Frame() ? 'y' : 'n';
        }
        EXPECT_EQ(fired, c.fired);
        Scene_Free();
    }
}

TEST_F(SwitchRules, QuietSetRearmsTheWatchersOfItsNumber) {
    kit::SceneTrigger t = FireTrigger();
    t.watchSwitch = 5;
    kit::SceneSpokeFiles files;
    files.triggers = {t};
    files.switches = {kit::SceneSwitch{}};
    files.switches[0].switchNum = 5;
    Load(files);
    gTrigRec[1].lastSeen = 1;  // as if it had seen S[5] = 1 before the spoke was left
    // Had lastSeen stayed at 1, the next frame would compare 1 with 1 and find no change. The
    // quiet set writes S[5] = 1 and puts lastSeen back to 0, so that frame sees 0 become 1 and
    // fires.
    Switch_SetQuiet(-1, 1, 1);
    EXPECT_EQ(S(5), 1);
    EXPECT_EQ(gTrigRec[1].lastSeen, 0);
    EXPECT_TRUE(Frame()) << "the watcher sees the state it came back to";
}

// --- Bound areas -------------------------------------------------------------------------------

TEST_F(SwitchRules, AreasFindWhatTheyWatch) {
    struct Placed {
        int row;
        const float* at;
        bool party = false;
        bool dead = false;
        bool ambient = false;
    };
    struct Case {
        const char* name;
        int8_t who;
        std::vector<Placed> placed;
        uint8_t inside;
    };
    // Kind 0 looks for a living party member, 1 for a PC row whether in the party or not, 2 for a
    // used row that is not ambient, 3 for a creature row, 4 for the one creature behind the tag,
    // and 5 for a living row, ambient ones included. Kind 6 wants the whole party inside, and a
    // dead member lying inside does not spoil it. An unknown kind finds nobody.
    const Case cases[] = {
        {"party member", 0, {{0, kIn, true}}, 1},
        {"dead party member", 0, {{0, kIn, true, true}}, 0},
        {"creature for the party", 0, {{9, kIn}}, 0},
        {"party member outside", 0, {{0, kOut, true}}, 0},
        {"PC row not in the party", 1, {{2, kIn}}, 1},
        {"creature for the PC rows", 1, {{9, kIn}}, 0},
        {"creature for the used rows", 2, {{9, kIn}}, 1},
        {"ambient creature for the used rows", 2, {{9, kIn, false, false, true}}, 0},
        {"PC for the creature rows", 3, {{0, kIn}}, 0},
        {"creature for the creature rows", 3, {{9, kIn}}, 1},
        {"the tagged creature", 4, {{9, kIn}}, 1},
        {"another creature", 4, {{10, kIn}}, 0},
        {"ambient creature for all rows", 5, {{9, kIn, false, false, true}}, 1},
        {"dead creature for all rows", 5, {{9, kIn, false, true}}, 0},
        {"whole party inside", 6, {{0, kIn, true}, {1, kIn, true, true}}, 1},
        {"one member outside", 6, {{0, kIn, true}, {1, kOut, true}}, 0},
        {"unknown kind", 7, {{0, kIn, true}}, 0},
    };
    // World tag 50 resolves to Monster row 9, so kind 4 accepts row 9 and refuses row 10. The tag
    // count has to be above 50 for the tag to be in range. One assignment serves all cases because
    // SetUp leaves the tags alone.
    gOBJTag[kPropTag] = OBJTAG_MONSTER | 9;
    gNumWorldTags = kPropTag + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        kit::SceneBoundArea a = Area(c.who, 0);
        a.creatureTag = kPropTag;
        kit::SceneSpokeFiles files;
        files.areas = {a};
        Load(files);
        for (const Placed& p : c.placed) {
            if (p.party)
                Member(p.row, p.at);
            else
                Creature(p.row, p.at);
            if (p.dead) Monster[p.row].lifeState = LIFE_DEAD;
            if (p.ambient) Monster[p.row].flags |= MONF_AMBIENT;
        }
        // 7 is neither answer, so the check also proves that an area with nobody inside writes 0
        // and does not merely leave the switch as it was.
        S(kAreaSwitch) = 7;
        Frame();
        EXPECT_EQ(S(kAreaSwitch), c.inside);
        Scene_Free();
    }
}

// The box is half open on each axis: a coordinate of 0 is inside and one of 100 is outside. The
// second point has y and z at 50, so x alone puts it out. Kind 1 watches PC rows, so the actor
// needs no place in the party.
TEST_F(SwitchRules, AnAreaIncludesItsMinimumFacesOnly) {
    kit::SceneSpokeFiles files;
    files.areas = {Area(1, 0)};
    Load(files);
    const float onMin[3] = {0.0f, 0.0f, 0.0f}, onMax[3] = {100.0f, 50.0f, 50.0f};
    Creature(0, onMin);
    Frame();
    EXPECT_EQ(S(kAreaSwitch), 1);
    Creature(0, onMax);
    Frame();
    EXPECT_EQ(S(kAreaSwitch), 0);
}

// Condition 1 makes the area fire on the step from outside to inside. Staying in does not fire
// again, and leaving makes the next entry count. The five steps hold two entries, which take quest
// flag 7 from 0 to 1 and then to 2.
TEST_F(SwitchRules, AnEntryAreaFiresOnEachEntryOfAPlayer) {
    kit::SceneTrigger t = FireTrigger();
    t.condition = 1;
    kit::SceneSpokeFiles files;
    files.triggers = {t};
    files.areas = {Area(0, 1)};
    Load(files);
    Member(0, kOut);
    const struct {
        const float* at;
        bool fires;
    } steps[] = {{kOut, false}, {kIn, true}, {kIn, false}, {kOut, false}, {kIn, true}};
    for (const auto& s : steps) {
        std::memcpy(Monster[0].position, s.at, sizeof Monster[0].position);
        EXPECT_EQ(Frame(), s.fires);
    }
    EXPECT_EQ(gPCData[0].questFlags[kFlag], 2);
}

// Per-player areas are armed for all eight player slots: in a game of eight each player's
// member fires it once, and never again.
TEST_F(SwitchRules, APerPlayerAreaFiresOnceForEachOfEightPlayers) {
    LoadPerPlayerArea();
    EXPECT_EQ(gBoundArea[1].active, 0xFF);
    EXPECT_EQ(gTrigRec[1].active, 0xFF);
    gNetState.running = gNetState.isHost = 1;
    // A member is matched to a player slot through its owner id, so the id table has to hold the
    // same 100 + slot that the member gets.
    for (int slot = 0; slot < kMaxNetPlayers; ++slot) {
        gNetPlayerTable.playerId[slot] = 100 + slot;
        Member(slot, kIn, 100 + slot);
    }
    // The frames after the first would show a second firing: a flag of 2 means a player fired
    // twice, a flag of 0 that one was missed. Once all eight slots have fired, both active bytes
    // have gone from 0xFF to 0.
    for (int frame = 0; frame < 3; ++frame) Frame();
    for (int row = 0; row < kPartySize; ++row) EXPECT_EQ(gPCData[row].questFlags[kFlag], 1) << "slot " << row;
    EXPECT_EQ(gTrigRec[1].active, 0);
    EXPECT_EQ(gBoundArea[1].active, 0);
}

TEST_F(SwitchRules, APerPlayerAreaFiresOnceForTheSinglePlayersParty) {
    LoadPerPlayerArea();
    Member(0, kIn);  // the hero: owned by the local player, slot 0
    Member(1, kIn);
    int fired = 0;
    for (int frame = 0; frame < 3; ++frame) fired += Frame();
    EXPECT_EQ(fired, 1);
    // Both members belong to one player, so whichever fires uses up the slot for the other. The
    // sum leaves open which of the two was the activator.
    EXPECT_EQ(gPCData[0].questFlags[kFlag] + gPCData[1].questFlags[kFlag], 1);
}

TEST_F(SwitchRules, EventCodeArmsAreasForEveryPlayerAndTriggersForOne) {
    kit::SceneBoundArea perPlayer = Area(0, 0), plain = Area(0, 0);
    perPlayer.repeat = 2;
    perPlayer.active = plain.active = 0;
    // The parameters name area 1, area 2 and trigger 1, which is this trigger itself. All three
    // records start with active at 0, so the values checked below can only come from the arm
    // commands.
    kit::SceneTrigger t = Trig("ARM", {1, 2, 1});
    t.active = 0;
    kit::SceneSpokeFiles files;
    files.triggers = {t};
    files.areas = {perPlayer, plain};
    Load(files, "event ARM\n armarea p0\n armarea p1\n armtrig p2\n end\n");
    RunEventCode(gTrigRec[1].codeOffset, -1, gTrigRec[1].params);
    EXPECT_EQ(gBoundArea[1].active, 0xFF);
    EXPECT_EQ(gBoundArea[2].active, 1);
    EXPECT_EQ(gTrigRec[1].active, 1);
}

// --- Specials ----------------------------------------------------------------------------------

TEST_F(SwitchRules, SpecialsAreMetByTheirKind) {
    struct Case {
        const char* name;
        int8_t kind;
        std::vector<int32_t> params;
        int hhmm;
        uint8_t met;
    };
    // A window includes its start and excludes its end, and one whose start is later than its end
    // runs over midnight: 2200 to 600 holds 2330 (at or after 2200) and 100 (before 600), but not
    // 1200. Kind 2 is met when none of the listed creatures is alive, and entries of 0 and -1 list
    // nobody. Kind 3 is met by an item in a party member's inventory.
    const Case cases[] = {
        {"window at 23:30", 1, {2200, 600}, 2330, 1},
        {"window at 01:00", 1, {2200, 600}, 100, 1},
        {"window at noon", 1, {2200, 600}, 1200, 0},
        {"day window at its start", 1, {900, 1700}, 900, 1},
        {"day window at its end", 1, {900, 1700}, 1700, 0},
        {"listed creature alive", 2, {kPropTag, 0, 0, 0}, 0, 0},
        {"no creature listed", 2, {0, -1, 0, 0}, 0, 1},
        {"carried item", 3, {kKey}, 0, 1},
        {"item not carried", 3, {kKey + 1}, 0, 0},
        {"unknown kind", 4, {}, 0, 0},
    };
    gOBJTag[kPropTag] = OBJTAG_MONSTER | 9;
    gNumWorldTags = kPropTag + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::SceneSpecial s;
        s.switchNum = kAreaSwitch;
        s.kind = c.kind;
        for (size_t i = 0; i < c.params.size(); ++i) s.params[i] = c.params[i];
        kit::SceneSpokeFiles files;
        files.specials = {s};
        Load(files);
        Creature(9, kIn);
        Member(0, kIn);
        gPCData[0].inventory[3].itemId = kKey;
        // The clock keeps hour and minute apart: 2330 becomes 23 and 30, 100 becomes 1 and 0.
        gWorldClock.hour = c.hhmm / 100;
        gWorldClock.minute = c.hhmm % 100;
        // As with the areas, a start value of 7 shows that an unmet special writes 0 itself.
        S(kAreaSwitch) = 7;
        Frame();
        EXPECT_EQ(S(kAreaSwitch), c.met);
        Scene_Free();
        SetUp();
    }
}

// The condition is met from the first frame, but a special marked `once` is spent only when its
// trigger really fires. While the trigger is off the special stays active and is tried again. Once
// armed, the trigger fires, and the special and the trigger, whose repeat is 1, both switch
// themselves off.
TEST_F(SwitchRules, ASpecialFiresItsTriggerOnlyWhileTheTriggerIsArmed) {
    kit::SceneSpecial s;
    s.kind = 3;
    s.params[0] = kKey;
    s.trigger = 1;
    s.once = 1;
    kit::SceneTrigger t = FireTrigger();
    t.active = 0;
    t.repeat = 1;
    kit::SceneSpokeFiles files;
    files.triggers = {t};
    files.specials = {s};
    Load(files);
    Member(0, kIn);
    gPCData[0].inventory[0].itemId = kKey;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(gSpecialRec[1].active, 1) << "a met special whose trigger is off stays";
    gTrigRec[1].active = 1;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(gSpecialRec[1].active, 0);
    EXPECT_EQ(gTrigRec[1].active, 0);
}

// --- Switch chains -----------------------------------------------------------------------------

kit::SceneSwitch Chained(int16_t number, int32_t next) {
    kit::SceneSwitch s;
    s.switchNum = number;
    s.next = next;
    return s;
}

TEST_F(SwitchRules, ChainsStopAtTheirStartAtAVisitedSwitchAndAtABadIndex) {
    struct Case {
        const char* name;
        std::vector<kit::SceneSwitch> switches;
        std::vector<uint8_t> states;  // after Switch_Set(-1, 1, 1)
        bool logged;
    };
    // A chain that returns to its first switch ends without a message. In the loop past the start
    // the walk goes 1, 2, 3 and meets 2 again, which is already visited, so it stops there and
    // logs. A next of 99 or -4 is outside the table and is logged as well; the switches reached
    // before it keep their new state.
    const Case cases[] = {
        {"back to the start", {Chained(1, 2), Chained(2, 3), Chained(3, 1)}, {1, 1, 1}, false},
        {"a loop past the start", {Chained(1, 2), Chained(2, 3), Chained(3, 2)}, {1, 1, 1}, true},
        {"a switch naming itself", {Chained(1, 1)}, {1}, false},
        {"a bad next", {Chained(1, 2), Chained(2, 99)}, {1, 1}, true},
        {"a negative next", {Chained(1, -4)}, {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::SceneSpokeFiles files;
        files.switches = c.switches;
        Load(files);
        // The old log goes first, so a SCENE: line found below belongs to this case.
        std::remove("debug.log");
        Switch_Set(-1, 1, 1);
        for (size_t i = 0; i < c.states.size(); ++i) EXPECT_EQ(gSwitchRec[i + 1].state, c.states[i]) << i;
        EXPECT_EQ(S(1), 1) << "only the first switch writes its number";
        EXPECT_EQ(S(2), 0);
        EXPECT_EQ(LastLogLine().find("SCENE:") != std::string::npos, c.logged) << LastLogLine();
        Scene_Free();
        SetUp();
    }
}

// --- Using switches with keys ------------------------------------------------------------------

struct Use {
    int keyFree;
    int result;     // Switch_Use's answer
    uint8_t state;  // the switch's state after it
};

// One switch setup and the uses made of it in turn; each use starts from the state the one before
// left. `keyInPlace` is the item id expected to remain in the switch at the end, 0 for none.
struct KeyCase {
    const char* name;
    uint8_t flags;
    bool carries;
    bool stack;  // the key is a stack of three
    std::vector<Use> uses;
    int keysLeft;  // keys carried at the end
    int16_t keyInPlace;
};

class SwitchKeys : public SwitchRules {
protected:
    // Sets up one switch as record 1, with number 8 and the key item, on the prop behind world tag
    // 50, and PC 0 as its user. The prop's reference leads to the switch by way of the tag: the
    // tag entry holds the reference, and the switch record names the tag. Of the case, only flags,
    // carries and stack are read here.
    void Prepare(const KeyCase& c) {
        kit::SceneSwitch s;
        s.thing = kPropTag;
        s.switchNum = 8;
        s.keyItem = kKey;
        s.flags = c.flags;
        kit::SceneSpokeFiles files;
        files.switches = {s};
        Load(files);
        gOBJTag[kPropTag] = OBJTAG_PROP | kPropObject;
        gNumWorldTags = kPropTag + 1;
        Member(0, kIn);
        // Written in both cases, since SetUp does not reset the item data and a stack flag would
        // otherwise carry over to later cases.
        gItemData[kKey].flags = c.stack ? static_cast<uint32_t>(ITEM_STACKS) : 0u;
        if (c.carries) {
            gPCData[0].inventory[5].itemId = kKey;
            gPCData[0].inventory[5].count = c.stack ? 3 : 1;
        }
    }
    static int KeysCarried() {
        int n = 0;
        // An instance whose count is 0 or less still counts as one key; some tests set only the
        // item id.
        for (const ItemInstance& inst : gPCData[0].inventory)
            if (inst.itemId == kKey) n += inst.count > 0 ? inst.count : 1;
        return n;
    }
};

TEST_F(SwitchKeys, KeyRules) {
    const int32_t tag = OBJTAG_PROP | kPropObject;
    // Switch_Use answers with the inventory slot of the key it used, here 5, and with -1 when none
    // was used. As -1 covers a refusal as well as a use that needed no key, the state tells them
    // apart. For a consumed key: the first use takes it (5, on), the second turns off without one
    // (-1, off), the third is refused (-1, still off). With SWF_KEEP_KEY the third use succeeds,
    // because the key is already in place.
    const KeyCase cases[] = {
        {"key missing", 0, false, false, {{0, -1, 0}, {0, -1, 0}}, 0, 0},
        {"key carried and kept", 0, true, false, {{0, 5, 1}, {0, -1, 0}, {0, 5, 1}}, 1, 0},
        {"key consumed", SWF_CONSUME_KEY, true, false, {{0, 5, 1}, {0, -1, 0}, {0, -1, 0}}, 0, 0},
        {"one of a stack consumed", SWF_CONSUME_KEY, true, true, {{0, 5, 1}}, 2, 0},
        {"key kept in place", SWF_CONSUME_KEY | SWF_KEEP_KEY, true, false, {{0, 5, 1}, {0, -1, 0}, {0, -1, 1}}, 0,
         kKey},
        {"key given back when off", SWF_CONSUME_KEY | SWF_RETURN_KEY, true, false, {{0, 5, 1}, {0, -1, 0}}, 1, 0},
        {"key needed both ways", SWF_KEY_BOTH_WAYS, true, false, {{0, 5, 1}, {0, 5, 0}}, 1, 0},
        {"key waived by the caller", SWF_KEY_FREE_OK, false, false, {{1, -1, 1}, {1, -1, 0}}, 0, 0},
        {"key not waived without the flag", 0, false, false, {{1, -1, 0}}, 0, 0},
        {"waived and kept in place", SWF_KEY_FREE_OK | SWF_KEEP_KEY, false, false, {{1, -1, 1}}, 0, kKey},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        int i = 0;
        for (const Use& u : c.uses) {
            SCOPED_TRACE(i++);
            EXPECT_EQ(Switch_Use(0, tag, u.keyFree), u.result);
            EXPECT_EQ(gSwitchRec[1].state, u.state);
            EXPECT_EQ(S(8), u.state);
        }
        EXPECT_EQ(KeysCarried(), c.keysLeft);
        EXPECT_EQ(gSwitchRec[1].keyInPlace, c.keyInPlace);
        Scene_Free();
        SetUp();
    }
}

TEST_F(SwitchKeys, AMissingKeyChangesNothingAndSaysSo) {
    Prepare({"", 0, false, false, {}, 0, 0});
    // The three answers are -1 for a switch whose key is missing, 1 when the key is carried, with
    // its slot written to the optional third argument, and 0 when no switch belongs to the
    // reference.
    EXPECT_EQ(Switch_HasKey(0, OBJTAG_PROP | kPropObject), -1);
    EXPECT_EQ(Switch_Use(0, OBJTAG_PROP | kPropObject, 0), -1);
    EXPECT_STREQ(StatusText_Last(), SysString(5000));
    EXPECT_EQ(gSwitchRec[1].state, 0);
    gPCData[0].inventory[9].itemId = kKey;
    int slot = -1;
    EXPECT_EQ(Switch_HasKey(0, OBJTAG_PROP | kPropObject, &slot), 1);
    EXPECT_EQ(slot, 9);
    EXPECT_EQ(Switch_HasKey(0, OBJTAG_PROP | (kPropObject + 1)), 0) << "no switch there";
}

// Two records on one prop are both worked by a single use. The `once` switch disables itself after
// the first and keeps state 1, while the other runs its trigger each time. The trigger runs with
// the user as its activator, so the flag of PC 0 counts the uses: 1, then 2.
TEST_F(SwitchKeys, OnceAndDisabledSwitchesAndSwitchesThatRunATrigger) {
    kit::SceneSwitch once, runs;
    once.thing = runs.thing = kPropTag;
    once.switchNum = 8;
    once.once = 1;
    // A negative number is a trigger number with its sign turned: -1 runs trigger 1.
    runs.switchNum = -1;  // runs trigger 1
    kit::SceneSpokeFiles files;
    files.triggers = {FireTrigger()};
    files.switches = {once, runs};
    Load(files);
    gOBJTag[kPropTag] = OBJTAG_PROP | kPropObject;
    gNumWorldTags = kPropTag + 1;
    Member(0, kIn);
    Switch_Use(0, OBJTAG_PROP | kPropObject, 0);
    EXPECT_EQ(S(8), 1);
    EXPECT_EQ(gSwitchRec[1].enabled, 0);
    EXPECT_EQ(gPCData[0].questFlags[kFlag], 1) << "the trigger ran for the user";
    Switch_Use(0, OBJTAG_PROP | kPropObject, 0);
    EXPECT_EQ(gSwitchRec[1].state, 1) << "a once switch is used once";
    EXPECT_EQ(gPCData[0].questFlags[kFlag], 2);
}

// --- The switch request ------------------------------------------------------------------------

TEST_F(SwitchKeys, ASwitchRequestUsesTheSwitchAndFreesThePC) {
    Prepare({"", 0, false, false, {}, 0, 0});
    // With the key requirement removed, the request is not refused for want of a key. In single
    // player it is carried out before the call returns, so the state can be checked at once.
    gSwitchRec[1].keyItem = 0;
    gPCBusy[0] = 0;
    NetMsg_HITSW(0, OBJTAG_PROP | kPropObject);
    EXPECT_EQ(gSwitchRec[1].state, 1);
    EXPECT_EQ(gPCBusy[0], 0);

    // On a host the answer to a joiner's PC carries the switch result and the PC's state.
    nettest::Host();
    gPCData[1] = gPCData[0];
    gPCData[1].owner = nettest::kJoinerId;
    Creature(1, kIn);
    Monster[1].actionState = 4;
    ByteWriter w;
    w.i32(Z4sys_hitsw);
    w.i32(1);
    w.i32(static_cast<int32_t>(kSwitchRefEntity | 3u << 16 | 9u));  // an entity of no loaded piece
    ProcMsg_HITSW(w.data().data());
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // Taken as a copy, because its bytes are fed to the joiner's half after the change of role
    // below.
    const NetSentMessage m = NetSend_Captured()[0];
    EXPECT_EQ(m.type, Z4sys_hitswack);
    EXPECT_EQ(m.dest, nettest::kJoinerId);
    ASSERT_EQ(m.bytes.size(), static_cast<size_t>(kMsgHitSwAckSize));
    ByteReader r(m.bytes);
    // The fields are read at fixed byte offsets, so a change to the layout of this message has to
    // be followed here.
    r.seek(8);
    EXPECT_EQ(r.i32(), -1) << "the switch result";
    r.seek(62);
    EXPECT_EQ(r.i16(), 4) << "the action state";
    r.seek(84);
    EXPECT_EQ(r.i16(), -1) << "no trap";
    EXPECT_EQ(gSwitchRec[1].state, 1) << "the bad reference changed nothing";

    // The owner's half restores the state and frees the PC.
    nettest::Joiner();
    // Both values are moved away from the expected ones first; the 4 can then only have come out
    // of the message.
    gPCBusy[1] = 1;
    Monster[1].actionState = 0;
    ProcMsg_HITSWACK(m.bytes.data());
    EXPECT_EQ(Monster[1].actionState, 4);
    EXPECT_EQ(gPCBusy[1], 0);
}

// --- Bad indexes -------------------------------------------------------------------------------

TEST_F(SwitchRules, BadRecordIndexesAreSkippedWithOneLineEach) {
    kit::SceneBoundArea badTrigger = Area(0, 9), badSwitch = Area(0, 0);
    badSwitch.switchNum = 300;
    kit::SceneSpecial special;
    special.trigger = 12;
    special.kind = 3;
    kit::SceneTrigger watcher = FireTrigger();
    watcher.watchSwitch = -3;
    kit::SceneSwitch runsNothing;
    runsNothing.thing = kPropTag;
    runsNothing.switchNum = -40;
    kit::SceneSpokeFiles files;
    files.triggers = {watcher};
    files.areas = {badTrigger, badSwitch};
    files.specials = {special};
    files.switches = {runsNothing};
    Load(files);
    gOBJTag[kPropTag] = OBJTAG_PROP | kPropObject;
    gNumWorldTags = kPropTag + 1;
    Member(0, kIn);
    std::remove("debug.log");
    // Three frames meet the same bad records three times, but each is logged once.
    for (int frame = 0; frame < 3; ++frame) Frame();
    Switch_Use(0, OBJTAG_PROP | kPropObject, 0);
    // The reference holds piece 20 and entity 0, and the message names it as piece x 100000 +
    // entity, which gives 2000000.
    Switch_Use(0, static_cast<int32_t>(kSwitchRefEntity | 20u << 16), 0);
    FILE* f = std::fopen("debug.log", "r");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines;
    char line[512];
    while (std::fgets(line, sizeof line, f)) lines.emplace_back(line);
    std::fclose(f);
    // The order matters too: within a frame, bound areas come first, then specials, then switch
    // watchers. The last two lines come from the two Switch_Use calls.
    const std::vector<std::string> expected = {
        "SCENE: bound area 1 names 9, which is not in its table: skipped\n",
        "SCENE: bound area 2 names 300, which is not in its table: skipped\n",
        "SCENE: special 1 names 12, which is not in its table: skipped\n",
        "SCENE: trigger 1 names -3, which is not in its table: skipped\n",
        "SCENE: switch 1 names 40, which is not in its table: skipped\n",
        "SCENE: switch reference -2146172928 names 2000000, which is not in its table: skipped\n",
    };
    EXPECT_EQ(lines, expected);
    // The switch itself still turns on; only the trigger it names is skipped.
    EXPECT_EQ(gSwitchRec[1].state, 1);
}

// --- Loading -----------------------------------------------------------------------------------

TEST_F(SwitchRules, ALoadedOnSwitchEmptiesItsPropsHand) {
    // The prop has to be in the object table and behind its tag before Scene_Load, because loading
    // a switch that is already on acts on its prop there and then: the held object goes from 12 to
    // 0.
    GOBJ* prop = GOBJ_New();
    prop->tag = OBJTAG_PROP | kPropObject;
    prop->heldObject = 12;
    gTerrObj[kPropObject] = prop;
    gOBJTag[kPropTag] = prop->tag;
    gNumWorldTags = kPropTag + 1;
    kit::SceneSwitch s;
    s.thing = kPropTag;
    s.switchNum = 3;
    s.state = 1;
    s.flags = SWF_ANIMATE;
    kit::SceneSpokeFiles files;
    files.switches = {s};
    // Written and loaded by hand, since Load() always uses spoke 7.
    WriteScene(kScript, files, 1);
    gSpokeNumber = 1;  // a terrain spoke: its objects exist while its scene loads
    Scene_Load();
    EXPECT_EQ(gSwitchState[1][3], 1);
    EXPECT_EQ(prop->heldObject, 0);
    // The table entry is cleared before the prop is freed, so the Scene_Free in TearDown finds no
    // pointer to a freed object.
    gTerrObj[kPropObject] = nullptr;
    GOBJ_Free(prop);
}

}  // namespace
