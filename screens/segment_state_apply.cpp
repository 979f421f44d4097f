// Applying a checked segment state file to the loaded spoke: every index and count in the
// SegmentState has been checked against its table by the readers before anything here runs.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "objects/object_emitters.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/object_use.h"
#include "objects/scene_traps.h"
#include "render/model_manager.h"
#include "screens/segment_state_local.h"
#include "script/active_npcs.h"
#include "script/entity_moves.h"
#include "script/switch_rules.h"
#include "shell/debug_log.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/nav_points.h"

namespace {

// Turns a fully read SegmentState into the live tables of the loaded spoke. SegState_Apply reads
// the image into a local state first and runs the appliers only when that succeeded, so a rejected
// image leaves the game's tables as they were. The appliers run in a fixed order: objects come
// first because switch timers and trap states look objects up by world tag, and monsters come
// before NPCs because an NPC record is laid over a creature row. They return no result; a mismatch
// they test for is at most shown in the status box, and work goes on.
constexpr uint32_t kFlagBit17 = 0x20000, kFlagBit18 = 0x40000, kFlagBit20 = 0x100000;
constexpr int kDeathAnimA = 167, kDeathAnimB = 168;
constexpr int kQuestNpc = 9;
constexpr int kMoveSoundHandle = 29;   // parameters of a waiting move: its sound instance
constexpr int kMoveSoundStarted = 30;  // and whether its start sound has played  // its flags 10..13 at 1 come back as 2

// Clears as well as sets, so a bit that the fresh load left on does not survive when the record
// holds 0.
void SetBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// Loads the object anew from its record number, then lays the saved fields over it; the load has
// to come first because it fills gTerrObj[index]. A kind other than 'P' or 'I' loads nothing, yet
// its extension is still restored at the end.
void ApplyObject(const SegObjectRec& r) {
    const int index = r.index;
    if (r.kind == 'P') {
        // A nonzero result and an empty slot both count as failure. The prop's saved fields are
        // then skipped, but the function goes on to the extension.
        if (LoadPropObject(index, r.record, r.base, r.angles, 0) != 0 || !gTerrObj[index]) {
            char text[160];
            std::snprintf(text, sizeof text, "ZORN4: LoadPropObject() ERR NDX=%d BASE=%5.2f %5.2f %5.2f", index,
                          static_cast<double>(r.base[0]), static_cast<double>(r.base[1]), static_cast<double>(r.base[2]));
            ShowStatusMessage(text);
        } else {
            GOBJ* o = gTerrObj[index];
            o->timer = r.timer;
            o->visible = r.state;
            // A stored 0 means no override: the model keeps the fade it got from the load.
            if (r.tint && o->model) o->model->fadeA = r.tint;
            // The order matches r.anim: closed, open, extra. A prop without a separate closed
            // model takes the first value on its main model, and a value of 0.0 leaves that
            // model's scale alone.
            ZEMModel* instances[3] = {o->closedModel ? o->closedModel : o->model, o->openModel, o->extraModel};
            for (int k = 0; k < 3; ++k)
                if (r.anim[k] != 0.0f && instances[k]) instances[k]->scale = r.anim[k];
            SetBit(o->flags, kFlagBit18, r.bit18);
            SetBit(o->flags, kFlagBit17, r.bit17);
            SetBit(o->flags, kFlagBit20, r.bit20);
            if (r.opened == 1) RestoreOpenedProp(index);
            if (o->emitter != -1) {
                SetObjectEmitterOn(o->emitter, r.emitting);
                SetObjectEmitterHidden(o->emitter, r.hidden == 0);
            }
        }
    } else if (r.kind == 'I') {
        if (LoadItemObject(index, r.record, r.base, r.angles, 0) == 0 && gTerrObj[index]) {
            GOBJ* o = gTerrObj[index];
            o->visible = r.state;
            if (r.tint && o->model) o->model->fadeA = r.tint;
            SetBit(o->flags, kFlagBit18, r.bit18);
        }
    }
    if (r.hasExt == 1) {
        FreeIfSet(gTerrObjExt[index]);
        ObjectExt* ext = NewObjectExt(index, r.ext[1]);
        // The copy overwrites the whole block, the owner included, so the owner is set again
        // afterwards and names the slot the extension really hangs on.
        std::memcpy(ext, r.ext, sizeof(ObjectExt));
        ext->owner = index;
        gTerrObjExt[index] = ext;
    }
}

// Used for a creature saved in mid-move and for a dead one, where the dead state is written after
// this reset.
void ClearBodyStates(MonsterData& m) {
    m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
    m.bodyTimer = m.actionTimer = 0;
}

// Builds a fresh creature from its monster record and then overwrites it with the saved values.
// Everything stored must be written after InitMonsterFromMonRec, or the initial values could
// replace it.
void ApplyMonster(const SegMonsterRec& r) {
    const int row = r.row;
    MonsterData& m = Monster[row];
    m = MonsterData{};
    // GetMonRecKind below is given only the row, so the record has to be in the row before the
    // model is created.
    m.rec = LoadMonRec(r.number);
    m.appearance = r.appearance;
    CreateMonsterModel(row, GetMonRecKind(row));
    InitMonsterFromMonRec(row, r.position, r.angles, r.number, r.variant);
    // Set a second time so that the stored value holds whatever the initialisation in between
    // wrote.
    m.appearance = r.appearance;
    // The carried items go in as two parts around the visuals call: the first kCarriedRolled
    // entries are in place when the equipment is shown, the rest follow only afterwards. Merging
    // the two copies would change what that call sees.
    std::memcpy(m.items, r.items, sizeof(ItemInstance) * kCarriedRolled);
    SetMonsterEquipmentVisuals(row);
    std::memcpy(m.items + kCarriedRolled, r.items + kCarriedRolled, sizeof(ItemInstance) * (kCarriedItems - kCarriedRolled));
    std::memcpy(m.weaponHands, r.weaponHands, sizeof m.weaponHands);
    std::memcpy(m.ammunition, r.ammunition, sizeof m.ammunition);
    m.shield = r.shield;
    std::memcpy(m.armourSlots, r.armourSlots, sizeof m.armourSlots);
    m.flags = r.flags;
    m.maneuverBits = r.flags2;
    GOBJ* o = m.obj;
    std::memcpy(o->centre, r.centre, sizeof o->centre);
    OLIST_NoteBounds(o);
    NetMsg_UnpackCreatureState(row, r.state);
    std::memcpy(m.velocity, r.velocity, sizeof m.velocity);
    m.liquidFlags = static_cast<uint16_t>(r.moveWord);
    m.targetDistance = r.targetDistance;
    m.secondRow = r.targetWord;
    m.engaged = r.engaged;
    m.targetRow = r.targetRow;
    m.actionSlot = r.weaponValue;
    m.actionValue = r.offHandValue;
    m.actionMode = r.actionWord;
    m.hitMask = r.hitMask;
    m.riddenMount = r.riddenMount;
    m.mountIndex = r.mountIndex;
    // A mountIndex of -1 means there is no mount record to restore; otherwise it selects the entry
    // of the shared mount table that is replaced.
    if (r.mountIndex != -1) gMounts[r.mountIndex] = r.mount;
    m.combatWord = r.combatWord;
    m.leader = r.persistentWord2;
    o->motionState = r.objFlags16;
    std::memcpy(m.destination, r.persistentPoint, sizeof m.destination);
    // The file keeps this float as its raw 32-bit pattern, so it is reinterpreted and not
    // converted: the word 0x3F800000 becomes 1.0, where a cast would give 1065353216.0.
    // bodyOffsetBase below works the same way.
    m.sceneArea2 = std::bit_cast<float>(r.sceneAreaWord);
    std::memcpy(m.modelOffset, r.modelOffset, sizeof m.modelOffset);
    m.bodyOffsetBase = std::bit_cast<float>(r.modelOffsetWord);

    o->visible = static_cast<uint8_t>(r.objState);
    SetBit(o->flags, GOBJF_NOPICK, r.objNoPick);
    // A move in progress is not resumed: the creature comes back with its states and timers at 0.
    if (m.bodyState == BODY_MOVING) ClearBodyStates(m);
    // Every life state from LIFE_DEAD upwards is folded into LIFE_DEAD with 0 hit points. The body
    // is posed by a random pick between animations 167 and 168, so the pose may differ from the
    // one it had when saved.
    if (m.lifeState >= LIFE_DEAD) {
        ClearBodyStates(m);
        m.bodyState = m.actionState = BODY_DEAD;
        m.hitPoints = 0;
        m.lifeState = LIFE_DEAD;
        SetMonsterStateAnim(row, Rand_Below(2) ? kDeathAnimA : kDeathAnimB, 0, 1.0f);
    }
    // An inactive creature keeps its row and object but is not entered in the object list. The
    // flags tested are the stored ones, copied above.
    if (!(m.flags & MONF_INACTIVE)) {
        ADDOLIST(o, m.position);
        SyncMonsterObject(row);
    }
    if (m.tintLevel && o->model) o->model->fadeA = m.tintLevel;
}

// The entry gets its own allocated copy of the text because the SegmentState is gone once
// SegState_Apply returns. No text leaves a null pointer, which differs from an empty text: that
// allocates 1 byte for the terminator, and "abc" allocates 4.
void ApplyAction(NPCAction* a, const SegNpcAction& s) {
    a->from = s.from;
    a->type = s.type;
    a->resume = s.resume;
    a->arg = s.arg;
    a->arg2 = s.arg2;
    a->text = nullptr;
    if (!s.hasText) return;
    a->text = static_cast<char*>(Z4Malloc(static_cast<int32_t>(s.text.size() + 1)));
    std::memcpy(a->text, s.text.c_str(), s.text.size() + 1);
}

void ApplyNpc(const SegNpcRec& s) {
    MonsterData& m = Monster[s.row];
    // The mismatch is only reported; the record is still applied to this row.
    if (m.npcNumber != s.npcNum) ShowStatusMessage("ZORN4: SEGREAD:NPC MONSTER != NPC!");
    // The activation runs the script from its start; the creature keeps the pose it had.
    const int16_t body = m.bodyState, action = m.actionState, move = m.moveState, sub = m.actionSubState;
    const int32_t bodyTimer = m.bodyTimer, actionTimer = m.actionTimer;
    const uint32_t flags = m.flags;
    // Of the object's flags only the GOBJF_NOPICK bit is carried across the activation; the other
    // bits stay as NPC_Activate leaves them.
    const uint32_t noPick = m.obj ? (m.obj->flags & GOBJF_NOPICK) : 0;
    NPC_Activate(s.row, s.listIndex);
    m.bodyState = body;
    m.actionState = action;
    m.moveState = move;
    m.actionSubState = sub;
    m.bodyTimer = bodyTimer;
    m.actionTimer = actionTimer;
    m.flags = flags;
    if (m.obj) m.obj->flags = (m.obj->flags & ~GOBJF_NOPICK) | noPick;
    NPCDialogRec* n = m.npc;
    // Without a dialog record there is nowhere to put the rest, but the creature's own states have
    // already been put back.
    if (!n) return;
    n->bflags = s.bflags;
    n->gold = s.gold;
    // The equal count is what keeps the item copy inside the store table. Equal counts with a
    // missing table also end in the message, while 0 on both sides passes silently and copies
    // nothing.
    if (static_cast<int>(s.storeItems.size()) != n->storeCount || (n->storeCount && (!n->storeItems || !n->storePrices))) {
        // The NPC's store table changed since the file was written: it keeps the fresh store.
        ShowStatusMessage("SegRead_NPCData() npcInvSize != initialized NPC");
    } else if (n->storeCount) {
        std::memcpy(n->storeItems, s.storeItems.data(), sizeof(ItemInstance) * s.storeItems.size());
        std::memcpy(n->storePrices, s.storePrices.data(), sizeof(int32_t) * s.storePrices.size());
    }
    std::memcpy(n->wantedItems, s.wantedItems, sizeof n->wantedItems);
    n->exitMode = s.exitMode;
    n->hostileTo = s.hostileTo;
    n->canTrade = s.canTrade;
    std::memcpy(n->flags, s.flags, sizeof n->flags);
    std::memcpy(n->cflag, s.cflag, sizeof n->cflag);
    std::memcpy(n->timer, s.timer, sizeof n->timer);
    std::memcpy(n->partner, s.partner, sizeof n->partner);
    std::memcpy(n->greetBlock, s.greetBlock, sizeof n->greetBlock);
    std::memcpy(n->noReply, s.noReply, sizeof n->noReply);
    std::memcpy(n->pcTimer, s.pcTimer, sizeof n->pcTimer);
    n->wasTalking = s.wasTalking;
    n->talkTimer = s.talkTimer;
    n->greetRadius = s.greetRadius;
    n->leaveRadius = s.leaveRadius;
    n->faceHeading = s.faceHeading;
    n->lexiOpCount = s.lexiOpCount;
    std::memcpy(n->lexiOpKey, s.lexiOpKey, sizeof n->lexiOpKey);
    std::memcpy(n->lexiOpMask, s.lexiOpMask, sizeof n->lexiOpMask);
    n->trainOpCount = s.trainOpCount;
    std::memcpy(n->trainOpValue, s.trainOpValue, sizeof n->trainOpValue);
    std::memcpy(n->trainOpReserved, s.trainOpReserved, sizeof n->trainOpReserved);
    std::memcpy(n->trainOpA, s.trainOpA, sizeof n->trainOpA);
    std::memcpy(n->trainOpB, s.trainOpB, sizeof n->trainOpB);
    // The size is that of the stored array, 16 entries of 2 bytes or 32 bytes, so any further
    // entry points of the dialog record keep what the activation gave them.
    std::memcpy(n->onAct, s.onAct, sizeof s.onAct);
    n->pendingCount = s.pendingCount;
    for (int i = 0; i < kMaxNpcActions; ++i) ApplyAction(&n->pendingActQ[i], s.pending[i]);
    // The activation may have queued actions with allocated texts. They are freed here because the
    // reset on the next line drops the only pointers this function has to them.
    for (int i = 0; i < n->npcActQ.count && i < kMaxNpcActions; ++i) std::free(n->npcActQ.entries[i].text);
    n->npcActQ = NPCActQueue{};
    n->npcActQ.count = static_cast<int32_t>(s.actQ.size());
    for (size_t i = 0; i < s.actQ.size(); ++i) ApplyAction(&n->npcActQ.entries[i], s.actQ[i]);
    n->localActQ.count = s.localCount;
    std::memcpy(n->localActQ.entries, s.local, sizeof s.local);
    // Runs after the stored flags were copied, so it acts on the saved values: a 1 in flags 10 to
    // 13 becomes 2, and other values stay.
    if (n->npcNum == kQuestNpc)
        for (int f = 10; f <= 13; ++f)
            if (n->flags[f] == 1) n->flags[f] = 2;
}

// Fixed values for one trigger of one spoke, written over whatever the state file stored for it.
struct TriggerFix {
    int spoke, trigger, watch;  // watch -1: the watched switch stays
    int param[2][2];            // {parameter, value}; parameter -1: none
};
// For example, {45, 445, 137, {{2, 137}, {-1, 0}}} acts only in spoke 45: trigger 445 then watches
// switch 137 and its parameter 2 becomes 137, while the second pair is skipped.
constexpr TriggerFix kTriggerFixes[] = {
    {0, 10, -1, {{8, -29184}, {-1, 0}}},        {4, 3, -1, {{6, 329216}, {8, 1402112}}},
    {5, 3, -1, {{6, 276736}, {8, 1282816}}},    {6, 3, -1, {{6, 323328}, {8, 1481984}}},
    {7, 3, -1, {{6, 257792}, {8, 1356544}}},    {8, 3, -1, {{6, 258304}, {8, 1486592}}},
    {9, 3, -1, {{6, 274560}, {8, 1421312}}},    {10, 3, -1, {{6, 250880}, {8, 1556480}}},
    {45, 443, -1, {{0, 137}, {-1, 0}}},         {45, 445, 137, {{2, 137}, {-1, 0}}},
    {45, 446, 137, {{0, 137}, {-1, 0}}},        {47, 3, -1, {{6, 905216}, {8, 754432}}},
};

}  // namespace

