// Segment object loading: world items and props built from their records at a world object
// index, the object lists (".BOL") of the BSP pieces, and the reset and free of every world
// object of a segment.
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/path_map_cache.h"
#include "objects/script_object_services.h"
#include "platform/sys/files.h"
#include "render/image_load.h"
#include "render/light_grid.h"
#include "render/model_manager.h"
#include "script/hit_props.h"
#include "script/object_spitters.h"
#include "script/prop_sounds.h"
#include "script/prop_walks.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/sound_table.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/sprite_groups.h"
#include "world/world_memory.h"
#include "world/world_trace.h"

namespace {
constexpr float kItemSize = 128.0f;  // radius and half height of a world item
constexpr float kPropSize = 512.0f;  // of a prop without its own size
// The limit is tested on gMonsterCount after it goes up, and that counter starts at kPartyRows,
// not zero. Making row 198 brings the count to 199 and passes; making row 199 brings it to 200 and
// is fatal.
constexpr int kMaxBspMonsters = 200;
// The header takes up one whole record as well, so record i starts at byte 64 * i and the objects
// begin with record 1.
constexpr int kBolRecordBytes = 64;
constexpr float kPropEmitterAdvance = 3.0f;  // seconds a new prop emitter starts ahead

// Formats with a single integer. Callers rely on it not returning: they index tables straight
// after the test. A message without a %d passes 0, which is ignored.
[[noreturn]] void Fatal(const char* format, int n) {
    char text[160];
    std::snprintf(text, sizeof text, format, n);
    FatalError(text);
}

void Warn(const char* format, int n) {
    char text[160];
    std::snprintf(text, sizeof text, format, n);
    ShowStatusMessage(text);
}

// Gives null for the -1 that FindBSPAtPoint answers outside the pieces as well as for an index
// past gBSPCount, so callers can pass its result straight in and test only the map.
BSPMap* PieceMap(int piece) { return piece >= 0 && piece < gBSPCount ? BSPMapTable[piece].map : nullptr; }

// Items whose model glows: model numbers, then item records.
constexpr int kGlowModels[] = {12, 17, 21, 22, 23, 26, 54, 55, 64, 134, 137, 139, 141};
constexpr int kGlowRecords[] = {546, 566};
constexpr int kNoGlowRecord = 262;

template <size_t N>
bool In(const int (&list)[N], int value) {
    for (int v : list)
        if (v == value) return true;
    return false;
}

// Starts at most one emitter, the first match winning: a record in kGlowRecords glows with any
// model, and models 146 and 348 have presets of their own. It goes by object index, so the caller
// runs it after Store.
void StartItemGlow(int index, int record, int model) {
    // Tested before the lists, so this record stays dark even when its model is one that glows.
    if (record == kNoGlowRecord) return;
    if (In(kGlowModels, model) || In(kGlowRecords, record))
        StartObjectEmitter(index, 40, 107, 0);
    else if (model == 146)
        StartObjectEmitter(index, 67, 128, 0);
    else if (model == 348)
        StartObjectEmitter(index, 40, 120, 0);
}

// A static light a prop record carries: colour, radius, height above the base (negative:
// the prop's full height) and distance along its heading; with a dynamic BSP light.
struct PropLight {
    int record;
    int32_t colour;
    float radius;
    float height;
    float ahead;
    float dynamicRadius;  // 0 for none
};
// Level dressing of the demo props.
constexpr PropLight kPropLights[] = {
    {3, 0xFFC040, 3264.0f, -1.0f, 0.0f, 0.0f},  // the hall post carries a lamp at its top
};

// Hit props and their kinds by record.
constexpr struct { int record, kind; } kHitProps[] = {{402, 2}, {403, 1}, {409, 3}, {432, 4}, {433, 4}, {446, 4}};

// Applies the extras tied to particular prop numbers. It needs the object stored under `index` and
// at its final base, since spitters and hit props are registered by index and lights are placed
// from the base once.
void PropRecordSetUp(int index, int record, GOBJ* obj, const PropRecord* rec) {
    if (record == 359 && obj->model) obj->model->fadeA = 255;
    for (const auto& h : kHitProps)
        if (h.record == record) HitProp_Add(index, h.kind);
    // The spitter is added just on the side with world authority. Elsewhere the whole branch is
    // skipped, including its look at the hidden flag.
    if (record == 421 && (gSpokeNumber == 46 || gSpokeNumber == 47) && Net_HasWorldAuthority()) {
        if (gSpokeNumber == 46)
            ObjectSpitter_Add(index, 135, 11, 9, 0, 2000, 2000, 0);
        else
            ObjectSpitter_Add(index, 135, 11, 9, 113, 2000, 6000, 0);
        if (rec->flags & PROPREC_HIDDEN) obj->visible = 0;
    }
    for (const PropLight& l : kPropLights) {
        if (l.record != record) continue;
        // The base is the bottom of the prop, so a negative height means the top: a half height of
        // 512 puts the light 1024 above the base.
        float at[3] = {obj->base[0], obj->base[1] + (l.height < 0 ? 2 * obj->halfHeight : l.height), obj->base[2]};
        if (l.ahead != 0.0f) PointAtHeading(at, at, obj->angles[1], l.ahead, 0.0f);
        AddColorLight(at, l.colour, l.radius, 1.0f, 0);
        // The packed colour is split into red, green and blue from 0 to 1: 0xFFC040 would give
        // 1.0, about 0.753 and about 0.251.
        if (l.dynamicRadius > 0)
            AddLightAtPoint(at, l.dynamicRadius, 0, ((l.colour >> 16) & 0xFF) / 255.0f,
                            ((l.colour >> 8) & 0xFF) / 255.0f, (l.colour & 0xFF) / 255.0f);
    }
}

// Record 26 draws one of two bones at random on each call, so two calls for the same prop may
// disagree; ask once and keep the answer.
const char* EmitterBone(int record) {
    if (record == 77 || record == 89 || record == 253) return "EmitBase00";
    if (record == 26) return Rand_Below(2) ? "EmitBase01" : "EmitBase02";
    if (record == 416) return "EmitBaseA";
    return "EmitBase";
}

// Gives the prop the emitter of its record's table row. Row 0 means none and passes silently,
// while other rows outside the table are logged. The hidden flag hides the object itself only when
// there is no valid row; otherwise it is passed on to the emitter and obj->visible is left alone.
void PropRecordEmitter(int record, GOBJ* obj, const PropRecord* rec) {
    const int e = rec->emitter;
    if (e < 1 || e >= kPropEmitterDefs) {
        if (e != 0) DebugLog("ZORN4: PROP %d EMITTER ROW %d OUT OF TABLE", record, e);
        if (rec->flags & PROPREC_HIDDEN) obj->visible = 0;
        return;
    }
    // Together with the draw in EmitterBone, about half of these props get no emitter, a quarter
    // get one at EmitBase01 and a quarter at EmitBase02.
    if (record == 26 && Rand_Below(2)) return;
    float at[3] = {obj->base[0], obj->base[1], obj->base[2]};
    if (obj->model) {
        // The model is placed before the bone is looked up, so that the bone position belongs to
        // this prop's base and angles. Without a model or the named bone, `at` stays at the base.
        SetZEMModelPlacement(obj->model, obj->base, obj->angles);
        float bone[3];
        if (GetZEMModelBonePositionByName(obj->model, EmitterBone(record), bone, nullptr))
            std::memcpy(at, bone, sizeof at);
    }
    const PropEmitterDef& d = gPropEmitterDefs[e];
    const float up[3] = {0, 1, 0};
    obj->emitter = CreateObjectEmitter(d.preset, at, up, d.textures[0], d.textures[1], d.textures[2], d.scale, 1);
    // The emitter begins as if it had already run for three seconds; the two excepted records
    // start from nothing.
    if (record != 422 && record != 525) AdvanceObjectEmitter(obj->emitter, kPropEmitterAdvance);
    if (rec->flags & PROPREC_HIDDEN) SetObjectEmitterHidden(obj->emitter, 0);
}

// Drops a new prop to the floor as its record asks.
void DropProp(GOBJ* obj, const PropRecord* rec) {
    const int piece = FindBSPAtPoint(obj->base);
    if (piece < 0) {
        // Outside the BSP pieces a height of exactly 0 asks for the floor; a prop recorded at any
        // other height keeps it.
        if (obj->base[1] == 0.0f) DropPointToFloor(gWorldGrid, obj->base, 0.0f);
    } else if (rec->flags & PROPREC_DROPINOPEN) {
        float local[3];
        const BSPMap* map = PieceMap(piece);
        // The test for empty space works in the piece's own coordinates, so the base is converted
        // first. A prop whose base is not in empty space there keeps its height.
        if (map && BSP_PointInEmpty(map, BSP_WorldToLocal(map, obj->base, local), 0, 0))
            DropPointToFloor(gWorldGrid, obj->base, 0.0f);
    }
    if (rec->flags & PROPREC_FLOATS) {
        DropPointToFloor(gWorldGrid, obj->base, 0.0f);
        // `surface` starts at the floor height, so the prop moves only when liquid stands above
        // it: with the floor at -300 and the surface at -120 the base ends at -120.
        float surface = obj->base[1];
        if (GetLiquidAtPoint(obj->base, &surface) && surface > obj->base[1]) obj->base[1] = surface;
    }
}

void Place(GOBJ* obj) { RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles); }

