// The translucent draw queue: blended model sections handed over by the model drawing with
// everything needed to draw them later, drawn after the opaque world from the farthest to
// the nearest, each with its triangles sorted by depth. Game thread only.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

struct ZEMModel;
struct ModelInfo;
struct ModelTexture;

constexpr int kTranslucentRecords = 256;  // sections queued between two flushes
constexpr int kTranslucentBuckets = 128;  // depth buckets of kTranslucentBucketDepth units
constexpr float kTranslucentBucketDepth = 1024.0f;

// Empties the buckets and builds the free list; part of the model manager start-up.
void Translucent_Init();
// Queues one blended section of a mesh; the stream, indices, transforms, lights and states of
// the model drawing are current when it is called. With the pool full the farthest queued
// section is drawn at once, and the model drawing's device state is put back afterwards.
void Translucent_AddMeshSection(ZEMModel* model, ModelInfo* info, int part, int mesh, int group, ModelTexture* material,
                                plat::GfxBuffer* vertexBuffer, plat::GfxBuffer* indexBuffer, int vertexCount,
                                int startIndex, int primitiveCount);
// Draws and empties the whole queue, farthest first.
void FlushTranslucentQueue();
// Draws and removes the head of a bucket (-1: of the farthest non-empty bucket).
void Translucent_DrawRecord(int bucket);
// Sorts one section's triangles by depth, nearest first, inside its index buffer;
// `deformed` (may be null) holds the section's deformed 32-byte vertices.
void Translucent_SortTriangles(ZEMModel* model, ModelInfo* info, int part, int mesh, int group, int startIndex,
                               int primitiveCount, const void* deformed);

// The bucket of a depth key: key / 1024 cut toward zero, kept in 0..127.
int Translucent_Bucket(float key);

// ---- Looks into the queue (tests) ----------------------------------------------------------

int Translucent_QueuedCount();
// The sections of a bucket from its head (farthest) to its tail; returns how many.
struct TranslucentEntry {
    float key;
    int32_t startIndex;
};
int Translucent_BucketEntries(int bucket, TranslucentEntry* out, int max);
// Times the shared dynamic buffer was filled from deformed vertices since the last init.
int Translucent_DynamicCopies();
