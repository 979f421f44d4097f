// Reading and checking the sections of a segment state file. Nothing here changes the game:
// the sections go into a SegmentState that is applied only once the whole file is sound.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "characters/item_def.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "objects/scene_traps.h"
#include "screens/segment_state_local.h"
#include "script/active_npcs.h"
#include "script/event_code.h"
#include "script/scene_local.h"
#include "shell/spoke.h"
#include "world/bsp.h"

namespace {

// Parses the bytes of a saved segment through one ByteReader and fills a SegmentState, testing
// counts, indices, points and links against the limits of the game's tables. SegState_Read runs
// the section readers in a fixed chain. The header goes first because the later readers seek by
// its offsets, and the monsters go before the NPCs because an NPC record must name a creature row
// already read. A failed check writes its reason into why and returns false, which ends the chain.
// Some limits come from the trigger, switch, trap and item tables in memory, so the verdict
// depends on the scene that is loaded.
constexpr int kMaxNpcNumber = 159;
constexpr int kMaxStoreSlots = 405;
constexpr float kFarthest = 1.0e8f;  // no stored point or angle lies this far out

// Formats the reason into why, if the caller gave one, and returns false so that a check can end
// with "return Fail(...)". The format attribute lets the compiler compare the arguments with the
// format string; it sits on a separate declaration because GCC does not take it after the
// declarator of a definition.
bool Fail(std::string* why, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Fail(std::string* why, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // The text is cut at 255 characters and still ends in a zero, so a long reason loses its tail
    // and nothing else.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (why) *why = text;
    return false;
}

// Both ends are included. The 64-bit parameters let 16-bit and 32-bit values be compared without
// wrapping, and an empty table refuses every index: with a count of 0, In(0, 0, -1) is false.
bool In(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }
// Stricter than its name: besides NaN and infinity it refuses any magnitude of kFarthest or more.
bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < kFarthest; }
bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!Finite(v[i])) return false;
    return true;
}
// Reads without testing anything. Callers make one ok() test after a run of reads and only then
// look at the values.
void Floats(ByteReader& r, float* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = r.f32();
}
// The count is tested only for a non-zero id, so a slot with id 0 passes with any count. The
// recharge time needs to be finite but is not held to kFarthest.
bool ItemsSound(const ItemInstance* items, int n) {
    for (int i = 0; i < n; ++i) {
        const int16_t id = items[i].itemId;
        const int32_t count = items[i].count;
        const float recharge = items[i].rechargeTime;
        if (!In(id, 0, kMaxItemId) || (id != 0 && count < 0) || !std::isfinite(recharge)) return false;
    }
    return true;
}
// A monster row, or -1 for no row. Pc below follows the same convention for the dialog's player
// places.
bool Row(int32_t v) { return In(v, -1, MAX_MONSTER - 1); }
bool Pc(int32_t v) { return In(v, -1, kNpcDialogPCs - 1); }

// Moves the reader to a section's offset.
bool Seek(ByteReader& r, const SegmentState& s, int word, std::string* why) {
    // SegRead_Header has already held the offset between the header's end and the file's size. The
    // sections it passes over on a spoke without terrain are the ones whose readers return before
    // they get here.
    if (!r.seek(static_cast<size_t>(s.header[word]))) return Fail(why, "section %d lies outside the file", word);
    return true;
}

// Reads the whole record in the order WriteObject stores it, then checks it. Checking last keeps
// the reads in one unbroken run, so the field order can be compared with the writer's line by
// line.
bool ReadObject(ByteReader& r, SegObjectRec* o, std::string* why) {
    o->index = r.i32();
    o->record = r.i32();
    o->kind = r.u8();
    Floats(r, o->base, 3);
    Floats(r, o->angles, 3);
    o->timer = r.i32();
    o->state = r.u8();
    o->tint = r.u8();
    Floats(r, o->anim, 3);
    o->opened = r.u8();
    o->bit18 = r.u8();
    o->bit17 = r.u8();
    o->bit20 = r.u8();
    o->emitting = r.u8();
    o->hidden = r.u8();
    o->hasExt = r.i32();
    // The extension words are in the file only when the flag is 1. Any other non-zero flag reads
    // none here and is refused further down.
    if (o->hasExt == 1)
        for (int32_t& v : o->ext) v = r.i32();
    if (!r.ok()) return Fail(why, "object record cut short");
    if (!Finite(o->base, 3) || !Finite(o->angles, 3) || !Finite(o->anim, 3)) return Fail(why, "object %d: bad point", o->index);
    // WriteObject stores each of these as 0 or 1, so a larger value means the reader is out of
    // step with the record or the data is damaged.
    for (uint8_t b : {o->opened, o->bit18, o->bit17, o->bit20, o->emitting, o->hidden})
        if (b > 1) return Fail(why, "object %d: bad flag byte", o->index);
    // The order matters: the range test must pass before the number is used to load the prop, and
    // the record pointer is tested before its model is read. A kind other than 'P' or 'I' passes
    // with no record test.
    if (o->kind == 'P') {
        if (!In(o->record, 0, MAX_PROPS - 1) || LOADPROP(o->record) != 0 || !gPropRec[o->record] ||
            !In(gPropRec[o->record]->model, 0, PROPMDL_NUMOF - 1))
            return Fail(why, "object %d: prop record %d", o->index, o->record);
    } else if (o->kind == 'I') {
        // Item records count from 1 and gNumItems is itself a valid number, unlike the prop
        // records, which count from 0.
        if (!In(o->record, 1, gNumItems) || gItemData[o->record].modelId >= ITEMMDL_NUMOF)
            return Fail(why, "object %d: item record %d", o->index, o->record);
    }
    if (o->hasExt != 0 && o->hasExt != 1) return Fail(why, "object %d: extension flag %d", o->index, o->hasExt);
    if (o->hasExt == 1) {
        ObjectExt e;
        // The extension travels as plain 32-bit words. The assertion stops the build if ObjectExt
        // changes size, since the words copied below would then no longer cover it exactly.
        static_assert(sizeof e == sizeof o->ext);
        std::memcpy(&e, o->ext, sizeof e);
        // The kind decides which part of the extension holds meaning, so only that part is tested.
        // A kind outside these three is refused because there is no rule to check it by.
        if (e.kind == OBJEXT_MOVER) {
            // All rider places are tested, and -1 is not accepted here, so an unused place must
            // also hold an index in range and a finite offset.
            for (int i = 0; i < kObjectExtRiders; ++i)
                if (!In(e.mover.riders[i], 0, MAX_WORLDOBJECTS - 2) || !Finite(e.mover.riderOffset[i], 3))
                    return Fail(why, "object %d: mover rider", o->index);
        } else if (e.kind == OBJEXT_ITEM) {
            if (!ItemsSound(&e.item, 1)) return Fail(why, "object %d: extension item", o->index);
        } else if (e.kind == OBJEXT_CREATURE) {
            if (!In(e.creature.row, 0, MAX_MONSTER - 1) || !Finite(e.creature.offset, 3))
                return Fail(why, "object %d: carried creature", o->index);
        } else {
            return Fail(why, "object %d: extension kind %d", o->index, e.kind);
        }
    }
    return true;
}