// Overwrites the slot without freeing what was there, extension included, so the index must be
// unused or already freed.
void Store(int index, GOBJ* obj, int record) {
    gTerrObj[index] = obj;
    gTerrObjRecNo[index] = record;
    gTerrObjExt[index] = nullptr;
}
}  // namespace

// Builds an item at a world object index. Flag 0x1 looks for the floor; flag 0x2 keeps the height
// inside a piece and leaves the item not resting. A bad record or index is fatal, while a model
// number past the table returns -1 before anything is allocated or stored.
int LoadItemObject(int index, int record, const float* base, const float* angles, int flags) {
    if (record < 1 || record > gNumItems) Fatal("ZEM: Invalid ITEM RECORD FOR OBJECT: %d", record);
    if (index < 0 || index >= MAX_WORLDOBJECTS - 1) Fatal("ZORN4: CreateItemObject - MAX_WORLDOBJECTS EXCEEDED!", 0);
    const int m = gItemData[record].modelId;
    if (m >= ITEMMDL_NUMOF) {
        ShowStatusMessage("ZEM: LoadItemObject granitemmodelnum>ITEMMDL_NUMOF");
        return -1;
    }
    GOBJ* obj = GOBJ_New();
    // The tag must be set before the model is loaded and before ADDOLIST, because the grid chooses
    // which box to keep for an object by its tag.
    obj->tag = index + OBJTAG_ITEM;
    obj->kindCode = 4;
    int shadow = 0;
    if (record == 323) {
        obj->flags |= GOBJF_NOSHADOW;
        shadow = 1;
    }
    std::memcpy(obj->base, base, sizeof obj->base);
    std::memcpy(obj->angles, angles, sizeof obj->angles);
    GOBJ_SetMatrixFromAngles(obj);
    // A model number of 0 or less is accepted and gives an item without a model.
    if (m > 0) obj->model = LoadItemModel(m, obj->tag, GetItemModelScale(m), shadow);
    // The size must be known before the item is linked: its kept box reaches 0.70710677 * 128,
    // about 90.5 units, each way across and 128 up and down.
    obj->radius = obj->halfHeight = kItemSize;
    GOBJ_CalcBoundRadius(obj);
    const int piece = FindBSPAtPoint(obj->base);
    if (flags & 0x1) {
        if (piece < 0) {
            if (obj->base[1] == 0.0f) DropPointToFloor(gWorldGrid, obj->base, kItemSize);
        } else {
            // The floor is probed on a copy, so that a result at or above the item can be thrown
            // away: inside a piece an item only ever moves down here.
            float floor[3] = {obj->base[0], obj->base[1], obj->base[2]};
            DropPointToFloor(gWorldGrid, floor, 1.0f);
            if (floor[1] < obj->base[1] && !(flags & 0x2)) std::memcpy(obj->base, floor, sizeof floor);
        }
    }
    if (const BSPMap* map = PieceMap(piece)) BSP_RaiseOutOfContents(map, obj->base);
    if (!(flags & 0x2)) obj->flags |= GOBJF_RESTING;
    obj->flags |= GOBJF_PLACED;
    obj->fallTimer = 0;
    Place(obj);
    // Linked after the drop and the raise, so the cell is that of the final base. GOBJ_SetPosition
    // comes after linking because it also refreshes the kept box, which exists only for an object
    // in a cell.
    ADDOLIST(obj, obj->base);
    GOBJ_SetPosition(obj, obj->base);
    Store(index, obj, record);
    if (m == 33 || m == 34) obj->flags |= GOBJF_DEFERRED;
    StartItemGlow(index, record, m);
    return 0;
}

