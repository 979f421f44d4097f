// The voices of the hurt and the dying: hero cries by race and sex, monster sound cues.
#include "characters/pc_record.h"
#include "creatures/damage.h"
#include "creatures/damage_local.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "shell/random.h"

// Picks and plays the cries of creature rows. Hero cries are computed from race and sex as sound
// numbers, while monster cues draw one of up to three ids from the creature's sound record, with 0
// meaning silence.
void PlayPCVoice(int pcRow, int hurt) {
    if (pcRow < 0 || pcRow >= kPartyRows || !Monster[pcRow].inUse) return;
    const PCRecord& pc = gPCData[pcRow];
    int sound;
    // For race 2 and sex 1 the death cry is 640; a hurt cry is 663 to 665 one time in three,
    // otherwise 715 to 717.
    if (!hurt)
        sound = 630 + 4 * pc.race + 2 * pc.sex;
    else if (Rand_Below(3) == 0)
        sound = 660 + 3 * pc.sex + static_cast<int>(Rand_Below(3));
    else
        sound = 700 + 3 * (pc.sex + 2 * pc.race) + static_cast<int>(Rand_Below(3));
    PlaySoundOnRow(sound, pcRow);
}

int GetMonsterSoundId(int row, int slot) {
    if (!Monster_RowInTable(row) || slot < 0 || slot >= kMonSoundCues) return 0;
    const MonRec* rec = Monster[row].rec;
    if (!rec || !rec->sound) return 0;
    const MonSoundCue& cue = rec->sound->cues[slot];
    const int count = cue.count < 3 ? cue.count : 3;
    if (count <= 0) return 0;
    return cue.soundIds[Rand_Below(static_cast<uint32_t>(count))];
}

void PlayMonsterSound(int row, int slot) {
    const int sound = GetMonsterSoundId(row, slot);
    if (sound != 0) PlaySoundOnRow(sound, row);
}
