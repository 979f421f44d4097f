// The NPC script interpreter: every statement and term over a table of small assembled
// scripts, activation, and damaged scripts that stop with their line or end the program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "npc_fixture.h"
#include "scene_fixture.h"
#include "net/net_state.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script.h"
#include "script/scene.h"
#include "shell/random.h"

namespace {

using namespace npctest;

// The creature row and the NPC number are different on purpose: records are reached by row, while
// a PC's flags and attitude for an NPC are kept by number.
constexpr int kRow = 9;
constexpr int kNpc = 7;
constexpr int kGold = 100;

// A keyword's id is its index here, so ferry is 2, toll 3 and iron 4. The scripts' keyword
// operands count in kKeys instead, where iron is 2.
const std::vector<std::string> kLexicon = {"$BLANK$", "bye", "ferry", "toll", "iron"};
// Seven texts, so 6 is the last valid index. Texts 5 and 6 join to "Farewell" without a space,
// which the text statements rely on.
const std::vector<std::string> kTexts = {"Hello.", "Will you pay?", "Yes", "No", "Maybe", "Fare", "well"};
const std::vector<std::string> kKeys = {"ferry", "toll", "iron&"};

// Gives the two PCs the values that the tables expect, such as 120 gold and level 4. Activate
// calls this after a case's setup, so a setup cannot change these fields; inventories are left
// alone.
void MakeParty() {
    for (int pc = 0; pc < 2; ++pc) {
        Monster[pc].inUse = 1;
        Monster[pc].lifeState = LIFE_ACTIVE;
        Monster[pc].hitPoints = Monster[pc].maxHitPoints = 50;
        gPCData[pc].hitPoints = gPCData[pc].maxHitPoints = 50;
        gPCData[pc].gold = 120;
        gPCData[pc].level = 4;
        gPCData[pc].sex = 1;
        gPCData[pc].race = 2;
    }
}

// Writes the NPC's files with `source` as its script, then activates creature row kRow as it.
void Activate(const std::string& source, int npc = kNpc) {
    // A script that does not assemble fails the test here, but the assertion leaves just this
    // helper and the caller goes on. The files must be written before NPC_InitLevel, which loads
    // the level's NPCs from them.
    const kit::NpcAssembly a = kit::AssembleNpcScript(source);
    ASSERT_EQ(a.error, "") << source;
    WriteNpcFiles(kLexicon, {{npc, kit::NpcScript{a.code, kTexts, kKeys}}}, {{npc, {"SAGE", kGold}}});
    NPC_InitLevel();
    MakeParty();
    ActivateNpcRow(kRow, npc);
}

// Good only between activation and DoneNPC, which sets the pointer to null.
NPCDialogRec& Rec() { return *Monster[kRow].npc; }

// Runs the current NPC again from `label` for PC `pc`.
void RunFrom(const std::string& source, const std::string& label, int pc, const char* typed = nullptr) {
    // The row must already be active with the same source: the text is assembled again merely to
    // look up the label's address, and the run uses the code loaded at activation.
    NPC_SetCurrent(kRow, pc);
    gTypedText = typed;
    gScriptIP = kit::AssembleNpcScript(source).labels.at(label);
    RunNPCScript();
}

// One row of a statement table. The check runs after the script has ended and looks at the globals
// it changed.
struct ScriptCase {
    const char* what;
    const char* source;
    std::function<bool()> check;
    std::function<void()> setup = nullptr;  // after the reset, before the activation
};

void RunTable(const ScriptCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const ScriptCase& c = cases[i];
        SCOPED_TRACE(c.what);
        // The record must be released before the rows are zeroed, or the only pointer to it would
        // be lost.
        if (Monster[kRow].npc) DoneNPC(kRow);
        for (int row = 0; row < MAX_MONSTER; ++row) Monster[row] = MonsterData{};
        for (int pc = 0; pc < kPartyRows; ++pc) gPCData[pc] = PCRecord{};
        // Switches and pending experience lie outside the creature and PC records, so they need
        // their own reset between cases.
        std::memset(gSwitchState, 0, sizeof gSwitchState);
        std::memset(gPendingExperience, 0, sizeof gPendingExperience);
        // The counter runs on through the whole program, so a stop is told by the difference and
        // not by the value.
        const int32_t stops = gNPCScriptStops;
        if (c.setup) c.setup();
        // The added end closes scripts that would otherwise run off their code, and gives a label
        // on the last line, such as "z:", a statement to point at.
        Activate(std::string(c.source) + "\n end");
        EXPECT_EQ(gNPCScriptStops, stops) << "the script ran to its end";
        EXPECT_TRUE(c.check()) << c.source;
    }
}