void SegApply_Objects(const SegmentState& s) {
    if (!s.bsp) return;
    const SegObjects& o = s.objects;
    gTerrObjCount = o.terrObjCount;
    if (o.firstObject != gFirstTerrObject) ShowStatusMessage("SEGREAD_OBJECTDATA::firstObject != gFirstTerrObject");
    gNumWorldTags = o.numWorldTags;
    std::memcpy(gWorldTagBase, o.worldTagBase, sizeof gWorldTagBase);
    // The size is that of the live table, so objTag must hold all MAX_WORLDTAGS entries.
    std::memcpy(gOBJTag, o.objTag.data(), sizeof gOBJTag);
    for (const SegObjectRec& r : o.objects) ApplyObject(r);
    gPropWalkCount = static_cast<int32_t>(o.walks.size());
    for (size_t i = 0; i < o.walks.size(); ++i) gPropWalk[i] = o.walks[i];
}

void SegApply_Monsters(const SegmentState& s) {
    const SegMonsters& m = s.monsters;
    gMonsterAlertCount = m.alertCount;
    // Alerts are restored even when the section has no creature rows, which is why the bsp test
    // comes after this loop. The radii are stored as whole numbers and widened to float.
    for (int i = 0; i < kMaxMonsterAlerts; ++i) {
        gMonsterAlertRow[i] = m.alertRow[i];
        gMonsterAlertRadius[i] = static_cast<float>(m.alertRadius[i]);
    }
    if (!m.bsp) return;
    // Starts at kPartyRows, so the rows below it are left alone. Each row up to usedRows is
    // emptied first, so a creature of the initial state that has no record in the file does not
    // come back.
    for (int row = kPartyRows; row < m.usedRows; ++row) {
        if (Monster[row].inUse && Monster[row].obj) RemoveMonster(row);
        Monster[row] = MonsterData{};
    }
    gMonsterCount = m.usedRows;
    for (const SegMonsterRec& r : m.records) ApplyMonster(r);
}

