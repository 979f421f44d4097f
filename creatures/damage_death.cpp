// Death: the body's last state, the fall effects and cries, the music, experience, loot,
// boss quest flags and corpse timers; and the share of a dead creature's experience.
#include <cstring>

#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/combat_events.h"
#include "creatures/combat_services.h"
#include "creatures/combat_visuals.h"
#include "creatures/conditions.h"
#include "creatures/creature_anims.h"
#include "creatures/damage.h"
#include "creatures/damage_local.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/net_message.h"
#include "net/script_messages.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "script/npc_combat_services.h"
#include "script/scene.h"
#include "shell/control_pc.h"
#include "shell/game_math.h"
#include "shell/music.h"
#include "shell/player_move.h"
#include "shell/status_message.h"

namespace {

// Turns a row whose hit points ran out into a corpse and pays out what its death is worth. KillRow
// first stops everything the body was doing, then starts the death animation, sounds and music,
// marks the row dead, and only then settles quest flags, experience and loot, ending with the
// corpse timers. The hit mask gathered during the fight decides who shares the experience, which
// is added to a pending total per hero. Companions skip the payout.
bool IsParty(int row) { return row >= 0 && row < kPartyRows; }
bool ActivePartyRow(int row) { return Monster[row].inUse && Monster[row].lifeState == LIFE_ACTIVE; }

// The fall effects of a dying body, by model kind: each delay queues a visual and a thud.
void QueueFallEffects(int row) {
    // Unused kinds are -1 and unused delays 0. Kind 35, for example, queues a visual and a thud at
    // 3.0 and again at 3.55.
    struct Fall {
        int16_t kinds[3];
        float delays[2];
    };
    static const Fall kFalls[] = {
        {{8, 16, -1}, {0.75f, 0}},    {{25, 40, 152}, {1.25f, 0}},    {{35, -1, -1}, {3.0f, 3.55f}},
        {{36, 73, 146}, {1.9f, 0}},   {{69, 72, 74}, {3.73f, 4.03f}}, {{79, -1, -1}, {3.0f, 0}},
        {{83, -1, -1}, {2.0f, 4.0f}},
    };
    for (const Fall& f : kFalls)
        for (int16_t k : f.kinds)
            if (k == Monster[row].modelKind)
                for (float d : f.delays)
                    if (d > 0) {
                        ZEMEvent_AddEvent(row, -1, ZEMEV_FEETVISUAL, 113 << 16, d, 0, 0, 0);
                        ZEMEvent_AddEvent(row, 411, ZEMEV_SOUND, 4, d, 0, 0, 0);
                    }
}

void DeathMusic(int row) {
    if (!gMusicOn) return;
    if (IsParty(row)) {
        // Among heroes, only the death of the one controlled here changes the music.
        if (row == gControlPC) Music_StartCombat(12);
        return;
    }
    // While a change is pending it is brought forward, never put back: 8000 becomes 3000, 1200
    // stays. Track 11 is queued only over combat music.
    if (gCombatMusicDelayMs > 0) {
        if (gCombatMusicDelayMs > 3000) gCombatMusicDelayMs = 3000;
        if (Music_IsCombat()) {
            gCombatMusicTrack = 11;
            gCombatMusicStart = 1;
        }
    } else if (Music_IsCombat()) {
        Music_StartCombat(11);
    }
}

// Adds `value` to quest flag `flag` of every party member holding `from`, telling owners.
void AdvancePartyQuestFlag(int flag, int from, int to) {
    for (int r = 0; r < kPartyRows; ++r) {
        // Only an exact match moves, so a member whose quest is not started or already further on
        // is left alone.
        if (!Monster[r].inUse || gPCData[r].questFlags[flag] != from) continue;
        gPCData[r].questFlags[flag] = static_cast<uint8_t>(to);
        NetMsg_PCQFLAG(r, flag, to);
    }
}

}  // namespace

