// Object definitions: the prop records of "Z4PROP.DAT", loaded on demand, and the program's
// model definition tables that name the item and prop model files, their scales, draw
// parameters, animation lists, sprite kinds and prop emitters; loading those models into
// their model-info slots, and unloading them at the segment's end.
#pragma once

#include <cstdint>

struct ZEMModel;
struct AnimTex;

constexpr int MAX_PROPS = 640;                  // prop record numbers gPropRec can hold
constexpr int PROPMDL_NUMOF = 575;              // rows of gPropModelDefs
constexpr int ITEMMDL_NUMOF = 1216;             // rows of gItemModelDefs
constexpr int ZEMGRANNY_MAX_PROPMODELS = 580;   // prop model-info slots (172 + n)
constexpr int ZEMGRANNY_MAX_ITEMMODELS = 1240;  // item model-info slots (752 + n)
constexpr int kPropAnimDefs = 178;              // rows of gPropAnimDefs
constexpr int kSpriteKinds = 43;                // rows of gSpriteKinds
constexpr int kPropEmitterDefs = 32;            // rows of gPropEmitterDefs
constexpr int kPropRecordBytes = 64;            // one record of "Z4PROP.DAT"
constexpr int kPropNameChars = 21;              // a prop name cut from the prop name list
constexpr int kPCAttachSlots = 4;               // animated-attachment slots per player row
constexpr int kModelInfoPropEnd = 752;          // prop slots 172..751
constexpr int kModelInfoItemEnd = 1992;         // item slots 752..1991

// Prop record flags this system reads.
constexpr uint32_t PROPREC_SWITCH = 0x1;
constexpr uint32_t PROPREC_OWNSIZE = 0x2;
constexpr uint32_t PROPREC_KEEPCREATED = 0x4;
constexpr uint32_t PROPREC_CONTAINER = 0x10;
constexpr uint32_t PROPREC_DROPINOPEN = 0x20;
constexpr uint32_t PROPREC_NOSHADOW = 0x40;
constexpr uint32_t PROPREC_PATHMAP = 0x80;
constexpr uint32_t PROPREC_FLAG4 = 0x100;
constexpr uint32_t PROPREC_PATHMARGIN = 0x200;
constexpr uint32_t PROPREC_HIDDEN = 0x40000;
constexpr uint32_t PROPREC_NORADIUS = 0x80000;
constexpr uint32_t PROPREC_NOINSTANCE = 0x100000;
constexpr uint32_t PROPREC_NOANIM = 0x200000;
constexpr uint32_t PROPREC_FLAG200000 = 0x400000;
constexpr uint32_t PROPREC_ALWAYSKEEP = 0x800000;
constexpr uint32_t PROPREC_FLOATS = 0x2000000;

// One record of "Z4PROP.DAT" as read (64 bytes; record 0's first word is the count).
struct PropRecord {
    char name[22];
    int16_t model;      // prop model number, 0 when absent
    int16_t linkModel;  // model shown once opened, 0 when absent
    int16_t kind;       // 1: object kind code 0x12, else 2
    int32_t reserved28;
    uint32_t flags;    // PROPREC_...
    float radius;      // with PROPREC_OWNSIZE
    float halfHeight;  // with PROPREC_OWNSIZE
    float fall;        // above 0: not dropped at creation; moved by the falling-props pass
    int16_t reserved48;
    int16_t openEffect;  // row of the opening-effect table, 0 when absent
    int16_t sound;       // 0 when absent
    int16_t reserved54;
    int32_t soundRadius;  // 0 or less: no proximity sound
    int16_t emitter;      // row of gPropEmitterDefs, 0 when absent
    int16_t reserved62;
};
static_assert(sizeof(PropRecord) == kPropRecordBytes);

extern PropRecord* gPropRec[MAX_PROPS];

struct ItemModelDef {
    char file[80];
    float scale;
};
struct PropModelDef {
    char file[80];
    float scale;
    int32_t renderInt;  // the three draw parameters copied into the object
    float renderA;
    float renderB;
    int16_t anims;       // first row of its animation list in gPropAnimDefs, 0 for none
    int16_t spriteKind;  // 0 for none
};
struct PropAnimDef {
    char file[80];
    int16_t slot;
    int16_t next;  // next row of the same list, 0 ends it
};
struct SpriteKindDef {
    char file[88];  // image under "sprites/"
    float size;
    float second;
};
struct PropEmitterDef {
    int16_t preset;
    float scale;
    int16_t textures[3];  // -1 when absent
};
struct SpriteKindImage {
    AnimTex* image;
    float size;
    float second;
};
// The billboard block a sprite model's record carries.
struct SpriteModelBlock {
    AnimTex* image;
    float size;
    AnimTex* secondImage;
    float secondSize;
    float value;
};

extern const ItemModelDef (&gItemModelDefs)[ITEMMDL_NUMOF];
extern const PropModelDef (&gPropModelDefs)[PROPMDL_NUMOF];
extern const PropAnimDef (&gPropAnimDefs)[kPropAnimDefs];
extern const SpriteKindDef (&gSpriteKinds)[kSpriteKinds];
extern const PropEmitterDef (&gPropEmitterDefs)[kPropEmitterDefs];
extern SpriteKindImage gSpriteKindImages[kSpriteKinds];
// Per model-info slot: 0 free, 1 loaded, 0x40000001 loaded as an alternative model.
constexpr int32_t kModelLoaded = 1;
constexpr int32_t kModelLoadedAlt = 0x40000001;
extern int32_t gModelInfoLoaded[];
extern SpriteModelBlock gSpriteModels[];
// The model scale shared with the creature and sprite models.
constexpr float gModelScale = 1.0f;

// Loads prop record `n` when it is not loaded: 0 on success or when loaded, -1 (with a
// warning) for a number outside the file. A missing "Z4PROP.DAT" is fatal.
int LOADPROP(int n);
void FreePropRecords();
// The loaded record of `n`, loading it first; null when it cannot be loaded.
const PropRecord* PropRec_Get(int n);

// A new instance of item model `n` playing base animation 0 (slot 752 + n prepared on
// first use); n of 1240 or more is fatal. Null when the file cannot be read.
ZEMModel* LoadItemModel(int n, int32_t ownerTag, float scale, int shadowFlag);
// A new alternative instance of item model `n` in `slot`, sharing the parent's skeleton
// and animations.
ZEMModel* LoadItemAttachModel(int n, int slot, ZEMModel* parent, float scale, int32_t ownerTag, int shadowFlag);
float GetItemModelScale(int n);
// An instance of prop model `n` (slot 172 + n prepared on first use), or null with
// `noInstance`; n of 580 or more is fatal.
ZEMModel* LoadPropModel(int n, int32_t ownerTag, float scale, int noInstance, int modelFlags);
void SpriteKind_LoadImage(int kind);
void SetupSpriteModel(int slot, int kind, int secondKind, float value);
// Unloads every prop and item model-info slot marked loaded.
void UnloadItemAndPropModels();
// Unloads player row `row`'s four animated-attachment slots.
void UnloadPCAttachModels(int row);
