// The NPC's training operations and the purchase of a training service.
#include <cstdint>

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"
#include "net/inventory_messages.h"
#include "net/character_messages.h"
#include "net/npc_trade_messages.h"
#include "render/string_files.h"
#include "script/npc_lexicon.h"
#include "script/npc_actions.h"
#include "script/npc_registers.h"
#include "shell/status_message.h"
#include "shell/str_helpers.h"

namespace {

// Service categories (code / 1000) and the report text and name table of each.
constexpr int kServiceAttribute = 0;
constexpr int kServiceSkill = 1;
constexpr int kServiceTrait = 2;
constexpr int kTextAttributeRaised = 5090;
constexpr int kTextSkillRaised = 5091;
constexpr int kTextTraitGained = 5092;
constexpr int kAttributeNames = 1100;
constexpr int kSkillNames = 1800;
constexpr int kTraitNames = 2400;
constexpr int kAttributes = 6;
constexpr int kReportBytes = 256;

NPCDialogRec* Record(int npc) {
    // Gives null for a row outside the table, an unused row or a creature without a dialogue
    // record; the functions below then change nothing.
    if (!Monster_RowInTable(npc) || !Monster[npc].inUse) return nullptr;
    return Monster[npc].npc;
}

// Stops at 32767 instead of wrapping to a negative value.
int16_t Raised(int16_t v) { return v < INT16_MAX ? static_cast<int16_t>(v + 1) : v; }

}  // namespace

void NPC_AddTrainOp(int npc, int value, int a, int b) {
    NPCDialogRec* rec = Record(npc);
    if (!rec) return;
    if (rec->trainOpCount >= kMaxNpcTrainOps) {
        ShowStatusMessage("NPC MAX_NPCTRAINOPS EXCEEDED!", 0);
        return;
    }
    // A negative count is taken as an empty list, so the write below cannot land before the
    // arrays.
    const int n = rec->trainOpCount < 0 ? 0 : rec->trainOpCount;
    rec->trainOpValue[n] = value;
    rec->trainOpReserved[n] = 0;
    // NPC_TrainingPrice later returns this value as the price; both operands are kept in 16 bits.
    rec->trainOpA[n] = static_cast<int16_t>(a);
    rec->trainOpB[n] = static_cast<int16_t>(b);
    rec->trainOpCount = n + 1;
}

// Compacts the four parallel arrays in place, keeping the order of what stays. Removing 5 from
// values 5, 7, 5, 9 moves 7 and 9 to the front and leaves a count of 2. The arrays must move
// together, because one index describes one operation in all four. A negative count skips the loop
// and ends as 0.
void NPC_RemoveTrainOps(int npc, int value) {
    NPCDialogRec* rec = Record(npc);
    if (!rec) return;
    const int count = rec->trainOpCount > kMaxNpcTrainOps ? kMaxNpcTrainOps : rec->trainOpCount;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (rec->trainOpValue[i] == value) continue;
        rec->trainOpValue[kept] = rec->trainOpValue[i];
        rec->trainOpReserved[kept] = rec->trainOpReserved[i];
        rec->trainOpA[kept] = rec->trainOpA[i];
        rec->trainOpB[kept] = rec->trainOpB[i];
        ++kept;
    }
    rec->trainOpCount = kept;
}

// The first operation with this code decides. A price of 0 is a valid result, while a negative
// stored price gives -1, the same answer as a code that is not found.
int NPC_TrainingPrice(int npc, int code) {
    const NPCDialogRec* rec = Record(npc);
    if (!rec) return -1;
    const int count = rec->trainOpCount > kMaxNpcTrainOps ? kMaxNpcTrainOps : rec->trainOpCount;
    for (int i = 0; i < count; ++i)
        if (rec->trainOpValue[i] == code) return rec->trainOpA[i] >= 0 ? rec->trainOpA[i] : -1;
    return -1;
}

void NPC_ClearTrainOps(int npc) {
    if (NPCDialogRec* rec = Record(npc)) rec->trainOpCount = 0;
}

// Returns 1 after a completed purchase and 0 otherwise. The checks on record, PC, price, gold and
// index range come before the first write, so a refused purchase leaves PC and NPC as they were. A
// new category must keep that order and fill both `line` and `kind`, which the shared steps after
// the switch use.
int NPC_BuyService(int npc, int pc, int code, int price) {
    NPCDialogRec* rec = Record(npc);
    // A price below 0 would pay the PC for its training.
    if (!rec || pc < 0 || pc >= kPartySize || price < 0 || code < 0) return 0;
    PCRecord& p = gPCData[pc];
    if (p.gold < price) return 0;
    // Code 1004 splits into category 1 and index 4: skill 4, whose name is string 1804.
    const int index = code % 1000;
    char line[kReportBytes];
    int kind = 0;
    switch (code / 1000) {
        case kServiceAttribute: {
            if (index >= kAttributes) return 0;
            // Both stored values of the attribute go up by one; the report quotes the first.
            p.attributes[index][0] = Raised(p.attributes[index][0]);
            p.attributes[index][1] = Raised(p.attributes[index][1]);
            Character_FormatText(SysString(kTextAttributeRaised), p.attributes[index][0],
                                 SysString(kAttributeNames + index), line, sizeof line);
            kind = PCSTAT_ATTRIBUTE;
            break;
        }
        case kServiceSkill: {
            if (index >= kPCSkills) return 0;
            const int32_t level = p.skills[index].level + 1;
            p.skills[index].level = level;
            Character_FormatText(SysString(kTextSkillRaised), level, SysString(kSkillNames + index), line, sizeof line);
            kind = PCSTAT_SKILL;
            break;
        }
        case kServiceTrait:
            if (index >= kPCTraitBits) return 0;
            PC_SetTrait(&p, index);
            Character_FormatText(SysString(kTextTraitGained), 0, SysString(kTraitNames + index), line, sizeof line);
            kind = PCSTAT_TRAIT;
            break;
        default:
            return 0;
    }
    Str_ToUpper(line);
    // NPC_SystemLine is given neither the NPC nor the PC, so the current pair is set before it.
    NPC_SetCurrent(npc, pc);
    NPC_SystemLine(line);
    // The payment goes out as a negative gold change; p.gold is not written directly here.
    NetMsg_PCGOLD(pc, -price);
    NetMsg_PCSTAT(pc, kind, index);
    // The NPC's gold is raised before the inventory message goes out, so the message follows the
    // new amount.
    rec->gold += price;
    NetMsg_NPCINV(npc, -1, 0);
    return 1;
}