// Reads one creature in the order WriteMonster stores it. Some fields go by other names there:
// targetWord is filled from secondRow, persistentWord2 from leader, persistentPoint from
// destination and moveWord from liquidFlags. A field added on one side must be added at the same
// place on the other.
bool ReadMonster(ByteReader& r, SegMonsterRec* m, std::string* why) {
    m->row = r.i32();
    m->number = r.i16();
    m->variant = r.i16();
    m->appearance = r.u8();
    Floats(r, m->position, 3);
    Floats(r, m->angles, 3);
    // The items are copied as they lie in memory, so the size and layout of ItemInstance are part
    // of the file format.
    r.bytes(m->items, sizeof m->items);
    for (int16_t& v : m->weaponHands) v = r.i16();
    for (int16_t& v : m->ammunition) v = r.i16();
    m->shield = r.i32();
    for (int16_t& v : m->armourSlots) v = r.i16();
    m->flags = r.u32();
    m->flags2 = r.u16();
    m->objState = r.i32();
    m->objNoPick = r.u8();
    Floats(r, m->centre, 3);
    r.bytes(m->state.bytes, sizeof m->state.bytes);
    Floats(r, m->velocity, 3);
    m->moveWord = r.i32();
    m->targetDistance = r.i32();
    m->targetWord = r.i32();
    m->engaged = r.i32();
    m->targetRow = r.i32();
    m->weaponValue = r.i32();
    m->offHandValue = r.i32();
    m->actionWord = r.i32();
    m->hitMask = r.u8();
    m->riddenMount = r.i16();
    m->mountIndex = r.i16();
    // The mount record follows only when the index is not -1. The writer makes the same choice,
    // and if the two disagreed, every later field would be read from the wrong bytes.
    if (m->mountIndex != -1) r.bytes(&m->mount, sizeof m->mount);
    m->combatWord = r.i16();
    m->persistentWord2 = r.i32();
    m->objFlags16 = r.u16();
    m->objPersistent = r.i32();
    Floats(r, m->persistentPoint, 3);
    m->sceneAreaWord = r.i32();
    Floats(r, m->modelOffset, 3);
    m->modelOffsetWord = r.i32();
    m->spawnWords[0] = r.i32();
    m->spawnWords[1] = r.i32();
    if (!r.ok()) return Fail(why, "monster record cut short");
    const int row = m->row;
    // Loaded as soon as it is known to load, so that the next record's test counts it in
    // the record cache.
    if (!MonRec_CanLoad(m->number)) return Fail(why, "row %d: monster %d", row, m->number);
    // SegRead_NPCData depends on this load as well: it looks the record up with FindMonRec to
    // learn whether the creature is an NPC.
    LoadMonRec(m->number);
    // The scene area and model offset words are read as integers but hold the bits of floats, so
    // they are turned back before the test.
    if (!Finite(m->position, 3) || !Finite(m->angles, 3) || !Finite(m->centre, 3) || !Finite(m->velocity, 3) ||
        !Finite(m->persistentPoint, 3) || !Finite(m->modelOffset, 3) ||
        !Finite(std::bit_cast<float>(m->sceneAreaWord)) || !Finite(std::bit_cast<float>(m->modelOffsetWord)))
        return Fail(why, "row %d: bad point", row);
    // An inactive creature may stand outside the grid. The test comes after the finite check, so
    // the grid is never asked about a NaN or a far-off point.
    if (!(m->flags & MONF_INACTIVE) && !OLIST_PointInGrid(m->position)) return Fail(why, "row %d: outside the world", row);
    if (!ItemsSound(m->items, kCarriedItems)) return Fail(why, "row %d: carried item", row);
    // Weapon hands, ammunition, shield and armour hold indices into the carried items, not item
    // ids, with -1 for nothing there. The index has to stay below kCarriedItems because it selects
    // an entry of that array.
    for (int16_t v : m->weaponHands)
        if (!In(v, -1, kCarriedItems - 1)) return Fail(why, "row %d: weapon slot", row);
    for (int16_t v : m->ammunition)
        if (!In(v, -1, kCarriedItems - 1)) return Fail(why, "row %d: ammunition slot", row);
    for (int16_t v : m->armourSlots)
        if (!In(v, -1, kCarriedItems - 1)) return Fail(why, "row %d: armour slot", row);
    if (!In(m->shield, -1, kCarriedItems - 1) || !In(m->objState, 0, 255) || m->objNoPick > 1)
        return Fail(why, "row %d: equipment or object word", row);
    // The check hands back a text naming what is wrong, or null when the block passes; the text
    // goes into the reason as it stands.
    if (const char* bad = NetMsg_CheckCreatureState(m->state)) return Fail(why, "row %d: %s", row, bad);
    // The leader word has a range of its own: it starts at 0, so -1 is refused, and it may reach
    // MAX_MONSTER, one past the highest row.
    if (!Row(m->targetWord) || !Row(m->targetRow) || !Row(m->riddenMount) || !In(m->mountIndex, -1, kMaxMounts - 1) ||
        !In(m->persistentWord2, 0, MAX_MONSTER))
        return Fail(why, "row %d: target, mount or leader", row);
    // Without a mount the record was never filled from the file, so it is looked at only when an
    // index was stored.
    if (m->mountIndex != -1) {
        const MountRec& k = m->mount;
        if (!Row(k.mountRow) || !In(k.places, 0, kMountRiderPlaces)) return Fail(why, "row %d: mount record", row);
        for (int16_t rider : k.riders)
            if (!Row(rider)) return Fail(why, "row %d: mount rider", row);
    }
    return true;
}

