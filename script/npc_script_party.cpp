// NPC statements that deal with the talking PC and the party: items and gold, the PCs'
// memory of the NPC (flags and attitude), quest flags, classes, experience, and the
// changes MODIFY makes to a creature or a hero.
#include <cctype>
#include <cstring>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_skills.h"
#include "characters/pc_traits.h"
#include "creatures/damage.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/inventory_messages.h"
#include "creatures/statuses.h"
#include "net/character_messages.h"
#include "net/effect_messages.h"
#include "net/net_message.h"
#include "net/script_messages.h"
#include "render/string_files.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script_local.h"
#include "shell/entry.h"
#include "script/npc_actions.h"
#include "script/npc_msgq.h"
#include "script/npc_lexicon.h"
#include "script/npc_store.h"
#include "net/npc_messages.h"
#include "net/npc_trade_messages.h"

namespace {

// The system string `id` with its conversions (%d, %s and the like) replaced, in order, by
// `args`: the text comes from a file and is never used as a format.
std::string SysLine(int id, std::initializer_list<std::string> args) {
    const char* text = SysString(id);
    std::string out;
    // Arguments are used up from left to right, whatever the conversion letter is; a conversion
    // with none left prints nothing.
    auto next = args.begin();
    for (const char* p = text; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        // Skips width, precision and length marks, which have no effect: "%5d gold" with "20"
        // gives "20 gold".
        const char* q = p + 1;
        while (*q && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '-' || *q == '.' || *q == 'l')) ++q;
        // The test for the end of the text is needed because strchr also finds the terminator,
        // which would let p step past the end of the string.
        if (*q && std::strchr("dsiuc", *q)) {
            if (next != args.end()) out += *next++;
            p = q;
        } else {
            // An unknown conversion isn't consumed: the percent sign is kept and the characters
            // after it are copied as plain text.
            out += *p;
        }
    }
    return out;
}

void SystemLine(int id, std::initializer_list<std::string> args) { NPC_SystemLine(SysLine(id, args).c_str()); }

// A bit of 32 or more is fatal, while a negative one only stops the run. Callers must leave the
// statement on false, because the bit is used as a shift count.
bool BitChecked(int bit) {
    NPCScript_CheckFlagBit(bit);
    if (bit >= 0) return true;
    NPCScript_Stop("flag bit %d out of range", bit);
    return false;
}

bool Partner(int pc) { return gNPCRec->partner[pc] != 0; }

void AddAttitude(int pc, int value) {
    if (gNPCNum < 0 || gNPCNum >= kNpcRegisters) return;
    int v = gPCData[pc].npcBytes[gNPCNum] + value;
    // Attitude stays between -100 and 100: 95 plus 10 gives 100. The sum is made in an int and
    // clamped before it is narrowed to a byte.
    v = v < -100 ? -100 : v > 100 ? 100 : v;
    gPCData[pc].npcBytes[gNPCNum] = static_cast<int8_t>(v);
    NetMsg_NPCREGS(gNPCNum, pc);
}

uint8_t* QFlag(int pc, int q, const char* fatal, bool lowFatal) {
    // The fatal text is used as a format and receives the flag number, so it needs exactly one
    // integer conversion.
    if (q >= kQuestFlags || (lowFatal && q < 0)) NPC_Fatalf(fatal, q);
    if (q < 0) {
        NPCScript_Stop("quest flag %d out of range", q);
        return nullptr;
    }
    // A row outside the party gives null without a stop, so callers must test the pointer even
    // when the flag number is good.
    return NPC_IsPC(pc) ? &gPCData[pc].questFlags[q] : nullptr;
}

void SendQFlag(int pc, int q) {
    if (Net_IsNetworkHost()) NetMsg_PCQFLAG(pc, q, gPCData[pc].questFlags[q]);
}

void ClassChange(int cls, int value) {
    PCRecord& pc = NPC_TalkRec();
    // Negative values are kept in an unsigned byte: -2 is stored as 254 and reads as -2 again once
    // cast to int8_t, as opcodes 118 and 119 do.
    pc.classBytes[cls] = static_cast<uint8_t>(value);
    NetMsg_PCCLASS(gTalkPC, cls, value);
}