void SegApply_NPCs(const SegmentState& s) {
    if (!s.bsp) return;
    // The active list is in place before the activations start, each of which is handed its
    // listIndex.
    gActiveNPCCount = s.npcs.activeCount;
    std::memcpy(gActiveNPCs, s.npcs.active, sizeof gActiveNPCs);
    for (const SegNpcRec& r : s.npcs.records) ApplyNpc(r);
}

void SegApply_NPCMsgQueue(const SegmentState& s) {
    // With no stored queue the function returns before the reset, so the live queue stays as it
    // is.
    if (!s.bsp || !s.msgq.present) return;
    const SegMsgQ& q = s.msgq;
    NPCMsgQ_Reset();
    gNPCMsgKeyCounter = q.keyCounter;
    // The file holds one value for each key, which goes to the speaker; the listener is not stored
    // and becomes -1.
    for (int i = 0; i < kNPCMsgKeys; ++i) {
        gNPCMsgKeys[i] = NPCMsgKey{};
        gNPCMsgKeys[i].key = q.keys[i];
        gNPCMsgKeys[i].speaker = q.values[i];
        gNPCMsgKeys[i].listener = -1;
    }
    gNPCMsgQ.count = static_cast<int32_t>(q.texts.size());
    for (size_t i = 0; i < q.texts.size(); ++i) {
        NPCMsgLine& l = gNPCMsgQ.lines[i];
        l.text = static_cast<char*>(Z4Malloc(static_cast<int32_t>(q.texts[i].size() + 1)));
        std::memcpy(l.text, q.texts[i].c_str(), q.texts[i].size() + 1);
    }
    // Covers every place of the queue, not only those with a text. The first index of arrays is
    // the file's column order, so the pairing of column and field below must stay as the writer
    // has it.
    for (int j = 0; j < kNPCMsgQPlaces; ++j) {
        NPCMsgLine& l = gNPCMsgQ.lines[j];
        l.kind = q.arrays[0][j];
        l.speaker = q.arrays[1][j];
        l.resume = q.arrays[2][j];
        l.listener = q.arrays[3][j];
        l.replies = q.arrays[4][j];
        l.speech = q.arrays[5][j];
        l.firstReply = q.arrays[6][j];
        l.key = q.arrays[7][j];
    }
}