// Reads one action, with or without its text. The length word is present in both forms; without
// text it is read only to move past it. Type and speaker are checked before that choice, so
// entries of the pending list that are not in use must pass too.
bool ReadAction(ByteReader& r, SegNpcAction* a, bool withText, std::string* why) {
    a->from = r.i16();
    a->type = r.i16();
    a->resume = r.i16();
    a->arg = r.i16();
    a->arg2 = r.i16();
    const int32_t length = r.i32();
    if (!r.ok()) return Fail(why, "NPC action cut short");
    if (!In(a->type, 0, kNpcActTypes - 1) || !Pc(a->from)) return Fail(why, "NPC action type %d from %d", a->type, a->from);
    if (!withText) return true;
    if (!In(length, 0, kSegMaxText)) return Fail(why, "NPC action text length %d", length);
    if (length == 0) return true;
    const uint8_t* text = r.view(static_cast<size_t>(length));
    // The length counts the closing zero: "Hi" is stored with length 3 and text[2] must be 0.
    // Without that zero the assignment below would run on into the bytes that follow.
    if (!text || text[length - 1] != 0) return Fail(why, "NPC action text not ended");
    a->hasText = true;
    a->text = reinterpret_cast<const char*>(text);
    return true;
}

// Reads one NPC in the order WriteNpc stores it. The record has no fixed length, because the store
// and the action queue vary, so each of those counts is checked before it sizes anything.
bool ReadNpc(ByteReader& r, SegNpcRec* n, std::string* why) {
    n->listIndex = r.i32();
    n->row = r.i32();
    n->npcNum = r.i32();
    n->bflags = r.u32();
    n->gold = r.i32();
    const int16_t store = r.i16();
    // Checked before the two resizes, so a damaged count cannot ask for more than kMaxStoreSlots
    // entries.
    if (!r.ok() || !In(store, 0, kMaxStoreSlots)) return Fail(why, "NPC store size %d", store);
    n->storeItems.resize(static_cast<size_t>(store));
    n->storePrices.resize(static_cast<size_t>(store));
    // The items are stored together first and the prices after them, not in pairs.
    if (store) r.bytes(n->storeItems.data(), sizeof(ItemInstance) * static_cast<size_t>(store));
    for (int32_t& v : n->storePrices) v = r.i32();
    for (int16_t& v : n->wantedItems) v = r.i16();
    n->exitMode = r.i8();
    n->hostileTo = r.i8();
    n->canTrade = r.i8();
    for (int16_t& v : n->flags) v = r.i16();
    for (auto& pc : n->cflag)
        for (int32_t& v : pc) v = r.i32();
    for (int32_t& v : n->timer) v = r.i32();
    for (int8_t& v : n->partner) v = r.i8();
    for (int8_t& v : n->greetBlock) v = r.i8();
    for (int8_t& v : n->noReply) v = r.i8();
    for (int32_t& v : n->pcTimer) v = r.i32();
    n->wasTalking = r.i32();
    n->talkTimer = r.i32();
    n->greetRadius = r.i32();
    n->leaveRadius = r.i32();
    n->faceHeading = r.i16();
    n->lexiOpCount = r.i32();
    for (int32_t& v : n->lexiOpKey) v = r.i32();
    for (uint16_t& v : n->lexiOpMask) v = r.u16();
    n->trainOpCount = r.i32();
    for (int32_t& v : n->trainOpValue) v = r.i32();
    for (int16_t& v : n->trainOpReserved) v = r.i16();
    for (int16_t& v : n->trainOpA) v = r.i16();
    for (int16_t& v : n->trainOpB) v = r.i16();
    for (int16_t& v : n->onAct) v = r.i16();
    n->pendingCount = r.i32();
    // All pending places are in the file whether used or not, and pendingCount, checked below,
    // says how many count. The queue after them works the other way: only the actions in use are
    // stored, preceded by their number.
    for (SegNpcAction& a : n->pending)
        if (!ReadAction(r, &a, false, why)) return false;
    const int32_t queued = r.i32();
    if (!r.ok() || !In(queued, 0, kMaxNpcActions)) return Fail(why, "NPC action queue count %d", queued);
    n->actQ.resize(static_cast<size_t>(queued));
    for (SegNpcAction& a : n->actQ)
        if (!ReadAction(r, &a, true, why)) return false;
    n->localCount = r.i32();
    // Like the pending list, the local actions are stored in full, with localCount giving the
    // number in use.
    for (NPCLocalAction& a : n->local) {
        a.pc = r.i16();
        a.kind = r.i16();
        a.resume = r.i16();
        a.delay = r.i32();
        a.second = r.i32();
        r.bytes(a.reserved, sizeof a.reserved);
    }
    if (!r.ok()) return Fail(why, "NPC record cut short");
    // NPC records start at kPartyRows, as the creature records do; the rows below it are refused.
    if (!In(n->row, kPartyRows, MAX_MONSTER - 1) || !In(n->npcNum, 1, kMaxNpcNumber))
        return Fail(why, "NPC row %d number %d", n->row, n->npcNum);
    if (!ItemsSound(n->storeItems.data(), store)) return Fail(why, "NPC %d: store item", n->npcNum);
    if (!In(n->exitMode, 0, 2) || !Pc(n->hostileTo) || !In(n->lexiOpCount, 0, kMaxNpcLexiOps) ||
        !In(n->trainOpCount, 0, kMaxNpcTrainOps) || !In(n->pendingCount, 0, kMaxNpcActions) ||
        !In(n->localCount, 0, kMaxNpcActions))
        return Fail(why, "NPC %d: state word out of range", n->npcNum);
    for (int i = 0; i < kNpcDialogPCs; ++i)
        if (!In(n->partner[i], 0, 1)) return Fail(why, "NPC %d: partner flag", n->npcNum);
    for (const NPCLocalAction& a : n->local)
        if (!Pc(a.pc)) return Fail(why, "NPC %d: local action PC", n->npcNum);
    return true;
}

