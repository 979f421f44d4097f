// Writing the sections of the segment state file into memory; SegWrite_Segment puts the bytes
// on disk whole.
#include <bit>
#include <cstring>

#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "objects/object_defs.h"
#include "objects/object_emitters.h"
#include "objects/scene_traps.h"
#include "render/model_manager.h"
#include "screens/segment_state_local.h"
#include "script/active_npcs.h"
#include "script/entity_moves.h"
#include "shell/spoke.h"
#include "shell/status_message.h"

// Gathers the live scene into a ByteWriter, section by section, in the field order the readers
// expect. SegState_Build writes the header first to hold its place, lets each section note its
// offset and record count in gSegHeader, and finally patches the finished words over the first
// ones. The header array is shared by all the writers and belongs to one build at a time, so it is
// cleared at the start. When the party is leaving, talk state is reset in the live NPC records and
// the message queue is left out.
int32_t gSegHeader[kSegHeaderWords];

namespace {

constexpr uint32_t kFlagBit17 = 0x20000, kFlagBit18 = 0x40000, kFlagBit20 = 0x100000;
// The kinds of creature that KeptCreature may drop once they are dead; a creature with none of
// these flags is stored even when dead.
constexpr uint32_t kSpawnedKinds = MONF_SPAWNED | MONF_COMPANION | MONF_AMBIENT;

bool BspSpoke() { return gSpokeNumber >= kTerrainSpokes; }

// Notes where a section starts, so it must run before the section's first byte is written. It
// leaves the count alone; each section sets that itself.
void Begin(ByteWriter& w, int word) { gSegHeader[word] = static_cast<int32_t>(w.size()); }
void Floats(ByteWriter& w, const float* v, int n) {
    for (int i = 0; i < n; ++i) w.f32(v[i]);
}
// Stored as they lie in memory, which is how ReadMonster and ReadNpc take them back.
void Items(ByteWriter& w, const ItemInstance* items, int n) { w.bytes(items, sizeof(ItemInstance) * n); }
uint8_t Bit(uint32_t flags, uint32_t bit) { return (flags & bit) ? 1 : 0; }
float ScaleOf(const ZEMModel* m) { return m ? m->scale : 0.0f; }

// Stores one object. The index goes in with it, so objects left out between two records do no
// harm.
void WriteObject(ByteWriter& w, int index, const GOBJ* o) {
    w.i32(index);
    w.i32(gTerrObjRecNo[index]);
    // The item tag wins if both are set, and 0 means neither; the reader tests the record number
    // only for 'I' and 'P'.
    w.u8((o->tag & OBJTAG_ITEM) ? 'I' : (o->tag & OBJTAG_PROP) ? 'P' : 0);
    Floats(w, o->base, 3);
    Floats(w, o->angles, 3);
    w.i32(o->timer);
    w.u8(o->visible);
    w.u8(o->model ? static_cast<uint8_t>(o->model->fadeA) : 0);
    // Three scales follow, for the closed, open and extra models. The first falls back to the
    // plain model's scale when there is no closed model, and a missing model gives 0.
    w.f32(o->closedModel ? ScaleOf(o->closedModel) : ScaleOf(o->model));
    w.f32(ScaleOf(o->openModel));
    w.f32(ScaleOf(o->extraModel));
    w.u8(Bit(o->flags, GOBJF_OPENED));
    w.u8(Bit(o->flags, kFlagBit18));
    w.u8(Bit(o->flags, kFlagBit17));
    w.u8(Bit(o->flags, kFlagBit20));
    uint8_t emitting = 0, hidden = 0;
    // An emitter of -1 means there is none, and both bytes then stay 0.
    if (o->emitter != -1) GetObjectEmitterState(o->emitter, &emitting, &hidden);
    w.u8(emitting ? 1 : 0);
    w.u8(hidden ? 1 : 0);
    const ObjectExt* ext = gTerrObjExt[index];
    w.i32(ext ? 1 : 0);
    if (ext) {
        int32_t words[sizeof(ObjectExt) / 4];
        std::memcpy(words, ext, sizeof words);
        for (int32_t v : words) w.i32(v);
    }
}

// A dead spawned monster that carries no loot is gone for good.
bool KeptCreature(const MonsterData& m) {
    if (!m.inUse || !m.obj) return false;
    // All four conditions are needed to drop a creature: a dead spawned monster with loot left is
    // stored, and so is a dead NPC.
    return !(m.lifeState >= LIFE_DEAD && m.npcNumber == 0 && m.lootLeft == 0 && (m.flags & kSpawnedKinds));
}

// Reads the creature's object without testing it, so it may be called only for a row that
// KeptCreature accepted.
void WriteMonster(ByteWriter& w, int row) {
    const MonsterData& m = Monster[row];
    const GOBJ* o = m.obj;
    w.i32(row);
    w.i16(m.monsterNumber);
    w.i16(m.variant);
    w.u8(m.appearance);
    Floats(w, m.position, 3);
    Floats(w, m.angles, 3);
    Items(w, m.items, kCarriedItems);  // the ten carried items, then the 288-byte state block
    for (int16_t v : m.weaponHands) w.i16(v);
    for (int16_t v : m.ammunition) w.i16(v);
    w.i32(m.shield);
    for (int16_t v : m.armourSlots) w.i16(v);
    w.u32(m.flags);
    w.u16(m.maneuverBits);
    w.i32(o->visible);
    w.u8(Bit(o->flags, GOBJF_NOPICK));
    Floats(w, o->centre, 3);
    CreatureStateRecord state;
    NetMsg_PackCreatureState(&state, row);
    w.bytes(state.bytes, sizeof state.bytes);
    Floats(w, m.velocity, 3);
    w.i32(m.liquidFlags);
    w.i32(m.targetDistance);
    w.i32(m.secondRow);
    w.i32(m.engaged);
    w.i32(m.targetRow);
    w.i32(m.actionSlot);  // the weapon, off-hand and action words, as the savegame keeps them
    w.i32(m.actionValue);
    w.i32(m.actionMode);
    w.u8(m.hitMask);
    w.i16(m.riddenMount);
    // A mount index outside the table is stored as -1 and no mount record follows. ReadMonster
    // decides by the same -1, which keeps the two in step.
    const bool mounted = m.mountIndex >= 0 && m.mountIndex < kMaxMounts;
    w.i16(mounted ? m.mountIndex : -1);
    if (mounted) w.bytes(&gMounts[m.mountIndex], sizeof(MountRec));
    w.i16(m.combatWord);
    w.i32(m.leader);
    w.u16(o->motionState);
    w.i32(0);  // the object keeps no persistent word of its own
    Floats(w, m.destination, 3);
    w.u32(std::bit_cast<uint32_t>(m.sceneArea2));
    Floats(w, m.modelOffset, 3);
    w.u32(std::bit_cast<uint32_t>(m.bodyOffsetBase));
    w.i32(0);  // the two spawn words: nothing keeps them
    w.i32(0);
}

// Stores one action. Without text a length of 0 still goes out, so both forms keep the same
// fields.
void WriteAction(ByteWriter& w, const NPCAction& a, bool withText) {
    w.i16(a.from);
    w.i16(a.type);
    w.i16(a.resume);
    w.i16(a.arg);
    w.i16(a.arg2);
    if (!withText) {
        w.i32(0);
        return;
    }
    // This only warns. The text is stored all the same, whatever the type.
    if (a.text && a.type != 9) ShowStatusMessage("Warning! NON-ACT_TALK npcActQ.str pointer!");
    // Counting the closing zero keeps a missing text apart from an empty one: null gives 0, ""
    // gives 1 and "Hi" gives 3.
    const int32_t length = a.text ? static_cast<int32_t>(std::strlen(a.text)) + 1 : 0;
    w.i32(length);
    if (length) w.bytes(a.text, static_cast<size_t>(length));
}

// A left spoke's NPCs are met afresh: no talk is going on when the party comes back.
void ResetTalkState(NPCDialogRec& n) {
    std::memset(n.pcTimer, 0, sizeof n.pcTimer);
    std::memset(n.partner, 0, sizeof n.partner);
    std::memset(n.greetBlock, 0, sizeof n.greetBlock);
    std::memset(n.noReply, 0, sizeof n.noReply);
    std::memset(n.timer, 0, sizeof n.timer);
    n.exitMode = 0;
    n.wasTalking = 0;
    n.talkTimer = 0;
}

void WriteNpc(ByteWriter& w, int listIndex, const NPCDialogRec& n) {
    w.i32(listIndex);
    w.i32(n.row);
    w.i32(n.npcNum);
    w.u32(n.bflags);
    w.i32(n.gold);
    // The store counts only when both arrays exist; otherwise it is stored as empty and neither
    // items nor prices follow.
    const int16_t stored = (n.storeItems && n.storePrices && n.storeCount > 0) ? n.storeCount : 0;
    w.i16(stored);
    if (stored) {
        Items(w, n.storeItems, stored);
        for (int i = 0; i < stored; ++i) w.i32(n.storePrices[i]);
    }
    for (int16_t v : n.wantedItems) w.i16(v);
    w.i8(n.exitMode);
    w.i8(n.hostileTo);
    w.i8(n.canTrade);
    for (int16_t v : n.flags) w.i16(v);
    for (const auto& pc : n.cflag)
        for (int32_t v : pc) w.i32(v);
    for (int32_t v : n.timer) w.i32(v);
    for (int8_t v : n.partner) w.i8(v);
    for (int8_t v : n.greetBlock) w.i8(v);
    for (int8_t v : n.noReply) w.i8(v);
    for (int32_t v : n.pcTimer) w.i32(v);
    w.i32(n.wasTalking);
    w.i32(n.talkTimer);
    w.i32(n.greetRadius);
    w.i32(n.leaveRadius);
    w.i16(n.faceHeading);
    w.i32(n.lexiOpCount);
    for (int32_t v : n.lexiOpKey) w.i32(v);
    for (uint16_t v : n.lexiOpMask) w.u16(v);
    w.i32(n.trainOpCount);
    for (int32_t v : n.trainOpValue) w.i32(v);
    for (int16_t v : n.trainOpReserved) w.i16(v);
    for (int16_t v : n.trainOpA) w.i16(v);
    for (int16_t v : n.trainOpB) w.i16(v);
    // The number of entry points stored has to equal the length of the reader's onAct array, which
    // is filled to its end.
    for (int i = 0; i < kSegNpcActEntryPoints; ++i) w.i16(n.onAct[i]);
    w.i32(n.pendingCount);
    for (const NPCAction& a : n.pendingActQ) WriteAction(w, a, false);
    // The count is held to 0 through kMaxNpcActions, the range ReadNpc accepts, and the same
    // clamped number drives the loop.
    const int32_t m = n.npcActQ.count < 0 ? 0 : n.npcActQ.count > kMaxNpcActions ? kMaxNpcActions : n.npcActQ.count;
    w.i32(m);
    for (int i = 0; i < m; ++i) WriteAction(w, n.npcActQ.entries[i], true);
    const int32_t local = n.localActQ.count < 0 ? 0 : n.localActQ.count > kMaxNpcActions ? kMaxNpcActions : n.localActQ.count;
    w.i32(local);
    // Every local entry is written, used or not, because the reader always takes the full array.
    for (const NPCLocalAction& a : n.localActQ.entries) {
        w.i16(a.pc);
        w.i16(a.kind);
        w.i16(a.resume);
        w.i32(a.delay);
        w.i32(a.second);
        w.bytes(a.reserved, sizeof a.reserved);
    }
}

// The object of switch `index` (a switched world object), or null.
const GOBJ* SwitchObject(int index) {
    const SwitchRec& s = gSwitchRec[index];
    // Only kind 0 names its thing by world tag; the other kinds have no object to return.
    if (s.kind != 0) return nullptr;
    const int object = SegState_ObjectOfWorldTag(s.thing);
    return object >= 0 ? gTerrObj[object] : nullptr;
}

void WriteQueue(ByteWriter& w) {
    // The chain as it will be stored: a command whose parameter block is no trigger's is left
    // out (it could never be resumed), and the links are those of the kept commands.
    int kept[MAX_QEVENTS];
    int count = 0;
    // The guard ends the walk after MAX_QEVENTS steps even if the live links loop, which also
    // keeps kept[] from overflowing.
    for (int i = qEventHEAD, guard = 0; i >= 0 && i < MAX_QEVENTS && guard < MAX_QEVENTS; ++guard) {
        if (gQEvent[i].trigger >= 1 && gQEvent[i].trigger <= gNumTriggers && gTrigRec)
            kept[count++] = i;
        else
            ShowStatusMessage("ZORN4: QEVENT.EDATA Invalid TRIGGER.DATA Pointer");
        i = gQEventNext[i];
    }
    int16_t prev[MAX_QEVENTS], next[MAX_QEVENTS];
    for (int i = 0; i < MAX_QEVENTS; ++i) prev[i] = next[i] = -1;
    // New links are built from the kept slots alone. If the chain 2, 5, 8 loses slot 5, next[2]
    // becomes 8, prev[8] becomes 2, the head is 2 and the tail 8.
    for (int k = 0; k < count; ++k) {
        if (k > 0) prev[kept[k]] = static_cast<int16_t>(kept[k - 1]);
        if (k + 1 < count) next[kept[k]] = static_cast<int16_t>(kept[k + 1]);
    }
    w.i32(count ? kept[0] : -1);
    w.i32(count ? kept[count - 1] : -1);
    for (int16_t v : prev) w.i16(v);
    for (int16_t v : next) w.i16(v);
    for (int k = 0; k < count; ++k) {
        const QEvent& e = gQEvent[kept[k]];
        w.i32(kept[k]);
        w.i32(e.offset);
        w.i32(e.trigger);
        w.i32(e.timer);
        for (int32_t v : e.reserved) w.i32(v);
        w.u8(e.active);
        w.u8(e.started);
        w.i16(e.activator);
        // The trigger goes out a second time after the event; this is the copy that ReadQueue
        // checks and uses.
        w.i32(e.trigger);
    }
}

}  // namespace