int16_t Flag(int f) { return Rec().flags[f]; }
// A PC keeps one integer of flags for each NPC number, so the same bit can be set for one NPC and
// clear for another.
bool PFlag(int pc, int bit, int npc = kNpc) { return (gPCData[pc].npcInts[npc] >> bit) & 1; }

TEST(NpcScript, ActivationRunsFromTheStartWithPartyRowZero) {
    // A who of -1 is the PC spoken to. Activation has no speaker yet and uses party row 0, so its
    // 120 gold ends up in flag 0.
    Activate("setflag 0 gold:-1\n setflag 1 1\n end");
    EXPECT_EQ(gActiveNPCs[0], kRow);
    EXPECT_EQ(gTalkPC, 0);
    EXPECT_EQ(Flag(0), 120) << "party row 0's gold";
    EXPECT_EQ(Flag(1), 1);
    EXPECT_EQ(Rec().pendingCount, 0);
}

TEST(NpcScript, AJoinerBuildsTheRecordButRunsNoScript) {
    // A running game without the host role is what makes this machine a joiner. There the record
    // is built, but the flag stays 0 because the script is left to the host.
    gNetState.running = 1;
    gNetState.isHost = 0;
    Activate("setflag 1 1\n end");
    EXPECT_NE(Monster[kRow].npc, nullptr);
    EXPECT_EQ(Flag(1), 0);
    // Without this, the scripts of the following tests would not run either.
    gNetState.running = 0;
}

TEST(NpcScript, FlowStatements) {
    // A condition that fails jumps to its label, and one that holds falls through. The statement
    // after each jump or ending sets flag 1, so a 0 there shows that it was not reached. In "ne lt
    // gt" the bits 1, 2 and 4 add up to 7 only when all three conditions hold.
    const ScriptCase cases[] = {
        {"if holds skips the goto", "if flag:0 eq 0 @else\n setflag 1 1\n end\nelse:\n setflag 1 2", [] { return Flag(1) == 1; }},
        {"ifnot falls into it", "ifnot flag:0 eq 0 @else\n setflag 1 1\n end\nelse:\n setflag 1 2", [] { return Flag(1) == 2; }},
        {"ne lt gt", "if random:1 ne 1 @x\n addflag 1 1\nx:\n if gold:-1 lt 121 @y\n addflag 1 2\ny:\n if level gt 3 @z\n addflag 1 4\nz:",
         [] { return Flag(1) == 7; }},
        {"goto", "goto @x\n setflag 1 1\nx:\n setflag 2 1", [] { return Flag(1) == 0 && Flag(2) == 1; }},
        {"say ends the run", "say 0\n setflag 1 1", [] { return Flag(1) == 0 && gScriptIP == 3; }},
        {"ask ends the run", "ask 1 2 3 4\n setflag 1 1", [] { return Flag(1) == 0 && gScriptIP == 10; }},
        {"asknow ends the run", "asknow 1 2 3\n setflag 1 1", [] { return Flag(1) == 0; }},
        {"sayplain ends the run", "sayplain 0\n setflag 1 1", [] { return Flag(1) == 0; }},
        {"saytext ends the run with the text", "text 5\n addtext 6\n saytext 6\n setflag 1 1",
         [] { return Flag(1) == 0 && std::string(gNPCText) == "Farewellwell"; }},
        {"end", "end\n setflag 1 1", [] { return Flag(1) == 0; }},
        {"byeall", "byeall\n setflag 1 1", [] { return Rec().exitMode == 1 && Flag(1) == 0; }},
        {"leave", "leave 0\n setflag 1 1", [] { return Rec().exitMode == 2 && Flag(1) == 0; }},
        {"unnamed statements do nothing",
         "nop16 1 2\n nop19 1\n nop22\n nop23 1\n nop25 0 31 0\n nop73 0 1 2\n nop74 0 1 2\n nop75 1 2 3\n eval 0 flag:0\n setflag 1 1",
         [] { return Flag(1) == 1; }},
        {"wait queues a resume and ends", "wait 500\n setflag 1 1",
         [] {
             // The wait is stored with the address after its own statement, 3, so the script goes
             // on behind it once the 500 have passed.
             const NPCLocalActQueue& q = Rec().localActQ;
             return Flag(1) == 0 && q.count == 1 && q.entries[0].resume == 3 && q.entries[0].delay == 500 && q.entries[0].kind == 0;
         }},
        {"cancelwait empties the queue", "cancelwait -2", [] { return Rec().localActQ.count == 0; }},
        {"onact", "onact 3 @h\n end\nh:\n end", [] { return Rec().onAct[3] == 5; }},
        {"onexpr takes its entry", "onexpr random:1 @d @a\nd:\n setflag 1 9\n end\na:\n setflag 1 1", [] { return Flag(1) == 1; }},
        {"onexpr falls into the default", "onexpr gold:-1 @d @a\nd:\n setflag 1 9\n end\na:\n setflag 1 1", [] { return Flag(1) == 9; }},
        {"a bad datatype gives 0 and goes on", "setflag 1 dt:2\n setflag 2 5", [] { return Flag(1) == 0 && Flag(2) == 5; }},
    };
    RunTable(cases, std::size(cases));
}

