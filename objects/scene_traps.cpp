/*
 * Runs the traps on a spoke's world objects. The spoke's file is decoded into one block, and a
 * record is found by comparing the object's tag with the one its world tag names now.
 * UseTrappedObject springs an armed trap, then either finishes the use or returns the chosen kind
 * for the character to deal with; DisarmTrap and TrapAction carry on from there with the record
 * that is not yet done. CompleteTrappedUse is the shared ending that opens, switches or picks up
 * the object. gSpokeNumber must be set before loading, since it selects the file.
 */
#include "objects/scene_traps.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "characters/pc_skills.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_targets.h"
#include "creatures/monster_data.h"
#include "creatures/script_creature_services.h"
#include "creatures/spawning.h"
#include "creatures/spoke_creature_services.h"
#include "net/effect_messages.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_use.h"
#include "objects/script_object_services.h"
#include "platform/sys/files.h"
#include "script/scene.h"
#include "script/switch_rules.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/world_memory.h"

SceneTraps gSceneTraps;

namespace {
// Holds all the records; the pointers in gSceneTraps.trap lead into it, so the block is freed once
// and the pointers are dropped with it.
TrapRecord* sBlock = nullptr;

struct TrapEffect {
    int effect, sound, spell;
};
// By chosen kind; kinds without an entry have no effect.
TrapEffect EffectOfKind(int kind) {
    switch (kind) {
        case 1:
        case 2:
        case 13:
            return {115, 16, 15};
        case 3:
        case 4:
        case 5:
        case 6:
            return {25, 11, 9};
        case 7:
        case 10:
        case 12:
            return {111, 11, 3};
        case 8:
        case 9:
        case 11:
            return {115, 16, 2};
        default:
            return {0, 0, 0};
    }
}

// Reads the 36 bytes in file order; a changed order or width shifts the fields that follow.
void DecodeTrap(ByteReader& r, TrapRecord* t) {
    t->worldTag = r.i32();
    t->kindSet = r.i32();
    t->chosen = r.i32();
    t->state = r.i16();
    t->table = r.i16();
    t->switchNo = r.i16();
    t->disarms = r.i16();
    t->level = r.i8();
    t->countFails = r.u8();
    r.bytes(t->scratch, sizeof t->scratch);
    t->dudChance = r.u8();
    t->ambushChance = r.u8();
    t->ambushMonster = r.i16();
    t->ambushFlags = r.u8();
    r.bytes(t->reserved, sizeof t->reserved);
}

// The world object index a trap's world tag names now, -1 when none.
int ObjectOfTrap(const TrapRecord& t, int32_t tag) {
    // Tags below 100000 pass WorldTagToIndex unchanged: the file's value is checked here.
    const int n = WorldTagToIndex(t.worldTag);
    // The zero test keeps a tag of 0 from matching an empty slot.
    return n >= 0 && n < MAX_WORLDTAGS && gOBJTag[n] != 0 && gOBJTag[n] == tag ? n : -1;
}

// Takes the lowest matching record in any state, done ones included.
int FirstTrap(int32_t tag) {
    for (int i = 0; i < gSceneTraps.count; ++i)
        if (ObjectOfTrap(*gSceneTraps.trap[i], tag) >= 0) return i;
    return -1;
}

// Searches from the end and skips done records. If records 3 and 7 name the same object, this
// gives 7 until it is done and then 3, while FirstTrap gives 3 throughout.
int ActiveTrap(int32_t tag) {
    for (int i = gSceneTraps.count - 1; i >= 0; --i)
        if (gSceneTraps.trap[i]->state != TRAP_DONE && ObjectOfTrap(*gSceneTraps.trap[i], tag) >= 0) return i;
    return -1;
}

// Switch number 0 means the trap has no switch; the other tests keep the write inside the table.
void SetTrapSwitch(const TrapRecord& t) {
    if (t.switchNo > 0 && t.switchNo < kSpokeSwitches && gSpokeNumber >= 0 && gSpokeNumber < kSceneSpokes)
        gSwitchState[gSpokeNumber][t.switchNo] = 1;
}

// The low 16 bits of a tag are the object's index. Null for a tag that is neither item nor prop,
// and for an empty slot, so callers must test the result.
GOBJ* ObjectOfTag(int32_t tag) {
    const int index = tag & 0xFFFF;
    if (!(tag & (OBJTAG_ITEM | OBJTAG_PROP)) || index >= MAX_WORLDOBJECTS) return nullptr;
    return gTerrObj[index];
}
}  // namespace