void KillRow(int row, int attacker, int sound, int mode, char* text) {
    MonsterData& m = Monster[row];
    FinishLedgeClimb(row);
    if (m.liquidFlags & LIQF_FLYING) m.liquidFlags = static_cast<uint16_t>((m.liquidFlags & ~LIQF_FLYING) | 0x400);
    m.liquidFlags = static_cast<uint16_t>(m.liquidFlags & ~0x200);
    // Must come before QueueFallEffects, or the fall visuals and thuds queued there would be wiped
    // with the old events.
    ZEMEvent_RemoveMonsterEvents(row);
    NetMsg_BONEEMITEND(row, -1);
    StopFireSword(row);
    StopMonsterBlocking(row);
    if (IsParty(row)) ++gPCData[row].deaths;
    RemoveAllMonsterConditions(row);
    m.bodyState = BODY_DEAD;
    m.actionState = ACTION_DEAD;
    m.moveState = 0;
    m.actionSubState = 0;
    m.bodyTimer = 0;
    m.actionTimer = 0;
    m.maneuverBits = 0;
    m.holdStill = 0;
    m.maneuverCooldown = 0;
    m.blockingTime = 0;
    for (int s : {7, 0, 3, 8, 13}) SetMonsterStatus(row, s, 0);
    // Speeds go back to normal before the death animation starts, so a slowed or hastened body
    // still falls at the usual pace.
    m.animSpeed[0] = m.animSpeed[1] = 1.0f;
    if (m.obj && m.obj->model) m.obj->model->speed = 1.0f;
    m.netHeading = 0;
    EndMonsterPartAnimB(row, 1, 0.0f);
    SetMonsterStateAnim(row, 12, 1, 1.0f);

    // A quiet death skips only sounds, fall effects and the cry; music, experience and loot still
    // follow.
    if (mode != DMODE_QUIET) {
        if (sound != -1) PlaySoundOnRow(sound, row);
        QueueFallEffects(row);
    }
    if (mode != DMODE_QUIET) {
        if (IsParty(row))
            PlayPCVoice(row, 0);
        else
            PlayMonsterSound(row, 3);
    }
    DeathMusic(row);
    if (m.mountIndex != -1) ShowStatusMessage("ZORN4: MOUNT JUST DIED!");

    m.hitPoints = 0;
    // Set before the experience is shared, so a hero who has just died no longer counts as active
    // and gets no part of it.
    m.lifeState = LIFE_DEAD;
    if (text) text[0] = 0;
    if (attacker >= 0 && attacker == gControlPC && IsParty(attacker)) {
        Monster[attacker].targetRow = -1;
        Monster[attacker].engaged = 0;
    }
    if (!(m.flags & MONF_COMPANION)) {
        // Survive never ran for the killing blow, so its hero is added here, in time for the share
        // below.
        if (IsParty(attacker)) m.hitMask = static_cast<uint8_t>(m.hitMask | (1u << attacker));
        OnBossDeath(row);
        ShareMonsterExperience(row);
        // Emptied after the share, so the same experience and hit list cannot be paid out again.
        m.experienceValue = 0;
        m.hitMask = 0;
        if (m.rec) DropCreatureLoot(0, row);
    }
    if (m.npcNumber != 0) {
        SetNPCLifeState(m.npcNumber, LIFE_DEAD);
        NPC_EndTalkAll(row);
    }
    m.corpseTimer[0] = 2000;
    const int k = m.modelKind;
    // Five model kinds start the second corpse timer at 100 instead of 15000.
    m.corpseTimer[1] = (k == 53 || k == 56 || k == 85 || k == 156 || k == 157) ? 100 : 15000;
}