// Goes from world tag to object tag to table index, and gives -1 if the index is negative or its
// place in the object table is empty.
int SegState_ObjectOfWorldTag(int32_t worldTag) {
    const int index = ObjTag_ToWorldIndex(WorldTag_Lookup(worldTag));
    return (index >= 0 && gTerrObj[index]) ? index : -1;
}

void SegHeader_Clear() { std::memset(gSegHeader, 0, sizeof gSegHeader); }

void SegWrite_Header(ByteWriter& w) {
    // The first call finds too few bytes and appends the words to hold the place. A later call
    // overwrites them, word i at byte 4 * i.
    if (w.size() < kSegHeaderBytes) {
        for (int32_t v : gSegHeader) w.i32(v);
        return;
    }
    for (int i = 0; i < kSegHeaderWords; ++i) w.patchU32(static_cast<size_t>(4 * i), static_cast<uint32_t>(gSegHeader[i]));
}

void SegWrite_ObjectData(ByteWriter& w) {
    Begin(w, SEGH_OBJECTS);
    // The offset is already noted, but no bytes follow and the count stays at the 0 set by
    // SegHeader_Clear. SEGREAD_OBJECTDATA returns under the same test.
    if (!BspSpoke()) return;
    w.i32(gTerrObjCount);
    w.i32(gFirstTerrObject);
    w.i32(gNumWorldTags);
    for (int32_t v : gWorldTagBase) w.i32(v);
    for (int32_t v : gOBJTag) w.i32(v);
    int32_t count = 0;
    // Going up by index gives the strictly rising order that the reader insists on.
    for (int i = gFirstTerrObject < 0 ? 0 : gFirstTerrObject; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i) {
        const GOBJ* o = gTerrObj[i];
        if (!o || (o->kindCode & 0x20)) continue;
        WriteObject(w, i, o);
        ++count;
    }
    // Known only after the loop, since empty places and skipped objects are not counted.
    gSegHeader[SEGH_OBJECTS + 1] = count;
    const int32_t walks = gPropWalkCount < 0 ? 0 : gPropWalkCount > kMaxPropWalks ? kMaxPropWalks : gPropWalkCount;
    w.i32(walks);
    for (int i = 0; i < walks; ++i) {
        const PropWalk& p = gPropWalk[i];
        w.i32(p.object);
        w.i16(p.speed);
        w.i16(p.kind);
        Floats(w, p.point, 3);
        w.f32(p.radius);
        w.f32(p.angle);
        w.zeros(kSegPropWalkBytes - 28);
    }
    Begin(w, SEGH_RESERVED);
    w.i32(0);
}