void LoadSceneTraps() {
    FreeSceneTraps();
    char name[64];
    std::snprintf(name, sizeof name, "SCENEDATA/Z4TRAP%02d.DAT", gSpokeNumber);
    std::vector<unsigned char> bytes;
    char text[128];
    std::snprintf(text, sizeof text, "ZORN4: Open Error On %s", name);
    if (!plat::ReadWholeFile(name, &bytes)) FatalError(text);
    ByteReader r(bytes);
    const int32_t count = r.i32();
    if (!r.ok()) FatalError(text);
    // At most 255 traps pass. The test comes before the size sum and the allocation, both of which
    // rely on a small count that is not negative.
    if (count >= kMaxSceneTraps || count < 0) FatalError("ZORN4: MAX TRAPS EXCEEDED");
    // Every record must be in the file.
    if (bytes.size() < static_cast<size_t>(count + 1) * kTrapRecordBytes) FatalError(text);
    // A spoke without traps still gets a block of one record, so the size asked for is never zero.
    sBlock = static_cast<TrapRecord*>(Z4Calloc(count > 0 ? count : 1, sizeof(TrapRecord)));
    for (int i = 0; i < count; ++i) {
        // The count fills the first record's space, so trap i starts at 36 * (i + 1): trap 2 is at
        // byte 108.
        r.seek(static_cast<size_t>(kTrapRecordBytes) * (i + 1));
        DecodeTrap(r, &sBlock[i]);
        gSceneTraps.trap[i] = &sBlock[i];
    }
    gSceneTraps.count = count;
}

void FreeSceneTraps() {
    FreeBlockAndClear(sBlock);
    std::memset(gSceneTraps.trap, 0, sizeof gSceneTraps.trap);
    gSceneTraps.count = 0;
}

void PlayDisarmPose(int row) {
    ResetMonsterActions(row);
    SetMonsterStateAnim(row, 57, 1, 1.0f);
}

// Turns away only a trap already sprung; UseTrappedObject filters out done ones before calling.
// The outcome is a chosen kind, an ambush that ends the use (TRAP_DONE), or an empty kindSet that
// the caller then completes.
void SpringTrap(int row, int i, int32_t tag) {
    TrapRecord& t = *gSceneTraps.trap[i];
    if (t.state == TRAP_SPRUNG) return;
    t.state = TRAP_SPRUNG;
    std::memset(t.scratch, 0, sizeof t.scratch);
    t.chosen = 0;
    t.disarms = 0;
    // The roll is 0 to 99, so a dudChance of 30 empties the trap 30 times in 100, and 100 does so
    // every time.
    if (static_cast<int>(Rand_Below(100)) < t.dudChance) t.kindSet = 0;
    if (t.kindSet != 0) {
        int kinds[14];
        int n = 0;
        for (int k = 0; k < 14; ++k)
            if (t.kindSet & (1 << k)) kinds[n++] = k;
        // Only bits above 13 were set: the trap counts as empty, without the switch or the ambush
        // roll below.
        if (n == 0) {
            t.kindSet = 0;
            return;
        }
        // Each allowed kind is equally likely: a kindSet of 0x0A lists kinds 1 and 3. Kind 0 reads
        // as "none chosen" in FireTrap and TrapAction, which test for zero.
        t.chosen = kinds[Rand_Below(static_cast<uint32_t>(n))];
        return;
    }
    SetTrapSwitch(t);
    const int index = tag & 0xFFFF;
    GOBJ* o = ObjectOfTag(tag);
    if (static_cast<int>(Rand_Below(100)) < t.ambushChance && t.ambushMonster > 0 && o) {
        // Position and angles are copied first, so the spawn doesn't depend on the object once it
        // has been opened.
        const float point[3] = {o->base[0], o->base[1] + ((t.ambushFlags & 1) ? 160.0f : 0.0f), o->base[2]};
        const float angles[3] = {o->angles[0], o->angles[1], o->angles[2]};
        if (t.table > 0) {
            OpenContainerObject(row, tag, t.table, t.level);
        } else {
            if (o->model) {
                NetMsg_OBJTWID(index, 11, 1, 0);
                SetPropAnim(index, 19, 1, 1.0f);
            }
            PlayObjectSound(index, PropRec_GetSound(gTerrObjRecNo[index]));
        }
        SpawnMonster(row, point, angles, t.ambushMonster, 0);
        // The object was already opened here; this state makes UseTrappedObject stop instead of
        // completing the use a second time.
        t.state = TRAP_DONE;
    }
}