// Builds a prop at a world object index, dropping it to the floor when `drop` is set and its
// record has no positive `fall`. Returns -1 with the slot untouched when the record cannot be
// loaded or its model number is out of range.
int LoadPropObject(int index, int record, const float* base, const float* angles, int drop) {
    if (LOADPROP(record) != 0) {
        Warn("ZORN4: Error Loading PROP RECNO# %d", record);
        return -1;
    }
    if (index < 0 || index >= MAX_WORLDOBJECTS - 1) Fatal("ZORN4: CreatePROPObject - MAX_WORLDOBJECTS EXCEEDED!", 0);
    // Valid only after LOADPROP has succeeded for this record.
    const PropRecord* rec = gPropRec[record];
    const int m = rec->model;
    if (m >= PROPMDL_NUMOF || m < 0) {
        ShowStatusMessage("ZEM: LoadPropObject granpropmodelnum>PROPMDL_NUMOF");
        return -1;
    }
    GOBJ* obj = GOBJ_New();
    obj->tag = index + OBJTAG_PROP;
    obj->kindCode = rec->kind == 1 ? 0x12 : 2;
    // Below spoke 4 props are shadowless whatever their record says. The flag has to be settled
    // here because modelFlags is derived from it.
    if (gSpokeNumber < 4 || (rec->flags & PROPREC_NOSHADOW)) obj->flags |= GOBJF_NOSHADOW;
    if (rec->flags & PROPREC_CONTAINER) obj->flags |= GOBJF_CONTAINER;
    if (rec->flags & PROPREC_FLAG200000) obj->flags |= 0x200000;
    const int modelFlags =
        ((obj->flags & GOBJF_NOSHADOW) ? ZEMLOAD_NOSHADOW : 0) | ((rec->flags & PROPREC_NOANIM) ? ZEMLOAD_NOANIM : 0);
    std::memcpy(obj->base, base, sizeof obj->base);
    std::memcpy(obj->angles, angles, sizeof obj->angles);
    GOBJ_SetMatrixFromAngles(obj);
    float scale = gModelScale;
    if (m >= 1) {
        const PropModelDef& def = gPropModelDefs[m];
        obj->renderInt = def.renderInt;
        obj->renderA = def.renderA;
        obj->renderB = def.renderB;
        // Kept past the model load, since the path map is later loaded at the same scale; a prop
        // without a model uses gModelScale alone.
        scale = gModelScale * def.scale;
        int noInstance = 0;
        if (rec->flags & PROPREC_NOINSTANCE) {
            obj->flags |= GOBJF_NOMODEL;
            noInstance = 1;
        }
        obj->model = LoadPropModel(m, obj->tag, scale, noInstance, modelFlags);
        if (const int l = rec->linkModel; l > 0) {
            if (l >= PROPMDL_NUMOF) {
                ShowStatusMessage("ZEM: LoadPropObject linkmodelnum>PROPMDL_NUMOF");
            } else {
                // closedModel is the same pointer as model, not a second load; only openModel is
                // another model. A link number past the table just warns and leaves the prop with
                // its one model.
                obj->closedModel = obj->model;
                obj->openModel = LoadPropModel(l, obj->tag, scale, noInstance, modelFlags);
            }
        }
    }
    if (rec->flags & PROPREC_OWNSIZE) {
        obj->radius = rec->radius;
        obj->halfHeight = rec->halfHeight;
    } else {
        obj->radius = obj->halfHeight = kPropSize;
    }
    // The bounding radius is worked out while the radius still holds the prop's size;
    // PROPREC_NORADIUS zeroes it only afterwards.
    GOBJ_CalcBoundRadius(obj);
    if (rec->flags & PROPREC_NORADIUS) obj->radius = 0;
    if (drop && rec->fall <= 0.0f) DropProp(obj, rec);
    obj->flags |= GOBJF_PLACED;
    Place(obj);
    if (!(rec->flags & PROPREC_KEEPCREATED)) obj->flags &= ~GOBJF_CREATED;
    if (rec->flags & PROPREC_FLAG4) obj->flags |= 0x4;
    ADDOLIST(obj, obj->base);
    GOBJ_SetPosition(obj, obj->base);
    // Replaces the bounding radius for these two records with twice the larger half size: at the
    // default 512 it becomes 1024.
    if (record == 17 || record == 11)
        obj->boundRadius = 2 * (obj->radius > obj->halfHeight ? obj->radius : obj->halfHeight);
    Store(index, obj, record);
    if (rec->flags & PROPREC_NOSHADOW) obj->flags |= GOBJF_NOSHADOW;
    PropRecordSetUp(index, record, obj, rec);
    PropRecordEmitter(record, obj, rec);
    if (rec->sound >= 1) {
        SFX_LoadIndex(rec->sound);
        // The sound is loaded in either case, but a radius of 0 or less leaves it out of the
        // playing list.
        if (rec->soundRadius > 0) PropSounds_Add(index, rec->sound, rec->soundRadius);
    }
    if (rec->flags & PROPREC_PATHMAP) obj->pathMap = LoadPathMap(obj, record, scale);
    return 0;
}