void SegWrite_Monsters(ByteWriter& w) {
    Begin(w, SEGH_MONSTERS);
    w.i32(gMonsterAlertCount);
    for (int32_t v : gMonsterAlertRow) w.i32(v);
    // The radius loses its fraction on the way to the file: 12.9 is stored as 12.
    for (float v : gMonsterAlertRadius) w.i32(static_cast<int32_t>(v));
    if (!BspSpoke()) return;
    const int used = gMonsterCount < kPartyRows ? kPartyRows : gMonsterCount > MAX_MONSTER ? MAX_MONSTER : gMonsterCount;
    w.i32(used);
    int32_t count = 0;
    for (int row = kPartyRows; row < used; ++row) {
        if (!KeptCreature(Monster[row])) continue;
        WriteMonster(w, row);
        ++count;
    }
    gSegHeader[SEGH_MONSTERS + 1] = count;
}

// Stores the active list and a record for each place whose creature still has dialog data. Places
// passed over leave gaps, which is why the list index i is stored with each record.
void SegWrite_NPCData(ByteWriter& w, int leaving) {
    Begin(w, SEGH_NPCS);
    if (!BspSpoke()) return;
    const int active = gActiveNPCCount < 0 ? 0 : gActiveNPCCount >= kMaxActiveNPCs ? kMaxActiveNPCs - 1 : gActiveNPCCount;
    w.i32(active);
    for (int32_t v : gActiveNPCs) w.i32(v);
    int32_t count = 0;
    for (int i = 0; i < active; ++i) {
        const int row = gActiveNPCs[i];
        if (!Monster_RowInTable(row) || !Monster[row].inUse || !Monster[row].npc) continue;
        NPCDialogRec& n = *Monster[row].npc;
        // Works on the live record, not on a copy, so the talk state is gone from memory too once
        // a leaving build has run.
        if (leaving) ResetTalkState(n);
        WriteNpc(w, i, n);
        ++count;
    }
    gSegHeader[SEGH_NPCS + 1] = count;
}