void Experience(int who, int xp) {
    const std::string line = SysLine(5191, {std::to_string(xp)});
    if (who < 0) {
        if (NPC_PCAlive(gTalkPC)) {
            // Experience is added to the pending total, not to the PC's record.
            gPendingExperience[gTalkPC] += xp;
            NPC_SystemLine(line.c_str());
        }
        return;
    }
    for (int pc = 0; pc < kPartyRows; ++pc) {
        // With who 0 every living PC is rewarded; above 0 only those with the same owner as the
        // talking PC. Each gets the full amount, and the line is sent once for each.
        if (!NPC_PCAlive(pc) || (who > 0 && gPCData[pc].owner != NPC_TalkRec().owner)) continue;
        gPendingExperience[pc] += xp;
        NPC_SystemLine(line.c_str());
    }
}

// MODIFY on creature row `row`; `report` for who -4 and -1, `step` 5 for who -4.
void Modify(int row, int sub, int value, bool report, int step) {
    MonsterData& m = Monster[row];
    const bool pc = NPC_IsPC(row);
    PCRecord* rec = pc ? &gPCData[row] : nullptr;
    switch (sub) {
        case 1: {
            if (m.lifeState >= LIFE_DEAD) return;
            // A value of 0 means a full heal: 20 of 50 hit points turns it into 30. This must come
            // before the sounds, which go by the sign of the value.
            if (value == 0) value = m.maxHitPoints - m.hitPoints;
            if (pc && value < 0) NetMsg_PLAYSFX2D(62);
            if (pc && value > 0) NetMsg_PLAYSFX2D(10);
            const int hp = m.hitPoints + value;
            if (hp <= 0) {
                // A killing change goes through DamageMonster with a huge amount instead of
                // writing zero hit points here.
                m.hitPoints = 1;
                DamageMonster(row, 1000000, -1, nullptr, -1, 0, 0);
            } else {
                m.hitPoints = static_cast<int16_t>(hp > m.maxHitPoints ? m.maxHitPoints : hp);
            }
            // The hero's record holds its own copy, so it is refreshed after either branch and
            // before the creature is sent.
            if (rec) rec->hitPoints = m.hitPoints;
            NetMsg_PMAN(row);
            return;
        }
        case 2: {
            NetMsg_PLAYSFX2D(61);
            int max = m.maxHitPoints + value;
            // The maximum is held between 1 and the largest 16-bit value so that the cast below
            // can't wrap.
            max = max < 1 ? 1 : max > INT16_MAX ? INT16_MAX : max;
            m.maxHitPoints = static_cast<int16_t>(max);
            // Current hit points only ever go down here: 40 of 50 with a change of -20 becomes 30
            // of 30, while a higher maximum doesn't heal.
            if (m.hitPoints > m.maxHitPoints) m.hitPoints = m.maxHitPoints;
            if (rec) {
                rec->maxHitPoints = m.maxHitPoints;
                rec->hitPoints = m.hitPoints;
            }
            NetMsg_PMAN(row);
            return;
        }
        case 3: case 4: {
            if (!rec) return;
            if (value < 0 || value >= 6) {
                NPCScript_Stop("attribute %d out of range", value);
                return;
            }
            int cur = rec->attributes[value][0], max = rec->attributes[value][1];
            // Whether a change is allowed depends on the current value alone, and the maximum
            // moves with it. Raising stops at 1000, so 998 with step 5 gives 1000; lowering stops
            // once the current value is 1.
            if (sub == 3 && cur < 1000) {
                cur = cur + step > 1000 ? 1000 : cur + step;
                max = max + step > 1000 ? 1000 : max + step;
            } else if (sub == 4 && cur > 1) {
                --cur;
                --max;
            }
            rec->attributes[value][0] = static_cast<int16_t>(cur);
            rec->attributes[value][1] = static_cast<int16_t>(max);
            // The creature row keeps its own copy of the current value, which has to follow the
            // record.
            m.attributes[value] = static_cast<int16_t>(cur);
            NetMsg_PCSTAT(row, 0, value);
            if (report) SystemLine(sub == 3 ? 5096 : 5097, {SysString(1100 + value), std::to_string(cur)});
            return;
        }
        case 5: case 6: {
            if (!rec) return;
            if (value < 0 || value >= kPCTraitBits) {
                NPCScript_Stop("trait %d out of range", value);
                return;
            }
            // The trait is set or cleared only when that changes something, but the message and
            // the system line go out either way.
            const bool has = PCRec_TestTrait(rec, value) != 0;
            if (sub == 5 && !has) PC_SetTrait(rec, value);
            if (sub == 6 && has) PC_ClearTrait(rec, value);
            NetMsg_PCSTAT(row, 2, value);
            SystemLine(sub == 5 ? 5098 : 5099, {SysString(2400 + value)});
            return;
        }
        case 9: {
            if (!rec) return;
            if (value < 0 || value >= kPCSkills) {
                NPCScript_Stop("skill %d out of range", value);
                return;
            }
            const int level = rec->skills[value].level + 1;
            rec->skills[value].level = level;
            // Practice starts over at the new level.
            rec->skills[value].practice = 0;
            NetMsg_PCSTAT(row, 1, value);
            SystemLine(5100, {SysString(1800 + value), std::to_string(level)});
            return;
        }
        case 10:
            NetMsg_PLAYSFX2D(59);
            PoisonMonster(row, -1, value, 3);
            NetMsg_PMAN(row);
            return;
        default: return;
    }
}

