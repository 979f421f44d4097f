// A monster's spell choice, the named summoning and the NPC request forwarders.
#include "creatures/spell_choice.h"

#include <cstdio>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "creatures/attack_defence.h"
#include "creatures/creature_names.h"
#include "creatures/fight.h"
#include "creatures/help_target.h"
#include "creatures/monster_records.h"
#include "creatures/status_local.h"
#include "creatures/statuses.h"
#include "creatures/summoning.h"
#include "script/npc_lexicon.h"
#include "script/npc_store.h"
#include "shell/status_message.h"

using namespace status_local;

namespace {

// Picks a monster's next spell by random tries over the list in its record, and forwards summoning
// and NPC requests. Each try checks cooldown, school pool and target in turn. The result is both
// the returned spell id and the target fields of the monster's row, which the search for a help
// target may rewrite; when the tries end without a choice, those fields are put back.
constexpr int kMonsterSpells = 16;
constexpr int kCooldownPool = 5;  // the school pool that holds the spell cooldown
constexpr float kHelpRange = 8192.0f;
constexpr float kThrowLineRadius = 512.0f;
constexpr int kSpellsOnCooldown[] = {31, 33, 34, 35, 39, 51, 77, 122};

bool WaitsForCooldown(int spell) {
    for (int s : kSpellsOnCooldown)
        if (s == spell) return true;
    return false;
}

// The base mana cost of a spell: that of the first spell item that casts it (0 without one).
int SpellCost(int spell) {
    for (int id = 1; id <= kMaxItemId; ++id) {
        const ItemDef& def = gItemData[id];
        const bool spellItem = def.itemClass == ITEMCLASS_SPELL0 || def.itemClass == ITEMCLASS_SPELL2 ||
                               def.itemClass == ITEMCLASS_SPELL3 || def.itemClass == ITEMCLASS_SPELL4;
        if (spellItem && def.spellId == spell) return def.manaCost;
    }
    return 0;
}

struct Remembered {
    int32_t target, engaged, distance;
};

// Puts back the target fields saved before the tries, so a spell that uses the monster's own
// target is not aimed at one found for an earlier help spell.
void Restore(MonsterData& m, const Remembered& r) {
    m.targetRow = r.target;
    m.engaged = r.engaged;
    m.targetDistance = r.distance;
}

// The row test must come before the read of Monster[npc], since the number arrives unchecked from
// the caller.
bool NPCRequestTaken(int pc, int npc) { return pc >= 0 && RowInUse(npc) && Monster[npc].npc != nullptr; }

}  // namespace

int ChooseMonsterSpell(int row) {
    if (!RowInUse(row)) return -1;
    MonsterData& m = Monster[row];
    if (m.statuses[STATUS_SILENCE].value > 0 || !m.rec) return -1;
    int candidates[kMonsterSpells];
    int count = 0;
    // Zero entries are dropped, and a spell listed twice is drawn twice as often.
    for (uint8_t s : m.rec->data.spells)
        if (s != 0) candidates[count++] = s;
    if (count == 0) return -1;
    const Remembered saved = {m.targetRow, m.engaged, m.targetDistance};
    int chosen = -1;
    // There are as many tries as candidates, but draws may repeat, so some spells may go untried;
    // a monster with one spell gets one try.
    for (int pass = 0; pass < count; ++pass) {
        if (chosen != -1 && Random(3) == 0) break;
        const int s = candidates[Random(count)];
        // Once a spell is held, a pass stops the loop one time in three and otherwise examines its
        // new draw one time in three, so about 2 passes in 9 can replace it.
        if (chosen != -1 && Random(3) != 2) continue;
        if (WaitsForCooldown(s) && m.schoolPools[kCooldownPool] > 0) continue;
        const int index = Spell_GetIndex(s);
        if (index < 0) {
            // A warning only: the world goes on while it shows.
            char text[64];
            std::snprintf(text, sizeof text, "VX5150: Monster Spell:%d Not Found", s);
            ShowStatusMessage(text, 0);
            return -1;
        }
        const SpellDef& spell = gSpellData[index];
        // The school is range-checked before it indexes the pools. A spell that no spell item
        // casts costs 0, so an empty pool is enough for it.
        if (spell.school < 0 || spell.school >= kSpellSchools || m.schoolPools[spell.school] < SpellCost(s)) continue;
        const int kind = GetSpellTargetKind(index);
        if (kind == 0 || kind == 1 || kind == 10)
            Restore(m, saved);
        else if (kind >= 2 && kind <= 5)
            ChooseHelpTarget(row, kHelpRange, s, kind);
        if (m.targetRow != -1) {
            // Only spells with bit 0 of castFlags need the throw line; a nonzero result rejects
            // this draw and keeps any earlier choice.
            if ((spell.castFlags & 1) && ThrowLineClear(row, m.targetRow, kThrowLineRadius) != 0) continue;
            chosen = s;
        }
    }
    if (chosen == -1) Restore(m, saved);
    return chosen;
}

int SummonMonsterNamed(int caster, int monster, int count, int angle, int mode, int lifetime, int charmTime) {
    float offset[3] = {0, 0, 0};
    const int made = SummonGroup(caster, monster, count, offset, angle, mode, lifetime, charmTime);
    // The name is copied only when something was made, so a failed summoning does not write a name
    // into the message buffer.
    if (made > 0) CopyMonsterNameByNumber(monster, gMessageBuffer, kMessageBufferBytes);
    return made;
}

void NotifyNPCInteraction(int pc, int npc, int kind, int slot, int count) {
    // Slot -1 is refused for each kind, before the switch hands the request on; an unknown kind
    // does nothing.
    if (!NPCRequestTaken(pc, npc) || slot == -1) return;
    switch (kind) {
        case 0:
            NPC_BuyFromStore(npc, pc, slot, count);
            break;
        case 1:
            NPC_SellToStore(npc, pc, slot, 1, count);
            break;
        case 2:
            NPC_IdentifyItem(npc, pc, slot);
            break;
        case 3:
            NPC_RepairItem(npc, pc, slot);
            break;
        default:
            break;
    }
}

void NotifyNPCEvent(int pc, int npc, int serviceCode, int value) {
    if (NPCRequestTaken(pc, npc)) NPC_BuyService(npc, pc, serviceCode, value);
}
