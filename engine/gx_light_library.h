// Counted scene resources that the engine's libraries hold, and the process-wide light
// library: every light in the scene, with a table of the lights by slot that the shaders
// read. Single-threaded.
#pragma once

#include <cstdint>

#include "engine/ge_object_library.h"
#include "engine/ge_string.h"

constexpr uint32_t kGeLightTableSlots = 512;         // slots of a fresh light table
constexpr uint32_t kGeLightTableBufferBytes = 1024;  // scratch buffer of a fresh light table
constexpr uint32_t kGeLightPairGrow = 2;             // grow step of the light pairs

// A light of the scene. Named so that libraries can drop it by name.
class CGxLight : public CGeRefCounted {
public:
    CGeString name;
    float position[3] = {0, 0, 0};
    float colour[3] = {1, 1, 1};
    float range = 0.0f;

    const char* LibraryName() const { return name.data; }
};

// A mesh a scene walks on (the ground of the free camera). Only counted and named here.
class CGeMeshModel : public CGeRefCounted {
public:
    CGeString name;

    const char* LibraryName() const { return name.data; }
};

// One entry of the light table: a value and the light it belongs to.
struct GeLightPair {
    uint32_t value;
    CGxLight* light;
};

// The light library. The light table keeps (0, light) pairs in entry order after a rebuild.
class TLightLibrary : public TObjectLibrary<CGxLight>, public TGeSingleton<TLightLibrary> {
public:
    CGeArray<GeLightPair> lightPairs{kGeLightPairGrow};
    uint8_t* buffer = nullptr;  // kGeLightTableBufferBytes at construction; freed by a rebuild
    uint32_t slotCount = 0;
    uint32_t* slotOrder = nullptr;  // 0, 1, 2, ... at construction
    uint32_t* slotValues = nullptr;

    TLightLibrary();
    ~TLightLibrary() override;

    // Frees the buffer and both slot arrays (slot count 0), then adds one pair per light in
    // entry order. The pair array keeps what it held.
    virtual void RebuildLightTable();
    // The first pair of `light` gets `value`; otherwise (value, light) is appended.
    void SetForKey(uint32_t value, CGxLight* light);

private:
    void FreeTable();
};