void CompleteTrappedUse(int row, int32_t tag, int i, int useFlag, int* switchResult) {
    GOBJ* o = ObjectOfTag(tag);
    // With the object gone nothing is changed, and the trap stays active.
    if (!o) return;
    TrapRecord& t = *gSceneTraps.trap[i];
    t.kindSet = 0;
    t.disarms = 0;
    SetTrapSwitch(t);
    const int index = tag & 0xFFFF;
    if (tag & OBJTAG_PROP) {
        const PropRecord* rec = gTerrObjRecNo[index] > 0 ? PropRec_Get(gTerrObjRecNo[index]) : nullptr;
        const uint32_t flags = rec ? rec->flags : 0;
        // A prop flagged as both container and switch is only opened as a container.
        if (flags & PROPREC_CONTAINER) {
            OpenContainerObject(row, tag, t.table, t.level);
        } else if (flags & PROPREC_SWITCH) {
            const int result = Switch_Use(row, tag, useFlag);
            if (switchResult) *switchResult = result;
        }
    } else {
        PickUpItemObject(row, index);
    }
    t.state = TRAP_DONE;
}

// Returns the chosen kind, with *level set, when a skilled character faces a live trap; -1 when
// the object has no unfinished trap; -2 when the use was refused or finished here. *switchResult
// holds the result of the key check or of the switch, or -1 if neither ran.
int UseTrappedObject(int row, int32_t tag, int skill, int* switchResult, int* level, int* gaveUp) {
    *switchResult = -1;
    *level = 0;
    *gaveUp = 0;
    if (!CanMonsterAct(row)) return -2;
    // In spoke 6, the objects with world tags 100005 to 100010 refuse use until switch 21 is set,
    // and their traps stay untouched.
    if (gSpokeNumber == 6 && !gSwitchState[6][21]) {
        for (int wt = 100005; wt <= 100010; ++wt) {
            const int n = WorldTagToIndex(wt);
            if (n >= 0 && gOBJTag[n] != 0 && gOBJTag[n] == tag) return -2;
        }
    }
    const int i = FirstTrap(tag);
    if (i < 0) return -1;
    TrapRecord& t = *gSceneTraps.trap[i];
    if (t.state == TRAP_DONE) return -1;
    if (t.state == TRAP_ARMED) {
        SpringTrap(row, i, tag);
        if (t.state == TRAP_DONE) return -2;
    }
    int useFlag = 1;
    const int index = tag & 0xFFFF;
    const PropRecord* rec =
        (tag & OBJTAG_PROP) && index < MAX_WORLDOBJECTS ? PropRec_Get(gTerrObjRecNo[index]) : nullptr;
    if (rec && (rec->flags & PROPREC_SWITCH)) {
        *switchResult = Switch_HasKey(row, tag);
        // A positive key result gets past the trap: emptying kindSet leads to the completion
        // below, with useFlag 0 handed to Switch_Use.
        if (*switchResult > 0) {
            t.kindSet = 0;
            t.disarms = 0;
            useFlag = 0;
        }
    }
    if (t.kindSet == 0) {
        CompleteTrappedUse(row, tag, i, useFlag, switchResult);
        return -2;
    }
    // TrapAction stored -1 when the character gave up. The caller is told through *gaveUp, but a
    // skilled character may still try again.
    if (t.disarms < 0) {
        *gaveUp = -1;
        if (skill > 0) {
            PlayDisarmPose(row);
            *level = t.level;
            return t.chosen;
        }
        return -2;
    }
    if (skill > 0) {
        PlayDisarmPose(row);
        *level = t.level;
        return t.chosen;
    }
    // No skill here: a key check that gave anything but -1 returns -1, other objects return -2.
    return *switchResult == -1 ? -2 : -1;
}