TEST(NpcScript, NpcStateStatements) {
    // Operands may be stored in another form: a timer of 2 is kept as 2000. Taking wanted item 5
    // out empties slot 0 without moving item 6 up from slot 1. A timer 32 or global flag 256 is
    // passed over and the run goes on, unlike a flag number out of range, which ends the program.
    const ScriptCase cases[] = {
        {"flags", "setflag 1 5\n addflag 1 3\n subflag 1 1", [] { return Flag(1) == 7; }},
        {"counter flags", "setcflag 2 10\n addcflag 2 5\n subcflag 2 3", [] { return Rec().cflag[0][2] == 12; }},
        {"timers", "settimer 3 2\n startwtimer 31 4", [] { return Rec().timer[3] == 2000 && gNPCTimers[31] == 4000; }},
        {"global flags", "npcglobalflags 255 4\n addglobalflag 255 3\n subglobalflag 255 1", [] { return gNPCGlobalFlags[255] == 6; }},
        {"out of range warnings go on", "startwtimer 32 1\n npcglobalflags 256 1\n setflag 1 1", [] { return Flag(1) == 1; }},
        {"script bits", "setscriptbit 5 1\n setscriptbit 32 1", [] { return gNPCScriptBits[kNpc] == 1u << 5; }},
        {"bflags", "setbflag 31 1\n setbflag 0 1\n setbflag 0 0", [] { return Rec().bflags == 1u << 31; }},
        {"trade and radii", "allowtrade 1\n greetradius 100\n leaveradius 200\n noreply 1",
         [] { return Rec().canTrade == 1 && Rec().greetRadius == 100 && Rec().leaveRadius == 200 && Rec().noReply[0] == 1; }},
        {"wanted items", "wantitem 5 1\n wantitem 6 1\n wantitem 5 0",
         [] { return Rec().wantedItems[0] == 0 && Rec().wantedItems[1] == 6; }},
        {"text", "text 5\n addtext 6", [] { return std::string(gNPCText) == "Farewell"; }},
        {"face and hint", "face 256\n hint 3", [] { return Rec().faceHeading == 256; }},
        {"the owners' operations run on",
         "addlexiop 2\n lexiopoff -1 2\n lexiopclear\n lexiopon 2\n addtrainop 1 2 3\n removetrainop 1\n cleartrainops\n"
         " trade\n train\n talkmode 1\n clearlines -1\n greet\n teachkeyword -1 -1 2\n clearlog\n questlog 4\n maptag 1 2\n"
         " heraldry 1\n textmsg 0 3\n sayitemgiven 5\n setflag 1 1",
         [] { return Flag(1) == 1; }},
    };
    RunTable(cases, std::size(cases));
}