bool ReadTrigger(ByteReader& r, SegTriggerRec* t) {
    t->index = r.i32();
    t->watch = r.i16();
    t->active = r.u8();
    t->lastSeen = r.u8();
    t->repeat = r.u8();
    for (int32_t& v : t->params) v = r.i32();
    // Trigger numbers count from 1. The record is refused when no trigger table is loaded, since
    // there would be nothing to put it into.
    return r.ok() && In(t->index, 1, gNumTriggers) && gTrigRec;
}

// Serves the bound areas, specials and switches, whose records differ only in the key word that
// switches add. The limit is the highest valid index, so a limit of 0 refuses every record.
bool ReadSmall(ByteReader& r, SegSmallRec* s, int limit, bool withKey) {
    s->index = r.i32();
    s->word = r.i16();
    for (uint8_t& b : s->b) b = r.u8();
    if (withKey) s->keyInPlace = r.i16();
    return r.ok() && In(s->index, 1, limit);
}

bool MoonbridgeSound(const MoonbridgeEvent& e) {
    if (!Finite(e.point, 3) || !Finite(e.angles, 3) || !Finite(e.clearance) || !In(e.tracked, 0, kMoonbridgeWaveMax) ||
        !In(e.waveSize, 0, kMoonbridgeWaveMax) || !In(e.spawned, 0, 1 << 14) || !In(e.switchNum, 0, kSpokeSwitches - 1))
        return false;
    for (int16_t row : e.spawnedRows)
        if (!Row(row)) return false;
    // The monster number matters only to an event marked active; an idle one may hold any number.
    return !(e.flags & kMoonbridgeActive) || MonRec_CanLoad(e.monster);
}

