/*
 * Starts and ends talks between active NPCs and the party's heroes by distance. GreetApproachingPC
 * serves one hero at a time, and DismissDepartedListeners sweeps all party rows afterwards. Both
 * rely on the NPC's dialog record, whose partner and greetBlock entries per hero keep a greeting
 * from starting twice and a goodbye from being said to someone who is not listening.
 */
#include "creatures/npc_greeting.h"

#include "creatures/creature_sight.h"
#include "creatures/monster_data.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "script/active_npcs.h"
#include "script/npc_dialog_rec.h"
#include "shell/game_math.h"
#include "shell/level_services.h"

namespace {
constexpr int kGreetWithoutSight[] = {8, 15, 22, 25, 57, 58, 59, 81, 83, 86, 90, 137};
constexpr int kGreetWhileBusy[] = {22, 8, 81, 83, 86, 93};  // greet even in body state 13 or 17
constexpr int kNeverDismiss[] = {7, 9, 52, 101, 102, 103};  // keep their listeners at any distance
constexpr uint32_t kGreetsWhileHostile = 0x1;

template <size_t N>
bool Listed(const int (&list)[N], int n) {
    for (int v : list)
        if (v == n) return true;
    return false;
}

float CentreDistance(const MonsterData& a, const MonsterData& b) {
    float d[3];
    Vec3_SubOut(b.obj->centre, a.obj->centre, d);
    return Vec3_Length(d);
}

// The count is capped so that loops stay inside gActiveNPCs, and it is read anew on each pass.
int ActiveCount() { return gActiveNPCCount < kMaxActiveNPCs ? gActiveNPCCount : kMaxActiveNPCs; }
}  // namespace

int CanNPCGreetPC(int npc, int pc) {
    if (!Monster_RowInTable(npc) || !Monster_RowInTable(pc)) return 0;
    if (Listed(kGreetWithoutSight, Monster[npc].npcNumber)) return 1;
    return CanMonsterSeeObject(npc, Monster[pc].obj);
}

void GreetApproachingPC(int pc) {
    if (pc < 0 || pc >= kPartyRows || !Monster[pc].inUse || !Monster[pc].obj) return;
    for (int i = 0; i < ActiveCount(); ++i) {
        const int row = gActiveNPCs[i];
        if (!Monster_RowInTable(row)) continue;
        const MonsterData& m = Monster[row];
        const NPCDialogRec* rec = m.npc;
        if (!m.inUse || !m.obj || !rec || m.lifeState != LIFE_ACTIVE) continue;
        if ((m.bodyState == BODY_DORMANT || m.bodyState == BODY_SKIP_UPDATE) && !Listed(kGreetWhileBusy, m.npcNumber))
            continue;
        // An NPC hostile to someone keeps silent unless its record carries the flag.
        if (rec->hostileTo != -1 && !(rec->bflags & kGreetsWhileHostile)) continue;
        if (rec->partner[pc] != 0 || rec->greetBlock[pc] > 0) continue;
        // Distance is tested first, so the sight check runs only for heroes in range. A radius of
        // 0 never greets.
        if (static_cast<float>(rec->greetRadius) > CentreDistance(m, Monster[pc]) && CanNPCGreetPC(row, pc))
            NPC_AddListener(row, pc);
    }
}

void DismissDepartedListeners() {
    // Every party row: one that holds no hero is a PC that left the world.
    for (int pc = 0; pc < kPartyRows; ++pc) {
        for (int i = 0; i < ActiveCount(); ++i) {
            const int row = gActiveNPCs[i];
            if (!Monster_RowInTable(row) || !Monster[row].npc) continue;
            MonsterData& m = Monster[row];
            NPCDialogRec& rec = *m.npc;
            TalkChoiceState& link = gPCTalkChoice[pc];
            // Wipes what the NPC remembers of an absent hero, so whoever takes the row next is
            // greeted afresh and not attacked as the old target.
            if (!Monster[pc].inUse) {
                rec.partner[pc] = 0;
                rec.pcTimer[pc] = 0;
                rec.greetBlock[pc] = 0;
                if (m.targetRow == pc) {
                    m.targetRow = -1;
                    m.engaged = 0;
                }
                link = TalkChoiceState{};
                continue;
            }
            if (rec.partner[pc] == 0 || rec.greetBlock[pc] > 0 || Listed(kNeverDismiss, m.npcNumber)) continue;
            // A hero exactly at the leave radius still counts as present.
            if (!m.obj || !Monster[pc].obj || CentreDistance(m, Monster[pc]) <= static_cast<float>(rec.leaveRadius))
                continue;
            // The choice dialog is closed only if it belongs to this NPC, as the hero may be
            // talking to another one; the goodbye is sent either way.
            if (link.active != 0 && link.npc == row) NPC_LeaveTalk(pc);
            NetMsg_NPCBYE(row, pc);
        }
    }
}