void SegWrite_NPCMsgQueue(ByteWriter& w, int leaving) {
    Begin(w, SEGH_NPC_MSGQ);
    if (!BspSpoke()) return;
    if (leaving) {
        w.i32(0);
        return;
    }
    w.i32(1);
    w.i32(gNPCMsgKeyCounter);
    for (const NPCMsgKey& k : gNPCMsgKeys) w.i32(k.key);
    for (const NPCMsgKey& k : gNPCMsgKeys) w.i32(k.speaker);
    const int count = gNPCMsgQ.count < 0 ? 0 : gNPCMsgQ.count > kNPCMsgQLines ? kNPCMsgQLines : gNPCMsgQ.count;
    w.i32(count);
    for (int i = 0; i < count; ++i) {
        const char* text = gNPCMsgQ.lines[i].text ? gNPCMsgQ.lines[i].text : "";
        // Two bytes of kSegMaxText are kept for the closing zeros, so the length stored below
        // never exceeds the reader's limit. A longer text is cut.
        const size_t length = std::strlen(text) < kSegMaxText - 2 ? std::strlen(text) : kSegMaxText - 2;
        w.i32(static_cast<int32_t>(length + 2));
        w.bytes(text, length);
        w.zeros(2);
        // Every entry repeats the queue's parallel arrays; a reader keeps the last copy.
        for (int a = 0; a < kSegMsgQArrays; ++a)
            for (int j = 0; j < kSegMsgQArrayLen; ++j) {
                // The stored arrays may have more places than the queue; those beyond it are
                // filled with 0.
                if (j >= kNPCMsgQPlaces) {
                    w.i32(0);
                    continue;
                }
                const NPCMsgLine& l = gNPCMsgQ.lines[j];
                // The order here fixes the array numbers. The reader tests array 1 as speakers and
                // array 3 as listeners, so moving an entry means changing SegRead_NPCMsgQueue too.
                const int32_t values[kSegMsgQArrays] = {l.kind,    l.speaker, l.resume,     l.listener,
                                                        l.replies, l.speech,  l.firstReply, l.key};
                w.i32(values[a]);
            }
    }
}

