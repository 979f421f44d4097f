// The world-state block and the PC blocks of a savegame: taken from memory, written and
// read field by field in the file's order and widths, checked, and put back.
//
// Where the running game keeps a table under a name of its own: the party slot table is
// gPartyRosterSlot, the per-player controlled PCs gBannerControlledPC, the hand mode, its
// data and value gPCActionMode, gPCActionSubject and gPCActionValue, the pending experience
// gPendingExperience, the per-row lead gPCControlledPC, the view flag gThirdPerson, the game
// status word the party word the spoke loader clears (gPartyWords[1]), the encounter hold
// gNPCTalkTimer, and the hand-mode weapon pair of a PC block gPCReadiedItem. The PC index
// and the scene PC are gControlPC. The creature fields the game does not hold (the object's
// persistent word, the persistent point, the scene-area word) are written as 0 and read past.
#include <cmath>
#include <cstring>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "net/object_use_messages.h"
#include "net/torch_light_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "screens/savegame_file.h"
#include "script/fountains.h"
#include "shell/byte_io.h"
#include "shell/follow_view.h"
#include "shell/level_services.h"
#include "shell/spoke.h"
#include "world/terrain_map.h"

namespace {

constexpr int kSpawnEndSpoke = 50;  // the table's last three rows are of this spoke

// Bounds the kind of an active trap prompt when a file is read; valid kinds run from 0 to 13.
constexpr int kTrapKinds = 14;
// The file keeps a hero's four torch-light words in the order 3, 4, 1, 2.
constexpr int kSavedTorchWord[kTorchLightWords] = {2, 3, 0, 1};
// kSavedTorchWord lists exactly four indices and the party-row message names 0..7, so a change to
// either count has to stop the build here.
static_assert(kTorchLightWords == 4 && kSaveRows == 8, "the file's torch-light tables");
constexpr int kActionModes = 32;

// The parameter is a reference to an array of exactly kSaveRows words, so a table of another
// length does not compile instead of shifting everything after it in the file.
void PutRow(ByteWriter& w, const int32_t (&t)[kSaveRows]) {
    for (int32_t v : t) w.i32(v);
}
void TakeRow(ByteReader& r, int32_t (&t)[kSaveRows]) {
    for (int32_t& v : t) v = r.i32();
}
void PutPoint(ByteWriter& w, const float* p) {
    for (int i = 0; i < 3; ++i) w.f32(p[i]);
}
void TakePoint(ByteReader& r, float* p) {
    for (int i = 0; i < 3; ++i) p[i] = r.f32();
}
// False as soon as one of the n values is a NaN or an infinity, which a damaged file can hold as
// ordinary float bits.
bool Finite(const float* p, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}
// Both ends are inclusive: AllIn(t, -1, 7) accepts -1 and 7 and refuses 8.
bool AllIn(const int32_t (&t)[kSaveRows], int32_t lo, int32_t hi) {
    for (int32_t v : t)
        if (v < lo || v > hi) return false;
    return true;
}

// Items are the exception to field-by-field writing: the struct goes out as it lies in memory, so
// changing the size or layout of ItemInstance changes the file format.
void PutItem(ByteWriter& w, const ItemInstance& item) { w.bytes(&item, sizeof item); }
void TakeItem(ByteReader& r, ItemInstance* item) { r.bytes(item, sizeof *item); }

}  // namespace

