// Shared inside the fight operation: the plan of one attack and its tables.
#pragma once

#include <initializer_list>

#include "shell/random.h"

// Every time and extra of one attack, before the haste scale.
struct AttackPlan {
    float hit = 0.35f, swing = 0.25f;
    int comboDelay = -1, comboWindow = -1;  // -1 leaves the row's values
    float second = 0, secondSwing = 0;      // second blow (0 none)
    bool offHandSecond = false;
    int sweepMode = 0;  // 0 none, 1 sweep only, 2 main hit and sweep
    float sweepTime = 0;
    int sweepA = 0, sweepB = 0;
    float sweepSpread = 0;
    bool sweep2 = false;
    float sweep2Time = 0;
    int sweep2A = 0, sweep2B = 0;
    float sweep2Spread = 0;
    bool offHandSweep2 = false;
    float thirdSwing = 0;
    float glow[2] = {0.25f, 0.25f};
    float hold = 0;
    int actionCode = 10;  // the code of attacks 47 to 58
    int soundA = -2, soundB = -2;  // -2: keep the drawn swing sounds
    int cry = -1;                  // -1: keep the drawn attack cry
};

// The humanoid timing of `attack` with weapon style `style` (PCs and humanoid monsters).
void HumanoidTiming(AttackPlan& p, int attack, int style);
// The animation action code of an attack (-1 none) and the combo code it leaves (-1: none
// set, the row's code stays cleared).
int ActionCodeOf(int attack, int kind, const AttackPlan& p, int* nextCombo);
// The attack of a monster that is neither a party row nor humanoid; -1 chooses none.
int MonsterAttack(int row, int target, int combo, int itemId, AttackPlan& p);
