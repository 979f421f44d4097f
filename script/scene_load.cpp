// Reading the scene files of a spoke into their tables, and releasing them.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "objects/gobj.h"
#include "platform/sys/files.h"
#include "script/entity_moves.h"
#include "script/event_effects.h"
#include "script/event_queue.h"
#include "script/prop_sounds.h"
#include "script/prop_walks.h"
#include "script/scene_local.h"
#include "script/scene_update.h"
#include "script/switch_local.h"
#include "script/switch_rules.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"

// Declarations are indexed from 0, unlike the record tables below, whose first record sits at
// index 1.
int32_t gNumEventDecls;
int32_t gEventDeclOffset[MAX_EVENTDECL];
char gEventDeclName[MAX_EVENTDECL][kEventDeclNameBytes];
int32_t gEventDeclAttr1[MAX_EVENTDECL];
int32_t gEventDeclAttr2[MAX_EVENTDECL];
uint8_t* EVENTCODE;
int32_t gEventCodeSize;
// Each record table is one block of count + 1 entries with entry 0 left zeroed, so loops run from
// 1 to the count inclusive. Scene_Free releases the blocks and nulls the pointers.
TriggerRec* gTrigRec;
int32_t gNumTriggers;
BoundArea* gBoundArea;
int32_t gNumBoundAreas;
SpecialRec* gSpecialRec;
int32_t gNumSpecials;
SwitchRec* gSwitchRec;
int32_t gNumSwitches;
// Indexed by spoke and left alone by Scene_Free, so a spoke's switches keep their values across
// the release of its scene.
uint8_t gSwitchState[kSceneSpokes][kSpokeSwitches];
int32_t gOccupiedSlot[kSceneSpokes][kOccupantSlots];