// Gathers the globals into one plain struct without touching the file; SaveWorld_Put then writes
// it. Each copy is sized by the struct's member, so the global behind it must be at least that
// large.
void SaveWorld_Capture(SaveWorldState* s) {
    s->spoke = gSpokeNumber;
    // Spokes from kTerrainSpokes up take the controlled PC's own position as entry point; the
    // terrain spokes below take the middle of the current window block at height 0.
    if (gSpokeNumber >= kTerrainSpokes) {
        // The control index can lie outside the eight rows, and row 0 then stands in so that
        // Monster is not indexed with it.
        const int row = gControlPC >= 0 && gControlPC < kSaveRows ? gControlPC : 0;
        std::memcpy(s->entry, Monster[row].position, sizeof s->entry);
    } else {
        // The half block moves the point from the block's edge to its middle: window 3 gives three
        // block lengths plus half of one.
        s->entry[0] = static_cast<float>(gTerrWindowX) * kTerrBlockUnits + kTerrBlockUnits / 2;
        s->entry[1] = 0.0f;
        s->entry[2] = static_cast<float>(gTerrWindowZ) * kTerrBlockUnits + kTerrBlockUnits / 2;
    }
    s->partyCount = gPartyCount;
    std::memcpy(s->partyList, gPartyList, sizeof s->partyList);
    std::memcpy(s->partySlotUsed, gPartyRosterSlot, sizeof s->partySlotUsed);
    std::memcpy(s->usedObject, gPCUsedObject, sizeof s->usedObject);
    std::memset(s->reserved7, 0, sizeof s->reserved7);
    std::memcpy(s->playerControlPC, gBannerControlledPC, sizeof s->playerControlPC);
    std::memcpy(s->handMode, gPCActionMode, sizeof s->handMode);
    std::memcpy(s->readyData, gPCActionSubject, sizeof s->readyData);
    std::memcpy(s->handValue, gPCActionValue, sizeof s->handValue);
    std::memset(s->reserved12, 0, sizeof s->reserved12);
    std::memcpy(s->pendingExp, gPendingExperience, sizeof s->pendingExp);
    std::memcpy(s->playerLead, gPCControlledPC, sizeof s->playerLead);
    // The file has three separate words for this, but capture fills them all from the one index;
    // of the three, SaveWorld_ApplySinglePlayer takes back only controlPC.
    s->pcIndex = s->controlPC = s->scenePC = gControlPC;
    // The PCs' view angles are the look angles the followed view takes its pitch and roll from.
    for (int row = 0; row < kSaveRows; ++row)
        s->viewAngles[row] = {gPCLookAngles[row][0], gPCLookAngles[row][1], static_cast<int32_t>(gPCLookAngles[row][2])};
    s->viewFlag = gThirdPerson;
    // The file groups by word and then by row, the game by row and then by word. With
    // kSavedTorchWord, stored table 0 holds word 2 of each row and stored table 2 holds word 0.
    for (int row = 0; row < kSaveRows; ++row)
        for (int t = 0; t < kTorchLightWords; ++t) s->torchLight[t][row] = gPCTorchLight[row][kSavedTorchWord[t]];
    std::memset(s->reserved24, 0, sizeof s->reserved24);
    for (int row = 0; row < kSaveRows; ++row) {
        // The four small fields are narrowed to the 16 bits the file gives them; only the object
        // keeps 32.
        const PCTrapPrompt& t = gPCTrapPrompt[row];
        s->trap[row] = {static_cast<int16_t>(t.active), static_cast<int16_t>(t.kind), static_cast<int16_t>(t.level),
                        static_cast<int16_t>(t.jam), t.object};
    }
    s->gameStatus = gPartyWords[1];
    WorldDat_Capture(&s->world);
    s->spawnRows.clear();
    // Stops at the -1 row that closes the table, or at its capacity if there is none. The closing
    // row itself is not copied, so it never reaches the file.
    for (int i = 0; i < kSpawnZoneRows && gSpawnZones[i].spoke != -1; ++i) s->spawnRows.push_back(gSpawnZones[i]);
    s->fountainCount = gFountainCount;
}

// The order and width of these calls are the file format. SaveWorld_Take repeats them one for one,
// so a field added, dropped or moved here needs the same change there.
void SaveWorld_Put(ByteWriter& w, const SaveWorldState& s) {
    w.i32(s.spoke);
    PutPoint(w, s.entry);
    w.i32(s.partyCount);
    // The list fixes the order of the eleven row tables in the file; the reserved ones are written
    // too, as their space keeps the later tables in place.
    for (auto* t : {&s.partyList, &s.partySlotUsed, &s.usedObject, &s.reserved7, &s.playerControlPC, &s.handMode,
                    &s.readyData, &s.handValue, &s.reserved12, &s.pendingExp, &s.playerLead})
        PutRow(w, *t);
    w.i32(s.pcIndex);
    w.i32(s.controlPC);
    w.i32(s.scenePC);
    for (const PCViewAngle& a : s.viewAngles) {
        w.f32(a.pitch);
        w.f32(a.heading);
        w.i32(a.roll);
    }
    w.i32(s.viewFlag);
    for (const auto& t : s.torchLight) PutRow(w, t);
    PutRow(w, s.reserved24);
    for (const SaveTrapPrompt& t : s.trap) {
        w.i16(t.active);
        w.i16(t.kind);
        w.i16(t.level);
        w.i16(t.jam);
        w.i32(t.object);
    }
    w.i32(s.gameStatus);
    // The world data is written in two parts with the spawn rows between them; the reserved part
    // follows after the loop.
    WorldDat_PutScriptFields(w, s.world);
    // No row count is written. The reader finds the end by counting rows of kSpawnEndSpoke, so the
    // captured table has to end with its three rows of that spoke.
    for (const SpawnZone& z : s.spawnRows) {
        w.i32(z.spoke);
        w.i32(z.piece);
        w.i32(z.set);
        w.i32(z.boxFlag);
        for (int32_t v : z.boxMin) w.i32(v);
        for (int32_t v : z.boxMax) w.i32(v);
    }
    WorldDat_PutReserved(w, s.world);
    SaveGame_WriteFountainNames(w, s.fountainCount);
}