TEST(NpcScript, PartyStatements) {
    // A who of -1 is the PC spoken to and -2 the NPC. For the attribute, skill and trait parts of
    // modify the last operand names which one, while for hit points it is the change: -10 takes 50
    // to 40, and 0 fills up to the maximum. Gold taken is limited to what the PC holds, so
    // takegold 500 moves 120.
    const ScriptCase cases[] = {
        {"givegold", "givegold 30", [] { return gPCData[0].gold == 150 && Rec().gold == kGold - 30; }},
        {"takegold takes what the PC has", "takegold 500", [] { return gPCData[0].gold == 0 && Rec().gold == kGold + 120; }},
        {"takepartygold", "takepartygold 0", [] { return gPCData[0].gold == 0 && gPCData[1].gold == 0 && Rec().gold == kGold + 240; }},
        {"setpflag", "setpflag 3 1", [] { return PFlag(0, 3) && !PFlag(1, 3); }},
        {"setwhoflag", "setwhoflag 1 4 1", [] { return PFlag(1, 4) && !PFlag(0, 4); }},
        {"setnpcflag", "setnpcflag 12 2 1", [] { return PFlag(0, 2, 12); }},
        {"setallpflag", "setallpflag 6 1", [] { return PFlag(0, 6) && PFlag(1, 6); }},
        {"setqpflag", "setqflag 1 9 3\n setqpflag 7 1 9 3", [] { return !PFlag(0, 7) && PFlag(1, 7); }},
        {"partner flags need partners", "setpartnerflag 1 1\n setpartynpcflag -2 2 1", [] { return !PFlag(0, 1) && !PFlag(0, 2); }},
        {"attitude is clamped", "attitude 150\n whoattitude 1 -30",
         [] { return gPCData[0].npcBytes[kNpc] == 100 && gPCData[1].npcBytes[kNpc] == -30; }},
        {"quest flags", "setqflag -1 200 5\n addqflag 1 200 2\n subqflag -1 200 1",
         [] { return gPCData[0].questFlags[200] == 4 && gPCData[1].questFlags[200] == 2; }},
        {"experience", "experience -1 40\n experience 0 5", [] { return gPendingExperience[0] == 45 && gPendingExperience[1] == 5; }},
        {"classes", "setclass 0 2\n offerclass 1 3\n offerclass 0 4",
         [] { return gPCData[0].classBytes[0] == 2 && static_cast<int8_t>(gPCData[0].classBytes[1]) == -3; }},
        {"modify hit points", "modify -1 1 -10", [] { return Monster[0].hitPoints == 40 && gPCData[0].hitPoints == 40; }},
        {"modify heals to the maximum", "modify -3 1 -10\n modify -3 1 0", [] { return Monster[0].hitPoints == 50; }},
        {"modify maximum", "modify -2 2 5", [] { return Monster[kRow].maxHitPoints == 35; }},
        {"modify attribute by 5", "modify -4 3 2", [] { return gPCData[0].attributes[2][0] == 5 && gPCData[0].attributes[2][1] == 5; }},
        {"modify skill", "modify -1 9 7", [] { return gPCData[0].skills[7].level == 1 && gPCData[0].skills[7].practice == 0; }},
        {"modify trait", "modify -1 5 3", [] { return (gPCData[0].traits[0] >> 3) & 1; }},
        {"modify on the NPC skips PC parts", "modify -2 9 7\n modify -2 5 3",
         [] { return gPCData[0].skills[7].level == 0 && gPCData[0].traits[0] == 0; }},
        {"handover", "handover 44", [] { return Monster[kRow].items[2].itemId == 0; },
         [] { Monster[kRow].items[2].itemId = 44; }},
        {"modify to 0 hit points kills", "modify -2 1 -100", [] { return Monster[kRow].lifeState >= LIFE_DEAD; }},
        {"giveitem", "giveitem 44", [] { return PCInv_FindItem(gPCData[0], 44) >= 0; },
         [] { gNetState.location = PLOC_WORLD; }},
        {"takeitem", "takeitem 44", [] { return gPCData[0].inventory[3].itemId == 0; },
         [] { gPCData[0].inventory[3].itemId = 44; }},
        {"takeitem 332 takes 914 when carried", "takeitem 332",
         [] { return gPCData[0].inventory[3].itemId == 0 && gPCData[0].inventory[4].itemId == 332; },
         [] {
             // Carries both items, so the check can tell which one went: 914 is taken first and
             // 332 stays.
             gPCData[0].inventory[3].itemId = 914;
             gPCData[0].inventory[4].itemId = 332;
         }},
    };
    RunTable(cases, std::size(cases));
}

TEST(NpcScript, PartnerStatementsServeThePartnersOnly) {
    // The leading end makes activation do nothing, so the test can give out items and choose the
    // partner before the part at the label runs.
    const std::string source =
        "end\n"
        "party:\n takepartyitem 44 1\n setpartnerflag 2 1\n setpartynpcflag 12 3 1\n dismiss\n"
        " setflag 0 partneralive:1\n setflag 1 partneralive:0\n end";
    Activate(source);
    // PC 1 carries the item twice and PC 0 once, which shows both that one item is enough and that
    // a PC who is no partner is passed over.
    gPCData[1].inventory[3].itemId = gPCData[1].inventory[4].itemId = 44;
    gPCData[0].inventory[3].itemId = 44;
    Rec().partner[1] = 1;
    // Runs with PC 1 as the one spoken to.
    RunFrom(source, "party", 1);
    EXPECT_EQ(gPCData[1].inventory[3].itemId, 0);
    EXPECT_EQ(gPCData[1].inventory[4].itemId, 44) << "mode 1 stops after the first item";
    EXPECT_EQ(gPCData[0].inventory[3].itemId, 44) << "not a partner";
    EXPECT_TRUE(PFlag(1, 2));
    EXPECT_TRUE(PFlag(1, 3, 12));
    EXPECT_FALSE(PFlag(0, 2));
    // Dismiss puts the partner on the leave list rather than removing it on the spot, so
    // partneralive:1, read after it in the same run, still gives 1.
    EXPECT_EQ(Rec().leaveCount, 1);
    EXPECT_EQ(Rec().leaveList[0], 1);
    EXPECT_EQ(Flag(0), 1);
    EXPECT_EQ(Flag(1), 0);
}