// Reads the queue of waiting commands: head, tail, the back and forward links of every slot, then
// one record for each slot on the chain, in chain order. With head 4, next[4] = 7 and next[7] =
// -1, the records of slots 4 and 7 follow, prev[4] must be -1, prev[7] must be 4, and the tail
// must be 7.
bool ReadQueue(ByteReader& r, SegGlobals* g, std::string* why) {
    g->head = r.i32();
    g->tail = r.i32();
    int16_t prev[MAX_QEVENTS], next[MAX_QEVENTS];
    for (int16_t& v : prev) v = r.i16();
    for (int16_t& v : next) v = r.i16();
    if (!r.ok()) return Fail(why, "event queue cut short");
    if (!In(g->head, -1, MAX_QEVENTS - 1) || !In(g->tail, -1, MAX_QEVENTS - 1)) return Fail(why, "event queue head or tail");
    bool seen[MAX_QEVENTS] = {};
    int last = -1;
    for (int i = g->head; i != -1;) {
        // A slot met twice means the links loop. Refusing it also bounds the walk, which can visit
        // at most MAX_QEVENTS slots.
        if (!In(i, 0, MAX_QEVENTS - 1) || seen[i]) return Fail(why, "event queue links loop or leave the queue");
        if (prev[i] != last) return Fail(why, "event queue back link of slot %d", i);
        seen[i] = true;
        SegQueued q;
        q.slot = r.i32();
        q.event.offset = r.i32();
        q.event.trigger = r.i32();
        q.event.timer = r.i32();
        for (int32_t& v : q.event.reserved) v = r.i32();
        q.event.active = r.u8();
        q.event.started = r.u8();
        q.event.activator = r.i16();
        q.trigger = r.i32();
        if (!r.ok()) return Fail(why, "waiting command cut short");
        // Each record repeats its slot number, which shows at once when the records and the links
        // have drifted apart.
        if (q.slot != i) return Fail(why, "ZORN4: qEVENT newN:%d != n:%d", q.slot, i);
        if (q.trigger == -1) return Fail(why, "ZORN4: QEVENT EDATA.EVENTNUM == -1");
        if (!In(q.trigger, 1, gNumTriggers) || !gTrigRec) return Fail(why, "waiting command of trigger %d", q.trigger);
        // The offset must pass the range test before the code word there is read. That word must
        // carry the wait flag, because only a waiting command belongs in this queue.
        if (!EventCode_InRange(q.event.offset, 4) || !(EventCode_U16(q.event.offset) & kEventWaitFlag) ||
            q.event.active != 1)
            return Fail(why, "waiting command at %d is none", q.event.offset);
        // The trigger number stored after the event has passed the checks above and replaces the
        // one inside the event, which was not checked.
        q.event.trigger = q.trigger;
        g->queue.push_back(q);
        last = i;
        i = next[i];
    }
    // This covers the empty queue too: with head -1 the loop never runs, last stays -1, and the
    // tail must be -1 as well.
    if (last != g->tail) return Fail(why, "event queue tail %d, chain ends at %d", g->tail, last);
    return true;
}

}  // namespace

// Reads the header, which is made of pairs: an even word holds a section's offset and the odd word
// after it the number of records. The later readers take both from s->header without testing the
// offset again.
bool SegRead_Header(ByteReader& r, SegmentState* s, std::string* why) {
    for (int32_t& v : s->header) v = r.i32();
    if (!r.ok()) return Fail(why, "file shorter than its header");
    // Whether the terrain sections are expected comes from the current spoke, not from the file,
    // so gSpokeNumber must already be that of the segment being read.
    s->bsp = gSpokeNumber >= kTerrainSpokes;
    const int64_t size = static_cast<int64_t>(r.size());
    for (int word = 0; word < kSegHeaderWords; word += 2) {
        // On a spoke without terrain these four pairs go unchecked, since no reader will use them;
        // the writer leaves the reserved one at zero there.
        const bool bspOnly = word == SEGH_OBJECTS || word == SEGH_RESERVED || word == SEGH_NPCS || word == SEGH_NPC_MSGQ;
        if (bspOnly && !s->bsp) continue;
        if (!In(s->header[word], kSegHeaderBytes, size)) return Fail(why, "section %d at %d", word, s->header[word]);
        // A record takes at least one byte, so a count above the file's size cannot be right. This
        // is a coarse limit; the section readers apply closer ones.
        if (word + 1 < kSegHeaderWords && !In(s->header[word + 1], 0, size)) return Fail(why, "section %d counts %d", word, s->header[word + 1]);
    }
    if (s->header[SEGH_GLOBALS + 1] != 1) return Fail(why, "scene globals count %d", s->header[SEGH_GLOBALS + 1]);
    return true;
}

