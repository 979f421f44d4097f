// Timed statuses: setting, raising and curing them, the status effects of attacks and
// blasts, and poisoning.
#include "creatures/statuses.h"

#include <algorithm>

#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/burning.h"
#include "creatures/conditions.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_search.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/status_local.h"
#include "net/script_messages.h"
#include "render/model_manager.h"
#include "shell/random.h"

using namespace status_local;

namespace {

constexpr int kPointHelm = 10, kPointSpine = 24;
constexpr int kChokeAnimSlot = 81;  // the looping choke of a party row
constexpr float kChokeEndBlend = 0.35f;
constexpr int kBlastReach = 2048;  // added to a blast's outer radius for the search
// The kinds a random status blast draws from.
constexpr int kRandomKinds[7] = {0, 3, 1, 2, 4, 5, 7};

void SetModelSpeed(MonsterData& m, float speed) {
    m.animSpeed[0] = speed;
    if (m.obj && m.obj->model) m.obj->model->speed = speed;
}

}  // namespace

namespace status_local {

bool Turned(int row) { return Monster[row].statuses[STATUS_CHARM_SIDE].value != 0; }
bool Confused(int row) { return Monster[row].statuses[STATUS_CONFUSED].value != 0; }

int32_t BlastDuration(int m, const int32_t* dice, float outer, float inner) {
    int32_t t = RollDice(dice[0], dice[1], dice[2]) * 1000;
    MonsterData& row = Monster[m];
    const float radius = row.obj ? row.obj->radius : 0.0f;
    const float edge = std::max(0.0f, row.radiusDistance - radius);
    row.radiusDistance = edge;
    const float band = outer - inner;
    if (band > 0.0f && edge > inner) t = std::min(t, static_cast<int32_t>((band - (edge - inner)) * t / band));
    return t;
}

bool RefusesAttack(int row, int attacker) {
    if (!Monster_RowInTable(row)) return true;
    const MonsterData& m = Monster[row];
    if (m.hitPoints <= 0 || m.lifeState == LIFE_DOWNED || IsImmuneToDamage(row, 0)) return true;
    return m.monsterNumber == kGuardedMonster && PartyRow(attacker);
}

void AttackBookkeeping(int row, int attacker) {
    if (attacker < 0) return;
    MonsterData& m = Monster[row];
    if (PartyRow(attacker)) m.hitMask |= static_cast<uint8_t>(1u << attacker);
    if (row >= kPartyRows) {
        m.engaged = 1;
        if (m.targetRow == -1) SetMonsterTarget(row, attacker, 1);
    }
}

}  // namespace status_local

void SetMonsterStatus(int row, int index, int32_t value) {
    if (!Monster_RowInTable(row) || index < 0 || index >= kMonsterStatuses) return;
    MonsterData& m = Monster[row];
    m.statuses[index].value = value;
    if (PartyRow(row)) gPCData[row].statuses[index] = value;
    if (index != STATUS_FROZEN && index != STATUS_SHOCK) return;
    const int32_t held = std::max(m.statuses[STATUS_FROZEN].value, m.statuses[STATUS_SHOCK].value);
    SetModelSpeed(m, held > 0 && RowActive(row) ? 0.0f : m.animSpeed[1]);
}

void SetMonsterStatusBit(int row, int index, int bit) {
    if (!Monster_RowInTable(row) || index < 0 || index >= kMonsterStatuses || bit < 0 || bit > 31) return;
    MonsterData& m = Monster[row];
    m.statuses[index].value = static_cast<int32_t>(static_cast<uint32_t>(m.statuses[index].value) | (1u << bit));
    if (PartyRow(row)) gPCData[row].statuses[index] = m.statuses[index].value;
}

void AddMonsterStatus(int row, int index, int32_t amount) {
    if (!Monster_RowInTable(row) || index < 0 || index >= kMonsterStatuses) return;
    SetMonsterStatus(row, index, Monster[row].statuses[index].value + amount);
}

void RaiseMonsterStatus(int row, int index, int32_t value) {
    if (!Monster_RowInTable(row) || index < 0 || index >= kMonsterStatuses) return;
    if (value > Monster[row].statuses[index].value) SetMonsterStatus(row, index, value);
}