TEST(NpcScript, TargetStatements) {
    // A negative first operand names an item, and the target becomes the PC who wields it. "none"
    // and "sword" are the same statement; what differs is what PC 1 wears when they run.
    const std::string source =
        "end\n"
        "near:\n target 0 10\n end\n"
        "none:\n target -44 10\n end\n"
        "sword:\n target -44 10\n end\n";
    Activate(source);
    // A target set beforehand tells "kept" from "none found", which would leave -1.
    Monster[kRow].targetRow = 1;
    RunFrom(source, "near", 0);
    EXPECT_EQ(Monster[kRow].targetRow, 1) << "no creature listed near: the current target stays, engaged";
    EXPECT_EQ(Monster[kRow].engaged, 1);
    RunFrom(source, "none", 0);
    EXPECT_EQ(Monster[kRow].targetRow, -1) << "no PC wields item 44";
    gPCData[1].inventory[kFirstEquipSlot].itemId = 44;
    // Lying in an equipment slot is joined by the equipped flag, so that the item counts as
    // wielded. The run before left the target at -1, so row 1 below can only come from this one.
    gPCData[1].inventory[kFirstEquipSlot].flags = INST_EQUIPPED;
    RunFrom(source, "sword", 0);
    EXPECT_EQ(Monster[kRow].targetRow, 1);
    EXPECT_EQ(Monster[kRow].engaged, 1);
}

TEST(NpcScript, BodyStatements) {
    // The rows have no body object, so these cases check the fields a statement writes and not
    // what is drawn. "follow nobody" looks at the flag as well as the leader, because a leader of
    // 0 alone could also mean party row 0.
    const ScriptCase cases[] = {
        {"peaceful", "peaceful 1", [] { return (Monster[kRow].flags & 0x8) && Monster[kRow].targetRow == -1; }},
        {"pacify", "pacify", [] { return Rec().hostileTo == -1 && Monster[kRow].engaged == 0; }},
        {"attack", "attack", [] { return Rec().hostileTo == 0 && !(Monster[kRow].flags & 0x8); }},
        {"creature flags", "watchfoes 1\n flag2 1\n flag4 1\n vulnerable 1",
         [] { return (Monster[kRow].flags & (0x2000 | 0x2 | 0x4 | 0x40)) == (0x2000 | 0x2 | 0x4 | 0x40); }},
        {"notalkpose", "notalkpose 1", [] { return Monster[kRow].poseFlags == 0x20; }},
        {"follow the PC", "follow 1", [] { return Monster[kRow].leader == 1; }},
        {"follow nobody", "follow -500", [] { return Monster[kRow].leader == 0 && !(Monster[kRow].flags & MONF_FOLLOWS); }},
        {"setheading", "setheading 512", [] { return Monster[kRow].angles[1] == 512.0f; }},
        {"setmode", "setmode 8", [] { return Monster[kRow].bodyState == 8 && Monster[kRow].actionState == 8; }},
        {"setmode -1 sets the idle flag", "setmode -1", [] { return (Monster[kRow].flags & 0x20) && Monster[kRow].bodyState == -1; }},
        {"walkto in tenths of a cell", "walkto -1 25 0 -25",
         [] {
             // Positions are given in tenths of a cell: 25 is 2.5 cells, and at 1024 units to a
             // cell that makes 2560. Negative values work the same way.
             const MonsterData& m = Monster[kRow];
             return (m.flags & 0x10) && m.destination[0] == 2560.0f && m.destination[2] == -2560.0f;
         }},
        {"walkto -2 stops", "walkto -1 25 0 -25\n walkto -2 0 0 0", [] { return !(Monster[kRow].flags & 0x10); }},
        {"walktonav 0 stops", "walkto -1 1 0 0\n walktonav 0 0", [] { return !(Monster[kRow].flags & 0x10); }},
        {"setswitch", "setswitch 63 255 7", [] { return gSwitchState[63][255] == 7; }},
        {"tint", "tint 1", [] { return Monster[kRow].tintDirection == -1; }},
        {"show", "show 0", [] { return Monster[kRow].obj == nullptr; }},
        {"die", "die", [] { return Monster[kRow].lifeState >= LIFE_DEAD; }},
        {"effects without a target or an object do nothing",
         "useslot 2\n sound 5\n stateanim 0\n propanim 1 0 3\n dropitem 0\n equip 0 1\n setflag 1 1",
         [] { return Flag(1) == 1 && Monster[kRow].actionSlot == 0; }},
        {"teleport faces its heading (a body is placed by the move itself)", "teleport -1 25 0 -25 256",
         [] { return Monster[kRow].angles[1] == 256.0f; }},
        {"missile", "missile 0 0 0\n setflag 1 1", [] { return Flag(1) == 1; }},
        {"fight", "fight\n setflag 1 1", [] { return Flag(1) == 1 && Monster[kRow].engaged == 1; }},
    };
    RunTable(cases, std::size(cases));
}