// Appends one entity record and counts it straight into the header, which works only because the
// header was cleared first. SegState_Build calls Begin for this section, since no single function
// writes all of it.
void SegWrite_EventRecord(ByteWriter* file, int32_t piece, int32_t entity, float pose, int32_t navIndex,
                          int32_t navBlocked) {
    if (!file) return;
    file->i32(piece);
    file->i32(entity);
    file->f32(pose);
    file->i32(navIndex);
    file->i32(navBlocked);
    ++gSegHeader[SEGH_ENTITY_STATES + 1];
}

void SegWrite_SwitchTimers(ByteWriter& w) {
    Begin(w, SEGH_SWITCH_TIMERS);
    int32_t count = 0;
    for (int i = 1; gSwitchRec && i <= gNumSwitches; ++i) {
        const GOBJ* o = SwitchObject(i);
        if (!o || o->timer == 0) continue;
        // The switch is stored by the world tag of its object, not by its index. Switches without
        // a running timer are left out.
        w.i32(gSwitchRec[i].thing);
        w.i32(o->timer);
        ++count;
    }
    gSegHeader[SEGH_SWITCH_TIMERS + 1] = count;
}

void SegWrite_TrapStates(ByteWriter& w) {
    Begin(w, SEGH_TRAP_STATES);
    int32_t count = 0;
    for (int i = 0; i < gSceneTraps.count && i < kMaxSceneTraps; ++i) {
        const TrapRecord* t = gSceneTraps.trap[i];
        if (!t) continue;
        const int object = SegState_ObjectOfWorldTag(t->worldTag);
        if (object < 0) continue;
        const GOBJ* o = gTerrObj[object];
        const int rec = gTerrObjRecNo[object];
        // True for a container prop whose trap state is 0. The record number is tested against the
        // prop table before it is used as an index.
        const bool openedProp = (o->tag & OBJTAG_PROP) && rec >= 0 && rec < MAX_PROPS && gPropRec[rec] &&
                                (gPropRec[rec]->flags & PROPREC_CONTAINER) && t->state == 0;
        // A trap with no timer running and no opened container has nothing to restore and gets no
        // record.
        if (o->timer == 0 && !openedProp) continue;
        w.i32(t->worldTag);
        w.i16(static_cast<int16_t>(o->timer));
        w.u8(0);
        w.u8(openedProp ? 1 : 0);
        ++count;
    }
    gSegHeader[SEGH_TRAP_STATES + 1] = count;
}

