// The small operations of the monster AI: flight, spinning, sound-cue cooldowns and the
// speed factor of the movement states.
#include "creatures/monster_ai.h"

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "shell/frame_clock.h"
#include "shell/random.h"

// Gives the monster AI small operations on one row, and each that takes a row ignores one outside
// the table. Flight is a single bit among the liquid flags. Sound cooldowns live in the sound data
// of the row's record: ResetMonsterSoundCue starts one and TickMonsterSoundCue runs it down by the
// frame's time.
void StartMonsterFlying(int row) {
    if (Monster_RowInTable(row)) Monster[row].liquidFlags |= LIQF_FLYING;
}

void StopMonsterFlying(int row) {
    if (Monster_RowInTable(row)) Monster[row].liquidFlags &= static_cast<uint16_t>(~LIQF_FLYING);
}

void SpinMonster(int row) {
    // Scaled by frame time, so the turning speed does not depend on the frame rate.
    if (Monster_RowInTable(row)) Monster[row].angles[1] += 512.0f * gFrameSec;
}

namespace {

// Gives null for a bad row or cue and for a record without sounds, so callers must test it.
MonSoundCue* SoundCue(int row, int cue) {
    if (!Monster_RowInTable(row) || cue < 0 || cue >= kMonSoundCues) return nullptr;
    const MonRec* rec = Monster[row].rec;
    return rec && rec->sound ? &rec->sound->cues[cue] : nullptr;
}

}  // namespace

void TickMonsterSoundCue(int row, int cue) {
    MonSoundCue* c = SoundCue(row, cue);
    if (!c || c->cooldown <= 0) return;
    c->cooldown = static_cast<int16_t>(c->cooldown > gFrameMs ? c->cooldown - gFrameMs : 0);
}

void ResetMonsterSoundCue(int row, int cue) {
    if (row < kPartyRows) return;
    MonSoundCue* c = SoundCue(row, cue);
    if (!c) return;
    // Delay 5 gives 5000 plus 0 to 4999. The d > 0 test keeps zero or negative delays out of the
    // random call, and the cap of 32767 fits the 16-bit field, so delays from 33 up all end there.
    const int32_t d = c->delay * 1000;
    const int32_t cooldown = d + (d > 0 ? static_cast<int32_t>(Rand_Below(static_cast<uint32_t>(d))) : 0);
    c->cooldown = static_cast<int16_t>(cooldown > 32767 ? 32767 : cooldown);
}

float MonsterMoveStateFactor(int moveState, int modelKind) {
    switch (moveState) {
        case MOVE_AIRBORNE:
            return modelKind == 73 ? 7.0f : 4.0f;
        case MOVE_RUN:
            return modelKind == 73 ? 3.0f : 1.75f;
        case MOVE_SIDESTEP_A:
        case MOVE_SIDESTEP_B:
            return 1.25f;
        default:
            return 1.0f;
    }
}