// False means the PC doesn't hold the item; the loop of opcode 66 relies on that to end.
bool TakeOne(int pc, int item) {
    PCRecord& rec = gPCData[pc];
    if (PCInv_FindItem(rec, item) < 0) return false;
    PCInv_RemoveItem(&rec, pc, item);
    return true;
}

}  // namespace

// Returns true for every opcode it handles, even when a check refused the statement, because false
// would pass it on to the next group. The flow parameter is unused, so none of these statements
// ends the run by itself. RunNPCScript has already made sure of the NPC's record and the talking
// PC's row, which are dereferenced at once.
bool NPCStmt_Party(int op, const int32_t* o, NPCFlow*) {
    NPCDialogRec& rec = *gNPCRec;
    PCRecord& talk = NPC_TalkRec();
    switch (op) {
        case 12:
            if (!NPCScript_ItemChecked(o[0])) return true;
            NetMsg_GIVEITPC(gTalkPC, o[0], 3, nullptr);
            NPC_SayItemGiven(gTalkPC, o[0]);
            return true;
        case 13: {
            int item = o[0];
            if (!NPCScript_ItemChecked(item)) return true;
            // Item 914 stands in for 332, and 913 for 258, when the talking PC has it. The line
            // below then names the item that was picked.
            if (item == 332 && PCInv_FindItem(talk, 914) >= 0) item = 914;
            if (item == 258) {
                if (PCInv_FindItem(talk, 913) >= 0) item = 913;
                if (const char* key = NPCText_Get(gNPCKeys, 9)) NPC_SetLexiOpBit(gNPCRow, gTalkPC, key, 0);
            }
            TakeOne(gTalkPC, item);
            NPC_SayItemTaken(gTalkPC, item);
            return true;
        }
        case 14: {
            const int g = o[0];
            NetMsg_PCGOLD(gTalkPC, g);
            SystemLine(5088, {std::to_string(g)});
            // The NPC's purse stops at 0 while the PC still gets the full sum: paying 50 out of 30
            // leaves 0.
            rec.gold = rec.gold - g < 0 ? 0 : rec.gold - g;
            NetMsg_NPCINV(gNPCRow, -1, 0);
            return true;
        }
        case 15: {
            const int32_t gold = talk.gold;
            // No more is taken than the talking PC has: asked for 100 with 60 in hand, 60 moves,
            // and the line reports 60.
            const int g = o[0] < gold ? o[0] : gold;
            NetMsg_PCGOLD(gTalkPC, -g);
            SystemLine(5089, {std::to_string(g)});
            rec.gold += g;
            NetMsg_NPCINV(gNPCRow, -1, 0);
            return true;
        }
        case 26: {
            if (!BitChecked(o[0])) return true;
            NPC_SetPCFlag(gTalkPC, gNPCNum, o[0], o[1]);
            // For NPC 51, setting flag 1 is spread to every active PC together with the keyword
            // bit; clearing it affects only the talking PC.
            if (gNPCNum == 51 && o[0] == 1 && o[1]) {
                const char* key = NPCText_Get(gNPCKeys, 1);
                for (int pc = 0; pc < kPartyRows; ++pc) {
                    if (!NPC_PCActive(pc)) continue;
                    NPC_SetPCFlag(pc, gNPCNum, 1, 1);
                    if (key) NPC_SetLexiOpBit(gNPCRow, pc, key, 0);
                }
            }
            return true;
        }
        case 29: {
            // Here -3 means the NPC's target if it is a PC and otherwise the talking PC, so it
            // never stops the run. It is resolved here because NPCWho_PC doesn't accept -3.
            int pc = o[0] == -3 ? (NPC_IsPC(NPC_Target()) ? NPC_Target() : gTalkPC) : NPCWho_PC(o[0], true);
            if (pc < 0 || !BitChecked(o[1])) return true;
            NPC_SetPCFlag(pc, gNPCNum, o[1], o[2]);
            return true;
        }
        case 30: AddAttitude(gTalkPC, o[0]); return true;
        case 31: {
            const int pc = NPCWho_PC(o[0], true);
            if (pc >= 0) AddAttitude(pc, o[1]);
            return true;
        }
        case 35: case 54: case 53: case 64: case 65: {
            // Opcodes 53 and 54 carry an NPC number before the bit and value; the others start
            // with the bit and act on the running NPC. An NPC number of -2 also means the running
            // one.
            const bool npcOp = op == 53 || op == 54;
            const int bit = npcOp ? o[1] : o[0], value = npcOp ? o[2] : o[1];
            const int npc = !npcOp ? gNPCNum : o[0] == -2 ? gNPCNum : o[0];
            if (!BitChecked(bit)) return true;
            if (npc < 0 || npc >= kNpcNumbers) return true;
            // Checked once before the loop because o[2] indexes the quest flags of each PC there.
            if (op == 65 && (o[2] < 0 || o[2] >= kQuestFlags)) {
                NPCScript_Stop("quest flag %d out of range", o[2]);
                return true;
            }
            if (op == 53) {
                NPC_SetPCFlag(gTalkPC, npc, bit, value);
                return true;
            }
            for (int pc = 0; pc < kPartyRows; ++pc) {
                if (!NPC_PCActive(pc)) continue;
                // Opcodes 35 and 54 reach only living partners. Opcode 64 reaches every active PC,
                // and 65 those whose quest flag matches.
                if ((op == 35 || op == 54) && (!NPC_PCAlive(pc) || !Partner(pc))) continue;
                // The stored byte is compared as signed, so a flag holding 255 matches an operand
                // of -1.
                if (op == 65 && static_cast<int8_t>(gPCData[pc].questFlags[o[2]]) != o[3]) continue;
                NPC_SetPCFlag(pc, npc, bit, value);
            }
            return true;
        }
        case 49: {
            MonsterData& self = NPC_Self();
            for (int slot = 0; slot < 10; ++slot) {
                ItemInstance& it = self.items[slot];
                // The NPC's slot may hold the item under its number or the negative of it; both
                // match. The loop goes on after a match, so every copy is handed over.
                if (it.itemId == 0 || (it.itemId != o[0] && it.itemId != -o[0])) continue;
                // Copied before the slot is emptied, because the message is given a pointer to the
                // instance.
                const ItemInstance given = it;
                it = ItemInstance{};
                NetMsg_GIVEITPC(gTalkPC, o[0], 3, &given);
            }
            return true;
        }
        case 55: {
            const int pc = o[0] < 0 ? gTalkPC : o[0];
            if (o[1] < 0 || o[1] > 255) NPC_Fatalf("*ERROR* SETQFlag# %d Out Of Range", o[1]);
            if (pc < 0) NPC_Fatalf("*ERROR* SETQFlag# %d PCNUM %d Invalid", o[1], pc);
            if (pc >= kPartyRows) return true;
            gPCData[pc].questFlags[o[1]] = static_cast<uint8_t>(o[2]);
            SendQFlag(pc, o[1]);
            return true;
        }
        case 56: case 57: {
            const int pc = o[0] < 0 ? gTalkPC : o[0];
            // A flag number above the table is fatal, while a negative one stops the run and
            // yields null.
            uint8_t* q = QFlag(pc, o[1], "*ERROR* QFlag# %d Out Of Range", false);
            if (!q) return true;
            *q = static_cast<uint8_t>(op == 56 ? *q + o[2] : *q - o[2]);
            SendQFlag(pc, o[1]);
            return true;
        }
        case 66: {
            if (!NPCScript_ItemChecked(o[0])) return true;
            for (int pc = 0; pc < kPartyRows; ++pc) {
                if (!NPC_PCActive(pc) || !Partner(pc)) continue;
                while (TakeOne(pc, o[0])) {
                    NPC_SayItemTaken(pc, o[0]);
                    // A positive o[1] ends the whole statement after the first item found in the
                    // party; otherwise each partner loses every copy.
                    if (o[1] > 0) return true;
                }
            }
            return true;
        }
        case 67: Experience(o[0], o[1]); return true;
        case 70: {
            int remaining = o[0];
            // An amount of 0 means all the gold. The flag is fixed before the loop because
            // remaining goes below 0 in that case.
            const bool all = remaining == 0;
            for (int pc = 0; pc < kPartyRows && (all || remaining > 0); ++pc) {
                if (!NPC_PCActive(pc) || !(Partner(pc) || gPCData[pc].owner == talk.owner)) continue;
                const int32_t gold = gPCData[pc].gold;
                // PCs pay in row order until the sum is met: 100 asked from PCs holding 60 and 70
                // takes 60 and then 40.
                const int take = all ? gold : (gold < remaining ? gold : remaining);
                if (take <= 0) continue;
                NetMsg_PCGOLD(pc, -take);
                rec.gold += take;
                remaining -= take;
            }
            NetMsg_NPCINV(gNPCRow, -1, 0);
            return true;
        }
        case 102: NetMsg_QUESTLOG(gTalkPC, o[0]); return true;
        case 103: NetMsg_MAPTAG(gTalkPC, o[0], o[1]); return true;
        case 123: NetMsg_HERALDRY(gTalkPC, o[0]); return true;
        case 118: case 119: {
            const int cls = o[0], v = o[1];
            if (cls < 0 || cls >= 5) {
                NPCScript_Stop("class byte %d out of range", cls);
                return true;
            }
            const int now = static_cast<int8_t>(talk.classBytes[cls]);
            // Opcode 119 stores -v, and only in an unused class byte. Opcode 118 stores v if the
            // byte is 0 or exactly -v. After 119 with 2, opcode 118 with 2 goes through and 118
            // with 3 is refused.
            if (op == 119) {
                if (now == 0) ClassChange(cls, -v);
                return true;
            }
            if (now != 0 && now != -v) return true;
            ClassChange(cls, v);
            // Values 1 to 4 also bring an item, numbers 952 to 955.
            if (v >= 1 && v <= 4) NetMsg_GIVEITPC(gTalkPC, 951 + v, 3, nullptr);
            return true;
        }
        case 121: NPC_SayItemGiven(gTalkPC, o[0]); return true;
        case 122: NetMsg_TEXTMSG(o[0] ? talk.owner : 0, o[1], 0); return true;
        case 28: {
            const int who = o[0];
            int row;
            // Here -3 means the talking PC, as -1 and -4 do, unlike in NPCWho_Row. It has to be
            // caught before that call.
            if (who == -4 || who == -1 || who == -3) row = gTalkPC;
            else if (who == -2) row = gNPCRow;
            else row = NPCWho_Row(who);
            if (row < 0 || !Monster[row].inUse) return true;
            // Attribute changes are announced only for who -4 and -1, and -4 raises an attribute
            // by 5 instead of 1.
            Modify(row, o[1], o[2], who == -4 || who == -1, who == -4 ? 5 : 1);
            return true;
        }
        default: return false;
    }
}
