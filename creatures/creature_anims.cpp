// Animation selection by action and state codes, the idle choice and prop animations.
#include "creatures/creature_anims.h"

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/creature_targets.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/spoke_creature_services.h"
#include "net/anim_pack_messages.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "screens/pc_rest.h"
#include "script/prop_fades.h"
#include "shell/control_pc.h"
#include "shell/player_targets.h"
#include "shell/random.h"
#include "shell/spoke.h"

#include <cmath>
#include <initializer_list>

// Turns action and state codes into animation slots and plays them on a creature's model, with
// separate codes for props. SetMonsterActionAnim and SetMonsterStateAnim look the code up, start
// its slot, queue what follows and repeat the same steps on the attached models through
// AnimateMonsterAttachments. An entry that asks for the idle gets it from ChooseIdleAnimSlot,
// which answers 0 while gMonsterAnimSuppress is set. The last codes stay in the row's
// actionAnimCode and stateAnimCode, where -1 means none. The slot and group queries read the
// model's running controls, and the action code uses them to decide whether the base must change
// first.
int32_t gMonsterAnimSuppress;

namespace {

// While set, ChooseIdleAnimSlot skips the combat stance. It must be cleared right after the nested
// call, or later idles would lose their stance too.
int32_t s_plainIdle;  // set around the action code's own return to the plain idle

// kUpper plays once on part layer 1, kLoop runs endlessly on part layer 2, and kFull replaces the
// base animation and then needs a follow-up.
enum Layer : int8_t { kUpper, kLoop, kFull };

// `mark` ends up in the tag of the control that plays the slot. The two follow-up fields matter
// only for kFull, since part layers leave the base running beneath them.
struct ActionAnim {
    Layer layer;
    int16_t slot;
    float blend;
    int8_t mark;
    int16_t followUp;  // -1: the idle slot
    float followBlend;
};

// Also used with animation slots, not just model kinds.
bool KindIn(int kind, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == kind) return true;
    return false;
}