void SaveGame_WriteFountainNames(ByteWriter& w, int32_t fountainCount) {
    // Per registered fountain its reserved block, which nothing writes.
    w.i32(fountainCount);
    // The count must not be negative, since the cast would turn it into a huge size. Two fountains
    // add 2 * kSaveFountainBytes zero bytes after the count.
    w.zeros(static_cast<size_t>(fountainCount) * kSaveFountainBytes);
}

// Reads the whole block first and checks the values afterwards. On false, *why holds the reason
// and *s is already partly or wholly overwritten, so it must not be applied. The failing returns
// use the comma operator: the text is assigned, then false is returned.
bool SaveWorld_Take(ByteReader& r, SaveWorldState* s, std::string* why) {
    s->spoke = r.i32();
    TakePoint(r, s->entry);
    s->partyCount = r.i32();
    for (auto* t : {&s->partyList, &s->partySlotUsed, &s->usedObject, &s->reserved7, &s->playerControlPC,
                    &s->handMode, &s->readyData, &s->handValue, &s->reserved12, &s->pendingExp, &s->playerLead})
        TakeRow(r, *t);
    s->pcIndex = r.i32();
    s->controlPC = r.i32();
    s->scenePC = r.i32();
    for (PCViewAngle& a : s->viewAngles) {
        a.pitch = r.f32();
        a.heading = r.f32();
        a.roll = r.i32();
    }
    s->viewFlag = r.i32();
    for (auto& t : s->torchLight) TakeRow(r, t);
    TakeRow(r, s->reserved24);
    for (SaveTrapPrompt& t : s->trap) {
        t.active = r.i16();
        t.kind = r.i16();
        t.level = r.i16();
        t.jam = r.i16();
        t.object = r.i32();
    }
    s->gameStatus = r.i32();
    WorldDat_TakeScriptFields(r, &s->world);
    // The spawn-zone rows run to the third row of the table's last spoke.
    s->spawnRows.clear();
    // Counts the rows of the end spoke seen so far; the third one closes the list.
    int endRows = 0;
    // The loop also ends when the reader fails or the list reaches the table's capacity, so a file
    // without the end rows cannot make it grow without limit.
    while (r.ok() && endRows < 3 && s->spawnRows.size() < static_cast<size_t>(kSpawnZoneRows)) {
        SpawnZone z;
        z.spoke = r.i32();
        z.piece = r.i32();
        z.set = r.i32();
        z.boxFlag = r.i32();
        for (int32_t& v : z.boxMin) v = r.i32();
        for (int32_t& v : z.boxMax) v = r.i32();
        // An end row is counted and still stored, so the list read back has the same rows as the
        // one written.
        if (z.spoke == kSpawnEndSpoke) ++endRows;
        s->spawnRows.push_back(z);
    }
    WorldDat_TakeReserved(r, &s->world);
    s->fountainCount = r.i32();
    // One test covers all the reads above. It comes before the other checks so that a short file
    // is reported as such and not as some odd value.
    if (!r.ok()) return *why = "world state cut short", false;
    if (endRows < 3) return *why = "spawn-zone rows without their end", false;
    // The count is checked before it is multiplied into a byte length; a negative or very large
    // one would make the skip below meaningless.
    if (s->fountainCount < 0 || s->fountainCount > MAX_FOUNTAINS)
        return *why = "fountain count " + std::to_string(s->fountainCount), false;
    // The fountain blocks carry nothing to restore, but the reader must still pass them to finish
    // at the end of the world block.
    if (!r.skip(static_cast<size_t>(s->fountainCount) * kSaveFountainBytes)) return *why = "fountain list cut short", false;
    if (s->spoke < 0 || s->spoke >= kSceneSpokes) return *why = "spoke " + std::to_string(s->spoke), false;
    if (!Finite(s->entry, 3)) return *why = "entry point not finite", false;
    if (s->partyCount < 0 || s->partyCount > kSaveRows) return *why = "party count " + std::to_string(s->partyCount), false;
    // All eight entries of the party list must be real rows, even those past partyCount. The
    // controlled and lead PCs may also be -1.
    if (!AllIn(s->partyList, 0, kSaveRows - 1) || !AllIn(s->playerControlPC, -1, kSaveRows - 1) ||
        !AllIn(s->playerLead, -1, kSaveRows - 1))
        return *why = "party row outside 0..7", false;
    // Valid hand modes are 0 to 31, checked for all eight rows whether or not a PC stands in them.
    if (!AllIn(s->handMode, 0, kActionModes - 1)) return *why = "hand mode outside its table", false;
    for (const PCViewAngle& a : s->viewAngles)
        if (!std::isfinite(a.pitch) || !std::isfinite(a.heading)) return *why = "view angle not finite", false;
    // The kind is checked only for an active prompt; an inactive one may carry any value.
    for (const SaveTrapPrompt& t : s->trap)
        if (t.active && (t.kind < 0 || t.kind >= kTrapKinds)) return *why = "trap kind " + std::to_string(t.kind), false;
    return true;
}

