// The switch operations: setting a switch and its chain, showing its pose, and a player's
// use of a switched prop, item or BSP entity with its key.
#include <bitset>
#include <cstdint>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "creatures/creature_anims.h"
#include "creatures/monster_data.h"
#include "net/inventory_messages.h"
#include "net/character_messages.h"
#include "net/effect_messages.h"
#include "net/net_message.h"
#include "net/order_messages.h"
#include "net/script_messages.h"
#include "net/world_sync_messages.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/scene_traps.h"
#include "objects/script_object_services.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "render/string_files.h"
#include "screens/item_names.h"
#include "script/entity_moves.h"
#include "script/event_code.h"
#include "script/scene.h"
#include "script/switch_local.h"
#include "script/switch_rules.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "world/bsp.h"
#include "world/terr_objects.h"

namespace {

constexpr int kAnimSwitchOn = 19, kAnimSwitchOff = 21;  // prop animation codes
constexpr int kPoseOn = 102, kPoseOff = 100;            // model animation slots of the poses
constexpr int kSoundEmitterObject = 10, kSoundEmitterEntity = 11;
constexpr float kSwitchSoundReach = 24576.0f;
constexpr int kTextNoKey = 5000, kTextKeyUsed = 5001;  // system strings
constexpr int kEntityIdScale = 100000;                 // piece x 100000 + entity
constexpr int kListItem = 2;                           // terrain object list kind of an item
constexpr int kTweakShow = 3;                          // object tweak kind of a shown key
constexpr const char* kKeyBone = "GemBase";

using Visited = std::bitset<MAX_SWITCHES>;

// Records are numbered from 1, which leaves 0 free to mean "no next switch" in a chain. The null
// test makes each index invalid while no switch table is loaded.
bool SwitchIndexValid(int index) { return gSwitchRec && index >= 1 && index <= gNumSwitches; }

// Accepts any index, including the -1 that Switch_Object returns for "no object", so callers can
// pass a result straight in and need only test for null.
GOBJ* ObjectAt(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

// A switch target split into what it names.
struct Target {
    int kind;  // 0 prop or item, 1 BSP entity
    int piece, entity;
};

// For kind 1, `thing` packs piece and entity in one decimal number: 300042 is piece 3, entity 42.
// For kind 0, `thing` is a world tag that is looked up first, and the entry found must equal the
// whole target, not just its index. A lookup of 0 matches nothing, so an unresolved tag cannot
// match a target of 0.
bool Matches(const SwitchRec& s, int32_t target, const Target& t) {
    if (s.kind != t.kind) return false;
    if (t.kind == 1) return s.thing / kEntityIdScale == t.piece && s.thing % kEntityIdScale == t.entity;
    const int32_t entry = WorldTag_Lookup(s.thing);
    return entry != 0 && entry == target;
}

// Splits and checks a target: a BSP entity must exist in a loaded piece, an object index
// must lie in the object table. False (one logged line) for a bad reference.
bool SplitTarget(int32_t target, Target* t) {
    const uint32_t bits = static_cast<uint32_t>(target);
    // For example, 0x80030007 has bit 31 set and splits into piece 3, entity 7.
    if (bits & kSwitchRefEntity) {
        *t = {1, static_cast<int>((bits >> 16) & 0xFF), static_cast<int>(bits & 0xFFFF)};
        const BSPMap* map = t->piece < MAX_BSP_PIECES ? BSPMapTable[t->piece].map : nullptr;
        // A missing map or an entity number beyond the lookup table gives -1. The next test checks
        // for a negative value first, so `map` is read there only when it is not null.
        const int lookup = map && t->entity < MAX_ENTITY_IDS ? map->entityLookup[t->entity] : -1;
        if (lookup < 0 || lookup >= map->numEntities) {
            SceneRules_ReportBad("switch reference", target, t->piece * kEntityIdScale + t->entity);
            return false;
        }
        return true;
    }
    *t = {0, 0, static_cast<int>(bits & 0xFFFF)};
    // Only the low 16 bits are range checked here. The upper bits of an object tag are left for
    // Matches, which compares the full value.
    if (t->entity >= MAX_WORLDOBJECTS) {
        SceneRules_ReportBad("switch reference", target, t->entity);
        return false;
    }
    return true;
}

// The switch's own sound takes precedence. Only a prop falls back to the sound of its prop record,
// and 0 from both means silence.
void PlaySwitchSound(const SwitchRec& s, int object) {
    const GOBJ* o = ObjectAt(object);
    if (!o) return;
    int sound = s.sound;
    if (sound == 0 && (o->tag & OBJTAG_PROP)) sound = PropRec_GetSound(gTerrObjRecNo[object]);
    if (sound == 0) return;
    const float at[3] = {0.0f, o->halfHeight, kSwitchSoundReach};
    NetMsg_SFX(sound, kSoundEmitterObject, object, at);
}

// Undoes ShowKey. The prop's link is cleared before the held object is examined, so the prop lets
// go even when that index no longer holds an item. The item test keeps an unrelated object at the
// same index from being deleted.
void RemoveShownKey(const SwitchRec& s, int object) {
    GOBJ* o = ObjectAt(object);
    if (!o || s.keyItem <= 0) return;
    const int k = o->heldObject;
    o->heldObject = 0;
    const GOBJ* key = k > 0 ? ObjectAt(k) : nullptr;
    if (!key || !(key->tag & OBJTAG_ITEM)) return;
    if (gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes) TerrQuad_RemoveListObject(kListItem, k);
    // An entity mover that carries the key has to give it up before the object itself is deleted,
    // or it would go on referring to a removed object.
    const int mover = FindMoverCarrying(k);
    if (mover >= 0) NetMsg_DELOEXT(mover, k);
    NetMsg_DELTERRO(k);
}

// A prop without a separate open or closed model passes null here and keeps the model it has.
void SwapModel(GOBJ* o, ZEMModel* to) {
    if (!to) return;
    o->model = to;
    PlaceObjectModel(o);
}

void ShowBasePose(ZEMModel* model, int slot) { SetZEMModelBaseAnimation(model, slot, 0, 0.0f, 1.0f); }

// One switch of a chain takes `state`: animated (Switch_Set) or shown at once (quiet).
void ApplyState(SwitchRec& s, int state, bool quiet) {
    // A switch already in the wanted state is left entirely alone: no sound, no animation, and a
    // `once` switch is not used up.
    if (s.state == state) return;
    s.state = static_cast<uint8_t>(state);
    // Clearing `enabled` stops later uses through Switch_Use. A chain does not test it, so a spent
    // switch can still be set from another one.
    if (s.once) s.enabled = 0;
    if (s.kind != 0) return;
    const int object = Switch_Object(s);
    GOBJ* o = ObjectAt(object);
    if (!o) return;
    const bool animate = s.flags & SWF_ANIMATE;
    // A quiet set has no earlier use that could have placed the model, so it always swaps. In a
    // live chain a switch with SWF_KEEP_KEY keeps its current model.
    const bool swap = quiet || !(s.flags & SWF_KEEP_KEY);
    if (state) {
        if (animate && quiet) {
            if (o->model)
                ShowBasePose(o->model, kPoseOn);
            else
                o->heldObject = 0;
        } else if (animate && o->model) {
            SetPropAnim(object, kAnimSwitchOn, 1, 1.0f);
        }
        if (swap) SwapModel(o, o->openModel);
        // A switch found on after a spoke change counts as having its key in place, so Switch_Use
        // will not ask for the key again.
        if (quiet && (s.flags & SWF_KEEP_KEY)) s.keyInPlace = s.keyItem;
    } else {
        if (animate && o->model) {
            if (quiet)
                ShowBasePose(o->model, kPoseOff);
            else
                SetPropAnim(object, kAnimSwitchOff, 1, 1.0f);
        }
        if (swap) SwapModel(o, o->closedModel);
        if (!quiet && (s.flags & SWF_SHOW_KEY)) RemoveShownKey(s, object);
    }
    PlaySwitchSound(s, object);
}

void SetChain(int start, int index, int state, bool quiet) {
    if (index == start) return;
    if (!SwitchIndexValid(index)) {
        SceneRules_ReportBad("switch chain from", start, index);
        return;
    }
    // Only a call from outside (start -1) writes the switch number, and only for the first switch.
    // Linked switches change just their own record. From here on `start` is the first index, so a
    // ring that leads back to it ends normally.
    if (start == -1) {
        start = index;
        const int number = gSwitchRec[index].switchNum;
        // A negative number refers to a trigger, which Switch_Use runs and this function does not.
        if (number >= 0) {
            SceneRules_SetSwitch("switch", index, number, static_cast<uint8_t>(state));
            if (quiet) Trigger_RearmWatchers(number);
        }
    }
    // One bit per record, at index - 1 because records count from 1.
    Visited visited;
    for (int cur = index;;) {
        visited.set(static_cast<size_t>(cur - 1));
        SwitchRec& s = gSwitchRec[cur];
        ApplyState(s, state, quiet);
        const int next = s.next;
        if (next == 0) return;
        state = s.state;
        // Must come before the visited test, since returning to the start is a normal end and not
        // an error to log.
        if (next == start) return;
        if (!SwitchIndexValid(next)) {
            SceneRules_ReportBad("switch", cur, next);
            return;
        }
        // Catches a loop that misses the start. With 1 -> 2 -> 3 -> 2 started at 1, record 3 finds
        // 2 already visited, and the walk ends with a logged line instead of running forever.
        if (visited.test(static_cast<size_t>(next - 1))) {
            SceneRules_ReportBad("switch chain looping at", cur, next);
            return;
        }
        cur = next;
    }
}

// Whether PC `row` may use a key `key`: the slot holding it in *slot. Shows the outcome on
// the status line.
bool CheckKey(int row, int key, int* slot) {
    *slot = -1;
    // Guards the gPCData access below: the row must be a party row whose creature is in use and
    // active.
    if (row < 0 || row >= kPartySize || !Monster[row].inUse || Monster[row].lifeState != LIFE_ACTIVE) return false;
    if (key == 0) return true;
    *slot = PCInv_FindItemSlot(gPCData[row], key);
    if (*slot < 0) {
        StatusText_Add(SysString(kTextNoKey));
        return false;
    }
    char name[kItemNameTextBytes], line[256];
    Item_GetName(key, 1, nullptr, name);
    Character_FormatText(SysString(kTextKeyUsed), 0, name, line, sizeof line);
    StatusText_Add(line);
    return true;
}

// Takes one of the key from its slot (a stack loses one, anything else the slot).
void ConsumeKey(int row, int slot) {
    ItemInstance& inst = gPCData[row].inventory[slot];
    const int32_t count = inst.count;
    // A stack of 3 becomes 2 and keeps its slot. A stack of 1, or an item that does not stack,
    // drops to 0 and the slot is cleared by message.
    if ((Item_Def(inst.itemId).flags & ITEM_STACKS) && count > 0)
        inst.count = count - 1;
    else
        inst.count = 0;
    if (inst.count == 0) NetMsg_ZEROINVITEM(row, slot);
}

// A world copy of the key on the prop's key bone, held and shown by the prop.
void ShowKey(const SwitchRec& s, GOBJ* o) {
    float at[3], m[9], angles[3];
    // A prop with no model or no such bone simply shows no key. The use itself still stands,
    // because the key was taken before this.
    if (!o->model || !GetZEMModelBonePositionByName(o->model, kKeyBone, at, m)) return;
    GetAnglesFromMatrix(angles, m);
    const int key = CreateWorldItem(s.keyItem, at, angles, 1);
    if (key < 0) return;
    NetMsg_OBJTWID(key, kTweakShow, 1, 0);
    o->heldObject = key;
}

// The prop side of a use: models, the shown key and the animation.
void ShowUse(const SwitchRec& s, int object, bool consumed) {
    GOBJ* o = ObjectAt(object);
    if (!o) return;
    if (s.state) {
        SwapModel(o, o->openModel);
        // `consumed` limits the copy to a key that really left the inventory in this use. A waived
        // key puts nothing on the prop.
        if ((s.flags & SWF_SHOW_KEY) && consumed) ShowKey(s, o);
    } else {
        SwapModel(o, o->closedModel);
        if (s.flags & SWF_SHOW_KEY) RemoveShownKey(s, object);
    }
    // Comes after the swap, so the model tested here is the one now displayed.
    if ((s.flags & SWF_ANIMATE) && o->model) SetPropAnim(object, s.state ? kAnimSwitchOn : kAnimSwitchOff, 1, 1.0f);
}

}  // namespace

// Gives -1 for a BSP entity and for a tag that leads to no existing object, so a result of 0 or
// more always names a live table entry.
int Switch_Object(const SwitchRec& s) {
    if (s.kind != 0) return -1;
    const int index = ObjTag_ToWorldIndex(WorldTag_Lookup(s.thing));
    return ObjectAt(index) ? index : -1;
}

void Switch_Set(int start, int index, int state) { SetChain(start, index, state, false); }

void Switch_SetQuiet(int start, int index, int state) { SetChain(start, index, state, true); }

void Switch_ShowPose(int index) {
    if (!SwitchIndexValid(index)) {
        SceneRules_ReportBad("switch pose of", 0, index);
        return;
    }
    const SwitchRec& s = gSwitchRec[index];
    const int object = Switch_Object(s);
    GOBJ* o = ObjectAt(object);
    if (!o || !(s.flags & SWF_ANIMATE) || !o->model) return;
    const int slot = s.state ? kPoseOn : kPoseOff;
    // Models without an animation in the pose slot are left as they are.
    if (CheckZEMModelAnimation(o->model, slot)) ShowBasePose(o->model, slot);
}

void Scene_SendPropStates(int playerId) {
    for (int i = 1; gSwitchRec && i <= gNumSwitches; ++i) {
        const SwitchRec& s = gSwitchRec[i];
        const int object = Switch_Object(s);
        GOBJ* o = ObjectAt(object);
        // The off pose is sent as well as the on pose, so the joining machine does not depend on
        // what its own props show by default.
        if (!o || !(o->tag & OBJTAG_PROP) || !(s.flags & SWF_ANIMATE) || !o->model) continue;
        const int slot = s.state ? kPoseOn : kPoseOff;
        if (CheckZEMModelAnimation(o->model, slot)) NetMsg_ADDSWITCHPACK(playerId, object, slot);
    }
    // Opened trapped containers show their open pose.
    for (int i = 0; i < gSceneTraps.count && i < kMaxSceneTraps; ++i) {
        const TrapRecord* t = gSceneTraps.trap[i];
        const int n = t ? WorldTagToIndex(t->worldTag) : -1;
        if (n < 0 || n >= MAX_WORLDTAGS || !(gOBJTag[n] & OBJTAG_PROP) || t->state != TRAP_DONE) continue;
        const int object = ObjTag_ToWorldIndex(gOBJTag[n]);
        const GOBJ* o = ObjectAt(object);
        const int record = o ? gTerrObjRecNo[object] : -1;
        const PropRecord* rec = record >= 0 && record < MAX_PROPS ? gPropRec[record] : nullptr;
        if (rec && (rec->flags & PROPREC_CONTAINER)) NetMsg_ADDSWITCHPACK(playerId, object, kPoseOn);
    }
    NetMsg_SWITCHPACK(playerId);
}

int Switch_Use(int row, int32_t target, int keyFree) {
    if (Net_IsJoiner()) return -1;
    Target t;
    if (!SplitTarget(target, &t)) return -1;
    // Event code and chains run inside the loop and may replace the scene tables. This snapshot
    // lets the later checks notice that and leave before `s` or the loop bound is used again.
    const SceneBlocks blocks = SceneRules_Blocks();
    int used = -1;
    for (int i = 1; gSwitchRec && i <= gNumSwitches; ++i) {
        SwitchRec& s = gSwitchRec[i];
        if (!s.enabled || !Matches(s, target, t)) continue;
        const bool waived = keyFree && (s.flags & SWF_KEY_FREE_OK);
        int slot = -1;
        // A key is asked for when turning on, and when turning off only with SWF_KEY_BOTH_WAYS.
        // With key 12 and no such flag, the first use needs item 12 and the second, with the state
        // at 1, needs nothing.
        if ((!s.state || (s.flags & SWF_KEY_BOTH_WAYS)) && !s.keyInPlace && s.keyItem > 0 && !waived) {
            // CheckKey leaves the slot at -1 when it fails, so that is what is returned. It runs
            // before the toggle, so this switch stays unchanged.
            if (!CheckKey(row, s.keyItem, &slot)) return slot;
            if (slot >= 0) used = slot;
        }
        s.state = s.state ? 0 : 1;
        const bool on = s.state != 0;
        bool consumed = false;
        if (!s.keyInPlace && s.keyItem != 0) {
            // `slot` is 0 or more only if CheckKey found a key for this very switch, so a waived
            // or unneeded key is not taken.
            if ((on || (s.flags & SWF_KEY_BOTH_WAYS)) && (s.flags & SWF_CONSUME_KEY) && slot >= 0) {
                ConsumeKey(row, slot);
                consumed = true;
            }
            // Once set, `keyInPlace` skips both the key check and this whole block on later uses.
            if (on && ((s.flags & SWF_CONSUME_KEY) || waived) && (s.flags & SWF_KEEP_KEY)) s.keyInPlace = s.keyItem;
            if (!on && !keyFree && (s.flags & SWF_RETURN_KEY)) NetMsg_GIVEITPC(row, s.keyItem, 0, nullptr);
        }
        const int object = Switch_Object(s);
        if (s.kind == 0) ShowUse(s, object, consumed);
        // The sign selects the effect: 7 sets switch number 7 to the new state, while -7 runs
        // trigger 7 with the using PC's row, on switching on and off alike.
        if (s.switchNum >= 0) {
            SceneRules_SetSwitch("switch", i, s.switchNum, s.state);
        } else if (TriggerRec* trig = SceneRules_Trigger("switch", i, -s.switchNum)) {
            RunEventCode(trig->codeOffset, row, trig->params);
            if (!SceneRules_Same(blocks)) return used;
        }
        if (s.once) s.enabled = 0;
        if (s.sound && s.kind == 1) {
            float centre[3];
            BSPEntity_GetCentre(t.piece, t.entity, centre);
            NetMsg_SFX(s.sound, kSoundEmitterEntity, t.piece * kEntityIdScale + t.entity, centre);
        } else if (s.kind == 0) {
            PlaySwitchSound(s, object);
        }
        // Passing `i` as the start ends a ring quietly when it returns here, and keeps the chain
        // from writing a switch number again.
        if (s.next != 0) Switch_Set(i, s.next, s.state);
        if (!SceneRules_Same(blocks)) return used;
    }
    return used;
}

int Switch_HasKey(int row, int32_t target, int* slot) {
    int found = -1;
    if (slot) *slot = -1;
    Target t;
    if (!SplitTarget(target, &t)) return 0;
    for (int i = 1; gSwitchRec && i <= gNumSwitches; ++i) {
        const SwitchRec& s = gSwitchRec[i];
        // Unlike Switch_Use, this skips neither disabled switches nor those whose key is in place.
        // The first match decides the answer alone.
        if (!Matches(s, target, t)) continue;
        if (s.keyItem <= 0) return 0;
        // A row outside the party leaves `found` at -1, which reads as "key needed but not
        // carried".
        if (row >= 0 && row < kPartySize) found = PCInv_FindItemSlot(gPCData[row], s.keyItem);
        if (slot) *slot = found;
        return found >= 0 ? 1 : -1;
    }
    return 0;
}