// The action code's entry; false when the code has none.
bool LookUpAction(int code, int kind, ActionAnim* a) {
    *a = {kUpper, 0, 0.2f, 1, -1, 0.3f};
    struct Pair {
        int16_t code, slot;
    };
    // These codes keep the defaults set above (upper body, blend 0.2, mark 1) and change only the
    // slot, so code 138 plays slot 42.
    static const Pair kUpperMarked[] = {{10, 10}, {26, 11}, {28, 12},  {40, 13}, {45, 76},  {49, 83},
                                        {50, 84}, {51, 66}, {52, 110}, {53, 87}, {54, 88},  {56, 59},
                                        {58, 67}, {59, 68}, {60, 65},  {61, 63}, {138, 42}, {166, 245}};
    for (const Pair& p : kUpperMarked)
        if (p.code == code) return a->slot = p.slot, true;
    // The single codes from here to 30 need their own blend, mark or layer, which the pair tables
    // can't express.
    if (code == 31) return *a = {kUpper, 26, 0.3f, 1, -1, 0.3f}, true;
    if (code == 16) return *a = {kUpper, 61, 0.1f, 0, -1, 0.3f}, true;
    if (code == 34) return *a = {kUpper, 72, 0.3f, 0, -1, 0.3f}, true;
    if (code == 17) return *a = {kLoop, 60, 0.3f, 0, -1, 0.3f}, true;
    if (code == 69) return *a = {kLoop, 81, 0.3f, 0, -1, 0.3f}, true;
    if (code == 30) return *a = {kLoop, 25, 0.3f, 0, -1, 0.3f}, true;
    static const Pair kFullBody[] = {{27, 15},   {41, 14},   {46, 77},   {47, 78},  {48, 79},   {55, 89},
                                     {67, 19},   {68, 64},   {70, 69},   {79, 140}, {82, 142},  {84, 144},
                                     {94, 159},  {95, 160},  {96, 161},  {97, 162}, {111, 185}, {112, 186},
                                     {113, 187}, {114, 188}, {115, 189}, {126, 58}, {161, 57}};
    for (const Pair& p : kFullBody)
        if (p.code == code) return *a = {kFull, p.slot, 0.2f, 0, -1, 0.3f}, true;
    // The one action with a fixed follow-up: slot 37 plays once, then 36 runs on instead of the
    // idle.
    if (code == 160) return *a = {kFull, 37, 0.2f, 0, 36, 0.3f}, true;
    static const Pair kFullSlow[] = {{32, 70}, {33, 71}, {37, 73}, {38, 74}, {39, 75}};
    for (const Pair& p : kFullSlow)
        if (p.code == code) return *a = {kFull, p.slot, 0.3f, 0, -1, 0.3f}, true;
    // Slots run parallel to the codes, so 116 gives 190 and 124 gives 198. The follow blend of 0
    // makes the idle cut in at once.
    if (code >= 116 && code <= 124) return *a = {kFull, static_cast<int16_t>(code + 74), 0.2f, 0, -1, 0.0f}, true;
    if (code >= 134 && code <= 137) return *a = {kFull, static_cast<int16_t>(code + 66), 0.2f, 0, -1, 0.0f}, true;
    // Attack chains: upper body for most kinds, full body for the kinds listed.
    bool full = false;
    // Each chain turns its code into a slot by a fixed offset, here 64 to 66 into 16 to 18, and
    // has its own list of kinds that need the whole body.
    if (code >= 64 && code <= 66) {
        a->slot = static_cast<int16_t>(code - 48);
        full = KindIn(kind, {34, 42, 44, 51, 79, 151, 159});
    } else if (code == 71 || code == 72) {
        a->slot = static_cast<int16_t>(code + 50);
        full = KindIn(kind, {25, 34, 38, 51, 83, 151, 152});
    } else if (code >= 73 && code <= 75) {
        a->slot = static_cast<int16_t>(code + 50);
        full = KindIn(kind, {34, 42, 44, 51, 73, 83, 85, 151, 156, 157, 159});
    } else if (code >= 101 && code <= 105) {
        a->slot = static_cast<int16_t>(code + 74);
        full = KindIn(kind, {46, 73, 85, 147, 148, 156, 157});
    } else if (code >= 106 && code <= 110) {
        a->slot = static_cast<int16_t>(code + 74);
        full = KindIn(kind, {46, 147, 148});
    } else {
        return false;
    }
    // Full body also changes the blend to 0.3 and drops the mark. Code 65 gives slot 17 either
    // way: as a base animation for kind 42, on the upper layer for a kind not listed.
    if (full) *a = {kFull, a->slot, 0.3f, 0, -1, 0.3f};
    return true;
}

// `tag` is stored only for a state with a follow-up; an endless one leaves it unused. A cue of -1
// adds no sounds.
struct StateAnim {
    int16_t slot;      // -1: the idle slot
    int16_t followUp;  // -2: none (endless); -1: the idle slot
    float blend;
    int16_t tag;
    int8_t cue;
};

constexpr int16_t kIdle = -1;
constexpr int16_t kEndless = -2;
constexpr float kOtherHeroTargetRange = 24576.0f;  // the melee lock of another player's hero