// The term as written in a script, and the value it must leave in flag 0. Flags are 16-bit, so the
// expected values have to fit in that.
struct TermCase {
    const char* term;
    int32_t value;
};

TEST(NpcScript, EachTermGivesItsValue) {
    // The rows stand in the order of the interpreter's term numbers, counted from 0: nop8 is the
    // ninth row and gold, number 13, the fourteenth. A new term belongs at its own number.
    const TermCase cases[] = {
        {"flag:2", 6},       {"random:1", 0},      {"sex:-1", 1},         {"race:-1", 2},       {"class:0", 0},
        {"kind:-1", 50},     {"life:-2", 0},       {"fate:-2", 0},        {"nop8:1:2", 0},      {"pflag:3", 1},
        {"switch:1:2", -3},  {"hasitem:5", 0},     {"lacksitem:5", 1},    {"gold:-2", kGold},   {"actarg", 0},
        {"goldarg", 0},      {"pcflag:-1:3", 1},   {"level", 4},          {"attitude:-1", 0},   {"atdest:10", 1},
        {"partneralive:-1", 0}, {"mode", 0},       {"targetkind", -1},    {"targetispc", 0},    {"targetdist", 1000},
        {"wounds:-1", 0},    {"hitpoints:-2", 30}, {"maxhitpoints:1", 50}, {"inreach:-2", 0},   {"noreply", 0},
        {"store:5", 0},      {"partyhasitem:5", 0}, {"npcflag:-2:3", 1},  {"qflag:-1:4", 9},    {"partyqflag:4:9", 1},
        {"trait:-1:3", 0},   {"scriptbit:33", 1},  {"nop37:1:2", 0},      {"nop38:1:2", 0},     {"nop39:1", 0},
        {"pcbusy:-1", 0},    {"followspc", 0},     {"pathdist:-2", 0},    {"wtimer:3", 0},      {"globalflag:7", 0},
        {"variant", 0},      {"partyinpiece:3", 0}, {"pcdist", 0},        {"timer:1", 0},       {"cflag:1", 4725},
        {"classoffer:0", 0}, {"classfree:0:1:0", 1}, {"bflag:4", 0},      {"permute:1", 1},     {"shift:2:7", 7000},
        {"digitdiff:1:3", 1}, {"digit:1:2", 2},
    };
    // Breaks the build when a term kind is added without a row here, or a row without a kind.
    static_assert(std::size(cases) == kNPCTermKinds);
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.term);
        if (Monster[kRow].npc) DoneNPC(kRow);
        // The setup, then the term's value in flag 0.
        std::string source =
            "setflag 2 6\n setpflag 3 1\n setcflag 1 4725\n setcflag 2 3\n setcflag 3 4125\n setqflag -1 4 9\n setscriptbit 1 1\n";
        // Every term runs after the same setup lines. Counter flag 2 holds 3, so shift:2:7 gives 7
        // with three zeros, 7000. Counter flags 1 and 3 hold 4725 and 4125, which differ in one
        // digit. Script bit 1 is set, and scriptbit:33, which is 32 + 1, reads as 1.
        source += std::string(" setflag 0 ") + c.term + "\n end";
        // Must be set before Activate, which runs the script at once. The byte holds 253, and the
        // switch term reads it back as the signed value -3.
        gSwitchState[1][2] = static_cast<uint8_t>(-3);
        Activate(source);
        EXPECT_EQ(Flag(0), c.value);
    }
}

TEST(NpcScript, PermuteDrawsEachDigitOnce) {
    // A fixed seed gives the same twenty draws on each run of the test.
    gRandSeed = 12345;
    for (int i = 0; i < 20; ++i) {
        if (Monster[kRow].npc) DoneNPC(kRow);
        Activate("setflag 0 permute:3\n end");
        const int v = Flag(0);
        // With three digits the result must be one of the 6 orders of 1, 2 and 3. A digit drawn
        // twice, as in 122, would fail here.
        EXPECT_TRUE(v == 123 || v == 132 || v == 213 || v == 231 || v == 312 || v == 321) << v;
    }
    // A generator stuck at 0 draws 0 for ever: the redraws end all the same.
    gRandSeed = 0;
    DoneNPC(kRow);
    Activate("setflag 0 permute:3\n end");
    // With each draw 0 the digits still come out once each, and in this fixed order.
    EXPECT_EQ(Flag(0), 321);
}

