// Spell casting: the per-spell launch plans, the casts they schedule (at once, as a delayed
// spell-effect event or as a travelling visual), the target corrections and the two costs a
// hero pays before casting (mana and, for the third school, a reagent). Single player or
// host only, inside the creature update.
#pragma once

#include <cstdint>

constexpr int kNoSpellRow = 0xFFFF;        // spell row of a visual that carries no spell
constexpr int kSpellReagentRows = 23;      // spells that use up a reagent
constexpr int kHostileSpellRange = 24576;  // search range of a hero's hostile spell target

// One row of the reagent table: the spell, its spell item, the reagent subtype it needs and
// the percent chance that a cast uses one up.
struct SpellReagent {
    int16_t spellId;
    int16_t itemId;
    int16_t reagentSubtype;
    int16_t chance;
};
// The reagent rows, then a row whose spell id is -1.
extern const SpellReagent gSpellReagents[kSpellReagentRows + 1];

// Schedules or applies one cast from `caster` (-1: no caster row) at `target`. With a visual
// kind other than 0 a launch event sends the travelling visual (carrying `spellRow`, or
// nothing with kNoSpellRow) after `delay` seconds; with kind 0 the spell applies after the
// delay through a spell-effect event, or at once. `aim` turns the visual's aim (angle units),
// `launch` names its start point on the caster (0x40000000 + key or bone; 0 or -1: none),
// `sound` (or -1) plays from the caster with the cast, and a `hold` above 0 makes the events
// wait for the caster's hold time (hold 1 also sets it to the delay).
void CastSpellAt(int caster, int target, int visual, int spellRow, float delay, float aim, int sound, int launch,
                 int hold);
// Fires a due launch event (type 2 from a monster, 3 from a hero): starts the travelling
// visual of the parameter's high half from the caster towards `target` (a hero's -1: its
// current target; no target: straight ahead), carrying the spell row of the low half.
void LaunchCastVisual(int type, int source, int target, int parameter, float aim, int launchWord);
// The launch plan of spell row `spellRow`: the caster's hand visuals and its casts at
// `target` (-1: none). Delays and emitter times in seconds. Does nothing for a spell without
// a plan.
void LaunchSpell(int spellRow, int caster, int target, float delay, float emitterTime, float secondDelay,
                 float secondEmitterTime);
// How many casts of the spell item in `slot` hero `row`'s mana allows (1 for a row that is
// not a hero, 0 for a bad or empty slot); `*cost` gets the mana of one cast (0 when none).
int GetSpellCastsLeft(int row, int slot, int spellRow, int* cost);
// The reagent rule of a third-school spell item: the reagent slot (340..389) of which one is
// used up, -2 when the reagent is kept, -1 when the hero carries none or the spell needs none
// (or `row` is not a hero). Draws the random generator once when a reagent is found.
int UseSpellReagent(int row, int itemId);
// A hero's hostile spell aimed at a hero or at nothing goes to the best hostile creature
// within reach (or -1); other casts keep their target.
int PickHostileSpellTarget(int caster, int target);
// A friendly spell aimed at the other side lands on the caster; -1 or a free row gives the
// caster too.
int PickFriendlySpellTarget(int caster, int target);