// The state code's entry; false when the code has none.
bool LookUpState(int code, int row, const ZEMModel* model, StateAnim* s) {
    const MonsterData& m = Monster[row];
    const int kind = m.modelKind;
    const bool mirrored = model->flags & ZEMF_MIRRORED;
    const bool pc = row < kPartyRows;
    const bool heavy = kind == 25 || kind == 152;
    *s = {0, kEndless, 0.3f, 0, -1};
    // Fills the whole entry and returns true, so a case can return it directly. What a case leaves
    // out means endless, blend 0.3, no cue and tag 0.
    auto set = [s](int slot, int followUp = kEndless, float blend = 0.3f, int cue = -1, int tag = 0) {
        *s = {static_cast<int16_t>(slot), static_cast<int16_t>(followUp), blend, static_cast<int16_t>(tag),
              static_cast<int8_t>(cue)};
        return true;
    };
    switch (code) {
        case 0:
            return set(kIdle, kEndless, KindIn(kind, {69, 72, 74}) ? 0.75f : 0.3f, heavy ? 6 : -1);
        case 1:
            return set(1, kEndless, 0.3f, 0);
        case 2:
            return set(2, kEndless, 0.3f, 1);
        case 3:
            // A mirrored model swaps the slots of codes 3 and 4, but the cue stays with the code:
            // code 3 then plays slot 4 and still uses cue 3.
            return set(mirrored ? 4 : 3, kEndless, 0.3f, 3);
        case 4:
            return set(mirrored ? 3 : 4, kEndless, 0.3f, 4);
        case 5:
            return set(5, kEndless, 0.3f, 2);
        case 6:
        case 7:
            return set(7);
        case 8:
            // A follow-up of 0 is slot 0 itself, whereas kIdle leaves the choice to
            // ChooseIdleAnimSlot, which may answer with a stance.
            return set(8, 0, 0.15f, 5);
        case 9:
            return set(9, kEndless, 0.3f, heavy ? 6 : -1);
        case 11:
            return set(40, 0);
        case 12: {
            // One roll picks both halves, so slot 50 leads to 55 and slot 51 to 56. Code 162 later
            // looks for exactly 55 and 56.
            const bool forward = Rand_Below(2) != 0;
            return set(forward ? 50 : 51, forward ? 55 : 56);
        }
        case 13:
        case 14:
            return set(21, kEndless, 0.225f);
        case 15:
            return set(22, kIdle, 0.15f);
        case 29:
            return set(80, 0, 0.0f);
        case 35:
            return set(85, kIdle);
        case 36:
            return set(86, kIdle);
        case 42:
            // Heroes alone get sound cues here; for other rows the entry stays -1 and HandCues
            // does nothing.
            return set(mirrored ? 28 : 27, kEndless, 0.3f, pc ? 8 : -1);
        case 43:
            return set(mirrored ? 27 : 28, kEndless, 0.3f, pc ? 9 : -1);
        case 44:
            return set(29, kEndless, 0.3f, pc ? 10 : -1);
        case 57:
            return set(115);
        case 62:
            return set(45, kEndless, 0.3f, 7);
        case 63:
            return set(46, kEndless, 0.3f, 7);
        case 76:
            return set(41, 0);
        case 77:
            return set(130, kEndless, 0.3f, heavy ? 9 : -1);
        case 78:
            return set(131, kIdle, 0.3f, KindIn(kind, {25, 72, 152}) ? 10 : -1, 2);
        case 80:
            return set(82);
        case 81:
            return set(141);
        case 83:
            return set(143);
        case 85:
            return set(150, 152);
        case 86:
            return set(151, 0);
        case 87:
            return set(152);
        case 88:
            return set(153);
        case 89:
        case 90:
        case 91:
            // Codes 89 to 91 play slots 154 to 156 once, then go on with 152.
            return set(code + 65, 152);
        case 92:
            return set(157, 158);
        case 98:
            return set(170);
        case 99:
            return set(171);
        case 100:
            return set(172, kEndless, 0.3f, pc ? 11 : -1);
        case 127:
            return set(62);
        case 128:
            return set(mirrored ? 31 : 30, 0, 0.45f);
        case 129:
            return set(mirrored ? 30 : 31, 0, 0.45f);
        case 130:
            return set(32, 0, 0.3f, -1, 3);
        case 131:
            return set(mirrored ? 34 : 33, 0, 0.3f, -1, 3);
        case 132:
            return set(mirrored ? 33 : 34, 0, 0.3f, -1, 3);
        case 133:
            return set(35, 0);
        case 139:
            return set(43, 0);
        case 140:
            return set(47, 0);
        case 141:
            return set(48, 0);
        case 142:
            return set(44, 0);
        case 143:
            return set(230, 231);
        case 144:
            return set(231);
        case 145:
            return set(232, 0);
        case 149:
            return set(236, 237);
        case 150:
            return set(237);
        case 151:
            return set(238, 0, 0.45f);
        case 152:
            return set(239, 0, 0.45f);
        case 153:
            return set(240, 0, 0.15f, 5);
        case 154:
            return set(241, 0, 0.15f, 5);
        case 157:
            return set(54);
        case 158:
            return set(23);
        case 159:
            return set(36);
        case 163:
        case 164:
        case 165:
            return set(code);
        case 167:
            // Starts directly in the slot that code 12 reaches only through its first half, with
            // no blend. Monster_LieDead relies on this pair.
            return set(55, kEndless, 0.0f);
        case 168:
            return set(56, kEndless, 0.0f);
        default:
            return false;
    }
}