// Sets only the first row whose spoke and piece both match and then stops. A zone the table does
// not have is passed over without a message.
void SpawnZone_RestoreState(int spoke, int zoneId, int state) {
    for (int i = 0; i < kSpawnZoneRows && gSpawnZones[i].spoke != -1; ++i)
        if (gSpawnZones[i].spoke == spoke && gSpawnZones[i].piece == zoneId) {
            gSpawnZones[i].set = state;
            return;
        }
}

// Puts a checked state back with every stored row going to the same row in memory. It has to run
// before SavePC_ApplySinglePlayer, which reads the hand mode and its data set here. The stored
// spoke, entry point and fountain count are not applied by this function.
void SaveWorld_ApplySinglePlayer(const SaveWorldState& s) {
    gPartyCount = s.partyCount;
    std::memcpy(gPartyList, s.partyList, sizeof gPartyList);
    std::memcpy(gPartyRosterSlot, s.partySlotUsed, sizeof gPartyRosterSlot);
    std::memcpy(gPCUsedObject, s.usedObject, sizeof gPCUsedObject);
    std::memcpy(gBannerControlledPC, s.playerControlPC, sizeof gBannerControlledPC);
    std::memcpy(gPCActionMode, s.handMode, sizeof gPCActionMode);
    std::memcpy(gPCActionSubject, s.readyData, sizeof gPCActionSubject);
    std::memcpy(gPCActionValue, s.handValue, sizeof gPCActionValue);
    std::memcpy(gPendingExperience, s.pendingExp, sizeof gPendingExperience);
    std::memcpy(gPCControlledPC, s.playerLead, sizeof gPCControlledPC);
    // SaveWorld_Take does not check this index, so it is bounded here; anything outside 0..7
    // becomes row 0.
    gControlPC = s.controlPC >= 0 && s.controlPC < kSaveRows ? s.controlPC : 0;
    // The angles go to two places: whole into PCViewAngles, and row by row through
    // PC_SetLookAngles below.
    std::memcpy(PCViewAngles, s.viewAngles, sizeof PCViewAngles);
    for (int row = 0; row < kSaveRows; ++row) {
        const PCViewAngle& a = s.viewAngles[row];
        // Roll is a whole number in the file, so a look roll of 1.75 was stored as 1 and comes
        // back as 1.0.
        PC_SetLookAngles(row, a.pitch, a.heading, static_cast<float>(a.roll));
    }
    for (int row = 0; row < kSaveRows; ++row) {
        const SaveTrapPrompt& t = s.trap[row];
        gPCTrapPrompt[row] = {t.active, t.kind, t.level, t.jam, t.object};
    }
    for (int row = 0; row < kSaveRows; ++row) SaveWorld_TakeTorchLight(s, row, row);
    SaveWorld_ApplyShared(s);
}