TEST(NpcScript, RepliesAndKeywordsResumeWhereTheRunWaited) {
    // Each part starts at its own label and sets a flag to a different value, so the value tells
    // which branch was taken. The first end keeps activation from running any of them.
    const std::string source =
        "end\n"
        "reply:\n onreply @a @b @c\n"
        "a:\n setflag 1 1\n end\nb:\n setflag 1 2\n end\nc:\n setflag 1 3\n end\n"
        "keys:\n keyword 1 @k2\n setflag 2 1\n end\n"
        "k2:\n keyword 2 @none\n setflag 2 2\n end\n"
        "none:\n setflag 2 9\n end\n";
    Activate(source);
    // The reply index counts from 0, so 2 takes the third entry, @c.
    gReplyIndex = 2;
    RunFrom(source, "reply", 1);
    EXPECT_EQ(Flag(1), 3);
    // Set to 1 first, so the 0 below shows that the match cleared it.
    gNoKeywordMatch = 1;
    RunFrom(source, "keys", 0, "TOLL");
    EXPECT_EQ(Flag(2), 1) << "a match apart from case";
    EXPECT_EQ(gNoKeywordMatch, 0);
    // A value that no lexicon id can have, so the 4 below must come from this run. The keyword
    // operand is 2, the index in kKeys, while the matched key is iron's id in the lexicon.
    gMatchedKey = -1;
    RunFrom(source, "keys", 0, "ironworks");
    EXPECT_EQ(Flag(2), 2) << "\"&\" matches what starts with the part before it";
    EXPECT_EQ(gMatchedKey, 4);
    gNoKeywordMatch = 1;
    // A keyword without "&" needs the whole word, so "tolls" does not match "toll". Both keyword
    // statements jump on, and the flag for no match is left as it was.
    RunFrom(source, "keys", 0, "tolls");
    EXPECT_EQ(Flag(2), 9);
    EXPECT_EQ(gNoKeywordMatch, 1);
}

struct HostileCase {
    const char* what;
    const char* source;
    const char* reason;
};