// Null for a bad row, a free row or a row without an object. The model itself may be null as well,
// so callers test the result.
ZEMModel* RowModel(int row) {
    if (row < 0 || row >= MAX_MONSTER || !Monster[row].inUse || !Monster[row].obj) return nullptr;
    return Monster[row].obj->model;
}

// A control whose anim is -1 is free. The range test lets callers pass a layer index that names no
// control.
bool ControlRuns(const ZEMModel* inst, int c) { return c >= 0 && c < kZEMControls && inst->anim[c] != -1; }

// The base control that is easing out: a base control other than the current and queued.
int EasingBaseSlot(const ZEMModel* inst) {
    for (int c = 0; c < kZEMControls; ++c)
        if (inst->anim[c] != -1 && inst->kind[c] == ZEMCTRL_BASE && c != inst->baseSlot && c != inst->queuedSlot)
            return inst->anim[c];
    return -1;
}

// Whether `row` faces a target: a monster its own; a hero of this machine's player the soft
// lock of the player's input; another player's hero the melee lock seen from where it stands.
bool TargetHeld(int row) {
    // Must come first, since gPCData has records for party rows only.
    if (row >= kPartyRows) return Monster[row].targetRow >= 0;
    if (gNetState.running && gPCData[row].owner != gNetState.localPlayerId)
        return FindMeleeTarget(row, kOtherHeroTargetRange, 0) >= 0;
    return gSoftTarget >= 0;
}

bool HoldsBow(int row) {
    PCRecord& pc = gPCData[row];
    // Looks at the first weapon slot alone. An empty slot must be ruled out before Item_Def is
    // asked for its record.
    const ItemInstance* item = PC_Slot(&pc, pc.weaponSlots[0]);
    if (!item || item->itemId <= 0) return false;
    const ItemDef& def = Item_Def(item->itemId);
    return def.itemClass == ITEMCLASS_WEAPON && def.subtype == 2;
}

void HandCues(ZEMModel* inst, int row, int control, int entry) {
    // A negative control means the animation didn't start, so there is nothing to hang the sounds
    // on.
    if (control < 0 || entry < 0) return;
    AddAnimSoundCues(inst, inst->modelIndex, control, entry);
    (void)row;
}

// Whether an animation a starter was asked to broadcast goes into the network's animation
// pack: only in a network game, and not while a hero the host placed is being built.
bool Broadcasts(int broadcast) { return broadcast && gNetState.running && !gMonsterAnimQuiet; }

}  // namespace

// Returns 0 for a missing model and -1 when no base animation runs. As 0 is also a real slot, a
// caller that must tell the two apart has to test the model itself.
int GetBaseAnimSlot(const ZEMModel* inst) {
    if (!inst) return 0;
    return ControlRuns(inst, inst->baseSlot) ? inst->anim[inst->baseSlot] : -1;
}

int GetPartAnimSlot(const ZEMModel* inst) {
    if (!inst) return 0;
    return ControlRuns(inst, inst->layer1Slot) ? inst->anim[inst->layer1Slot] : -1;
}

// Three answers, not a truth value: 1 when layer 2 plays the slot, -1 when it plays another, 0
// when it plays nothing. A plain if would take -1 for a match.
int IsPartAnim2Slot(const ZEMModel* inst, int slot) {
    if (!inst || !ControlRuns(inst, inst->layer2Slot)) return 0;
    return inst->anim[inst->layer2Slot] == slot ? 1 : -1;
}