// The reverse of the regrouping in SaveWorld_Capture: stored table 0 goes back to word 2 and
// stored table 2 to word 0. The stored row and the target row are separate, so a PC can take its
// light from a row other than its own.
void SaveWorld_TakeTorchLight(const SaveWorldState& s, int storedRow, int row) {
    for (int t = 0; t < kTorchLightWords; ++t) gPCTorchLight[row][kSavedTorchWord[t]] = s.torchLight[t][storedRow];
}

// Holds the part of the state that does not belong to a single row, apart from the row tables, so
// it can be applied without them.
void SaveWorld_ApplyShared(const SaveWorldState& s) {
    gThirdPerson = s.viewFlag;
    gPartyWords[1] = s.gameStatus;
    WorldDat_Apply(s.world);
    // Only the zones of spokes 45 and 49 take their state back.
    for (const SpawnZone& z : s.spawnRows)
        if (z.spoke == 45 || z.spoke == 49) SpawnZone_RestoreState(z.spoke, z.piece, z.set);
}

// Fills every member of the block, so one block can be used again for row after row without
// keeping anything from the last. A creature without an object gets zeros for the object's fields.
void SavePC_Capture(int row, SavePCBlock* b) {
    const MonsterData& m = Monster[row];
    b->pc = gPCData[row];
    std::memcpy(b->position, m.position, sizeof b->position);
    std::memcpy(b->angles, m.angles, sizeof b->angles);
    std::memcpy(b->stateItems, m.items + kSaveStateItemFirst, sizeof b->stateItems);
    b->flags = m.flags;
    b->flagWord2 = m.maneuverBits;
    b->objectState = m.obj ? m.obj->active : 0;
    if (m.obj)
        std::memcpy(b->centre, m.obj->centre, sizeof b->centre);
    else
        std::memset(b->centre, 0, sizeof b->centre);
    b->weaponPair[0] = gPCReadiedItem[row][0];
    b->weaponPair[1] = gPCReadiedItem[row][1];
    b->reserved[0] = b->reserved[1] = 0;
    // The creature state is stored in its packed network form, so a change to that message's
    // layout also changes the savegame.
    NetMsg_PackCreatureState(&b->state, row);
    std::memcpy(b->velocity, m.velocity, sizeof b->velocity);
    b->moveWord = m.liquidFlags;
    b->targetDistance = m.targetDistance;
    // This word, engaged and targetRow are saved, but SavePC_RestoreCreature resets all three
    // instead of taking them back.
    b->targetWord = m.secondRow;
    b->engaged = m.engaged;
    b->targetRow = m.targetRow;
    b->weaponValue = m.actionSlot;
    b->offHandValue = m.actionValue;
    b->actionWord = m.actionMode;
    b->hitMask = m.hitMask;
    b->riddenMount = m.riddenMount;
    // An index outside the mount table is saved as -1, which means no mount: SavePC_Put then
    // leaves the mount record out of the file.
    b->mountIndex = m.mountIndex >= 0 && m.mountIndex < kMaxMounts ? m.mountIndex : -1;
    b->mount = b->mountIndex != -1 ? gMounts[b->mountIndex] : MountRec{};
    b->combatWord = m.combatWord;
    b->objectFlags16 = m.obj ? m.obj->motionState : 0;
    b->objectPersistent = 0;
    std::memset(b->persistentPoint, 0, sizeof b->persistentPoint);
    b->sceneAreaWord = 0;
}

