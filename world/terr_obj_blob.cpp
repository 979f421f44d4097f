// Packing a world object's state into a blob and re-creating the object from it.
#include <cstring>

#include "characters/item_def.h"
#include "objects/gobj.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "objects/object_ext.h"
#include "objects/object_load.h"
#include "objects/object_use.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "shell/byte_io.h"
#include "shell/status_message.h"
#include "world/terr_objects.h"

namespace {
// Class numbers written to the blob. An object tagged as neither gets 0, which
// TerrQuad_FetchObjectData refuses, so only items and props can be rebuilt.
constexpr int kClassItem = 2;
constexpr int kClassProp = 1;
constexpr uint16_t kMotionLifted = 0x10;

// A missing model packs as scale 0, which the fetch side takes as "leave the loaded scale alone".
float ScaleOf(const ZEMModel* m) { return m ? m->scale : 0.0f; }
// Reduces a flag to 0 or 1, because a mask above bit 7 would vanish if the masked value were cut
// to a byte.
uint8_t Bit(uint32_t flags, uint32_t bit) { return (flags & bit) ? 1 : 0; }

void SetBit(uint32_t& flags, uint32_t bit, bool on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

void Mismatch() { ShowStatusMessage("TerrQuad_FetchObjectData:: FILEINFO RECORD SIZE MISMATCH!"); }
}  // namespace

// The Put helpers return the advanced cursor and add to *count, so calls chain and the total
// becomes the blob size. None checks for room; the caller supplies a large enough buffer.
uint8_t* TerrQuad_PutByte(uint8_t* cursor, uint8_t value, int32_t* count) {
    *cursor = value;
    *count += 1;
    return cursor + 1;
}

uint8_t* TerrQuad_PutShort(uint8_t* cursor, int16_t value, int32_t* count) {
    // Going through unsigned keeps the bit pattern of negative values: -2 becomes 0xFFFE and is
    // stored as FE FF.
    const auto v = static_cast<uint16_t>(value);
    cursor[0] = static_cast<uint8_t>(v);
    cursor[1] = static_cast<uint8_t>(v >> 8);
    *count += 2;
    return cursor + 2;
}

uint8_t* TerrQuad_PutLong(uint8_t* cursor, int32_t value, int32_t* count) {
    const auto v = static_cast<uint32_t>(value);
    // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) cursor[i] = static_cast<uint8_t>(v >> (8 * i));
    *count += 4;
    return cursor + 4;
}

// The count comes before the value here, unlike in the other Put helpers.
uint8_t* TerrQuad_PutFloat(uint8_t* cursor, int32_t* count, float value) {
    int32_t bits;
    // Copies the raw bits instead of converting the number, so the value survives exactly; 1.0f
    // travels as 0x3F800000.
    std::memcpy(&bits, &value, 4);
    return TerrQuad_PutLong(cursor, bits, count);
}

const uint8_t* TerrQuad_GetByte(const uint8_t* cursor, uint8_t* out, int32_t* count) {
    *out = *cursor;
    *count += 1;
    return cursor + 1;
}

const uint8_t* TerrQuad_GetShort(const uint8_t* cursor, int16_t* out, int32_t* count) {
    *out = static_cast<int16_t>(cursor[0] | (cursor[1] << 8));
    *count += 2;
    return cursor + 2;
}

// The four bytes are copied to an untyped target, so the same call can fill an integer or a float.
const uint8_t* TerrQuad_GetLong(const uint8_t* cursor, void* out, int32_t* count) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(cursor[i]) << (8 * i);
    std::memcpy(out, &v, 4);
    *count += 4;
    return cursor + 4;
}

// Writes a fixed layout of 63 bytes, plus 168 when an ObjectExt exists, 231 in total.
// TerrQuad_FetchObjectData reads the same fields in the same order, so a change here needs its
// match there. gTerrObj[index] must not be null.
int TerrQuad_StoreObjectData(uint8_t* buffer, int index) {
    const GOBJ* o = gTerrObj[index];
    int32_t n = 0;
    uint8_t* c = buffer;
    c = TerrQuad_PutLong(c, gTerrObjRecNo[index], &n);
    // The item tag is tested first, so an object carrying both tags is stored as an item.
    const int32_t cls = (o->tag & OBJTAG_ITEM) ? kClassItem : (o->tag & OBJTAG_PROP) ? kClassProp : 0;
    c = TerrQuad_PutLong(c, cls, &n);
    for (float v : o->base) c = TerrQuad_PutFloat(c, &n, v);
    for (float v : o->angles) c = TerrQuad_PutFloat(c, &n, v);
    c = TerrQuad_PutLong(c, o->timer, &n);
    // One scale stands for closedModel when there is one, otherwise for model. The fetch side
    // picks its target by the same rule.
    c = TerrQuad_PutFloat(c, &n, o->closedModel ? ScaleOf(o->closedModel) : ScaleOf(o->model));
    c = TerrQuad_PutFloat(c, &n, ScaleOf(o->openModel));
    c = TerrQuad_PutFloat(c, &n, ScaleOf(o->extraModel));
    c = TerrQuad_PutByte(c, o->visible, &n);
    c = TerrQuad_PutByte(c, o->model ? static_cast<uint8_t>(o->model->fadeA) : 0, &n);
    c = TerrQuad_PutByte(c, Bit(o->flags, GOBJF_OPENED), &n);
    c = TerrQuad_PutByte(c, Bit(o->flags, GOBJF_RESTING), &n);
    c = TerrQuad_PutByte(c, Bit(o->flags, GOBJF_MARKED), &n);
    c = TerrQuad_PutByte(c, Bit(o->flags, GOBJF_CONTAINER), &n);
    c = TerrQuad_PutByte(c, Bit(o->flags, GOBJF_LISTFLAG), &n);
    c = TerrQuad_PutByte(c, Bit(o->motionState, kMotionLifted), &n);
    // A nonzero count makes the fetch side put a re-created item back on the world item list.
    c = TerrQuad_PutLong(c, WorldItemList_Remaining(index), &n);
    // Both stay 0 without an emitter, so the bytes are written either way and the layout keeps its
    // length.
    uint8_t emitting = 0, hidden = 0;
    if (o->emitter != -1) GetObjectEmitterState(o->emitter, &emitting, &hidden);
    c = TerrQuad_PutByte(c, emitting, &n);
    c = TerrQuad_PutByte(c, hidden, &n);
    const ObjectExt* ext = gTerrObjExt[index];
    c = TerrQuad_PutByte(c, ext ? 1 : 0, &n);
    if (ext) {
        // Little-endian word by word: the record is 42 32-bit words.
        int32_t words[sizeof(ObjectExt) / 4];
        std::memcpy(words, ext, sizeof words);
        for (int32_t w : words) c = TerrQuad_PutLong(c, w, &n);
    }
    return n;
}