TEST(NpcScript, HostileScriptsStopWithTheirLine) {
    // Each script breaks a different bound. These errors stop the run with one log line and leave
    // the program going, unlike the script's own checks in the death tests. "ask 0 6 7" is
    // reported as the range 6..7, although 6 by itself is a valid text.
    const HostileCase cases[] = {
        {"bad jump", "goto 999", "code address 999 outside the code"},
        {"operands past the end", "op 11", "operands run past the end of the code"},
        {"endless loop", "top:\n addflag 1 1\n goto @top", "more than 100000 statements in one run"},
        {"text outside the texts", "say 99", "text 99 outside the NPC's 7 texts"},
        {"keyword outside the keywords", "keyword 7 @x\nx:\n end", "keyword 7 outside the NPC's 3 keywords"},
        {"a who naming no PC", "setwhoflag 20 1 1", "who 20 names no PC"},
        {"onreply entry outside", "onreply 999", "code address 999 outside the code"},
        {"onact entry outside", "onact 2 999", "ONACT entry 999 outside the code"},
        {"replies outside the texts", "ask 0 6 7", "replies 6..7 outside the NPC's 7 texts"},
        {"who naming no row", "setflag 0 sex:500", "who 500 names no creature row"},
        {"falling off the end", "setflag 1 1", "offset outside the code"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (Monster[kRow].npc) DoneNPC(kRow);
        // A chosen reply lets "onreply 999" get as far as its bad entry. With -1 it would end the
        // program with its own message instead.
        gReplyIndex = 0;
        const int32_t stops = gNPCScriptStops;
        // Unlike RunTable this adds no end, which is what lets the last script fall off its code.
        Activate(c.source);
        EXPECT_EQ(gNPCScriptStops, stops + 1);
        // The reason is looked for in the last log line, so nothing may be logged between the stop
        // and this read.
        const std::string line = scenetest::LastLogLine();
        EXPECT_NE(line.find("NPC SCRIPT STOPPED: NPC 7"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // A stopped run must leave nothing pending in the NPC's record.
        EXPECT_EQ(Rec().pendingCount, 0);
    }
}

struct FatalCase {
    const char* source;
    const char* line;
};

TEST(NpcScriptDeathTest, TheScriptsOwnChecksAreFatal) {
    // The fast style forks the child from this point without starting the program again, so it has
    // the state set up here.
    GTEST_FLAG_SET(death_test_style, "fast");
    // "op" puts a bare statement number into the code, which reaches numbers that have no name.
    // Number 18 is known but has a message of its own. The other rows mostly use the first number
    // past a limit, such as flag 32 or switch 64.
    const FatalCase cases[] = {
        {"op 2", "COMMAND ERROR: (2)"},
        {"op 0", "COMMAND ERROR: (0)"},
        {"op 125", "COMMAND ERROR: (125)"},
        {"op 18", "COMMAND NYI: (18)"},
        {"ask 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2", "ZORN4: *ERROR* MAX_REPLY Exceeded!"},
        {"onreply @a @b\na:\nb:\n end", "*ERROR* ONREPLY Not Set"},
        {"setflag 32 1", "*ERROR* Flag# 32 Out Of Range"},
        {"onact 17 0", "*ERROR* ONACT ACTION Out of Range (17)"},
        {"setflag 0 flag:32", "*ERROR* EXPR_FLAG# 32 Out Of Bounds"},
        {"setflag 0 cflag:8", "*ERROR* CFlag# 8 Out Of Bounds"},
        {"setqflag -1 256 1", "*ERROR* SETQFlag# 256 Out Of Range"},
        {"setswitch 64 0 1", "*ERROR* Spoke# 64 Out Of Range"},
        {"setbflag 32 1", "*ERROR* BFlag# 32 Out Of Range"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.source);
        // Makes onreply find no chosen reply, which is the error its row expects. The other rows
        // do not read it.
        gReplyIndex = -1;
        // The activation takes place in the child process, so this process gets no record from it
        // and has nothing to release between rows.
        EXPECT_FATAL_LINE(Activate(c.source), c.line);
    }
}

TEST(NpcScriptDeathTest, RepliesBeyondTheBranchesAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string source = "end\nreply:\n onreply @a @a @a\na:\n end";
    // Runs in this process and has to succeed, so that the fatal line can come from the reply run
    // alone.
    Activate(source);
    // Three branches have the indexes 0 to 2, so 3 is the first one past them.
    gReplyIndex = 3;
    EXPECT_FATAL_LINE(RunFrom(source, "reply", 0), "*ERROR* ONREPLY Reply Exceeds Branches");
}

TEST(NpcScript, ReleaseFreesTheActionTexts) {
    Activate("end");
    NPCActQueue& q = Rec().npcActQ;
    // The entry counts as queued only through this number; the text is then owned by the queue and
    // goes with the record.
    q.count = 1;
    q.entries[0].text = static_cast<char*>(std::malloc(8));
    Rec().extraBuffer = static_cast<uint8_t*>(std::malloc(8));
    DoneNPC(kRow);  // the sanitizer build finds a leak if either stays
    // The null pointer is also what the other tests check before they call DoneNPC again.
    EXPECT_EQ(Monster[kRow].npc, nullptr);
}

}  // namespace

namespace {

TEST(NpcScriptDeathTest, TheLastActiveIndexIsFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // The count is shared by the whole program and earlier tests have raised it, so it starts
    // again at 0 here.
    gActiveNPCCount = 0;
    // With room for 128 indexes, the 126 calls give 0 to 125. The next gives 126 and is still
    // accepted, while asking for 127, the last index of the table, ends the program.
    for (int i = 0; i < kMaxActiveNPCs - 2; ++i) NPC_GetNewNPCIndex();
    EXPECT_EQ(NPC_GetNewNPCIndex(), kMaxActiveNPCs - 2) << "the 127th active NPC is accepted";
    EXPECT_FATAL_LINE(NPC_GetNewNPCIndex(), "NPC_GetNewNPCIndex: MAX_ACTIVENPC EXCEEDED");
}

TEST(NpcScript, TheDemoNpcGreetsAndAsksOnActivation) {
    WriteDemoNpcFiles();
    NPC_InitLevel();
    MakeParty();
    // The row is filled in by hand and activated for PC 0 directly, since Activate would write a
    // script of its own over the demo files.
    Monster[kRow].inUse = 1;
    Monster[kRow].npcNumber = kit::kDemoNpcNumber;
    NPC_Activate(kRow, 0);
    EXPECT_EQ(gScriptIP, 3) << "the greeting waits: the question comes next";
    // Goes on from gScriptIP, where the greeting left it at 3. The question takes the next 10,
    // which gives 13.
    RunNPCScript();
    EXPECT_EQ(gScriptIP, 13) << "after the question only the end is left";
}

}  // namespace

namespace {

TEST(NpcScript, ATermReadOnItsOwnAfterAStoppedRun) {
    const int32_t stops = gNPCScriptStops;
    // The goto fills addresses 0 to 2 and stops the run, so the word after it is never executed
    // and lies at address 3 as a plain operand.
    Activate("goto 999\n word -2");
    ASSERT_EQ(gNPCScriptStops, stops + 1);
    gScriptIP = 3;
    // Term 13 is gold, and it takes its who from the code at gScriptIP. The -2 there means the NPC
    // itself. Reading it moves the address on by 2, from 3 to 5, and a run that stopped earlier
    // does not prevent it.
    EXPECT_EQ(EvalNPCTerm(13), kGold) << "the NPC's purse";
    EXPECT_EQ(gScriptIP, 5);
}

}  // namespace