void SegApply_EventRecords(const SegmentState& s) {
    for (const SegEntityRec& e : s.entities) {
        BSPMap* map = BSPMapTable[e.piece].map;
        if (!map) continue;
        float pose = 0.0f;
        MOVEENTITY(e.piece, e.entity, e.pose, 1, 3, &pose);
        // Index 0 stands for no navigation point, so valid ones run from 1 to numNavPoints - 1.
        // Only bit 0 is the blocked mark: flags of 6 become 7 when blocked and go back to 6 when
        // freed.
        if (e.navIndex > 0 && e.navIndex < map->numNavPoints && map->navPoints) {
            uint16_t& flags = map->navPoints[e.navIndex].flags;
            flags = static_cast<uint16_t>(e.navBlocked ? (flags | 1) : (flags & ~1));
        }
    }
}

void SegApply_SwitchTimers(const SegmentState& s) {
    for (const SegTimerRec& t : s.switchTimers) {
        const int object = SegState_ObjectOfWorldTag(t.tag);
        // A tag that names no object gives -1 and its timer is dropped without a message.
        if (object >= 0) gTerrObj[object]->timer = t.timer;
    }
}

void SegApply_TrapStates(const SegmentState& s) {
    for (const SegTimerRec& t : s.trapStates) {
        const int object = SegState_ObjectOfWorldTag(t.tag);
        if (object < 0) continue;
        gTerrObj[object]->timer = t.timer;
        // Only a stored value of exactly 1 brings the trap's prop into its opened look.
        if (t.opened == 1) PlayPropOpenAnim(object);
    }
}