// Fills the object tables, the object records and the prop walks. They follow each other without
// offsets of their own, so they can be read only in this order.
bool SEGREAD_OBJECTDATA(ByteReader& r, SegmentState* s, std::string* why) {
    if (!s->bsp) return true;
    if (!Seek(r, *s, SEGH_OBJECTS, why)) return false;
    SegObjects& o = s->objects;
    o.terrObjCount = r.i32();
    o.firstObject = r.i32();
    o.numWorldTags = r.i32();
    for (int32_t& v : o.worldTagBase) v = r.i32();
    o.objTag.resize(MAX_WORLDTAGS);
    for (int32_t& v : o.objTag) v = r.i32();
    if (!r.ok()) return Fail(why, "object tables cut short");
    if (!In(o.terrObjCount, 0, MAX_WORLDOBJECTS - 1) || !In(o.numWorldTags, 0, MAX_WORLDTAGS))
        return Fail(why, "object count %d, tag count %d", o.terrObjCount, o.numWorldTags);
    for (int32_t v : o.worldTagBase)
        if (!In(v, 0, MAX_WORLDTAGS)) return Fail(why, "world tag base %d", v);
    int last = -1;
    for (int i = 0; i < s->header[SEGH_OBJECTS + 1]; ++i) {
        SegObjectRec rec;
        if (!ReadObject(r, &rec, why)) return false;
        // The indices must rise strictly, which rules out a repeated object: 3, 5, 5 fails at the
        // second 5. Starting from -1 lets the first index be 0.
        if (rec.index <= last || rec.index >= o.terrObjCount) return Fail(why, "object index %d", rec.index);
        last = rec.index;
        o.objects.push_back(rec);
    }
    const int32_t walks = r.i32();
    if (!r.ok() || !In(walks, 0, kMaxPropWalks)) return Fail(why, "prop walk count %d", walks);
    for (int i = 0; i < walks; ++i) {
        PropWalk p{};
        p.object = r.i32();
        p.speed = r.i16();
        p.kind = r.i16();
        Floats(r, p.point, 3);
        p.radius = r.f32();
        p.angle = r.f32();
        // A walk takes kSegPropWalkBytes in the file, of which the fields above use 28: 4 + 2 + 2
        // + 12 + 4 + 4. The rest is padding and is skipped to reach the next walk.
        r.skip(kSegPropWalkBytes - 28);
        if (!r.ok()) return Fail(why, "prop walks cut short");
        if (!In(p.object, 0, MAX_WORLDOBJECTS - 2) || (p.kind != PROPWALK_TO_POINT && p.kind != PROPWALK_CIRCLE) ||
            !Finite(p.point, 3) || !Finite(p.radius) || !Finite(p.angle))
            return Fail(why, "prop walk %d", i);
        o.walks.push_back(p);
    }
    return true;
}

// The alerts are stored for every spoke, while the creature rows follow only on a terrain spoke.
// The early return between them matches the one in SegWrite_Monsters.
bool SegRead_Monsters(ByteReader& r, SegmentState* s, std::string* why) {
    if (!Seek(r, *s, SEGH_MONSTERS, why)) return false;
    SegMonsters& m = s->monsters;
    m.alertCount = r.i32();
    for (int32_t& v : m.alertRow) v = r.i32();
    for (int32_t& v : m.alertRadius) v = r.i32();
    if (!r.ok() || !In(m.alertCount, 0, kMaxMonsterAlerts - 1)) return Fail(why, "alert count %d", m.alertCount);
    // Both alert arrays are stored in full, but only the first alertCount entries have to make
    // sense.
    for (int i = 0; i < m.alertCount; ++i)
        if (!In(m.alertRow[i], 0, MAX_MONSTER - 1) || m.alertRadius[i] < 0) return Fail(why, "alert %d", i);
    m.bsp = s->bsp;
    if (!s->bsp) return true;
    m.usedRows = r.i32();
    if (!r.ok() || !In(m.usedRows, kPartyRows, MAX_MONSTER - 1)) return Fail(why, "creature rows %d", m.usedRows);
    // Lets the first creature be row kPartyRows itself. From there the rows must rise, so no row
    // can be filled twice.
    int last = kPartyRows - 1;
    for (int i = 0; i < s->header[SEGH_MONSTERS + 1]; ++i) {
        SegMonsterRec rec;
        if (!ReadMonster(r, &rec, why)) return false;
        if (rec.row <= last || rec.row >= m.usedRows) return Fail(why, "creature row %d", rec.row);
        last = rec.row;
        m.records.push_back(rec);
    }
    return true;
}

// Reads the list of active NPC rows and then a record for some or all of its places. Needs
// s->monsters to be filled first, because each record is matched against those creatures.
bool SegRead_NPCData(ByteReader& r, SegmentState* s, std::string* why) {
    if (!s->bsp) return true;
    if (!Seek(r, *s, SEGH_NPCS, why)) return false;
    SegNpcs& n = s->npcs;
    n.activeCount = r.i32();
    for (int32_t& v : n.active) v = r.i32();
    if (!r.ok() || !In(n.activeCount, 0, kMaxActiveNPCs - 1)) return Fail(why, "active NPC count %d", n.activeCount);
    // The creature of each record is one the monster section makes, of a monster whose
    // record makes it an NPC, and no creature becomes two NPCs.
    std::set<int> npcRows, taken;
    for (const SegMonsterRec& m : s->monsters.records) {
        const MonRec* monster = FindMonRec(m.number);
        const int npc = monster ? monster->data.npcNumber : 0;
        if (In(npc, 1, kMaxNpcNumber)) npcRows.insert(m.row);
    }
    bool listed[kMaxActiveNPCs] = {};
    for (int i = 0; i < s->header[SEGH_NPCS + 1]; ++i) {
        SegNpcRec rec;
        if (!ReadNpc(r, &rec, why)) return false;
        // The index test stands first because the next two tests use the index. The insert stands
        // last because it marks the row as used, which should happen only to a record that passed
        // everything else.
        if (!In(rec.listIndex, 0, n.activeCount - 1) || listed[rec.listIndex] || n.active[rec.listIndex] != rec.row ||
            !npcRows.count(rec.row) || !taken.insert(rec.row).second)
            return Fail(why, "NPC list index %d row %d", rec.listIndex, rec.row);
        listed[rec.listIndex] = true;
        n.records.push_back(std::move(rec));
    }
    return true;
}

