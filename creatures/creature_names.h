// The display name of a creature row.
#pragma once

// The party member's name for rows 0..7, else the monster record's name, else a default
// text; never null.
const char* GetMonsterName(int row);