// Reads a piece's objects and gives each record a world tag at gWorldTagBase[piece] + record
// number. The base is set before the file is opened, so a piece without a file still has a valid,
// empty range.
void LoadBspObjects(const char* name, int piece) {
    if (piece < 0 || piece >= MAX_WORLDTAG_SECTIONS) return;
    gWorldTagBase[piece] = gNumWorldTags;
    char file[96];
    std::snprintf(file, sizeof file, "%s.BOL", name);
    FILE* f = plat::OpenFile(file, "rb");
    if (!f) return;
    DebugLog("BSP: %s OBJECT FILE OPENED", name);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    uint8_t bytes[kBolRecordBytes];
    int32_t count = 0;
    if (size >= kBolRecordBytes && std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes)
        count = ByteReader(bytes, 4).i32();
    // A count past the file's end names records that are not there: only whole records
    // the file holds are read, and only those reserve world tags.
    const long held = size / kBolRecordBytes;
    // The count includes the header: a 640-byte file holds 10 records, so a count of 50 becomes 10
    // and the loop reads objects 1 to 9.
    if (count > held) count = static_cast<int32_t>(held);
    if (count < 0) count = 0;
    // Reserves the whole range at once, the header's unused tag included: from a base of 100, a
    // count of 10 uses tags 101 to 109 and the next piece starts at 110.
    gNumWorldTags += count;
    const BSPMap* map = PieceMap(piece);
    for (int i = 1; i < count; ++i) {
        if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) break;
        ByteReader r(bytes, sizeof bytes);
        const char kind = static_cast<char>(r.u8());
        int number = 0;
        // Three characters hold the record number and anything but a digit is skipped, so "042"
        // and " 42" both give 42.
        for (int k = 0; k < 3; ++k) {
            const uint8_t c = r.u8();
            if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
        }
        float rel[3], at[3], angles[3];
        for (float& v : rel) v = r.f32();
        for (float& v : angles) v = r.f32();
        r.skip(4);
        const int8_t b32 = r.i8(), b33 = r.i8(), b34 = r.i8();
        const uint8_t b35 = r.u8();
        const int t = gWorldTagBase[piece] + i;
        if (t >= MAX_WORLDTAGS) FatalError("ZORN4: ERROR - MAX_WORLDTAGS EXCEEDED!");
        // Cleared first, so a record of an unhandled kind keeps its tag number but names no
        // object.
        gOBJTag[t] = 0;
        // File positions are relative to the piece's origin; without a map they are taken as world
        // positions.
        for (int k = 0; k < 3; ++k) at[k] = rel[k] + (map ? map->origin[k] : 0.0f);
        // Monsters take rows from gMonsterCount rather than world object indices, so this branch
        // leaves before gTerrObjCount is raised.
        if (kind == 'M') {
            const int row = gMonsterCount;
            CreateMonster(row, number, at, angles, b32, b33);
            gOBJTag[t] = row + OBJTAG_MONSTER;
            if (++gMonsterCount >= kMaxBspMonsters) FatalError("ZORN4: LoadBspObjects - MAX_MONSTER EXCEEDED!");
            continue;
        }
        if (kind != 'I' && kind != 'P') continue;
        // The last world object index is never handed out.
        if (gTerrObjCount >= MAX_WORLDOBJECTS - 1) FatalError("ZORN4: LoadTerrObjects - MAX WORLDOBJECTS EXCEEDED!");
        const int index = gTerrObjCount;
        if (kind == 'I') {
            LoadItemObject(index, number, at, angles, 0);
            gOBJTag[t] = index + OBJTAG_ITEM;
            // The slot can be empty because LoadItemObject may return -1, and an emitter other
            // than -1 means the item already glows, so a second one is not started.
            if ((b32 & 0x2) && gTerrObj[index] && gTerrObj[index]->emitter == -1) StartObjectEmitter(index, 67, 128, 0);
        } else {
            // Bit 0x2 of the last byte keeps the prop at its recorded height. Unlike an item, a
            // prop that cannot be built ends the load.
            if (LoadPropObject(index, number, at, angles, (b35 & 0x2) ? 0 : 1) != 0) {
                char text[160];
                std::snprintf(text, sizeof text, "ZORN4: LoadPropObject() ERR ID=%d BASE=%5.2f %5.2f %5.2f", i,
                              static_cast<double>(rel[0]), static_cast<double>(rel[1]), static_cast<double>(rel[2]));
                FatalError(text);
            }
            gOBJTag[t] = index + OBJTAG_PROP;
            GOBJ* obj = gTerrObj[index];
            if (b32) {
                obj->visible = 0;
                SetObjectEmitterOn(obj->emitter, 0);
            }
            if (b33) obj->flags |= GOBJF_CONTAINER;
            if (b34) obj->flags |= GOBJF_MARKED;
            if (b35 & 0x1) obj->flags |= 0x100000;
        }
        ++gTerrObjCount;
    }
    DebugLog("BSP: %s READ OBJECTS DONE", name);
    std::fclose(f);
}