// Slots 85 and 86 are those that state codes 35 and 36 start.
int GetTurnAnimDirection(const ZEMModel* inst) {
    if (!inst) return 0;
    const int slot = GetBaseAnimSlot(inst);
    return slot == 85 ? 1 : slot == 86 ? 2 : -1;
}

// Groups 2 and 3 are the slots of state codes 63 and 62. SetMonsterActionAnim moves the base to
// state 1 before it lays a part animation over either.
int GetBaseMoveGroup(const ZEMModel* inst) {
    if (!inst) return 0;
    const int slot = GetBaseAnimSlot(inst);
    if (KindIn(slot, {1, 2, 153, 171, 172})) return 1;
    return slot == 46 ? 2 : slot == 45 ? 3 : 0;
}

int GetBaseAnimGroup(const ZEMModel* inst) {
    if (!inst) return 0;
    const int slot = GetBaseAnimSlot(inst);
    if (KindIn(slot, {0, 152, 170})) return 1;
    if (slot == 9 || slot == 62) return 2;
    if (KindIn(slot, {70, 71, 73, 74, 75})) return 3;
    if (slot == 85) return 4;
    if (slot == 86) return 5;
    // The easing control is asked only when the current slot belongs to no group. With slot 1
    // running while 9 fades out the answer is 6; with slot 0 running it is 1, whatever fades.
    const int easing = EasingBaseSlot(inst);
    if (KindIn(easing, {0, 152, 170})) return 7;
    if (easing == 9 || easing == 62) return 6;
    return 0;
}

void AddAnimSoundCues(ZEMModel* inst, int modelIndex, int control, int entry) {
    // Both indexes are checked because they address gModelSoundCues directly; a kind or entry
    // outside the table gets no cues.
    if (!inst || entry < 0 || entry >= kSoundCueEntries || modelIndex < 0 || modelIndex >= kSoundCueKinds) return;
    AddModelSoundCues(inst, control, &gModelSoundCues[modelIndex][entry]);
}

int ChooseIdleAnimSlot(int row) {
    if (row < 0 || row >= MAX_MONSTER || gMonsterAnimSuppress) return 0;
    const MonsterData& m = Monster[row];
    const ZEMModel* model = m.obj ? m.obj->model : nullptr;
    // These cases come before the plain idle test, so a hero whose head is under liquid gets 170
    // even when the action code asks for a plain idle.
    if (row < kPartyRows) {
        if (m.liquidFlags & LIQF_HEAD) return 170;
        if (m.conditionMask & 0x40000000u) return 152;
    } else {
        if (m.monsterNumber == 736 || m.monsterNumber == 737) return 0;
        if (m.modelKind == 84 && (gSpokeNumber == 6 || gSpokeNumber == 12)) return 0;
        if (m.modelKind == 35 && m.variant == 99) return 141;
        if (m.modelKind == 35 && m.variant == 98) return 143;
        if ((m.flags & MONF_CAN_FLY) && (m.liquidFlags & LIQF_FLYING)) return 152;
    }
    // A part animation already playing forces slot 0, so the stance isn't chosen beneath it.
    if (s_plainIdle || (model && GetPartAnimSlot(model) != -1)) return 0;
    if (m.actionState == 2 || m.actionState == 3 || m.actionState == 10) return 0;
    if (!TargetHeld(row)) return 0;
    // Reached only with a target held: 62 for a hero with a bow, 9 for everyone else.
    // GetBaseAnimGroup counts both as group 2.
    return row < kPartyRows && HoldsBow(row) ? 62 : 9;
}

