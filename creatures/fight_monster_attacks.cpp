// The monster attack table: each model kind's attacks, chains and openings. Times not given
// by a kind's own row are those of the humanoid table for the attack number.
#include <cmath>

#include "characters/item_def.h"
#include "creatures/fight_local.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"

namespace {

// Chain families by opening attack: 5-6-7(-60), 12-13-14(-61), 10-11, 21-22-23-24(-26),
// 27-28-29-30(-32).
enum Chain : unsigned { CH5 = 1, CH12 = 2, CH10 = 4, CH21 = 8, CH27 = 16 };

bool In(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

// The attack that continues `combo` when the kind runs that chain; -1 otherwise.
int Continue(int combo, unsigned chains, int kind) {
    struct Step {
        int code, attack;
        unsigned chain;
        bool kind48Only;
    };
    // The rows mirror the codes ActionCodeOf leaves: attack 12 leaves 11, which leads to 13 here,
    // and 13 leaves 12, which leads to 14. A code changed on one side has to change on the other,
    // or the chain stops at that step.
    static const Step kSteps[] = {
        {1, 6, CH5, false},    {2, 7, CH5, false},    {3, 60, CH5, true},    {11, 13, CH12, false},
        {12, 14, CH12, false}, {13, 61, CH12, true},  {21, 11, CH10, false}, {61, 22, CH21, false},
        {62, 23, CH21, false}, {63, 24, CH21, false}, {64, 26, CH21, true},  {71, 28, CH27, false},
        {72, 29, CH27, false}, {73, 30, CH27, false}, {74, 32, CH27, true},
    };
    // Codes are unique in the table, so at most one row can match. A code without a row, 0
    // included, or a kind that lacks the row's chain gives -1, and the caller opens a new attack.
    for (const Step& s : kSteps)
        if (s.code == combo && (chains & s.chain) && (!s.kind48Only || kind == 48)) return s.attack;
    return -1;
}

// Draws one entry with equal odds, so repeating a number would raise its share. The list must hold
// at least one entry, since the draw indexes straight into it.
int Pick(std::initializer_list<int> attacks) {
    const int n = static_cast<int>(attacks.size());
    return attacks.begin()[Rand_Below(static_cast<uint32_t>(n))];
}

bool Airborne(const MonsterData& m) { return m.obj && (m.obj->motionState & 0x2); }
bool Flying(const MonsterData& m) { return (m.flags & MONF_CAN_FLY) && (m.liquidFlags & LIQF_FLYING); }

float TargetDistance(int row, int target) {
    // A target outside the table, such as -1, counts as very far, so a test for a near target
    // fails without the table being read at that index.
    if (!Monster_RowInTable(target)) return 1e9f;
    const float* a = Monster[row].position;
    const float* b = Monster[target].position;
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Kinds 14, 54, 55, 56 and the second half for 15, 17, 22, 23, 28.
int ZeroFourOrOne() {
    // Half the draws give 0. The other half splits two to one, so overall attack 4 has 1/3 and
    // attack 1 has 1/6.
    if (Rand_Below(2) == 0) return 0;
    return Rand_Below(3) != 0 ? 4 : 1;
}

}  // namespace

// A running chain goes first, then the switch opens a new attack by kind. A case leaves in one of
// two ways: by break when the table's times suit it, so that the call at the end fills them in, or
// by return when it has set its own hit and swing, which that call could overwrite. Extras built
// on p.hit, such as a second blow, need HumanoidTiming called before them.
int MonsterAttack(int row, int target, int combo, int itemId, AttackPlan& p) {
    const ItemDef& weapon = Item_Def(itemId);
    const MonsterData& m = Monster[row];
    const int kind = m.modelKind;
    const bool claw = weapon.attackFlags & 0x8;
    const bool bite = weapon.attackFlags & 0x4;
    // A kind in none of the lists keeps 0 and gets nothing from Continue. Kind 77 is one of these:
    // it reads its combo codes in its own case of the switch.
    unsigned chains = 0;
    int attack = 0;
    // The chains each kind runs; a running combo of one of them goes on.
    if (In(kind, {14, 54, 55, 56, 27, 47, 53, 52, 70}))
        chains = CH12;
    else if (In(kind, {19, 83, 45, 154}))
        chains = CH10 | CH12;
    else if (In(kind, {20, 25, 152, 37}))
        chains = CH10;
    else if (In(kind, {34, 151}))
        chains = CH5 | CH12 | CH10;
    else if (In(kind, {38, 57}))
        chains = CH12 | CH10;
    else if (In(kind, {42, 159, 44, 51}))
        chains = CH5 | CH12;
    else if (In(kind, {46, 147, 148}))
        chains = CH21 | CH27;
    else if (kind == 48)
        chains = CH5 | CH12 | CH21 | CH27;
    else if (In(kind, {69, 72, 74}))
        chains = CH10 | CH12 | CH21;
    else if (In(kind, {73, 85, 156, 157}))
        chains = CH12 | CH21;
    else if (kind == 79)
        chains = CH5;
    const int next = Continue(combo, chains, kind);
    if (next >= 0) {
        // Chain steps take the table's times for style 1, whatever the weapon. The claw, bite and
        // hold choices of the switch apply to openings only.
        HumanoidTiming(p, next, 1);
        return next;
    }
    switch (kind) {
        case 4:
        case 5:
            return -1;
        case 8:
            attack = Pick({0, 1});
            break;
        case 9:
        case 145:
            attack = 2;
            // Returns with its own times, because the table would put 0.35 and 0.25 over them for
            // attack 2. The cry becomes 0 or 1 in place of the -1 that keeps the drawn one.
            p.hit = 0.1f, p.swing = 0.01f;
            p.cry = static_cast<int>(Rand_Below(2));
            return attack;
        case 10:
        case 12:
        case 13:
            if (claw) {
                p.hit = 0.45f, p.swing = 0.25f;
                return 3;
            }
            attack = 0;
            break;
        case 14:
        case 54:
        case 55:
        case 56:
            // Overall odds are 1/2 for 12, 1/4 for 0, 1/6 for 4 and 1/12 for 1. Only 12 opens a
            // chain these kinds run.
            attack = Rand_Below(2) == 0 ? 12 : ZeroFourOrOne();
            break;
        case 15:
        case 17:
        case 22:
        case 23:
        case 28:
            attack = ZeroFourOrOne();
            break;
        case 16:
            if (claw) {
                attack = Airborne(m) ? 9 : 8;
                HumanoidTiming(p, attack, 1);
                // Built on the table's hit, 0.3 for attack 8, so the second blow lands at 0.7 and
                // its swing plays at 0.6. Attack 9 stays a single blow.
                if (attack == 8) p.second = p.hit + 0.4f, p.secondSwing = p.second - 0.1f;
                p.hold = 1.2f;
                return attack;
            }
            attack = 2;
            break;
        case 19:
            attack = Pick({10, 12, 0});
            break;
        case 20:
            attack = 10;
            break;
        case 21:
        case 58:
        case 60:
        case 63:
        case 149:
        case 150:
        case 86:
            attack = 2;
            break;
        case 25:
        case 152:
            attack = Rand_Below(5) == 0 ? 15 : 10;
            HumanoidTiming(p, attack, 1);
            p.hold = 1.5f;
            if (m.monsterNumber == 416 && Rand_Below(8) == 0) p.hold = 3.0f;
            return attack;
        case 26:
            attack = claw ? 8 : (bite ? 2 : Pick({15, 16}));
            HumanoidTiming(p, attack, 1);
            if (attack == 8) p.second = p.hit + 0.4f, p.secondSwing = p.second - 0.1f;
            return attack;
        case 27:
        case 47:
        case 53:
            attack = Pick({12, 15, 16});
            break;
        case 29:
        case 50:
            attack = 2;
            p.hold = 1.8f;
            break;
        case 34:
        case 151:
            attack = claw ? Pick({8, 9}) : Pick({2, 5, 8, 10, 12});
            break;
        case 35:
            attack = m.variant == 99 ? 17 : (m.variant == 98 ? 18 : Pick({15, 16}));
            break;
        case 36:
        case 146:
            attack = Flying(m) ? 19 : 2;
            break;
        case 37:
            attack = Pick({10, 17, 16});
            HumanoidTiming(p, attack, 1);
            // Attack 10 opens the chain and stays a single blow. Attack 17 hits at 0.45 and again
            // at 0.95, attack 16 at 0.95 and 1.45, with a sweep added at the time of its first
            // blow.
            if (attack != 10) p.second = p.hit + 0.5f, p.secondSwing = p.second - 0.1f;
            if (attack == 16) p.sweepMode = 2, p.sweepTime = p.hit, p.sweepA = 896, p.sweepB = 128,
                              p.sweepSpread = 0.3f;
            return attack;
        case 38:
        case 57:
            attack = weapon.gripStyle == 5 ? Pick({15, 17}) : Pick({12, 10});
            break;
        case 39:
        case 153:
            attack = claw ? Pick({9, 8, 15}) : 2;
            break;
        case 40:
            attack = Pick({15, 16});
            break;
        case 41:
            attack = Pick({2, 8, 9, 15, 16});
            break;
        case 42:
        case 159:
            attack = claw ? Pick({8, 9}) : (bite ? 2 : Pick({5, 12}));
            break;
        // Without a bite weapon, attacks 8, 16 and 17 get 1/3 each: the first draw takes a third
        // and the second halves the other two thirds. Each branch writes its own times, hence the
        // return at the end. In 16 and 17 the second sweep shares the time of the second blow,
        // 1.08 and 1.26.
        case 43:
            if (bite) {
                if (Rand_Below(2) == 0) {
                    attack = 2, p.hit = 0.23f, p.swing = 0.13f, p.second = 0.4f, p.secondSwing = 0.3f;
                } else {
                    attack = 15, p.hit = 0.4f, p.swing = 0.3f, p.second = 0.53f, p.secondSwing = 0.43f;
                }
                p.hold = 1.5f;
            } else if (Rand_Below(3) == 0) {
                attack = 8, p.hit = 0.13f, p.swing = 0.03f, p.second = 0.5f, p.secondSwing = 0.4f, p.hold = 1.5f;
            } else if (Rand_Below(2) == 0) {
                attack = 16, p.hit = 0.5f, p.swing = 0.4f;
                p.sweepMode = 1, p.sweepTime = 0.5f, p.sweepA = 0, p.sweepB = 1023, p.sweepSpread = 0.58f;
                p.second = 1.08f, p.secondSwing = 0.98f;
                p.sweep2 = true, p.sweep2Time = 1.08f, p.sweep2A = 0, p.sweep2B = 1023, p.sweep2Spread = 0.58f;
                p.hold = 3.0f;
            } else {
                attack = 17, p.hit = 0.33f, p.swing = 0.23f;
                p.sweepMode = 2, p.sweepTime = 0.43f, p.sweepA = 0, p.sweepB = 1023, p.sweepSpread = 0.83f;
                p.second = 1.26f, p.secondSwing = 1.16f;
                p.sweep2 = true, p.sweep2Time = 1.26f, p.sweep2A = 0, p.sweep2B = 1023, p.sweep2Spread = 0.83f;
                p.hold = 4.0f;
            }
            return attack;
        case 44:
            attack = itemId == 365 ? Pick({15, 16}) : Pick({5, 12});
            break;
        case 45:
        case 154:
            attack = Pick({10, 12});
            break;
        case 46:
        case 147:
        case 148:
            attack = Pick({21, 27});
            break;
        case 48:
            // One opening in seven is the single attack 16. Otherwise the grip decides which two
            // chains can open; once open, a chain runs on by its code without another look at the
            // grip.
            if (Rand_Below(7) == 5)
                attack = 16;
            else if (weapon.gripStyle == 0)
                attack = Pick({27, 21});
            else
                attack = Pick({12, 5});
            break;
        case 51:
            attack = Pick({5, 12});
            break;
        case 52:
            attack = 12;
            break;
        case 59:
            attack = Pick({2, 15, 16});
            break;
        case 61:
            p.hit = 1.73f, p.swing = 1.63f, p.hold = 2.8f;
            return 16;
        case 67:
            HumanoidTiming(p, 15, 1);
            p.second = p.hit + 0.5f, p.secondSwing = p.second - 0.1f;
            return 15;
        case 68:
            p.hit = 0.4f, p.swing = 0.3f;
            return 0;
        case 69:
        case 72:
        case 74:
            attack = Pick({10, 12, 21});
            break;
        case 70:
            if (m.monsterNumber == 797 || (m.liquidFlags & LIQF_FLYING))
                attack = 12;
            else
                attack = TargetDistance(row, target) < 1720.0f ? 8 : 2;
            break;
        case 73:
            attack = Airborne(m) ? 9 : Pick({12, 21});
            break;
        case 77:
            // Kind 77 walks through 47, 48, 49 and 50: ActionCodeOf leaves 31, 32 and 33 after the
            // first three and 0 after 50, so the default case starts over. HumanoidTiming is kept
            // out because it would replace the action codes 111 to 114 with 10 or a random draw.
            switch (combo) {
                case 31:
                    p.actionCode = 112, p.hit = 0.13f, p.swing = 0.03f, p.comboDelay = 300, p.comboWindow = 400;
                    p.hold = 0.35f;
                    attack = 48;
                    break;
                case 32:
                    p.actionCode = 113, p.hit = 0.23f, p.swing = 0.13f, p.comboDelay = 650, p.comboWindow = 400;
                    p.hold = 0.7f;
                    attack = 49;
                    break;
                case 33:
                    p.actionCode = 114, p.hit = 0.46f, p.swing = 0.36f, p.comboDelay = 0, p.comboWindow = 0;
                    p.hold = 1.6f;
                    attack = 50;
                    break;
                default:
                    p.actionCode = 111, p.hit = 0.43f, p.swing = 0.33f, p.comboDelay = 800, p.comboWindow = 400;
                    p.hold = 0.85f;
                    attack = 47;
                    break;
            }
            p.soundA = 470 + static_cast<int>(Rand_Below(4));
            return attack;
        case 79:
            attack = Pick({5, 15, 16, 17});
            break;
        case 83:
            attack = Pick({10, 12, 15});
            break;
        case 85:
        case 156:
        case 157:
            attack = Pick({12, 21});
            break;
        case 87:
        case 88:
        case 89:
        case 90:
            p.hit = 0.45f, p.swing = 0.35f, p.hold = 1.2f;
            return 2;
        default:
            attack = 0;
            break;
    }
    // The style is fixed at 1 here. What a case set before its break lasts only if the table
    // leaves it alone: the 1.8 hold of kinds 29 and 50 survives because attack 2 writes just hit
    // and swing.
    HumanoidTiming(p, attack, 1);
    return attack;
}