// Must match SavePC_Take field for field. The block's length depends on whether it has a mount
// record, so later blocks cannot be found by multiplying a size.
void SavePC_Put(ByteWriter& w, const SavePCBlock& b) {
    std::vector<uint8_t> record;
    PCRecord_ToBytes(b.pc, &record);
    w.bytes(record.data(), record.size());
    PutPoint(w, b.position);
    PutPoint(w, b.angles);
    for (const ItemInstance& item : b.stateItems) PutItem(w, item);
    w.u32(b.flags);
    w.u16(b.flagWord2);
    w.i32(b.objectState);
    PutPoint(w, b.centre);
    w.i32(b.weaponPair[0]);
    w.i32(b.weaponPair[1]);
    w.i32(b.reserved[0]);
    w.i32(b.reserved[1]);
    w.bytes(b.state.bytes, sizeof b.state.bytes);
    PutPoint(w, b.velocity);
    w.i32(b.moveWord);
    for (int32_t v : {b.targetDistance, b.targetWord, b.engaged, b.targetRow, b.weaponValue, b.offHandValue, b.actionWord})
        w.i32(v);
    w.u8(b.hitMask);
    w.i16(b.riddenMount);
    w.i16(b.mountIndex);
    // The index just written tells the reader whether this record follows; writing it for -1 would
    // shift every field after it.
    if (b.mountIndex != -1) {
        w.i16(b.mount.mountRow);
        w.i8(b.mount.places);
        w.u8(b.mount.streamed);
        w.u8(b.mount.busy);
        w.u8(b.mount.reserved);
        for (int16_t v : b.mount.riders) w.i16(v);
    }
    w.i16(b.combatWord);
    w.u16(b.objectFlags16);
    w.i32(b.objectPersistent);
    PutPoint(w, b.persistentPoint);
    w.i32(b.sceneAreaWord);
}

// Reads the block and then checks it, as SaveWorld_Take does: false leaves the reason in *why and
// *b partly filled. The stored row serves only to name the block for PCRecord_Accept.
bool SavePC_Take(ByteReader& r, SavePCBlock* b, int storedRow, std::string* why) {
    // The record is decoded straight from the reader's bytes; a null view means fewer than
    // kPCRecordSize are left.
    const uint8_t* record = r.view(kPCRecordSize);
    if (!record || !PCRecord_FromBytes(record, kPCRecordSize, &b->pc)) return *why = "PC record cut short", false;
    TakePoint(r, b->position);
    TakePoint(r, b->angles);
    for (ItemInstance& item : b->stateItems) TakeItem(r, &item);
    b->flags = r.u32();
    b->flagWord2 = r.u16();
    b->objectState = r.i32();
    TakePoint(r, b->centre);
    b->weaponPair[0] = r.i32();
    b->weaponPair[1] = r.i32();
    b->reserved[0] = r.i32();
    b->reserved[1] = r.i32();
    r.bytes(b->state.bytes, sizeof b->state.bytes);
    TakePoint(r, b->velocity);
    b->moveWord = r.i32();
    for (int32_t* v : {&b->targetDistance, &b->targetWord, &b->engaged, &b->targetRow, &b->weaponValue,
                       &b->offHandValue, &b->actionWord})
        *v = r.i32();
    b->hitMask = r.u8();
    b->riddenMount = r.i16();
    b->mountIndex = r.i16();
    // The block may have been used for another PC before, so the old mount is cleared in case this
    // one has none.
    b->mount = MountRec{};
    if (b->mountIndex != -1) {
        b->mount.mountRow = r.i16();
        b->mount.places = r.i8();
        b->mount.streamed = r.u8();
        b->mount.busy = r.u8();
        b->mount.reserved = r.u8();
        for (int16_t& v : b->mount.riders) v = r.i16();
    }
    b->combatWord = r.i16();
    b->objectFlags16 = r.u16();
    b->objectPersistent = r.i32();
    TakePoint(r, b->persistentPoint);
    b->sceneAreaWord = r.i32();
    if (!r.ok()) return *why = "PC block cut short", false;
    char source[48];
    std::snprintf(source, sizeof source, "savegame PC block %d", storedRow);
    if (!PCRecord_Accept(b->pc, source)) return *why = "PC record refused", false;
    // The check gives null for a good state and otherwise the text of what is wrong, which becomes
    // part of the reason.
    if (const char* bad = NetMsg_CheckCreatureState(b->state)) return *why = std::string("creature state: ") + bad, false;
    if (!Finite(b->position, 3) || !Finite(b->angles, 3) || !Finite(b->centre, 3) || !Finite(b->velocity, 3))
        return *why = "PC position not finite", false;
    // SavePC_RestoreCreature indexes gMounts with this value, so it must be -1 or a row of that
    // table.
    if (b->mountIndex < -1 || b->mountIndex >= kMaxMounts) return *why = "mount index " + std::to_string(b->mountIndex), false;
    if (b->riddenMount < -1 || b->riddenMount >= MAX_MONSTER) return *why = "ridden mount row", false;
    if (b->mountIndex != -1 && (b->mount.mountRow < -1 || b->mount.mountRow >= MAX_MONSTER))
        return *why = "mount record row", false;
    for (int16_t rider : b->mount.riders)
        if (rider < -1 || rider >= MAX_MONSTER) return *why = "mount rider row", false;
    // Id 0 passes without a lookup; any other id must be in the item table.
    for (const ItemInstance& item : b->stateItems) {
        const int id = item.itemId;
        if (id != 0 && !Item_IdInTable(id)) return *why = "carried item id " + std::to_string(id), false;
    }
    const int32_t readied = b->weaponPair[1];
    if (readied != 0 && !Item_IdInTable(readied)) return *why = "readied item id", false;
    return true;
}

