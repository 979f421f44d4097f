// Shared internals of the BSP module.
#pragma once

#include <cstdint>

#include "world/bsp.h"

// Deepest node or clip tree a piece may have (deeper files are refused as damaged).
constexpr int BSP_MAX_TREE_DEPTH = 2048;

// Lump directory of a ".bsp" held in memory.
struct BSPLumpDir {
    int32_t offset[BSP_LUMPS];
    int32_t length[BSP_LUMPS];
};

// Reads the header; false (with a log line) when the file is shorter than the header or a
// lump lies outside the file.
bool BSP_ReadLumpDir(const uint8_t* data, int32_t size, BSPLumpDir* dir, const char* name);

// Copies lump `lump`'s whole records of `recordBytes` each from the file held at `data` into
// `dest` (room for them) as they lie in the file; returns their count, length / recordBytes.
int32_t BSP_CopyLump(const uint8_t* data, const BSPLumpDir& dir, int lump, void* dest, int recordBytes);

// Builds "<name without its extension><ext>" into a BSP_NAME_BYTES buffer (long names are cut).
void BSP_SidePath(const char* name, const char* ext, char* out);

// Reads the whole side file "<name without extension><ext>"; null when it cannot be read.
// The path goes to `path` (BSP_NAME_BYTES) when given.
uint8_t* BSP_ReadSideFile(const char* name, const char* ext, int32_t* length, char* path = nullptr);

// Logs why a piece's file was refused.
void BSP_LogBadFile(const char* name, const char* what, long value);

// The frame of a brush model: a turning entity's rotation about its pivot, else its origin.
void BSP_ToModelFrame(const BSPMap* map, int model, const float* in, float* out);
void BSP_FromModelFrame(const BSPMap* map, int model, const float* in, float* out);
// The entity kind of a model (0 when it has no entity).
int BSP_ModelEntityKind(const BSPMap* map, int model);

// Splits a segment by a plane: 0 all in front, 1 all behind (or on it), 2 crossing from the
// front, 3 crossing from behind (the crossing point written to `cross`).
int BSP_SplitTraceSegment(const BSPPlane& plane, const float* a, const float* b, float* cross);
// A trace node on `plane` (children left to the caller), its side tests made ready so that
// the walks answer exactly as BSP_SplitTraceSegment does.
void BSP_MakeTraceNode(const BSPPlane& plane, int32_t planeIndex, BSPTraceNode* out);

// The box a trace from a to b may touch: {min x, y, z, max x, y, z} of the two ends, widened
// by 8 on every side.
void BSP_TraceSegmentBox(const float* a, const float* b, float* box);
// True when the model's box (at its origin, widened by the hull's box) overlaps `box` on all
// three axes.
bool BSP_TraceModelInBox(const BSPMap* map, int model, int hull, const float* box);

// Reads one entity-text token into the shared token buffer (returned by BSP_LastToken);
// the position behind it, or null at the end of the text.
const char* BSP_ParseToken(const char* text);
const char* BSP_LastToken();

// True when a tree child value names a node (>= 0) below `count`, or a leaf (-1 - c) below
// `leafCount`; for clip trees pass leafCount < 0 (any negative child is a contents value).
bool BSP_ChildValid(int32_t child, int32_t parent, int32_t count, int32_t leafCount);