// Works in two passes: find the players with a living hero in the hit mask, then split equally
// between players and again between each player's living heroes, including those who never struck.
// With 100 points, two players get 50 each, and three heroes of one player 16 each; remainders are
// dropped.
void ShareMonsterExperience(int deadRow) {
    if (!Monster_RowInTable(deadRow)) return;
    MonsterData& dead = Monster[deadRow];
    int players[kPartyRows];
    int playerCount = 0;
    for (int r = 0; r < kPartyRows; ++r) {
        if (!(dead.hitMask & (1u << r)) || !ActivePartyRow(r)) continue;
        const int slot = Multi_GetPlayerIndex(gPCData[r].owner);
        if (slot < 0) continue;
        bool counted = false;
        for (int i = 0; i < playerCount; ++i) counted = counted || players[i] == slot;
        // A player with several heroes in the mask is listed once, but the kill counts for each of
        // them.
        if (!counted) players[playerCount++] = slot;
        ++gPCData[r].monstersKilled;
        if (IsParty(deadRow)) ++gPCData[r].heroesKilled;
    }
    // Also keeps the division below from dividing by zero when no living hero hit the creature.
    if (playerCount == 0) return;
    const int share = dead.experienceValue / playerCount;
    for (int i = 0; i < playerCount; ++i) {
        int rows[kPartyRows];
        int n = 0;
        for (int r = 0; r < kPartyRows; ++r)
            if (ActivePartyRow(r) && Multi_GetPlayerIndex(gPCData[r].owner) == players[i]) rows[n++] = r;
        for (int j = 0; j < n; ++j) gPendingExperience[rows[j]] += share / n;
    }
}

void AwardPartyExperience(int amount, int pcRow, int allPlayers) {
    if (!allPlayers && !IsParty(pcRow)) return;
    const int slot = allPlayers ? -1 : Multi_GetPlayerIndex(gPCData[pcRow].owner);
    if (!allPlayers && slot < 0) return;
    for (int r = 0; r < kPartyRows; ++r) {
        if (!ActivePartyRow(r)) continue;
        const int own = Multi_GetPlayerIndex(gPCData[r].owner);
        if (own < 0 || (!allPlayers && own != slot)) continue;
        // Every chosen hero receives the full amount; unlike the share of a kill, nothing is
        // divided.
        gPendingExperience[r] += amount;
    }
}

void OnBossDeath(int row) {
    if (IsParty(row) || !Monster_RowInTable(row)) return;
    struct Boss {
        int16_t monster;
        int16_t flags[3];
        int16_t switchNumber;
    };
    // Each entry gives a monster number, up to three quest flags and a switch, with -1 for none.
    // Monster 648 moves flags 32 and 85 from 1 to 2 and clears switch 71.
    static const Boss kBosses[] = {
        {647, {24, -1, -1}, 70}, {648, {32, 85, -1}, 71},  {649, {26, -1, -1}, 72}, {650, {27, -1, -1}, 73},
        {651, {29, -1, -1}, 74}, {652, {30, -1, -1}, 75},  {653, {31, -1, -1}, 76}, {654, {88, -1, -1}, 77},
        {655, {35, -1, -1}, 79}, {656, {36, 89, -1}, 80},  {657, {37, -1, -1}, 81}, {658, {41, -1, -1}, 82},
        {659, {42, -1, -1}, 4},  {660, {43, -1, -1}, 84},  {661, {44, -1, -1}, 85}, {662, {47, -1, -1}, 86},
        {663, {48, 84, -1}, 87}, {664, {49, -1, -1}, 88},  {665, {50, -1, -1}, 89}, {666, {51, -1, -1}, 90},
        {667, {52, -1, -1}, 91}, {668, {53, 90, -1}, 92},  {669, {54, -1, -1}, 93}, {670, {55, -1, -1}, 94},
        {671, {56, -1, -1}, 95}, {672, {62, -1, -1}, 96},  {673, {63, 86, 87}, 97}, {674, {64, 91, -1}, 98},
        {746, {77, -1, -1}, -1}, {752, {78, -1, -1}, 194}, {797, {80, -1, -1}, -1}, {807, {81, -1, -1}, -1},
    };
    const int number = Monster[row].monsterNumber;
    // Monster 425 gets just a puff and touches no flag or switch.
    if (number == 425) {
        PlayDeathPuff(row);
        return;
    }
    for (const Boss& b : kBosses) {
        if (b.monster != number) continue;
        for (int16_t f : b.flags)
            if (f >= 0) AdvancePartyQuestFlag(f, 1, 2);
        // Cleared even when no party member held the flag at 1.
        if (b.switchNumber >= 0) gSwitchState[0][b.switchNumber] = 0;
        return;
    }
}