// Reads the messages being shown or waiting. A flag of 0 means that the writer left the queue out,
// as it does when the party leaves, and nothing more is read.
bool SegRead_NPCMsgQueue(ByteReader& r, SegmentState* s, std::string* why) {
    if (!s->bsp) return true;
    if (!Seek(r, *s, SEGH_NPC_MSGQ, why)) return false;
    SegMsgQ& q = s->msgq;
    q.present = r.i32();
    if (!r.ok() || !In(q.present, 0, 1)) return Fail(why, "message queue flag %d", q.present);
    if (!q.present) return true;
    q.keyCounter = r.i32();
    for (int32_t& v : q.keys) v = r.i32();
    for (int32_t& v : q.values) v = r.i32();
    const int32_t count = r.i32();
    if (!r.ok() || !In(count, 0, kNPCMsgQLines)) return Fail(why, "message queue count %d", count);
    // A key of 0 marks a place not in use, so its speaker is not tested.
    for (int i = 0; i < kNPCMsgKeys; ++i)
        if (q.keys[i] != 0 && !Row(q.values[i])) return Fail(why, "message key %d speaker", i);
    for (int i = 0; i < count; ++i) {
        const int32_t length = r.i32();
        // The length includes two closing zeros, so an empty text has length 2, and "Hello" has 7
        // with zeros at text[5] and text[6].
        if (!r.ok() || !In(length, 2, kSegMaxText)) return Fail(why, "message text length %d", length);
        const uint8_t* text = r.view(static_cast<size_t>(length));
        if (!text || text[length - 2] != 0 || text[length - 1] != 0) return Fail(why, "message text not ended");
        q.texts.emplace_back(reinterpret_cast<const char*>(text));
        // The arrays come again with every message and each pass overwrites the one before. The
        // checks on them therefore wait until after the loop, when the final values stand.
        for (auto& array : q.arrays)
            for (int32_t& v : array) v = r.i32();
        if (!r.ok()) return Fail(why, "message queue cut short");
    }
    // Array 1 holds the speakers and array 3 the listeners, by the order in which
    // SegWrite_NPCMsgQueue lays them out. Only the first count places are tested.
    for (int i = 0; i < count; ++i)
        if (!Row(q.arrays[1][i]) || !Pc(q.arrays[3][i])) return Fail(why, "message %d speaker or listener", i);
    return true;
}

// Reads the pose and navigation state of moved entities, in the order SegWrite_EventRecord stores
// them.
bool SegRead_EventRecords(ByteReader& r, SegmentState* s, std::string* why) {
    if (!Seek(r, *s, SEGH_ENTITY_STATES, why)) return false;
    for (int i = 0; i < s->header[SEGH_ENTITY_STATES + 1]; ++i) {
        SegEntityRec e;
        e.piece = r.i32();
        e.entity = r.i32();
        e.pose = r.f32();
        e.navIndex = r.i32();
        e.navBlocked = r.i32();
        if (!r.ok()) return Fail(why, "entity records cut short");
        if (!In(e.piece, 0, MAX_BSP_PIECES - 1) || e.entity < 0 || !Finite(e.pose) || e.navIndex < 0 ||
            !In(e.navBlocked, 0, 1))
            return Fail(why, "entity record %d", i);
        s->entities.push_back(e);
    }
    return true;
}

bool SegRead_SwitchTimers(ByteReader& r, SegmentState* s, std::string* why) {
    if (!Seek(r, *s, SEGH_SWITCH_TIMERS, why)) return false;
    // The header's test allows any count up to the file's size, so the closer limit is applied
    // here before any record is read.
    if (s->header[SEGH_SWITCH_TIMERS + 1] > MAX_SWITCHES) return Fail(why, "switch timer count");
    for (int i = 0; i < s->header[SEGH_SWITCH_TIMERS + 1]; ++i) {
        SegTimerRec t;
        t.tag = r.i32();
        t.timer = r.i32();
        if (!r.ok()) return Fail(why, "switch timers cut short");
        s->switchTimers.push_back(t);
    }
    return true;
}

// Shares SegTimerRec with the switch timers, but the record differs in the file: the timer has 16
// bits here and 32 there, and an opened byte is added.
bool SegRead_TrapStates(ByteReader& r, SegmentState* s, std::string* why) {
    if (!Seek(r, *s, SEGH_TRAP_STATES, why)) return false;
    if (s->header[SEGH_TRAP_STATES + 1] > kMaxSceneTraps) return Fail(why, "trap state count");
    for (int i = 0; i < s->header[SEGH_TRAP_STATES + 1]; ++i) {
        SegTimerRec t;
        t.tag = r.i32();
        t.timer = r.i16();
        // A filler byte that the writer sets to 0; reading it keeps the opened byte in place.
        r.u8();
        t.opened = r.u8();
        if (!r.ok() || t.opened > 1) return Fail(why, "trap state %d", i);
        s->trapStates.push_back(t);
    }
    return true;
}