// Operations 0 to 3 start or append an animation, with `a` as loops (0 endless), `b` as blend and
// `c` as speed. 4 frees the controls, 5 and 6 end a part layer over `b` seconds, and 7 updates the
// controls.
void AnimateMonsterAttachments(int row, int slot, int operation, int a, float b, float c) {
    if (row < 0 || row >= MAX_MONSTER || !Monster[row].obj) return;
    GOBJ* body = Monster[row].obj;
    const float speed = body->model ? body->model->speed : 1.0f;
    for (GOBJAttachSlot* place : body->attach) {
        if (!place || !(place->flags & 0x1) || (place->flags & 0x2) || !(place->code & 0x20000)) continue;
        if (!place->object || !place->object->model) continue;
        ZEMModel* att = place->object->model;
        // Copied on every call, so attached models keep the body's pace after its speed changes.
        att->speed = speed;
        switch (operation) {
            case 0:
                SetZEMModelBaseAnimation(att, slot, a, b, c);
                break;
            case 1:
                AppendZEMModelBaseAnimation(att, slot, a, b, c);
                break;
            case 2:
                SetZEMModelPartAnimation(att, slot, a, b, c);
                break;
            case 3:
                SetZEMModelPartAnimation2(att, slot, a, b, c);
                break;
            case 4:
                FreeZEMModelControls(att);
                break;
            case 5:
                if (ControlRuns(att, att->layer1Slot)) EndZEMModelPartAnimation(att, att->layer1Slot, b);
                break;
            case 6:
                if (ControlRuns(att, att->layer2Slot)) EndZEMModelPartAnimation2(att, att->layer2Slot, b);
                break;
            case 7:
                UpdateZEMModelControls(att);
                break;
            default:
                break;
        }
    }
}

void EndMonsterPartAnimA(int row, int broadcast, float seconds) {
    ZEMModel* inst = RowModel(row);
    if (!inst) return;
    if (Broadcasts(broadcast)) NetMsg_ADDENDPARTANIM(row, seconds);
    // The body's layer may have stopped already, so it is tested; attachments test their own
    // layers and are told either way.
    if (ControlRuns(inst, inst->layer1Slot)) EndZEMModelPartAnimation(inst, inst->layer1Slot, seconds);
    AnimateMonsterAttachments(row, 0, 5, 0, seconds, 0.0f);
}

void EndMonsterPartAnimB(int row, int broadcast, float seconds) {
    ZEMModel* inst = RowModel(row);
    if (!inst) return;
    if (Broadcasts(broadcast)) NetMsg_ADDENDPARTLOOPAN(row, seconds);
    if (ControlRuns(inst, inst->layer2Slot)) EndZEMModelPartAnimation2(inst, inst->layer2Slot, seconds);
    AnimateMonsterAttachments(row, 0, 6, 0, seconds, 0.0f);
}

void SetMonsterActionAnim(int row, int code, float extra, int broadcast, float speed) {
    PCRest_AnimStarted(row);
    ZEMModel* inst = RowModel(row);
    if (!inst) return;
    if (Broadcasts(broadcast)) NetMsg_ADDACTIONANIM(row, code, extra, speed);
    MonsterData& m = Monster[row];
    // Chosen before anything starts, because a part animation on layer 1 would make the choice
    // fall to slot 0.
    const int idle = ChooseIdleAnimSlot(row);
    const bool bodyFlag = row < kPartyRows && (m.obj->flags & 0x2);
    ActionAnim a;
    if (!LookUpAction(code, m.modelKind, &a)) return;
    gPCFidgetClock = 0;
    // Code 30 alone uses `extra`, which lengthens its blend: 0.5 gives 0.8.
    if (code == 30) a.blend = extra + 0.3f;
    if (a.layer != kFull) {
        const int group = GetBaseAnimGroup(inst);
        // Part layers leave the base running, so a stance, a turn or one of the slow full-body
        // slots is replaced by the idle first. Without s_plainIdle a held target would bring back
        // the very stance being left.
        if (group >= 2 && group <= 6 && !bodyFlag) {
            s_plainIdle = 1;
            SetMonsterStateAnim(row, 0, broadcast, 1.0f);
            s_plainIdle = 0;
            inst->baseTransition = 0;
        }
        // The base moves to slot 1 here. Like the call above, this one resets actionAnimCode, so
        // the action's code may be stored only afterwards.
        if (m.actionState != 5 && GetBaseMoveGroup(inst) >= 2) {
            SetMonsterStateAnim(row, 1, broadcast, speed);
            inst->baseTransition = 0;
        }
        // A looping layer returns before actionAnimCode is set, so the code of the last action
        // stays as it was.
        if (a.layer == kLoop) {
            SetZEMModelPartAnimation2(inst, a.slot, 0, a.blend, speed);
            AnimateMonsterAttachments(row, a.slot, 3, 0, a.blend, speed);
            return;
        }
        m.actionAnimCode = code;
        const int control = SetZEMModelPartAnimation(inst, a.slot, 1, a.blend, speed);
        AnimateMonsterAttachments(row, a.slot, 2, 1, a.blend, speed);
        if (control >= 0) inst->tag[control] = a.mark;
        return;
    }
    // A full-body action takes the base control from the running state, hence the state code is
    // cleared along with it.
    m.actionAnimCode = code;
    m.stateAnimCode = -1;
    const int control = SetZEMModelBaseAnimation(inst, a.slot, 1, a.blend, speed);
    AnimateMonsterAttachments(row, a.slot, 0, 1, a.blend, speed);
    if (control >= 0) {
        inst->tag[control] = a.mark;
        if (code == 41 && (m.modelKind == 25 || m.modelKind == 152)) HandCues(inst, row, control, 8);
    }
    // The follow-up runs at speed 1.0 whatever the action's own speed. For code 160 it is 36; the
    // other full-body codes get the idle chosen above.
    const int followUp = a.followUp >= 0 ? a.followUp : idle;
    AppendZEMModelBaseAnimation(inst, followUp, 0, a.followBlend, 1.0f);
    AnimateMonsterAttachments(row, followUp, 1, 0, a.followBlend, 1.0f);
}

