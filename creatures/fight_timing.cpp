// The timing of the attacks: the humanoid table by attack number and weapon style, and the
// action table of animation codes and combo continuations.
#include "creatures/fight_local.h"

namespace {

bool In(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

void Times(AttackPlan& p, float hit, float swing) {
    p.hit = hit;
    p.swing = swing;
}
// Zeros differ from the default -1: they are values meant for the row, while -1 leaves the row's
// own. Closing steps such as 7, 11 and 14 pass 0, 0.
void Combo(AttackPlan& p, int delay, int window) {
    p.comboDelay = delay;
    p.comboWindow = window;
}
void Second(AttackPlan& p, float hit, float swing, bool offHand) {
    p.second = hit;
    p.secondSwing = swing;
    p.offHandSecond = offHand;
}
void Sweep(AttackPlan& p, int mode, float time, int a, int b, float spread) {
    p.sweepMode = mode;
    p.sweepTime = time;
    p.sweepA = a;
    p.sweepB = b;
    p.sweepSpread = spread;
}
void Sweep2(AttackPlan& p, float time, int a, int b, float spread, bool offHand) {
    p.sweep2 = true;
    p.sweep2Time = time;
    p.sweep2A = a;
    p.sweep2B = b;
    p.sweep2Spread = spread;
    p.offHandSweep2 = offHand;
}

// The three-step swings 21, 22, 27, 28 and their like, by style: {style, hit, swing, delay,
// window, off-hand second hit (0 none)}.
struct StyleRow {
    int style;
    // A hit of 0 keeps the times set before the rows were applied, and a negative delay would keep
    // the combo values. A delay of 0 is applied.
    float hit, swing;
    int delay, window;
    float offHand;
};

// The first matching row wins, and a style without a row keeps what the case set, so the base
// times have to be written before this call. A row for style 3 serves style 4 too: attack 21 with
// style 4 gets hit 0.3, swing 0.2, delay 800, window 300 and an off-hand blow at 0.73 whose swing
// is at 0.63.
void ApplyStyleRows(AttackPlan& p, int style, std::initializer_list<StyleRow> rows) {
    for (const StyleRow& r : rows) {
        const bool match = r.style == style || (r.style == 3 && style == 4);
        if (!match) continue;
        if (r.hit > 0) Times(p, r.hit, r.swing);
        if (r.delay >= 0) Combo(p, r.delay, r.window);
        if (r.offHand > 0) Second(p, r.offHand, r.offHand - 0.1f, true);
        return;
    }
}

}  // namespace

// A case writes its base times first, then lets some styles overwrite them. Fields it doesn't name
// keep what the plan held, but anything a caller derives from p.hit must come after this call.
// ActionCodeOf returns p.actionCode for attacks 47 to 58, so this has to run before it unless the
// caller sets the code itself, as kind 77 does.
void HumanoidTiming(AttackPlan& p, int attack, int style) {
    switch (attack) {
        case 0:
        case 2:
            Times(p, 0.35f, 0.25f);
            break;
        case 1:
            Times(p, 0.525f, 0.45f);
            // Style 4 isn't matched here, unlike in ApplyStyleRows, so it keeps the single blow at
            // 0.525. The second blow is marked off-hand for style 3 but not for style 6.
            if (style == 3) {
                Times(p, 0.4f, 0.325f);
                Second(p, 0.9f, 0.825f, true);
            } else if (style == 6) {
                Times(p, 0.2f, 0.1f);
                Second(p, 0.53f, 0.43f, false);
            }
            break;
        case 3:
            Times(p, 0.45f, 0.25f);
            break;
        case 4:
            Times(p, 0.4f, 0.3f);
            break;
        case 5:
            Times(p, 0.43f, 0.33f), Combo(p, 400, 400);
            break;
        case 6:
        case 25:
            Times(p, 0.36f, 0.26f), Combo(p, 400, 400);
            break;
        case 7:
            Times(p, 0.36f, 0.26f), Combo(p, 0, 0);
            break;
        case 8:
        case 9:
            Times(p, 0.3f, 0.2f);
            break;
        case 10:
            // The delay varies from 600 to 699 and is drawn anew on each call.
            Times(p, 0.45f, 0.35f), Combo(p, 600 + static_cast<int>(Rand_Below(100)), 200);
            break;
        case 11:
            Times(p, 0.25f, 0.15f), Combo(p, 0, 0);
            break;
        case 12:
            Times(p, 0.4f, 0.3f), Combo(p, 400, 500);
            break;
        case 13:
            Times(p, 0.4f, 0.3f), Combo(p, 400, 400);
            break;
        case 14:
            Times(p, 0.33f, 0.23f), Combo(p, 0, 0);
            break;
        case 15:
        case 16:
            Times(p, 0.95f, 0.85f);
            break;
        case 17:
            Times(p, 0.45f, 0.35f);
            break;
        case 18:
        case 19:
        case 20:
            Times(p, 0.5f, 0.4f);
            break;
        case 21:
            Times(p, 0.43f, 0.33f), Combo(p, 400, 400);
            // Style 1 has no row in this or the later style tables, so it gets the base times.
            ApplyStyleRows(p, style,
                           {{0, 0.65f, 0.55f, 800, 300, 0}, {3, 0.3f, 0.2f, 800, 300, 0.73f},
                            {2, 0.5f, 0.4f, 750, 350, 0}, {5, 0.66f, 0.56f, 700, 400, 0}});
            break;
        case 22:
            Times(p, 0.36f, 0.26f), Combo(p, 400, 400);
            // The delay and window of 0 for style 0 do replace the 400, 400 above, since only a
            // negative delay is skipped.
            ApplyStyleRows(p, style,
                           {{0, 0.5f, 0.4f, 0, 0, 0}, {3, 0.2f, 0.1f, 650, 300, 0.5f}, {2, 0.3f, 0.2f, 500, 400, 0},
                            {5, 0.76f, 0.66f, 700, 400, 0}});
            break;
        case 23:
            Times(p, 0.33f, 0.23f), Combo(p, 500, 400);
            ApplyStyleRows(p, style,
                           {{3, 0.36f, 0.26f, 400, 300, 0.4f}, {2, 0.36f, 0.26f, 500, 400, 0},
                            {5, 0.66f, 0.56f, 800, 400, 0}});
            break;
        case 24:
            Times(p, 0.36f, 0.26f), Combo(p, 400, 400);
            // Style 2 changes only the combo values here: its hit of 0 keeps 0.36 and 0.26.
            ApplyStyleRows(p, style, {{2, 0, 0, 500, 400, 0}, {5, 0.53f, 0.43f, 600, 400, 0}});
            break;
        case 26:
            Times(p, 0.35f, 0.25f), Combo(p, 0, 0);
            if (style == 1) {
                Times(p, 0.95f, 0.85f);
                p.hold = 1.4f;
            } else if (style == 3 || style == 4) {
                Times(p, 0.73f, 0.63f);
                Sweep(p, 2, 1.1f, 0, 256, 0.16f);
                // The off-hand blow is at 0.76, while the swing time of 1.0 lies 0.1 ahead of the
                // two sweeps at 1.1.
                Second(p, 0.76f, 1.0f, true);
                Sweep2(p, 1.1f, 1024, 768, 0.16f, false);
                p.glow[0] = p.glow[1] = 0.8f;
                p.hold = 1.8f;
            } else if (style == 2) {
                Times(p, 0.73f, 0.63f);
                Second(p, 1.66f, 1.56f, false);
                p.glow[0] = 1.25f;
                p.hold = 2.2f;
            } else if (style == 5) {
                Times(p, 1.4f, 1.3f);
                p.hold = 2.5f;
            }
            break;
        case 27:
            Times(p, 0.4f, 0.3f), Combo(p, 550, 400);
            ApplyStyleRows(p, style,
                           {{0, 0.65f, 0.55f, 800, 300, 0}, {3, 0.33f, 0.23f, 800, 300, 0.66f},
                            {2, 0.46f, 0.36f, 750, 400, 0}, {5, 0.66f, 0.56f, 700, 400, 0}});
            break;
        case 28:
            Times(p, 0.4f, 0.3f), Combo(p, 550, 400);
            ApplyStyleRows(p, style,
                           {{0, 0.5f, 0.4f, 0, 0, 0}, {3, 0.23f, 0.13f, 600, 300, 0.36f},
                            {2, 0.3f, 0.2f, 500, 400, 0}, {5, 0.36f, 0.26f, 400, 400, 0}});
            break;
        case 29:
            Times(p, 0.4f, 0.3f), Combo(p, 550, 400);
            ApplyStyleRows(p, style,
                           {{3, 0.16f, 0.06f, 450, 300, 0.33f}, {2, 0.2f, 0.1f, 350, 400, 0},
                            {5, 0.63f, 0.53f, 500, 400, 0}});
            break;
        case 30:
            Times(p, 0.33f, 0.23f), Combo(p, 400, 400);
            ApplyStyleRows(p, style, {{2, 0.16f, 0.06f, 300, 400, 0}});
            break;
        case 31:
            Times(p, 0.33f, 0.23f), Combo(p, 400, 400);
            break;
        case 32:
            Times(p, 0.35f, 0.25f), Combo(p, 0, 0);
            if (style == 1) {
                Times(p, 0.76f, 0.66f);
                Sweep(p, 1, 0.33f, 1023, 0, 0.43f);
                p.hold = 1.6f;
            } else if (style == 3 || style == 4) {
                // Only the swing moves. The hit stays at 0.35, but sweep mode 1 makes this a sweep
                // without a main hit.
                p.swing = 0.41f;
                Sweep(p, 1, 0.3f, 1023, 0, 0.53f);
                Sweep2(p, 0.16f, 1023, 0, 0.36f, true);
                // Set directly instead of through Second, so p.second stays as it was and no
                // second blow is added. The time lies 0.1 before the off-hand sweep at 0.16.
                p.secondSwing = 0.06f;
                p.glow[0] = p.glow[1] = 0.8f;
                p.hold = 1.5f;
            } else if (style == 2) {
                p.swing = 0.23f;
                Sweep(p, 1, 0.23f, 1023, 256, 0.33f);
                Second(p, 0.96f, 0.86f, false);
                p.glow[0] = 0.8f;
                p.hold = 1.5f;
            } else if (style == 5) {
                // Both swings of this style lie 0.1 before their sweeps: 0.53 for the one at 0.63
                // and 1.33 for the one at 1.43. Here too p.second isn't set.
                p.swing = 0.53f;
                Sweep(p, 1, 0.63f, 768, 1280, 0.23f);
                Sweep2(p, 1.43f, 1280, 768, 0.16f, false);
                p.secondSwing = 1.33f;
                p.glow[0] = 1.25f;
                p.hold = 2.5f;
            }
            break;
        case 43:
            Times(p, 0.5f, 0.4f), Combo(p, 0, 0);
            p.hold = 1.3f;
            break;
        case 44:
        case 45:
            Times(p, 0.76f, 0.66f), Combo(p, 0, 0);
            // Attack 44 goes from 256 up to 1279 and attack 45 from 1792 down to 769: the same
            // span of 1023 in opposite directions.
            Sweep(p, 1, 1.03f, attack == 44 ? 256 : 1792, attack == 44 ? 1279 : 769, 0.36f);
            p.secondSwing = 0.93f;
            p.hold = 1.7f;
            break;
        case 46:
            Times(p, 0.35f, 0.25f), Combo(p, 0, 0);
            p.hold = 1.7f;
            break;
        case 47:
        case 49:
        case 51:
        case 53:
        case 55:
        case 57:
            Times(p, 0.2f, 0.1f), Combo(p, 600, 350);
            Second(p, 0.53f, 0.43f, false);
            p.actionCode = 10;
            break;
        case 48:
        case 50: {
            // One draw picks the action code, and the times, window and hold follow from it, so a
            // new code needs its own branch. Codes 111 and 112 have one blow, 113 has a second at
            // 0.76.
            const int kick = 111 + static_cast<int>(Rand_Below(3));
            p.actionCode = kick;
            if (kick == 111) {
                Times(p, 0.33f, 0.23f), Combo(p, 500, 350);
                p.hold = 0.66f;
            } else if (kick == 112) {
                Times(p, 0.3f, 0.2f), Combo(p, 600, 350);
                p.hold = 0.76f;
            } else {
                Times(p, 0.43f, 0.33f), Combo(p, 900, 350);
                Second(p, 0.76f, 0.66f, false);
                p.hold = 1.06f;
            }
            break;
        }
        case 52:
        case 54:
        case 56:
        case 58:
            Times(p, 0.2f, 0.1f), Combo(p, 1350, 350);
            p.actionCode = attack <= 54 ? 114 : 115;
            Second(p, 1.03f, 0.93f, false);
            p.hold = 1.46f;
            break;
        case 59:
            Times(p, 0.23f, 0.13f);
            break;
        default:
            // These times equal the plan's defaults, so they matter only for a plan already
            // changed. A number that is in no case and not in this list leaves the plan as it is.
            if (In(attack, {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 60, 61})) Times(p, 0.35f, 0.25f);
            break;
    }
    // The two sounds are drawn separately from 470 to 473 and can be the same. The odd attacks 47
    // to 57 aren't listed, so their -2 keeps the sounds already drawn.
    if (In(attack, {48, 50, 52, 54, 56, 58})) {
        p.soundA = 470 + static_cast<int>(Rand_Below(4));
        p.soundB = 470 + static_cast<int>(Rand_Below(4));
    }
}

// The code left here comes back as `combo` for the next attack, where MonsterAttack looks it up
// through Continue. 0 closes a chain, while -1 says that the attack sets no code. The kind decides
// whether some chains get an extra last step.
int ActionCodeOf(int attack, int kind, const AttackPlan& p, int* nextCombo) {
    *nextCombo = -1;  // -1: no combo code set
    switch (attack) {
        case 0:
            return 10;
        case 1:
        case 2:
        case 3:
            return 25 + attack;
        case 4:
            return 40;
        case 5:
            *nextCombo = 1;
            return 64;
        case 6:
            *nextCombo = 2;
            return 65;
        case 7:
            *nextCombo = kind == 48 ? 3 : 0;
            // Only kind 48 leaves 3, which Continue turns into attack 60. For the other kinds the
            // chain ends with this attack.
            return 66;
        case 8:
            return 67;
        case 9:
            return 70;
        case 10:
            *nextCombo = 21;
            return 71;
        case 11:
            *nextCombo = 0;
            return 72;
        case 12:
            *nextCombo = 11;
            return 73;
        case 13:
            *nextCombo = kind == 83 ? 0 : 12;
            // Kind 83 stops after 13; for the others code 12 leads on to 14.
            return 74;
        case 14:
            *nextCombo = kind == 48 ? 13 : 0;
            return 75;
        case 15:
            return 41;
        case 16:
            return 79;
        case 17:
            return 82;
        case 18:
            return 84;
        case 19:
            return 96;
        case 20:
            return 95;
        case 21:
        case 22:
        case 23:
            *nextCombo = 61 + attack - 21;
            return 101 + attack - 21;
        case 24:
            *nextCombo = In(kind, {46, 69, 73, 85, 147, 148, 156, 157}) ? 0 : 64;
            // The listed kinds end their chain here. Others get 64, but Continue lets only kind 48
            // go on from it to 26, so kinds 72 and 74, which run this chain too, open a new
            // attack.
            return 104;
        case 25:
            *nextCombo = 65;
            return 105;
        case 26:
            *nextCombo = 0;
            return 121;
        case 27:
        case 28:
        case 29:
            *nextCombo = 71 + attack - 27;
            return 106 + attack - 27;
        case 30:
            *nextCombo = In(kind, {46, 147, 148}) ? 0 : 74;
            // The same split as for 24: code 74 leads to attack 32, and only for kind 48.
            return 109;
        case 31:
            *nextCombo = 75;
            return 110;
        case 32:
            *nextCombo = 0;
            return 122;
        case 43:
        case 44:
        case 45:
        case 46:
            *nextCombo = 0;
            return 134 + attack - 43;
        case 47:
        case 48:
        case 49:
        case 50:
            *nextCombo = 31 + attack - 47;
            // Attack 50 gives 34. Kind 77 gets 0 instead, so its next attack is 47 again.
            if (*nextCombo == 34 && kind == 77) *nextCombo = 0;
            return p.actionCode;
        case 51:
        case 52:
        case 53:
        case 54:
            *nextCombo = 41 + attack - 51;
            return p.actionCode;
        case 55:
        case 56:
        case 57:
        case 58:
            *nextCombo = 51 + attack - 55;
            return p.actionCode;
        case 59:
            return 160;
        case 60:
        case 61:
            *nextCombo = 0;
            return 123 + attack - 60;
        default:
            // Attacks 33 to 42 have times in HumanoidTiming but no action code, so they end here
            // with the combo code still -1.
            return -1;
    }
}