namespace {

// Packed record sizes in the files, which differ from sizeof where the compiler pads a struct. The
// parse functions must read the same fields: a switch has two 4-byte, four 2-byte and five 1-byte
// fields, 8 + 8 + 5 = 21.
constexpr int kTriggerBytes = 184;
constexpr int kBoundAreaBytes = 38;
constexpr int kSpecialBytes = 26;
constexpr int kSwitchBytes = 21;

// Scene_FatalFile does not return, so callers use the bytes without testing for a failed open.
std::vector<uint8_t> ReadSceneFile(const char* path) {
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(path, &bytes)) Scene_FatalFile("Open Error", path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads a record file: the count in slot 0, records 1..count at i x size. Returns a zeroed
// block of count + 1 records.
template <class Rec>
Rec* LoadRecords(const char* path, int size, int limit, const char* limitText, int32_t* count,
                 void (*parse)(ByteReader&, Rec&)) {
    std::vector<uint8_t> bytes = ReadSceneFile(path);
    ByteReader r(bytes);
    int32_t n = r.i32();
    if (!r.ok() || n < 0) Scene_FatalFile("Read Error", path);
    // Entry 0 counts toward the limit, so the highest count accepted is limit - 1.
    if (n >= limit) FatalError(limitText);
    // The count occupies a whole record slot, so three triggers need at least 4 x 184 = 736 bytes.
    // Bytes past the last record are ignored.
    if (bytes.size() < static_cast<size_t>(n + 1) * size) Scene_FatalFile("Read Error", path);
    Rec* block = static_cast<Rec*>(Z4Calloc(n + 1, sizeof(Rec)));
    for (int i = 1; i <= n; ++i) {
        // Seeking for each record keeps its start independent of how much the parser consumed
        // before it.
        r.seek(static_cast<size_t>(i) * size);
        parse(r, block[i]);
    }
    *count = n;
    return block;
}

// The code offset, declaration index and attribute read here are overwritten by Scene_LoadTriggers
// once the name is linked.
void ParseTrigger(ByteReader& r, TriggerRec& t) {
    r.bytes(t.name, kTriggerNameBytes);
    // The stored name may fill its whole field; the forced zero lets it be printed with %s.
    t.name[kTriggerNameBytes - 1] = 0;
    t.codeOffset = r.i32();
    t.declIndex = r.i16();
    t.watchSwitch = r.i16();
    t.active = r.u8();
    t.lastSeen = r.u8();
    t.repeat = r.u8();
    t.declAttr = r.u8();
    t.condition = r.i8();
    r.bytes(t.unread53, 3);
    for (int32_t& p : t.params) p = r.i32();
}

// The box is taken as stored; Scene_LoadBoundAreas moves it to world coordinates afterwards.
void ParseBoundArea(ByteReader& r, BoundArea& a) {
    a.switchNum = r.i16();
    a.piece = r.i16();
    a.trigger = r.i16();
    a.active = r.u8();
    a.insideBits = r.u8();
    a.repeat = r.u8();
    a.who = r.i8();
    for (int i = 0; i < 3; ++i) a.boxMin[i] = r.f32();
    for (int i = 0; i < 3; ++i) a.boxMax[i] = r.f32();
    a.creatureTag = r.i32();
}

void ParseSpecial(ByteReader& r, SpecialRec& s) {
    s.switchNum = r.i16();
    s.unread2 = r.i16();
    s.trigger = r.i16();
    s.kind = r.i8();
    s.active = r.u8();
    s.unread8 = r.u8();
    s.once = r.u8();
    for (int i = 0; i < 4; ++i) s.params[i] = r.i32();
}

void ParseSwitch(ByteReader& r, SwitchRec& s) {
    s.thing = r.i32();
    s.next = r.i32();
    s.switchNum = r.i16();
    s.sound = r.i16();
    s.keyItem = r.i16();
    s.keyInPlace = r.i16();
    s.kind = r.u8();
    s.flags = r.u8();
    s.enabled = r.u8();
    s.state = r.u8();
    s.once = r.u8();
}

// Guards the tables that have one row per spoke, since gSpokeNumber is used as their first index.
bool SpokeInTable() { return gSpokeNumber >= 0 && gSpokeNumber < kSceneSpokes; }

}  // namespace

void Scene_FatalFile(const char* what, const char* path) {
    char text[320];
    std::snprintf(text, sizeof text, "ZORN4: %s On %s", what, path);
    FatalError(text);
}

// On false, *value is left untouched, so the caller must test the result or set a default first.
bool SwitchState_Get(int switchNum, uint8_t* value) {
    if (!SpokeInTable() || switchNum < 0 || switchNum >= kSpokeSwitches) return false;
    *value = gSwitchState[gSpokeNumber][switchNum];
    return true;
}

bool SwitchState_Set(int switchNum, uint8_t value) {
    if (!SpokeInTable() || switchNum < 0 || switchNum >= kSpokeSwitches) return false;
    gSwitchState[gSpokeNumber][switchNum] = value;
    return true;
}

// Returns 0 on a match, as memcmp does. Only the trigger name is folded to upper case, and only
// the declaration's length is compared: "door2" matches "DOOR", while "doo" does not, because its
// missing fourth letter stays 0 in the copy.
int EventName_Match(const char* triggerName, const char* declName) {
    size_t len = strnlen(declName, kEventDeclNameBytes);
    char copy[kEventDeclNameBytes] = {};
    for (size_t i = 0; i < len && triggerName[i]; ++i) {
        char c = triggerName[i];
        copy[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return std::memcmp(copy, declName, len) == 0 ? 0 : 1;
}

// The search runs from declaration 0 and takes the first match, so the order of declarations
// decides between names that share a beginning. A trigger without a match ends the program.
int Scene_LinkTriggerEvent(const TriggerRec* trigger) {
    for (int i = 0; i < gNumEventDecls; ++i)
        if (EventName_Match(trigger->name, gEventDeclName[i]) == 0) return i;
    char text[160];
    std::snprintf(text, sizeof text, "ZORN4: Trigger Link Error On Event <%s>", trigger->name);
    FatalError(text);
}

void Scene_LoadEventDecls(const char* path) {
    std::vector<uint8_t> bytes = ReadSceneFile(path);
    ByteReader r(bytes);
    int32_t n = r.i32();
    if (!r.ok() || n < 0) Scene_FatalFile("Read Error", path);
    if (n >= MAX_EVENTDECL) FatalError("ZORN4: MAX_EVENTDECL EXCEEDED!");
    // The file has a fixed size whatever its count, because each column below is stored for all
    // MAX_EVENTDECL entries.
    if (bytes.size() < static_cast<size_t>(kEventDeclFileBytes)) Scene_FatalFile("Read Error", path);
    // The columns follow one another in the file, so these four loops must keep their order and
    // run over the full arrays, not just the first n entries.
    for (int32_t& v : gEventDeclOffset) v = r.i32();
    for (auto& name : gEventDeclName) {
        r.bytes(name, kEventDeclNameBytes);
        name[kEventDeclNameBytes - 1] = 0;
    }
    for (int32_t& v : gEventDeclAttr1) v = r.i32();
    for (int32_t& v : gEventDeclAttr2) v = r.i32();
    gNumEventDecls = n;
}

// The code is copied into its own block because the vector dies on return. gEventCodeSize must
// change together with EVENTCODE, since EventCode_InRange checks offsets against it.
void EventCode_Load(const char* path) {
    std::vector<uint8_t> bytes = ReadSceneFile(path);
    int32_t size = static_cast<int32_t>(bytes.size());
    EVENTCODE = static_cast<uint8_t*>(Z4Malloc(size));
    if (!EVENTCODE) {
        char text[96];
        std::snprintf(text, sizeof text, "ZORN4: Malloc Error EVENTCODE (Need %d Bytes)", size);
        FatalError(text);
    }
    std::memcpy(EVENTCODE, bytes.data(), bytes.size());
    gEventCodeSize = size;
}

// Needs the event declarations loaded first, because each trigger's code offset comes from the
// declaration its name matches.
void Scene_LoadTriggers(const char* path) {
    gTrigRec = LoadRecords<TriggerRec>(path, kTriggerBytes, MAX_TRIGGERS, "ZORN4: MAX TRIGGERS EXCEEDED",
                                       &gNumTriggers, ParseTrigger);
    for (int i = 1; i <= gNumTriggers; ++i) {
        TriggerRec& t = gTrigRec[i];
        int decl = Scene_LinkTriggerEvent(&t);
        t.declIndex = static_cast<int16_t>(decl);
        t.codeOffset = gEventDeclOffset[decl];
        // Only the low byte is kept: an attribute of 258 (0x102) becomes 2.
        t.declAttr = static_cast<uint8_t>(gEventDeclAttr2[decl] & 0xFF);
    }
}

// The BSP pieces must be loaded before this runs, since the origins are added once here. With an
// origin x of 100, a stored box from 2 to 5 becomes 102 to 105; a box whose piece has no map keeps
// its stored numbers.
void Scene_LoadBoundAreas(const char* path) {
    gBoundArea = LoadRecords<BoundArea>(path, kBoundAreaBytes, MAX_BOUNDAREAS, "ZORN4: MAX BOUNDAREAS EXCEEDED",
                                        &gNumBoundAreas, ParseBoundArea);
    for (int i = 1; i <= gNumBoundAreas; ++i) {
        BoundArea& a = gBoundArea[i];
        if (a.piece == -1) continue;
        if (a.piece >= MAX_BSP_PIECES) {
            char text[64];
            std::snprintf(text, sizeof text, "ZORN4: BOUNDAREA BSP INVALID : %d", a.piece);
            FatalError(text);
        }
        // Other negative pieces name no piece: the box stays as stored.
        if (a.piece < 0 || a.piece >= gBSPCount || !BSPMapTable[a.piece].map) continue;
        const float* origin = BSPMapTable[a.piece].map->origin;
        for (int k = 0; k < 3; ++k) {
            a.boxMin[k] += origin[k];
            a.boxMax[k] += origin[k];
        }
    }
}

void Scene_LoadSpecials(const char* path) {
    gSpecialRec = LoadRecords<SpecialRec>(path, kSpecialBytes, MAX_SPECIALS, "ZORN4: MAX SPECIALS EXCEEDED",
                                          &gNumSpecials, ParseSpecial);
}

void Scene_LoadSwitches(const char* path) {
    gSwitchRec = LoadRecords<SwitchRec>(path, kSwitchBytes, MAX_SWITCHES, "ZORN4: MAX SWITCHES EXCEEDED",
                                        &gNumSwitches, ParseSwitch);
    for (int i = 1; i <= gNumSwitches; ++i) {
        SwitchRec& s = gSwitchRec[i];
        // The flag is runtime state, so the value from the file is discarded.
        s.keyInPlace = 0;
        // A zero state writes nothing, so the spoke's row keeps what it already holds; only
        // nonzero starting states are forced in.
        if (s.state == 0) continue;
        // A negative number names a trigger, not a switch state: nothing to write.
        if (s.switchNum >= 0 && !SwitchState_Set(s.switchNum, s.state))
            DebugLog("SCENE: switch %d names switch number %d outside the spoke's row", i, s.switchNum);
        // A prop shown switched on holds nothing yet.
        const int object = Switch_Object(s);
        if (object >= 0 && (gTerrObj[object]->tag & OBJTAG_PROP) && (s.flags & SWF_ANIMATE))
            gTerrObj[object]->heldObject = 0;
    }
}

// The loaders overwrite the table pointers without freeing them, so an earlier scene has to go
// through Scene_Free first.
void Scene_Load() {
    // The prop sounds are emptied with the world objects: a terrain spoke's first objects
    // (and their sounds) are loaded before its scene.
    PropWalks_Reset();
    SceneRules_ResetReports();
    gNumTriggers = gNumBoundAreas = gNumSpecials = gNumSwitches = 0;

    // Both event files are shared by all spokes, while the record files carry the spoke number:
    // spoke 7 reads Z4TRIG07.DAT.
    Scene_LoadEventDecls("SCENEDATA/EVENTS.DCL");
    EventCode_Load("SCENEDATA/EVENTS.COD");
    char path[64];
    std::snprintf(path, sizeof path, "SCENEDATA/Z4TRIG%02d.DAT", gSpokeNumber);
    Scene_LoadTriggers(path);
    std::snprintf(path, sizeof path, "SCENEDATA/Z4BOUN%02d.DAT", gSpokeNumber);
    Scene_LoadBoundAreas(path);
    std::snprintf(path, sizeof path, "SCENEDATA/Z4SPEC%02d.DAT", gSpokeNumber);
    Scene_LoadSpecials(path);
    std::snprintf(path, sizeof path, "SCENEDATA/Z4SWIT%02d.DAT", gSpokeNumber);
    Scene_LoadSwitches(path);

    Scene_ResetScriptedProps();
    QEvent_Reset();
    if (SpokeInTable())
        for (int32_t& slot : gOccupiedSlot[gSpokeNumber]) slot = -1;
    EventPools_Reset();

    // Runs last because it needs both tables. With repeat 2, active serves as a mask with one bit
    // per player rather than a plain flag, so a nonzero value from the file is widened to the full
    // mask here; zero stays disarmed.
    for (int i = 1; i <= gNumBoundAreas; ++i) {
        BoundArea& a = gBoundArea[i];
        if (a.repeat != 2) continue;
        if (a.active) a.active = kPerPlayerArm;
        if (a.trigger > 0 && a.trigger <= gNumTriggers && gTrigRec[a.trigger].active)
            gTrigRec[a.trigger].active = kPerPlayerArm;
    }
}

// Nulling the pointers matters beyond tidiness: SceneRules_Same compares them to find out that an
// event run has left the spoke.
void Scene_Free() {
    PropSounds_StopAll();
    std::free(EVENTCODE);
    EVENTCODE = nullptr;
    gEventCodeSize = 0;
    std::free(gSwitchRec);
    std::free(gSpecialRec);
    std::free(gBoundArea);
    std::free(gTrigRec);
    gSwitchRec = nullptr;
    gSpecialRec = nullptr;
    gBoundArea = nullptr;
    gTrigRec = nullptr;
    gNumTriggers = gNumBoundAreas = gNumSpecials = gNumSwitches = 0;
}

// Compares addresses, not contents, so a copy of a trigger's parameters gives 0.
int Scene_TriggerOfParams(const int32_t* params) {
    if (!gTrigRec || !params) return 0;
    for (int i = 1; i <= gNumTriggers; ++i)
        if (params == gTrigRec[i].params) return i;
    return 0;
}