// Call it after SaveWorld_ApplySinglePlayer, because the last two lines depend on the restored
// hand mode.
void SavePC_ApplySinglePlayer(int row, const SavePCBlock& b) {
    gPCData[row] = b.pc;
    // The owner in the stored record is replaced by this machine's player id, so the PC belongs to
    // whoever loads the game.
    gPCData[row].owner = gNetState.localPlayerId;
    gPCReadiedItem[row][0] = b.weaponPair[0];
    gPCReadiedItem[row][1] = b.weaponPair[1];
    SavePC_RestoreCreature(row, b, true);
    MonsterData& m = Monster[row];
    // This has to follow SavePC_RestoreCreature, which has just set actionSlot and actionValue
    // from the block. In the two hand modes the action subject replaces the one that belongs to
    // that mode.
    if (gPCActionMode[row] == ACTMODE_HAND) m.actionSlot = gPCActionSubject[row];
    if (gPCActionMode[row] == ACTMODE_OFFHAND) m.actionValue = gPCActionSubject[row];
}

// Sets the slot up afresh and lays the saved values over it. The object is taken off its list
// first and listed again only once its position, bounds and flags are in place.
void SavePC_RestoreCreature(int row, const SavePCBlock& b, bool withMount) {
    InitPCMonsterSlot(row);
    MonsterData& m = Monster[row];
    // Must come before the position is copied: REMOLIST is given the position from before the
    // restore.
    if (m.obj) REMOLIST(m.obj, m.position);
    std::memcpy(m.position, b.position, sizeof m.position);
    std::memcpy(m.angles, b.angles, sizeof m.angles);
    // Needs the new position and angles, so it follows both copies.
    UpdateMonsterMatrix(row);
    std::memcpy(m.items + kSaveStateItemFirst, b.stateItems, sizeof b.stateItems);
    m.flags = b.flags;
    m.maneuverBits = b.flagWord2;
    if (m.obj) {
        std::memcpy(m.obj->centre, b.centre, sizeof b.centre);
        OLIST_NoteBounds(m.obj);
    }
    // The assignments after this call replace whatever it sets in the same fields, so moving it
    // further down could undo them.
    NetMsg_UnpackCreatureState(row, b.state);
    std::memcpy(m.velocity, b.velocity, sizeof m.velocity);
    m.liquidFlags = static_cast<uint16_t>(b.moveWord);
    m.targetDistance = b.targetDistance;
    m.actionSlot = b.weaponValue;
    m.actionValue = b.offHandValue;
    m.actionMode = b.actionWord;
    m.hitMask = b.hitMask;
    m.riddenMount = b.riddenMount;
    // Without the mount the index becomes -1 and gMounts is left alone, so the saved record cannot
    // overwrite a mount in use.
    m.mountIndex = withMount ? b.mountIndex : -1;
    if (withMount && b.mountIndex != -1) gMounts[b.mountIndex] = b.mount;
    m.combatWord = b.combatWord;
    if (m.obj) {
        m.obj->motionState = b.objectFlags16;
        m.obj->active = static_cast<uint8_t>(b.objectState);
    }
    // The saved target is dropped and the creature starts with no opponent.
    m.secondRow = -1;
    m.engaged = 0;
    m.targetRow = -1;
    // An inactive creature stays off the object list, where the removal above left it.
    if (m.obj && !(m.flags & MONF_INACTIVE)) {
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
    }
    // The dead are laid down again. The living start with cleared states and timers, so an action
    // under way at the time of saving does not resume.
    if (m.lifeState >= LIFE_DEAD) {
        Monster_LieDead(row);
    } else {
        m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
        m.bodyTimer = m.actionTimer = 0;
    }
}
