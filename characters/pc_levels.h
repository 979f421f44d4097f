// The level curve of a hero: experience to level, the grants of each level gained, the class
// spells a level opens and the relic boon.
#pragma once

#include <cstdint>

struct PCRecord;

// A game text with a number and a word put in: the first %d takes `number`, the first %s
// `word`, "%%" is a percent sign, and any other % sequence stays as written. The text comes
// from a file, so it is never used as a format of its own.
void Character_FormatText(const char* text, int number, const char* word, char* out, int outBytes);
// The same with several words: the first %d takes `number`, each %s in turn the next of the
// `wordCount` words (a %s past the last word stays as written).
void Character_FormatTextWords(const char* text, int number, const char* const* words, int wordCount, char* out,
                               int outBytes);

// Total experience needed to reach `level` (0 for level 1 and below). There is no highest
// level; from level 25 each level costs 1,022,000 more.
int64_t PC_XPForLevel(int level);
// The highest level whose total the record's experience reaches (1 below 1000).
int PC_LevelFromXP(const PCRecord& pc);

// Applies every level party row `row` gained since its stored level: the level-up effect
// and sound once, then per level (lowest first) 3 skill and 3 attribute points, three
// status lines and the level's class spells; then the pools are refilled and the level sent.
// Run once per tick for each party hero whose creature is in use; nothing otherwise.
void PC_CheckLevelUp(int row);
// Gives party row `row` the spell items of its class school that `level` opens and that it
// does not carry yet. Nothing for a class outside 1..4.
void PC_LearnClassSpells(int row, int level);
// One more relic boon for the hero of party row `row`: the effect, the sound and the boon
// message to the hero's owner (count x 25,000 tally and 3 to every attribute below 5 boons,
// nothing from the fifth on).
void PC_AddRelicBoon(PCRecord* pc, int row);
// The owner's side of a relic boon: stores the count and, unless it is 5 or either amount is
// 0, adds `tally` to the experience tally and `attributes` to every attribute, then
// recomputes the hero.
void PC_ApplyRelicBoon(int row, int count, int tally, int attributes);