void ResetBspObjectInfo() {}

namespace {
// Frees world object `index` and its extension, taking it out of every list first.
void FreeWorldObject(int index) {
    if (GOBJ* obj = gTerrObj[index]) {
        // The grid, leaf and tile lists hold plain pointers to the object, so it must leave all
        // three before it is freed. A tile of -1 means it is in no tile list.
        OLIST_Unlink(obj);
        RemoveFromBspLeaves(obj);
        if (obj->tileX >= 0 && obj->tileZ >= 0 && gWorldGrid) TileList_Remove(gWorldGrid, obj);
        GOBJ_Free(obj);
    }
    gTerrObj[index] = nullptr;
    gTerrObjRecNo[index] = 0;
    FreeBlockAndClear(gTerrObjExt[index]);
}

void FreeSpriteKindImages() {
    for (SpriteKindImage& k : gSpriteKindImages) {
        if (k.image) AnimTex_Free(k.image);
        // Emptying the entry lets this run again without a second free, as happens when
        // ResetTerrObjects follows FreeTerrObjects.
        k = {};
    }
}
}  // namespace

// Returns the tables to their state before a segment load. It walks all MAX_WORLDOBJECTS slots
// instead of trusting gTerrObjCount, which FreeTerrObjects has already set to 0.
void ResetTerrObjects() {
    // Whatever is still in the tables (made after the last segment's free) goes now. The
    // grid and the pieces' lists it was in are already gone, so only its own links reset.
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i) {
        if (GOBJ* obj = gTerrObj[i]) {
            obj->gridCell = -1;
            obj->gridPrev = obj->gridNext = nullptr;
            obj->tileX = obj->tileZ = -1;
            obj->feetLeaf = obj->headLeaf = -1;
            obj->feetBsp = obj->headBsp = -1;
            obj->feetNext = obj->headNext = nullptr;
            GOBJ_Free(obj);
        }
        gTerrObj[i] = nullptr;
        gTerrObjRecNo[i] = 0;
        FreeBlockAndClear(gTerrObjExt[i]);
    }
    std::memset(gWorldTagBase, 0, sizeof gWorldTagBase);
    std::memset(gOBJTag, 0, sizeof gOBJTag);
    gTerrObjCount = 0;
    gFirstTerrObject = 0;
    gNumWorldTags = 0;
    PropWalks_Reset();
    PropSounds_Reset();
    // Rows below kPartyRows stay reserved; the monsters of the pieces are numbered from there.
    gMonsterCount = kPartyRows;
    ResetSpriteGroups();
    FreeSpriteKindImages();
    FreePropRecords();
}

// Must run while the grid and the pieces still exist, because FreeWorldObject unlinks from their
// lists. It covers indices below gTerrObjCount; anything stored higher, and the tag tables, are
// left to ResetTerrObjects.
void FreeTerrObjects() {
    FreeSpriteGroups();
    FreeSpriteKindImages();
    for (int i = 0; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i) FreeWorldObject(i);
    FreePropRecords();
    gTerrObjCount = 0;
    gNumWorldTags = 0;
}
