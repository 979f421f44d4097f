// The launch plans: for each spell id, the glowing hand visuals on the caster and the casts it
// makes (their targets, visual kinds, sounds, start points on the caster and hold modes).
#include <algorithm>
#include <initializer_list>

#include "characters/spell_table.h"
#include "creatures/cast_emitter.h"
#include "creatures/combat_events.h"
#include "creatures/monster_data.h"
#include "creatures/spell_cast.h"
#include "creatures/spell_effects.h"
#include "objects/gobj.h"
#include "shell/random.h"

namespace {

constexpr int32_t kLaunchAtKey = 0x40000000;  // launch word: a key or bone of the caster's model
constexpr int kNone = -1;
constexpr int kHandStartSound = 17, kHandLoopCue = 18;
constexpr int kSoundAtChest = 4;
constexpr float kClosingSoundDelay = 0.1f;
constexpr float kVolleyStep = 0.25f;  // seconds between the shots of a volley

bool Among(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The hand visual sets of the launch plans.
struct HandSet {
    // The emitter preset that StartCastEmitter gets for each hand in this set.
    int16_t preset;
    int16_t textures[2];  // the first is replaced by the plan's texture when -2
    bool bothHands;
    bool longer;  // lasts 2.2 s past the emitter time
};
constexpr int kPlanTexture = -2;
// Plans name their set by its index, 1 to 8. The empty entry 0 only holds the place, so the order
// of the rows must not change.
constexpr HandSet kHandSets[9] = {
    {},
    {74, {9, 10}, true, false},
    {58, {110, 106}, true, false},
    {79, {kPlanTexture, -1}, true, true},
    {59, {115, 106}, false, false},
    {60, {kPlanTexture, -1}, false, false},
    {87, {124, 109}, true, false},
    {50, {95, 106}, true, false},
    {74, {9, 10}, false, false},
};

// One launch: the caster, its target, the chosen timings and the caster's model facts.
struct Plan {
    int row;
    int caster;
    int target;
    // Read at the moment of each cast, so a plan that changes it, as spell 9 does, must do so
    // before calling Cast.
    float delay;
    float emitterTime;
    float secondDelay;
    float secondEmitterTime;
    int modelKind;
    bool hero;
    // The model keys of the first and second hand, filled in by LaunchSpell according to the model
    // kind.
    int keys[2];

    // Adds the key to the launch word flag: key 21 gives 0x40000015. Bone builds its word the same
    // way from a fixed number.
    int32_t Hand(int n) const { return kLaunchAtKey + keys[n]; }
    static int32_t Bone(int n) { return kLaunchAtKey + n; }
    // A monster's bone choice; heroes launch from their first hand.
    int32_t MonsterBone(int32_t word) const { return hero ? Hand(0) : word; }
    int Self() const { return caster; }
    // The result may be -1 when nobody suits; CastSwarm turns that into the caster.
    int Hostile() const { return PickHostileSpellTarget(caster, target); }
    // Falls back to the caster when no friend is found, so a heal or cure is then cast on the
    // caster itself.
    int Friendly() const {
        const int t = PickFriendlySpellTarget(caster, target);
        return t == -1 ? caster : t;
    }

    // Casts this plan's own row after the plan's delay, with no turn from the aim.
    void Cast(int at, int visual, int sound, int32_t word, int hold) const {
        CastSpellAt(caster, at, visual, row, delay, 0.0f, sound, word, hold);
    }
    // Casts at once, with no visual and no launch point, whatever delay the caller of LaunchSpell
    // chose.
    void CastNow(int at, int sound) const { CastSpellAt(caster, at, 0, row, 0.0f, 0.0f, sound, -1, 0); }

    // Starts the glow on the first hand and, for sets with `bothHands`, on the second. Sets 3 and
    // 5 take their first texture from the `texture` argument, so their plans have to pass one.
    void Hands(int set, int texture = -1) const {
        if (caster < 0) return;
        const HandSet& s = kHandSets[set];
        // The list handed to the emitter ends in -1.
        const int32_t textures[3] = {s.textures[0] == kPlanTexture ? texture : s.textures[0], s.textures[1], -1};
        // With an emitter time of 1.0 a `longer` set glows for 3.2 seconds.
        const float duration = emitterTime + (s.longer ? 2.2f : 0.0f);
        StartCastEmitter(caster, s.preset, keys[0], textures, kHandStartSound, kHandLoopCue, 0, duration);
        // The second hand passes -1 for both sounds, so the pair is heard only once.
        if (s.bothHands) StartCastEmitter(caster, s.preset, keys[1], textures, -1, -1, 0, duration);
    }

    // A first missile of spell `firstId`, then volleys of spell `volleyId` 0.25 s apart, aimed
    // left, straight and right by `spread` (the turn is base + a value below 7).
    void Barrage(int firstId, int firstVisual, int firstSound, int32_t word, int volleyId, int visual, int sound,
                 int shots, int leftBase, int rightBase) const {
        // The casts use the rows of the two named spells and not the plan's own row, so what lands
        // is their effect and not that of the spell that was launched.
        CastSpellAt(caster, target, firstVisual, Spell_GetIndex(firstId), delay, 0.0f, firstSound, word, 0);
        const int volleyRow = Spell_GetIndex(volleyId);
        for (int i = 1; i <= shots; ++i) {
            float aim = 0.0f;
            // With three shots the first turns left, the second flies straight and the third turns
            // right. Bases 1 and 2 give turns of 1 to 7 and 2 to 8; a single shot always flies
            // straight.
            if (shots > 1 && i == 1) aim = -static_cast<float>(leftBase + static_cast<int>(Rand_Below(7)));
            if (shots > 1 && i == 3) aim = static_cast<float>(rightBase + static_cast<int>(Rand_Below(7)));
            // The volley counts from the first missile's delay: three shots leave 0.25, 0.5 and
            // 0.75 seconds after it.
            CastSpellAt(caster, target, visual, volleyRow, delay + kVolleyStep * static_cast<float>(i), aim, sound,
                        word, 0);
        }
    }
};

// Bone rules shared by several monster spells.
int32_t RuleP(int kind) { return Plan::Bone(Among(kind, {36, 69, 72, 74, 83, 146}) ? 13 : 7); }
// Adds kinds 87 to 90 to the kinds that use bone 13 and leaves the rest to RuleP: 88 and 72 both
// give 13, while 57 gives 7.
int32_t RuleQ(int kind) { return Among(kind, {87, 88, 89, 90}) ? Plan::Bone(13) : RuleP(kind); }
// A separate short list: only kinds 29 and 50 use bone 13, so kind 72 gets 13 from RuleP but 7
// here.
int32_t RuleR(int kind) { return Plan::Bone(Among(kind, {29, 50}) ? 13 : 7); }

// Spell 79: five bolts, the first straight, the others swinging left and right and waiting
// for the caster's hold; each leaves 250 to 749 ms after the one before.
void CastSwarm(Plan p) {
    // Spell 79 is cast even without an enemy, with the caster as its target.
    int at = p.Hostile();
    if (at == -1) at = p.caster;
    for (int i = 0; i < 5; ++i) {
        float aim = 0.0f;
        if (i > 0) {
            // Gives a turn of 64 to 127; odd bolts take it as negative and even ones as positive.
            const float turn = static_cast<float>(64 + static_cast<int>(Rand_Below(64)));
            aim = i % 2 ? -turn : turn;
        }
        CastSpellAt(p.caster, at, 26, p.row, p.delay, aim, 29, 0, i == 0 ? 1 : 2);
        // `p` is a copy, so the growing delay stays inside this function. The fifth bolt leaves
        // 1.0 to 2.996 seconds after the first.
        p.delay += static_cast<float>(250 + static_cast<int>(Rand_Below(500))) / 1000.0f;
    }
}

// Follows the plan of spell `id`; returns the closing sound id or -1.
int FollowPlan(int id, Plan& p) {
    const int k = p.modelKind;
    switch (id) {
        case 1:
            p.Hands(4);
            p.Cast(p.target, 117, 13, p.Hand(0), 1);
            break;
        case 2:
            p.Hands(5, 115);
            p.Cast(p.target, 115, 16, p.Hand(0), 1);
            break;
        case 3:
            p.Hands(2);
            p.Cast(p.target, 111, 11, p.Hand(0), 1);
            break;
        case 4:
        case 86:
        case 100:
            p.Cast(p.Friendly(), 62, 52, -1, 0);
            break;
        case 5:
            p.Cast(p.target, 0, 37, -1, 0);
            break;
        case 6:
        case 17:
        case 47:
        case 50:
        case 55:
        case 58:
        case 61:
        case 64:
        case 66:
        case 69:
        case 99:
        case 103:
        case 130:
        case 131:
        case 132:
        case 133:
        case 139:
        case 141:
            p.Cast(p.target, 0, 34, -1, 1);
            // The summoning plans show no visual of their own and return sound 33, which
            // LaunchSpell plays on the caster.
            return 33;
        case 7:
        case 96:
            p.Cast(p.target, 0, 61, -1, 0);
            break;
        case 8:
            p.Cast(p.target, 24, kNone, p.MonsterBone(RuleR(k)), 1);
            break;
        case 9:
            // The launch point goes by model kind alone here, without MonsterBone's test for
            // heroes.
            if (k == 57) {
                p.Cast(p.target, 25, 19, Plan::Bone(13), 1);
            } else if (Among(k, {52, 63, 149, 150})) {
                p.Cast(p.target, 25, 19, Plan::Bone(7), 1);
            } else {
                // Replaces the caller's delay with a fixed one for casters that launch this spell
                // from the hand.
                p.delay = 0.65f;
                p.Cast(p.target, 25, 19, p.Hand(0), 1);
            }
            break;
        case 10:
        case 20: {
            // Bone 7 is the usual one, 13 serves the listed kinds and 25 serves kind 43.
            // MonsterBone ignores the choice for a hero.
            int bone = 7;
            if (Among(k, {29, 50, 87, 88, 89, 90})) bone = 13;
            if (k == 43) bone = 25;
            p.Cast(p.target, 67, kNone, p.MonsterBone(Plan::Bone(bone)), 1);
            break;
        }
        case 11:
        case 12:
        case 34:
        case 45:
        case 84:
            p.Cast(p.Hostile(), 0, 38, 0, 0);
            break;
        case 13:
            p.Hands(5, 30);
            p.Cast(p.target, 36, 40, p.Hand(0), 1);
            break;
        case 14:
        case 63:
        case 67:
            p.Cast(p.Hostile(), 0, 33, 0, 0);
            break;
        case 15:
            p.Hands(5, 126);
            p.Cast(p.target, 126, 16, p.Hand(0), 1);
            break;
        case 16: {
            p.Hands(4);
            // The first hand's emitter again on the second hand, without sounds, for its own time.
            const int32_t textures[3] = {115, 106, -1};
            if (p.caster >= 0) StartCastEmitter(p.caster, 59, p.keys[1], textures, -1, -1, 0, p.secondEmitterTime);
            // Two casts of the same spell, one from each hand. The second keeps its own delay and
            // passes no sound.
            p.Cast(p.target, 115, 16, p.Hand(0), 0);
            CastSpellAt(p.caster, p.target, 115, p.row, p.secondDelay, 0.0f, kNone, p.Hand(1), 0);
            break;
        }
        case 18:
            p.Cast(p.target, 124, 19, p.MonsterBone(RuleQ(k)), 1);
            break;
        case 19:
            p.Cast(p.target, 133, 58, 0, 1);
            break;
        case 21:
            p.Cast(p.target, 134, 62, p.MonsterBone(Plan::Bone(Among(k, {63, 79, 149, 150}) ? 7 : 13)), 1);
            break;
        case 24:
            p.Cast(p.target, 88, 21, Plan::Bone(27), 1);
            break;
        case 26:
            // Launches spell 18 first, then three shots of spell 3.
            p.Barrage(18, 124, 19, p.MonsterBone(RuleP(k)), 3, 111, 11, 3, 1, 2);
            break;
        case 27:
        case 28:
        case 105:
        case 106:
        case 116:
        case 118:
        case 120:
        case 125:
            p.Cast(p.Self(), 0, 35, 0, 0);
            break;
        case 29:
        case 39:
            p.CastNow(p.Self(), 20);
            break;
        case 30:
            p.Hands(2);
            p.Cast(p.target, 29, 30, 0, 0);
            break;
        case 31:
            p.Hands(1);
            p.Cast(p.target, 28, 28, 0, 0);
            break;
        case 32:
            p.Hands(2);
            p.Cast(p.target, 27, 29, 0, 0);
            break;
        case 33:
            p.Hands(1);
            p.Cast(p.target, 23, 20, p.Hand(0), 1);
            break;
        case 35:
            p.Cast(p.target, 31, 20, p.MonsterBone(RuleQ(k)), 0);
            break;
        case 36:
        case 65:
        case 71:
        case 136: {
            // Spells 65 and 136 share texture 126 and visual 92, while 36 and 71 have their own
            // pairs.
            const int texture = id == 36 ? 95 : id == 71 ? 115 : 126;
            const int visual = id == 36 ? 137 : id == 71 ? 93 : 92;
            p.Hands(3, texture);
            p.Cast(p.target, visual, 60, p.Hand(0), 0);
            // The second hand casts the same row again with the same delay, but silently.
            p.Cast(p.target, visual, kNone, p.Hand(1), 0);
            break;
        }
        case 37: {
            // The word stays 0 except for kinds 40, 44 and 79. It does not pass through
            // MonsterBone, so a hero gets no hand point here.
            int32_t word = 0;
            if (k == 40) word = Plan::Bone(13);
            if (Among(k, {44, 79})) word = Plan::Bone(7);
            p.Cast(p.target, 32, 5, word, 0);
            break;
        }
        case 38:
            p.Cast(p.target, 33, 32, 0, 1);
            break;
        case 40:
        case 46:
        case 82:
            p.CastNow(p.Self(), 11);
            break;
        case 41:
        case 42:
            p.Hands(8);
            p.Cast(p.target, 23, 20, p.Hand(0), id == 41 ? 1 : 0);
            break;
        case 43: {
            // Kind 72 uses bone 13, kind 81 its first hand and the others bone 7; a hero's hand
            // wins over all of these.
            int32_t word = Plan::Bone(k == 72 ? 13 : 7);
            if (k == 81) word = p.Hand(0);
            p.Cast(p.target, 90, 697, p.MonsterBone(word), 0);
            break;
        }
        case 44:
        case 49:
            p.Cast(p.target, 0, 38, 0, 0);
            break;
        case 51:
            p.Cast(p.target, 0, 38, 0, 1);
            break;
        case 53:
        case 81:
            p.Cast(p.Self(), 0, 53, -1, 0);
            break;
        case 70: {
            // The two lists have no kind in common, so their order does not matter. A kind in
            // neither list launches from its first hand.
            int32_t word = p.Hand(0);
            if (Among(k, {36, 69, 72, 74, 83, 146})) word = Plan::Bone(13);
            if (Among(k, {63, 85, 149, 150, 156, 157})) word = Plan::Bone(7);
            p.Cast(p.target, 41, 67, p.MonsterBone(word), 0);
            break;
        }
        case 72:
            p.Hands(6);
            p.Cast(p.target, 34, 57, 0, 1);
            break;
        case 73:
            p.Cast(p.target, 69, 19, p.MonsterBone(RuleP(k)), 0);
            break;
        case 77:
            p.Hands(1);
            p.Cast(p.target, 0, 696, 0, 0);
            break;
        case 79:
            p.Hands(7);
            CastSwarm(p);
            break;
        case 80:
            p.Cast(p.target, 0, 696, 0, 1);
            // The only closing sound besides the 33 of the summoning plans.
            return 53;
        case 83:
            // These kinds make one cast from bone 27 and show no hand glow; the others glow and
            // cast from both hands.
            if (Among(k, {63, 149, 150})) {
                p.Cast(p.target, 105, 21, Plan::Bone(27), 0);
            } else {
                p.Hands(3, 115);
                p.Cast(p.target, 105, 21, p.Hand(0), 0);
                p.Cast(p.target, 105, kNone, p.Hand(1), 0);
            }
            break;
        case 85:
        case 95:
        case 97:
            p.Cast(p.Friendly(), id == 85 ? 62 : id == 95 ? 64 : 63, 52, -1, 0);
            break;
        case 87:
        case 98:
        case 101:
            p.Cast(p.Friendly(), 0, 35, 0, 0);
            break;
        case 88:
            p.Hands(2);
            p.Cast(p.target, 27, 33, 0, 0);
            break;
        case 90:
            p.Cast(p.Self(), 62, 52, -1, 1);
            break;
        case 91:
            p.Cast(p.Friendly(), 62, 52, -1, 1);
            break;
        case 92:
            p.Cast(p.Friendly(), 0, 53, -1, 0);
            break;
        case 94:
            p.Cast(p.Friendly(), 0, 35, -1, 0);
            break;
        case 102:
            p.Cast(p.target, 0, 36, -1, 1);
            return 33;
        case 107:
            p.Cast(p.Self(), 0, 61, -1, 0);
            break;
        case 109:
            p.Cast(p.target, 20, 182, 0, 0);
            break;
        // The effect runs straight away, without the delay, a travelling visual or a sound. The
        // caster is given as both caster and target, so its row must be in use.
        case 111:
        case 113:
        case 114:
        case 117:
        case 140:
            // No cast: the spell works on its caster where it stands.
            if (p.caster >= 0 && Monster[p.caster].inUse)
                ApplySpellEffect(p.row, OBJTAG_MONSTER + p.caster, OBJTAG_MONSTER + p.caster,
                                 Monster[p.caster].position);
            break;
        case 112:
            p.Cast(p.target, 20, 29, 0, 0);
            break;
        case 115: {
            const int at = p.Hostile();
            // Picks sound 478 or 479 at random.
            p.Cast(at, 95, 478 + static_cast<int>(Rand_Below(2)), 0, 0);
            break;
        }
        case 119:
            p.Cast(p.target, 91, 20, p.MonsterBone(Plan::Bone(k == 72 ? 13 : 7)), 0);
            break;
        case 122:
            p.Cast(p.Hostile(), 0, 182, 0, 0);
            break;
        case 128:
            // Spell 129 goes first, then three shots of spell 134. With a base of 7 on both sides,
            // the outer shots turn by 7 to 13.
            p.Barrage(129, 94, 62, p.MonsterBone(Plan::Bone(k == 83 ? 13 : 7)), 134, 42, 46, 3, 7, 7);
            break;
        case 129:
            p.Cast(p.target, 35, 16, p.MonsterBone(RuleP(k)), 1);
            break;
        case 134:
            p.Cast(p.target, 42, 46, Among(k, {44, 79}) ? Plan::Bone(7) : 0, 1);
            break;
        case 135:
            // With a single shot the bases go unused: spell 37 follows spell 21 straight, 0.25
            // seconds later.
            p.Barrage(21, 134, 62, p.MonsterBone(Plan::Bone(k == 40 ? 13 : 7)), 37, 32, 5, 1, 0, 0);
            break;
        case 137:
            p.Barrage(35, 31, 20, p.MonsterBone(Plan::Bone(Among(k, {36, 146}) ? 13 : 7)), 33, 23, 20, 3, 1, 2);
            break;
        case 138:
            p.Cast(p.target, 89, 21, Plan::Bone(27), 1);
            break;
        case 142:
            p.CastNow(p.target, 66);
            break;
        case 143:
        case 145:
            p.CastNow(p.Self(), id == 143 ? 52 : 54);
            break;
        case 144: {
            int at = p.target;
            // Keeps the shield on the caster's own side: a hero aiming at a creature outside the
            // party, or a monster aiming at a party row, shields itself instead.
            if (p.hero ? at >= kPartyRows : at < kPartyRows) at = p.caster;
            p.CastNow(at, 52);
            break;
        }
        default:
            break;  // no plan: nothing is cast
    }
    return -1;
}

}  // namespace

// Records the cast on the caster, gathers the facts of its model, follows the plan of the spell's
// id and queues the closing sound. `spellRow` is an index into gSpellData, while the plans go by
// the id stored in that row.
void LaunchSpell(int spellRow, int caster, int target, float delay, float emitterTime, float secondDelay,
                 float secondEmitterTime) {
    if (spellRow < 0 || spellRow >= kNumSpells) return;
    const SpellDef& spell = gSpellData[spellRow];
    // A row outside the table counts as no caster from here on: the record is not written, no hand
    // glows and no closing sound is queued.
    if (!Monster_RowInTable(caster)) caster = -1;
    int modelKind = 0;
    if (caster >= 0) {
        MonsterData& m = Monster[caster];
        m.spellName = spell.name;
        m.targetRow = target == -1 ? -1 : target;
        // `engaged` and `targetRow` are set together, so a cast without a target also clears what
        // an earlier cast left there.
        m.engaged = target == -1 ? 0 : 1;
        modelKind = m.modelKind;
    }
    Plan p{spellRow,
           caster,
           target,
           delay,
           emitterTime,
           secondDelay,
           secondEmitterTime,
           modelKind,
           caster >= 0 && caster < kPartyRows,
           {0, 1}};
    // Kind 37 has its hands at keys 21 and 22, and kind 83 has them the other way round from the
    // usual 0 and 1. This must be settled before FollowPlan, whose plans read the keys through
    // Hand and Hands.
    if (modelKind == 37) {
        p.keys[0] = 21;
        p.keys[1] = 22;
    } else if (modelKind == 83) {
        p.keys[0] = 1;
        p.keys[1] = 0;
    }
    const int closingSound = FollowPlan(spell.id, p);
    // The sound is attached to a creature, so it needs a caster row.
    if (closingSound != -1 && caster >= 0)
        ZEMEvent_AddEvent(caster, closingSound, ZEMEV_SOUND, kSoundAtChest, kClosingSoundDelay, 0, 0, 0);
}
