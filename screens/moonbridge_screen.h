// The moonbridge travel page: a party at one of the six moonbridge gates enters a
// combination of three runes and travels to the gate those runes name, when the player
// character knows it. The journey is a beam rising from the gate for three seconds; the
// host's moonbridge lock is released whenever the page closes.
#pragma once

#include <cstdint>

constexpr int kMoonbridgeDests = 6;
constexpr int kMoonRunes = 9;    // runes 0..8
constexpr int kMoonSlots = 3;    // runes of a combination
constexpr int kMoonKeyDest = 5;  // the destination a carried key makes known
constexpr int32_t kMoonJourneyMs = 3000;
constexpr int32_t kMoonSoundAtMs = 1000;  // the arrival sound plays when less remains

struct MoonbridgeDest {
    int32_t spoke;
    int32_t entry;       // second teleport value passed with the spoke
    int32_t lockSwitch;  // switch of spoke 0 that closes the destination when set (0 none)
    int32_t gateTag;     // world tag of the gate object
    int16_t runes[kMoonSlots];
    int16_t keyItem;  // carried, it makes the destination known (0 none)
    float point[3];   // the gate's position in units of 1,024 world units
};
static_assert(sizeof(MoonbridgeDest) == 36);

extern const MoonbridgeDest gMoonbridgeDest[kMoonbridgeDests];

// Rune flags.
constexpr int16_t MOONRUNE_KNOWN = 1;   // belongs to a known destination
constexpr int16_t MOONRUNE_PLACED = 2;  // placed in a slot
extern int16_t gMoonRunes[kMoonRunes];

// Mouse field codes of the page.
constexpr int32_t kMoonFieldRune = 0x40000;             // + rune
constexpr int32_t kMoonFieldButton = 0x400000 + 0xA00;  // + 0 travel, 1 clear, 2 close
constexpr int32_t kMoonFieldArrow = 0x10000;            // + 0 previous, 1 next
constexpr int32_t kMoonFieldClose = 0x408A00;

// The page's state while it is open.
struct MoonbridgePage {
    int row;
    int32_t gate;  // the used gate's object tag
    int here;      // the destination the party stands at
    int shown;     // the destination the page shows
    int known;     // known destination bits
    int placedCount;
    int placed[kMoonSlots];
    int32_t countdown;  // ms of the journey left
    int phase;          // 0 not travelling, 1 the beam, 2 its sound played
    int arrived;        // the journey ran to its end
    int done;
    int32_t hover;  // the field pointed at, lit on the next draw
    float beamTop[3];
};
extern MoonbridgePage gMoonbridgePage;

// Runs the page for party row `row` at gate `gateTag` with the further known bits `extraBits`;
// returns 1.
int Moonbridge_Run(int row, int32_t gateTag, int32_t extraBits);
// The destination whose spoke is `spoke` and whose gate is the object of `gateTag`, or -1.
int Moonbridge_FindGate(int32_t gateTag, int spoke);
// The destination with exactly these runes in this order; -2 when its lock switch is set, -1
// when none has them.
int Moonbridge_FindByRunes(int rune1, int rune2, int rune3);
// The next destination from `current` in the direction of `step` whose bit is set in
// `known`; `current` when there is no other.
int Moonbridge_NextKnown(int current, int step, int known);
void Moonbridge_Draw(int shown, int placedCount, const int* placed);
// One step of the journey (the level frame calls it too: without a journey it does nothing).
void Moonbridge_Update(int row);

// The steps of the page, for its loop and for tests.
// Opens the page's state: the gate's destination, the destinations learned by using it and
// by carrying the key, and the runes they make known.
void Moonbridge_Open(int row, int32_t gateTag, int32_t extraBits);
// A click on the field of `code`.
void Moonbridge_Click(int32_t code);
// Where the journey leads, once it ran to its end; then the lock is released.
void Moonbridge_Close();
