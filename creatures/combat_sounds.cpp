// The combat sound table and the pickers that draw from it.
#include "creatures/combat_sounds.h"

#include "creatures/monster_data.h"
#include "shell/random.h"
#include "shell/service_calls.h"

// clang-format off
const int16_t CombatSoundTable[kCombatSounds] = {
    415, 416, 417, 418, 419, 420, 421, 422, 421, 422, 423, 424, 423, 424,
    425, 426, 427, 428, 429, 430, 431, 432, 431, 432, 433, 434, 433, 434,
    435, 436, 437, 438, 439, 440, 441, 442, 443, 444, 434, 445, 434, 445,
    446, 448, 427, 428, 429, 430, 431, 432, 431, 432, 433, 434, 433, 434,
    449, 450, 417, 418, 419, 420, 421, 422, 421, 422, 423, 424, 423, 424,
    434, 445, 452, 453, 454, 455, 456, 457, 458, 459, 434, 445, 434, 445,
    478, 479, 478, 479, 478, 479, 478, 479, 478, 479, 478, 479, 478, 479,
    460, 461, 462, 463, 464, 465,  -1,  -1,  -1,  -1, 464, 465,  -1,  -1,
    466, 467, 468, 469, 470, 471, 472, 473, 474, 475, 476, 477, 474, 475,
    476, 477, 470, 471, 472, 473,  -1,  -1,  -1,  -1, 493, 494, 493, 494,
    485, 486, 421, 422, 421, 422, 478, 479, 487, 488, 431, 432, 431, 432,
    478, 479, 489, 490, 441, 442, 443, 444, 478, 479, 487, 488, 431, 432,
    431, 432, 478, 479, 485, 486, 421, 422, 421, 422, 478, 479, 491, 492,
    456, 457, 458, 459, 478, 479, 478, 479, 478, 479, 478, 479, 478, 479,
};
// clang-format on

namespace {
// Row r starts at entry 14 x r, so the 196 entries allow rows 0 to 13.
constexpr int kRowLength = 14;

// The top bit of the next generator state.
int RandomBit() { return static_cast<int>(Rand_Below(2)); }
}  // namespace

// Only the first two columns of a row can come up. Row 2 gives entry 28 or 29, which are ids 435
// and 436. The row is used as an index directly, so callers must keep it between 0 and 13.
int PickCombatSound(int tableRow) { return CombatSoundTable[kRowLength * tableRow + RandomBit()]; }

// Heavier damage moves towards row 0. Up to 2 uses row 2, 3 to 5 splits evenly between rows 1 and
// 2, 6 to 14 between rows 0 and 1, and 15 or more uses row 0. Damage 4 with a set bit picks row 1,
// so id 425 or 426. The middle bands draw two random bits and the outer ones a single bit, which
// matters to anything that depends on the generator's sequence.
int PickHurtSoundId(int damage) {
    int c;
    if (damage <= 2)
        c = 2;
    else if (damage <= 5)
        c = RandomBit() ? 1 : 2;
    else if (damage <= 14)
        c = RandomBit() ? 1 : 0;
    else
        c = 0;
    return PickCombatSound(c);
}

// Least forms until the weapon sets and body classes are read: each call is noted.
int GetHitSoundColumn(int target) {
    ServiceCall_Note("GetHitSoundColumn(%d)", target);
    return 1;
}

int PickSwingSoundId(int row) {
    ServiceCall_Note("PickSwingSoundId(%d)", row);
    return CombatSoundTable[112 + 4];
}

int PickBlockSoundId(int defender, int attackClass) {
    ServiceCall_Note("PickBlockSoundId(%d, %d)", defender, attackClass);
    return -1;
}