void SetMonsterStateAnim(int row, int code, int broadcast, float speed) {
    PCRest_AnimStarted(row);
    ZEMModel* inst = RowModel(row);
    if (!inst) return;
    if (Broadcasts(broadcast)) NetMsg_ADDBASEANIM(row, code, speed);
    MonsterData& m = Monster[row];
    const int idle = ChooseIdleAnimSlot(row);
    int current = -1;
    // The current slot has to be read before the controls are freed, because afterwards it would
    // come back as -1.
    if (code == 162) {
        current = GetBaseAnimSlot(inst);
        FreeZEMModelControls(inst);
        AnimateMonsterAttachments(row, 0, 4, 0, 0.0f, 0.0f);
    }
    StateAnim s;
    if (code == 162) {
        // From slot 55 or 56 the same slot plays once more and 231 follows; from any other slot
        // 231 starts at once and runs on. The blend is 0, as the freed controls leave nothing to
        // blend from.
        const bool lying = current == 55 || current == 56;
        s = {static_cast<int16_t>(lying ? current : 231), static_cast<int16_t>(lying ? 231 : kEndless), 0.0f, 0, -1};
    } else if (!LookUpState(code, row, inst, &s)) {
        return;
    }
    m.actionAnimCode = -1;
    m.stateAnimCode = code;
    const int slot = s.slot == kIdle ? idle : s.slot;
    // An endless state queues nothing and returns before the tag is written.
    if (s.followUp == kEndless) {
        const int control = SetZEMModelBaseAnimation(inst, slot, 0, s.blend, speed);
        AnimateMonsterAttachments(row, slot, 0, 0, s.blend, speed);
        HandCues(inst, row, control, s.cue);
        return;
    }
    const int control = SetZEMModelBaseAnimation(inst, slot, 1, s.blend, speed);
    AnimateMonsterAttachments(row, slot, 0, 1, s.blend, speed);
    // The starter can fail with a negative control, which must not index the tag array.
    if (control >= 0) inst->tag[control] = s.tag;
    HandCues(inst, row, control, s.cue);
    const int followUp = s.followUp == kIdle ? idle : s.followUp;
    AppendZEMModelBaseAnimation(inst, followUp, 0, 0.3f, 1.0f);
    AnimateMonsterAttachments(row, followUp, 1, 0, 0.3f, 1.0f);
}