void SegApply_SceneState(const SegmentState& s) {
    for (const SegTriggerRec& r : s.triggers) {
        TriggerRec& t = gTrigRec[r.index];
        t.watchSwitch = r.watch;
        t.active = r.active;
        t.lastSeen = r.lastSeen;
        t.repeat = r.repeat;
        std::memcpy(t.params, r.params, sizeof t.params);
    }
    // Must follow the loop above, which would otherwise put the stored values back over these.
    for (const TriggerFix& f : kTriggerFixes) {
        if (f.spoke != gSpokeNumber || f.trigger > gNumTriggers) continue;
        TriggerRec& t = gTrigRec[f.trigger];
        if (f.watch >= 0) t.watchSwitch = static_cast<int16_t>(f.watch);
        for (const auto& p : f.param)
            if (p[0] >= 0) t.params[p[0]] = p[1];
    }
    // SegSmallRec is shared by three tables and its bytes mean something different in each: here
    // b[1] is insideBits, for switches it is the state.
    for (const SegSmallRec& r : s.boundAreas) {
        BoundArea& a = gBoundArea[r.index];
        a.switchNum = r.word;
        a.active = r.b[0];
        a.insideBits = r.b[1];
        a.repeat = r.b[2];
    }
    for (const SegSmallRec& r : s.specials) {
        SpecialRec& p = gSpecialRec[r.index];
        p.switchNum = r.word;
        p.active = r.b[0];
        p.unread8 = r.b[1];
        p.once = r.b[2];
    }
    for (const SegSmallRec& r : s.switches) {
        SwitchRec& w = gSwitchRec[r.index];
        w.switchNum = r.word;
        w.enabled = r.b[0];
        w.state = r.b[1];
        w.once = r.b[2];
        w.keyInPlace = r.keyInPlace;
        // Gets only the index, so the switch's state must already be in gSwitchRec. Without BSP
        // data the pose is left alone.
        if (s.bsp) Switch_ShowPose(r.index);
    }
    for (const SegTrapRec& r : s.traps) {
        TrapRecord& t = *gSceneTraps.trap[r.index];
        t.kindSet = r.kindSet;
        t.chosen = r.chosen;
        t.state = r.state;
        t.switchNo = r.switchNo;
        t.disarms = r.disarms;
        std::memcpy(t.scratch, r.scratch, sizeof t.scratch);
    }

    const SegGlobals& g = s.globals;
    if (g.spoke != gSpokeNumber) ShowStatusMessage("ZORN4: SEGREAD gSpokeNumber != EventData Spoke#");
    gEncounterClock.pauseLeft = g.encounter[0];
    gEncounterClock.checkTimer = g.encounter[1];
    gEncounterClock.accumulated = g.encounter[2];
    gEncounterHoldOff = g.encounter[3];
    gEncounterDelayWord = g.encounter[4];
    std::memcpy(gSceneAreaLocks, g.slideLocks, sizeof gSceneAreaLocks);
    std::memcpy(gChessTracks, g.chess, sizeof gChessTracks);
    gLightBeamCount = g.beamCount;
    std::memcpy(gLightBeam, g.beams, sizeof gLightBeam);
    // The file carries the slots of its own spoke only, so one row of the table is replaced, and
    // only if the spoke number is a valid row.
    if (gSpokeNumber >= 0 && gSpokeNumber < kSceneSpokes)
        std::memcpy(gOccupiedSlot[gSpokeNumber], g.occupied, sizeof g.occupied);
    std::memcpy(gMoonbridgeEvents, g.moonbridges, sizeof gMoonbridgeEvents);
    if (g.bsp) {
        gWorldItemList.cursor = g.itemCursor;
        for (int i = 0; i < kWorldItemSlots; ++i) {
            gWorldItemList.slot[i].index = g.itemIndex[i];
            gWorldItemList.slot[i].countdown = g.itemCountdown[i];
        }
    }
    // Rebuilds the event list from its stored order. The links are not read from the file but
    // taken from the neighbours in the queue: slots 4, 9, 2 give next links 9, 2, -1 and previous
    // links -1, 4, 9. Events keep their slot numbers, while head and tail come from the file.
    QEvent_Reset();
    for (size_t k = 0; k < g.queue.size(); ++k) {
        const int slot = g.queue[k].slot;
        gQEvent[slot] = g.queue[k].event;
        gQEventPrev[slot] = static_cast<int16_t>(k > 0 ? g.queue[k - 1].slot : -1);
        gQEventNext[slot] = static_cast<int16_t>(k + 1 < g.queue.size() ? g.queue[k + 1].slot : -1);
    }
    qEventHEAD = g.head;
    qEventTAIL = g.tail;
    // A sound handle a waiting move kept belongs to the session that wrote the file: the move
    // starts its sound afresh when it resumes.
    for (const SegQueued& q : g.queue) {
        // Done after the trigger records were copied, since that copy brought the old handle back
        // into the parameters.
        gTrigRec[q.trigger].params[kMoveSoundHandle] = -1;
        gTrigRec[q.trigger].params[kMoveSoundStarted] = 0;
    }
}

bool SegState_Apply(const uint8_t* data, size_t size, std::string* why) {
    SegmentState s;
    // Everything that can reject the image happens in this call; past it there is no way back, and
    // the result is true even if an applier reported a mismatch.
    if (!SegState_Read(data, size, &s, why)) return false;
    SegApply_Objects(s);
    SegApply_Monsters(s);
    SegApply_NPCs(s);
    SegApply_NPCMsgQueue(s);
    SegApply_EventRecords(s);
    SegApply_SwitchTimers(s);
    SegApply_TrapStates(s);
    SegApply_SceneState(s);
    return true;
}