// Reads six sections: triggers, bound areas, specials, switches, traps and the scene globals with
// the event queue. Each begins with its own seek, so a list that holds more than its records does
// not shift the next one.
bool SegRead_SceneState(ByteReader& r, SegmentState* s, std::string* why) {
    struct List {
        int word;
        int limit;
    };
    if (!Seek(r, *s, SEGH_TRIGGERS, why)) return false;
    r.i32();  // the list's own count: the header's rules
    for (int i = 0; i < s->header[SEGH_TRIGGERS + 1]; ++i) {
        SegTriggerRec t;
        if (!ReadTrigger(r, &t)) return Fail(why, "trigger record %d", i);
        s->triggers.push_back(t);
    }
    // A table that is not loaded gets the limit 0, so a file with records for it is refused while
    // an empty list still passes.
    for (const List& l : {List{SEGH_BOUND_AREAS, gBoundArea ? gNumBoundAreas : 0},
                          List{SEGH_SPECIALS, gSpecialRec ? gNumSpecials : 0},
                          List{SEGH_SWITCHES, gSwitchRec ? gNumSwitches : 0}}) {
        if (!Seek(r, *s, l.word, why)) return false;
        r.i32();
        auto& out = l.word == SEGH_BOUND_AREAS ? s->boundAreas : l.word == SEGH_SPECIALS ? s->specials : s->switches;
        for (int i = 0; i < s->header[l.word + 1]; ++i) {
            SegSmallRec rec;
            if (!ReadSmall(r, &rec, l.limit, l.word == SEGH_SWITCHES)) return Fail(why, "record %d of section %d", i, l.word);
            out.push_back(rec);
        }
    }
    if (!Seek(r, *s, SEGH_TRAPS, why)) return false;
    r.i32();
    for (int i = 0; i < s->header[SEGH_TRAPS + 1]; ++i) {
        SegTrapRec t;
        t.index = r.i32();
        t.kindSet = r.i32();
        t.chosen = r.i32();
        t.state = r.i16();
        t.switchNo = r.i16();
        t.disarms = r.i16();
        r.bytes(t.scratch, sizeof t.scratch);
        // The place must hold a trap in the loaded scene, because the writer stores records only
        // for places that do.
        if (!r.ok() || !In(t.index, 0, gSceneTraps.count - 1) || !gSceneTraps.trap[t.index])
            return Fail(why, "trap record %d", i);
        s->traps.push_back(t);
    }

    if (!Seek(r, *s, SEGH_GLOBALS, why)) return false;
    SegGlobals& g = s->globals;
    g.spoke = r.i32();
    for (int32_t& v : g.encounter) v = r.i32();
    for (int32_t& v : g.slideLocks) v = r.i32();
    for (ChessTrack& c : g.chess) {
        c.direction = r.i32();
        c.position = r.i32();
    }
    g.beamCount = r.i32();
    r.bytes(g.beams, sizeof g.beams);
    for (int32_t& v : g.occupied) v = r.i32();
    // Beams and moonbridge events are stored as they lie in memory. A change to either type
    // changes the file format and moves every field after it.
    r.bytes(g.moonbridges, sizeof g.moonbridges);
    g.bsp = s->bsp;
    // The world item list is in the file only on a terrain spoke, under the same test as in the
    // writer.
    if (g.bsp) {
        g.itemCursor = r.i32();
        for (int32_t& v : g.itemIndex) v = r.i32();
        for (int32_t& v : g.itemCountdown) v = r.i32();
    }
    if (!r.ok()) return Fail(why, "scene globals cut short");
    for (int32_t v : g.slideLocks)
        if (!In(v, 0, kScriptedAreaRows)) return Fail(why, "slide lock %d", v);
    for (const ChessTrack& c : g.chess)
        if (!In(c.direction, -1, 1) || !In(c.position, -1, kChessSquares - 1)) return Fail(why, "chessman track");
    if (!In(g.beamCount, 0, kMaxLightBeams)) return Fail(why, "light beam count %d", g.beamCount);
    for (const LightBeam& b : g.beams)
        if (!Finite(b.start, 3) || !Finite(b.end, 3)) return Fail(why, "light beam point");
    for (int32_t v : g.occupied)
        if (!In(v, -1, MAX_WORLDOBJECTS - 2)) return Fail(why, "occupant slot %d", v);
    for (const MoonbridgeEvent& e : g.moonbridges)
        if (!MoonbridgeSound(e)) return Fail(why, "moonbridge event");
    if (g.bsp) {
        if (!In(g.itemCursor, 0, kWorldItemSlots - 1)) return Fail(why, "world item cursor %d", g.itemCursor);
        for (int32_t v : g.itemIndex)
            if (!In(v, -1, MAX_WORLDOBJECTS - 2)) return Fail(why, "world item %d", v);
    }
    // The queue has no offset in the header. It is found only by being read straight after the
    // last of the globals.
    return ReadQueue(r, &g, why);
}

// The readers append to the lists in s, so s has to start out empty. On failure it holds whatever
// was read up to that point and must not be applied.
bool SegState_Read(const uint8_t* data, size_t size, SegmentState* s, std::string* why) {
    ByteReader r(data, size);
    return SegRead_Header(r, s, why) && SEGREAD_OBJECTDATA(r, s, why) && SegRead_Monsters(r, s, why) &&
           SegRead_NPCData(r, s, why) && SegRead_NPCMsgQueue(r, s, why) && SegRead_EventRecords(r, s, why) &&
           SegRead_SwitchTimers(r, s, why) && SegRead_TrapStates(r, s, why) && SegRead_SceneState(r, s, why);
}

// Runs the full read into a state that is then thrown away, for callers that want only the verdict
// and the reason.
bool SegState_Check(const uint8_t* data, size_t size, std::string* why) {
    SegmentState s;
    return SegState_Read(data, size, &s, why);
}
