// The display name of a creature row.
#pragma once

// The party member's name for rows 0..7, else the monster record's name, else a default
// text; never null.
const char* GetMonsterName(int row);
// Copies the name of monster number `monsterNumber` (its cached record, else the default
// creature name) into `buffer` of `bufferBytes`; returns the length copied with the
// terminator.
int CopyMonsterNameByNumber(int monsterNumber, char* buffer, int bufferBytes);