namespace {

// Codes 18..21 of a prop: slot, loops (0 endless) and the follow-up (-1 none).
bool PropSlots(int code, int* slot, int* loops, int* followUp) {
    switch (code) {
        case 18:
            return *slot = 100, *loops = 0, *followUp = -1, true;
        case 19:
            return *slot = 101, *loops = 1, *followUp = 102, true;
        case 20:
            return *slot = 102, *loops = 0, *followUp = -1, true;
        case 21:
            return *slot = 103, *loops = 1, *followUp = 100, true;
        case 22:
        case 23:
        case 24:
        case 25:
            // Codes 22 to 25 play slots 90 to 93 once and settle in 102, the same slot that code
            // 19 ends in.
            return *slot = 90 + code - 22, *loops = 1, *followUp = 102, true;
        default:
            return false;
    }
}

// How long one play of the slot lasts at the speed, in ms; 0 when the model lacks it.
int AnimationMs(const ZEMModel* inst, int slot, float speed) {
    if (!CheckZEMModelAnimation(inst, slot)) return 0;
    const ModelInfo* info = GranModelIndex(inst);
    // The model's own speed multiplies the requested one, and a rate of 0 or less is refused
    // before the division. An animation of 1.5 s at rate 2 gives 750 ms; fractions round up, so
    // the time is not cut short.
    const float rate = speed * inst->speed;
    if (!info || !info->anim[slot] || rate <= 0.0f) return 0;
    return static_cast<int>(std::ceil(info->anim[slot]->duration * 1000.0f / rate));
}

void PlayProp(ZEMModel* inst, int slot, int loops, int followUp, float blend, float speed) {
    SetZEMModelBaseAnimation(inst, slot, loops, blend, speed);
    // The follow-up joins without a blend and at normal speed, so the first slot should end in the
    // pose the second begins with.
    if (followUp >= 0) AppendZEMModelBaseAnimation(inst, followUp, 0, 0.0f, 1.0f);
}

}  // namespace

void SetPropAnim(int objectIndex, int code, int broadcast, float speed) {
    if (objectIndex < 0 || objectIndex >= MAX_WORLDOBJECTS) return;
    GOBJ* obj = gTerrObj[objectIndex];
    if (!obj || !obj->model) return;
    if (Broadcasts(broadcast)) NetMsg_ADDPROPANIM(objectIndex, code, speed);
    int slot, loops, followUp;
    if (!PropSlots(code, &slot, &loops, &followUp)) return;
    const int record = gTerrObjRecNo[objectIndex];
    float blend = code <= 21 ? 0.0f : 0.25f;
    // These records keep their running controls, so there is a pose to blend from. The others are
    // freed first and start the new slot afresh.
    if (record == 122 || record == 460)
        blend = 0.5f;
    else if (record == 502 || record == 503)
        blend = 1.0f;
    else
        FreeZEMModelControls(obj->model);
    PlayProp(obj->model, slot, loops, followUp, blend, speed);
    // Covers one play of the first slot, not the follow-up. A model without that slot gives 0, and
    // the value stored for the prop stays untouched.
    const int ms = AnimationMs(obj->model, slot, speed);
    if (ms > 0) PropAnim_SetValue(objectIndex, ms);
}

// For a model with no world object index: nothing is broadcast, no play time is stored, and codes
// above 21 are refused although PropSlots knows them.
void SetModelPropAnim(ZEMModel* inst, int code, float speed) {
    int slot, loops, followUp;
    if (!inst || code < 18 || code > 21 || !PropSlots(code, &slot, &loops, &followUp)) return;
    FreeZEMModelControls(inst);
    PlayProp(inst, slot, loops, followUp, 0.0f, speed);
}

void Monster_LieDead(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    const bool first = Rand_Below(2) != 0;
    m.bodyState = BODY_DEAD;
    m.actionState = ACTION_DEAD;
    m.moveState = m.actionSubState = 0;
    m.bodyTimer = m.actionTimer = 0;
    m.hitPoints = 0;
    m.lifeState = LIFE_DEAD;
    // Codes 167 and 168 cut straight to slot 55 or 56, so the row lies there with no fall shown.
    // The 0 keeps the animation out of the network pack.
    SetMonsterStateAnim(row, first ? 167 : 168, 0, 1.0f);
}