// Writes the six sections that SegRead_SceneState reads. The first four tables count from 1, so
// their loops run from 1 through the count; the traps count from 0.
void SegWrite_SceneState(ByteWriter& w) {
    Begin(w, SEGH_TRIGGERS);
    const int triggers = gTrigRec ? gNumTriggers : 0;
    // The lists open with their own count, which the reader passes over in favour of the header's.
    w.i32(triggers);
    for (int i = 1; i <= triggers; ++i) {
        const TriggerRec& t = gTrigRec[i];
        w.i32(i);
        w.i16(t.watchSwitch);
        w.u8(t.active);
        w.u8(t.lastSeen);
        w.u8(t.repeat);
        for (int32_t v : t.params) w.i32(v);
    }
    gSegHeader[SEGH_TRIGGERS + 1] = triggers;

    Begin(w, SEGH_BOUND_AREAS);
    const int areas = gBoundArea ? gNumBoundAreas : 0;
    w.i32(areas);
    for (int i = 1; i <= areas; ++i) {
        const BoundArea& a = gBoundArea[i];
        w.i32(i);
        w.i16(a.switchNum);
        w.u8(a.active);
        w.u8(a.insideBits);
        w.u8(a.repeat);
    }
    gSegHeader[SEGH_BOUND_AREAS + 1] = areas;

    Begin(w, SEGH_SPECIALS);
    const int specials = gSpecialRec ? gNumSpecials : 0;
    w.i32(specials);
    for (int i = 1; i <= specials; ++i) {
        const SpecialRec& s = gSpecialRec[i];
        w.i32(i);
        w.i16(s.switchNum);
        w.u8(s.active);
        w.u8(s.unread8);
        w.u8(s.once);
    }
    gSegHeader[SEGH_SPECIALS + 1] = specials;

    Begin(w, SEGH_SWITCHES);
    const int switches = gSwitchRec ? gNumSwitches : 0;
    w.i32(switches);
    for (int i = 1; i <= switches; ++i) {
        const SwitchRec& s = gSwitchRec[i];
        w.i32(i);
        w.i16(s.switchNum);
        w.u8(s.enabled);
        w.u8(s.state);
        w.u8(s.once);
        w.i16(s.keyInPlace);
    }
    gSegHeader[SEGH_SWITCHES + 1] = switches;

    Begin(w, SEGH_TRAPS);
    const int traps = gSceneTraps.count < 0 ? 0 : gSceneTraps.count > kMaxSceneTraps ? kMaxSceneTraps : gSceneTraps.count;
    w.i32(traps);
    int32_t written = 0;
    for (int i = 0; i < traps; ++i) {
        const TrapRecord* t = gSceneTraps.trap[i];
        if (!t) continue;
        w.i32(i);
        w.i32(t->kindSet);
        w.i32(t->chosen);
        w.i16(t->state);
        w.i16(t->switchNo);
        w.i16(t->disarms);
        w.bytes(t->scratch, sizeof t->scratch);
        ++written;
    }
    // The two counts can differ here: with four places and one of them empty, the list opens with
    // 4 while the header says 3, the number of records.
    gSegHeader[SEGH_TRAPS + 1] = written;

    Begin(w, SEGH_GLOBALS);
    gSegHeader[SEGH_GLOBALS + 1] = 1;
    w.i32(gSpokeNumber);
    // These five words fill the reader's encounter array in this order.
    w.i32(gEncounterClock.pauseLeft);
    w.i32(gEncounterClock.checkTimer);
    w.i32(gEncounterClock.accumulated);
    w.i32(gEncounterHoldOff);
    w.i32(gEncounterDelayWord);
    for (int32_t v : gSceneAreaLocks) w.i32(v);
    for (const ChessTrack& c : gChessTracks) {
        w.i32(c.direction);
        w.i32(c.position);
    }
    w.i32(gLightBeamCount);
    w.bytes(gLightBeam, sizeof gLightBeam);
    const bool spokeRow = gSpokeNumber >= 0 && gSpokeNumber < kSceneSpokes;
    // A spoke number outside the table stores zeros instead, so the globals keep their length and
    // the fields after them stay in place.
    for (int i = 0; i < kOccupantSlots; ++i) w.i32(spokeRow ? gOccupiedSlot[gSpokeNumber][i] : 0);
    w.bytes(gMoonbridgeEvents, sizeof gMoonbridgeEvents);
    if (BspSpoke()) {
        w.i32(gWorldItemList.cursor);
        for (const WorldItemSlot& s : gWorldItemList.slot) w.i32(s.index);
        for (const WorldItemSlot& s : gWorldItemList.slot) w.i32(s.countdown);
    }
    WriteQueue(w);
}

// Builds the whole file in memory. A non-zero leaving drops talk in progress, and the calls may
// not be reordered around the two header writes.
std::string SegState_Build(int leaving) {
    ByteWriter w;
    SegHeader_Clear();
    SegWrite_Header(w);
    SegWrite_ObjectData(w);
    SegWrite_Monsters(w);
    SegWrite_NPCData(w, leaving);
    SegWrite_NPCMsgQueue(w, leaving);
    Begin(w, SEGH_ENTITY_STATES);
    Scene_SaveEntityStates(&w);
    SegWrite_SwitchTimers(w);
    SegWrite_TrapStates(w);
    SegWrite_SceneState(w);
    // The buffer is now longer than the header, so this second call patches the offsets and counts
    // into its start.
    SegWrite_Header(w);
    // The string serves as a byte container. Its size is passed explicitly because the data holds
    // zero bytes, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(w.data().data()), w.size());
}