// Returns index on success and -1 on failure. All fields are read into locals and checked before
// any loader runs, so a refused blob leaves the object tables untouched. The highest index
// accepted is MAX_WORLDOBJECTS - 2.
int TerrQuad_FetchObjectData(const uint8_t* buffer, int size, int index) {
    // The blob is checked against its layout before anything is built from it.
    if (size != kTerrObjBlobBytes && size != kTerrObjBlobExtBytes) {
        Mismatch();
        return -1;
    }
    ByteReader r(buffer, static_cast<size_t>(size));
    // Declarators are initialised from left to right, so the order of names here and in the byte
    // fields below is the stored order. Swapping two names would misread the blob.
    const int32_t rec = r.i32(), cls = r.i32();
    float base[3], angles[3];
    for (float& v : base) v = r.f32();
    for (float& v : angles) v = r.f32();
    const int32_t timer = r.i32();
    float scale[3];
    for (float& v : scale) v = r.f32();
    const uint8_t visible = r.u8(), fade = r.u8(), opened = r.u8(), resting = r.u8(), marked = r.u8(),
                  container = r.u8(), listFlag = r.u8(), lifted = r.u8();
    const int32_t remaining = r.i32();
    const uint8_t emitting = r.u8(), hidden = r.u8(), hasExt = r.u8();
    int32_t words[sizeof(ObjectExt) / 4] = {};
    // Only the value 1 announces an ObjectExt, and the size check below requires the longer blob
    // exactly in that case.
    if (hasExt == 1)
        for (int32_t& w : words) w = r.i32();
    // The index and the item record name entries of their tables (a blob may come from a peer).
    if (!r.ok() || r.remaining() != 0 || (hasExt == 1) != (size == kTerrObjBlobExtBytes) ||
        (cls != kClassItem && cls != kClassProp) || index < 0 || index >= MAX_WORLDOBJECTS - 1 ||
        (cls == kClassItem && (rec < 1 || rec > gNumItems))) {
        Mismatch();
        return -1;
    }
    if (cls == kClassItem) {
        // The loader builds the object from its item record; the stored state is then laid over
        // it.
        if (LoadItemObject(index, rec, base, angles, 0) != 0 || !gTerrObj[index]) return -1;
        GOBJ* o = gTerrObj[index];
        o->visible = visible;
        // Zero also stands for "had no model" when stored, so it leaves the loaded fade as it is.
        if (fade && o->model) o->model->fadeA = fade;
        SetBit(o->flags, GOBJF_MARKED, marked);
        SetBit(o->flags, GOBJF_RESTING, resting);
        o->motionState =
            static_cast<uint16_t>(lifted ? (o->motionState | kMotionLifted) : (o->motionState & ~kMotionLifted));
        if (remaining != 0) {
            AddWorldItemList(index);
            WorldItemList_SetRemaining(index, remaining);
        }
    } else {
        if (LoadPropObject(index, rec, base, angles, 0) != 0 || !gTerrObj[index]) return -1;
        GOBJ* o = gTerrObj[index];
        o->timer = timer;
        o->visible = visible;
        if (fade && o->model) o->model->fadeA = fade;
        SetBit(o->flags, GOBJF_RESTING, resting);
        SetBit(o->flags, GOBJF_MARKED, marked);
        SetBit(o->flags, GOBJF_CONTAINER, container);
        SetBit(o->flags, GOBJF_LISTFLAG, listFlag);
        o->motionState =
            static_cast<uint16_t>(lifted ? (o->motionState | kMotionLifted) : (o->motionState & ~kMotionLifted));
        ZEMModel* first = o->closedModel ? o->closedModel : o->model;
        // Scales are set only where one was stored and the loaded object has that model.
        if (scale[0] != 0.0f && first) first->scale = scale[0];
        if (scale[1] != 0.0f && o->openModel) o->openModel->scale = scale[1];
        if (scale[2] != 0.0f && o->extraModel) o->extraModel->scale = scale[2];
        if (opened) RestoreOpenedProp(index);
        if (o->emitter != -1) {
            SetObjectEmitterOn(o->emitter, emitting);
            SetObjectEmitterHidden(o->emitter, hidden == 0);
        }
    }
    if (hasExt == 1) {
        // The pointer is replaced below, so a record already held at this index has to be freed
        // first.
        FreeIfSet(gTerrObjExt[index]);
        ObjectExt* ext = NewObjectExt(index, words[1]);
        std::memcpy(ext, words, sizeof(ObjectExt));
        // The copy brings along the owner from when the blob was stored. An object stored at index
        // 40 and fetched into 52 must be owned by 52.
        ext->owner = index;
        gTerrObjExt[index] = ext;
    }
    return index;
}