void FireTrapEffect(int row, int kind, int32_t tag, int level) {
    if (!(tag & (OBJTAG_ITEM | OBJTAG_PROP))) {
        ShowStatusMessage("ZORN4: Trap On Non-Item/Non-Prop Type Object!");
        return;
    }
    const GOBJ* o = ObjectOfTag(tag);
    if (!o) {
        ShowStatusMessage("ZORN4: Trap Object Is NULL!");
        return;
    }
    const TrapEffect e = EffectOfKind(kind);
    if (!e.effect) return;
    // The spell starts 512 above the object's base and is aimed at the creature in `row`.
    const float from[3] = {o->base[0], o->base[1] + 512.0f, o->base[2]};
    LaunchSpellAtCreature(e.effect, e.sound, e.spell, from, o->tag, row);
}

void FireTrap(int row, int i, int32_t tag, int clear) {
    TrapRecord& t = *gSceneTraps.trap[i];
    // Both tests are needed, since disarming empties kindSet but leaves the chosen kind in place.
    if (t.kindSet != 0 && t.chosen != 0) FireTrapEffect(row, t.chosen, tag, t.level);
    if (clear) {
        // With kindSet empty, the next use of the object completes without a trap.
        t.kindSet = 0;
        t.chosen = 0;
    }
}

// The trap is emptied and the use completed whatever `success` is; a value above 0 only adds the
// skill practice.
int DisarmTrap(int row, int32_t tag, int success) {
    const int i = ActiveTrap(tag);
    if (i < 0) return 1;
    TrapRecord& t = *gSceneTraps.trap[i];
    t.kindSet = 0;
    t.disarms = 0;
    if (success > 0) {
        // Level 3 gives g = 8 and a practice amount of 8 to 15, rolled separately for each skill.
        // As the level is signed, g may be 0 or less, and the roll then falls back to a range of
        // 1.
        const int g = t.level + 5;
        PC_AddSkillPractice(row, 30, g + static_cast<int>(Rand_Below(static_cast<uint32_t>(g > 0 ? g : 1))),
                            t.level + 2);
        PC_AddSkillPractice(row, 28, g + static_cast<int>(Rand_Below(static_cast<uint32_t>(g > 0 ? g : 1))),
                            t.level + 2);
    }
    CompleteTrappedUse(row, tag, i, 1, nullptr);
    return 1;
}

// Returns 1 when the use is finished or no trap is active, 0 when the trap remains, 2 when the
// character gives up; actions above 4 come back unchanged.
int TrapAction(int row, int32_t tag, int ignored, int action) {
    const int i = ActiveTrap(tag);
    if (i < 0) return 1;
    if (action > 4) return action;
    TrapRecord& t = *gSceneTraps.trap[i];
    if (action == 0 || action == 4) {
        CompleteTrappedUse(row, tag, i, 1, nullptr);
        return 1;
    }
    if (action == 1) return 0;
    const bool chosen = t.chosen != 0;
    if (!chosen) {
        if (action == 3) return 0;
        t.disarms = -1;  // action 2: given up
        return 2;
    }
    // Fired without clearing, so the same kind can strike again on the next attempt.
    FireTrap(row, i, tag, 0);
    if (t.countFails == 0) return 0;
    const int c = t.disarms;
    // At level 2 the limit is 4: five failures raise the count from 0 to 5, and the sixth fires
    // the trap once more and then completes the use.
    if (c > 2 * t.level) {
        CompleteTrappedUse(row, tag, i, 1, nullptr);
        return 1;
    }
    // A count of -1 (given up) is left alone, since adding 1 would erase that mark.
    if (c >= 0) t.disarms = static_cast<int16_t>(c + 1);
    return 0;
}