int IsChoking(int row) { return Monster_RowInTable(row) && Monster[row].statuses[STATUS_CHOKING].value != 0; }

void CureMonsterStatus(int row, int family) {
    if (row < 0 || !RowActive(row)) return;
    if (PartyRow(row) && gReviveItemRule) return;
    // {family, cleared statuses (-1 ends), tested statuses (-1 ends)}
    struct Family {
        int cleared[4];
        int tested[4];
    };
    static constexpr Family kFamilies[11] = {
        {{-1}, {-1}},
        {{4, -1}, {4, -1}},
        {{5, -1}, {5, -1}},
        {{6, -1}, {6, -1}},
        {{7, -1}, {7, -1}},
        {{7, 9, -1}, {9, -1}},
        {{2, -1}, {2, -1}},
        {{1, 8, -1}, {1, 8, -1}},
        {{11, 15, -1}, {11, -1}},
        {{10, -1}, {10, -1}},
        {{0, 3, 12, 13}, {0, 3, 12, 13}},
    };
    if (family < 1 || family > 10) return;
    const Family& f = kFamilies[family];
    MonsterData& m = Monster[row];
    bool set = false;
    for (int i = 0; i < 4 && f.tested[i] >= 0; ++i) set = set || m.statuses[f.tested[i]].value != 0;
    if (!set) return;
    for (int i = 0; i < 4 && f.cleared[i] >= 0; ++i) SetMonsterStatus(row, f.cleared[i], 0);
    if (family == 4 && PartyRow(row) && m.obj && m.obj->model && IsPartAnim2Slot(m.obj->model, kChokeAnimSlot))
        EndMonsterPartAnimB(row, 1, kChokeEndBlend);
    NetMsg_PMAN(row);
}

int ApplyStatusEffect(int row, int attacker, int kind, int32_t amount) {
    if (row < 0 || RefusesAttack(row, attacker)) return 0;
    MonsterData& m = Monster[row];
    const int32_t at = kEffectAtAttachPoint;
    switch (kind) {
        case STATUS_STUN:
            AddMonsterStatus(row, STATUS_STUN, amount);
            StunMonster(row, amount, 157);
            LaunchMonsterEffect(row, 12, at | kPointHelm);
            break;
        case STATUS_FEAR:
            AddMonsterStatus(row, STATUS_FEAR, amount);
            LaunchMonsterEffect(row, 16, at | kPointHelm);
            StartFleeing(row, attacker, amount);
            break;
        case STATUS_SILENCE:
            AddMonsterStatus(row, STATUS_SILENCE, amount);
            LaunchMonsterEffect(row, 10, at | kPointHelm);
            break;
        case STATUS_KNOCKDOWN:
            AddMonsterStatus(row, STATUS_KNOCKDOWN, amount);
            StunMonster(row, amount, 143);
            LaunchMonsterEffect(row, 11, at | kPointHelm);
            break;
        case STATUS_4:
            AddMonsterStatus(row, STATUS_4, amount);
            break;
        case STATUS_CONFUSED:
            AddMonsterStatus(row, STATUS_CONFUSED, amount);
            if (PartyRow(row) && !NetGame()) SetMonsterTarget(row, -1, 0);
            break;
        case STATUS_CHOKING: {
            const int32_t choke = m.statuses[STATUS_CHOKING].value;
            RaiseMonsterStatus(row, STATUS_CHOKING, amount + static_cast<int32_t>(0.25 * choke));
            m.actionTimer = std::max(m.actionTimer, m.statuses[STATUS_CHOKING].value);
            break;
        }
        case STATUS_HELD:
            AddMonsterStatus(row, STATUS_HELD, amount);
            LaunchMonsterEffect(row, 18, at | kPointHelm);
            break;
        case STATUS_BITS_9:
        case STATUS_BITS_10:
            SetMonsterStatusBit(row, kind, amount);
            break;
        case STATUS_FROZEN:
            FreezeMonster(row, amount, -1);
            break;
        case STATUS_SHOCK:
            AddMonsterStatus(row, STATUS_SHOCK, amount);
            StunMonster(row, amount, 157);
            LaunchMonsterEffect(row, 30, at | kPointSpine);
            break;
        default:
            break;
    }
    AttackBookkeeping(row, attacker);
    NetMsg_PMAN(row);
    return 1;
}

void ApplyStatusBlast(int row, int kind, int32_t amount, int attacker, const float* point, int outer, int inner,
                      int damageType) {
    if (row < 0 || !RowInUse(row)) return;
    if (kind == -1) kind = kRandomKinds[Random(7)];
    const MonsterData& m = Monster[row];
    const float radius = m.obj ? m.obj->radius : 0.0f;
    const int d = std::max(0, static_cast<int>(static_cast<int>(DistanceToCreature(row, point)) - radius + 512));
    if (d > outer) return;
    if (outer - inner > 0 && d > inner) amount = std::min(amount, amount * (outer - d) / (outer - inner));
    if (amount < 1 || m.hitPoints <= 0) return;
    const int a = ApplyDamageResistance(row, damageType, amount, attacker, attacker);
    if (a > 0) ApplyStatusEffect(row, attacker, kind, a);
    NotifyNPCAttacked(attacker, row);
}

void ApplyStatusBlastArea(int attacker, int reactionTarget, const float* centre, float outer, float inner, int kind,
                          const int32_t* dice, int damageType, int flags) {
    const bool party = PartyRow(attacker);
    const bool turned = attacker >= 0 && Turned(attacker);
    const bool confused = attacker >= 0 && Confused(attacker);
    for (int m = ListMonstersInRadius(centre, outer + kBlastReach); m != -1; m = Monster[m].radiusLink) {
        if (m == attacker) continue;
        if (attacker >= 0) {
            const bool hits = PartyRow(m) ? (party ? turned || confused : !turned)
                                          : (party ? !(turned && (flags & 1)) : turned || confused || !(flags & 1));
            if (!hits) continue;
        }
        int32_t t = BlastDuration(m, dice, outer, inner);
        if (t < 1 || Monster[m].hitPoints <= 0) continue;
        t = ApplyDamageResistance(m, damageType, t, attacker, attacker);
        if (t < 1) continue;
        int k = kind;
        if (k == -1) k = kRandomKinds[Random(7)];
        if (k == -2) {
            ApplyStatusEffect(m, attacker, STATUS_FEAR, t);
            k = STATUS_KNOCKDOWN;
        }
        ApplyStatusEffect(m, attacker, k, t);
    }
    NotifyNPCAttacked(attacker, reactionTarget);
}

int PoisonMonster(int row, int attacker, int strength, int secondType) {
    if (row < 0 || !Monster_RowInTable(row)) return 0;
    int r = ApplyDamageResistance(row, 3, strength * 100, -1, attacker);
    if (r < 1) return 0;
    if (secondType != 3) {
        const int r2 = ApplyDamageResistance(row, secondType, strength * 100, -1, attacker);
        if (r2 < 1) return 0;
        r = std::min(r, r2);
    }
    const int s = std::min(strength, r / 100 + 1);
    MonsterData& m = Monster[row];
    m.poisonTimer = 0;
    if (PartyRow(row)) gPCData[row].poisonTimer = 0;
    if (m.statuses[STATUS_POISON].value >= s) return 1;
    SetMonsterStatus(row, STATUS_POISON, s);
    LaunchMonsterEffect(row, 13, kEffectAtAttachPoint | kPointHelm);
    return 1;
}

void PoisonByAttack(int row, int attacker, int strength, int secondType) {
    if (row < 0 || !RowInUse(row)) return;
    const MonsterData& m = Monster[row];
    if (m.hitPoints <= 0 || m.lifeState >= LIFE_DOWNED) return;
    if (m.monsterNumber == kGuardedMonster && PartyRow(attacker)) return;
    if (IsImmuneToDamage(row, 0) || !PoisonMonster(row, attacker, strength, secondType)) return;
    AttackBookkeeping(row, attacker);
    NotifyNPCAttacked(attacker, row);
    NetMsg_PMAN(row);
}
