// Floor grids of walkable props: per 576-unit cell of a prop's footprint, the height of its
// floor meshes and whether the prop's geometry fills the column a creature stands in. The
// blocked cells are kept in ".PTH" files: countX, countZ, x0, z0 (int32, little-endian), then
// countX x countZ bytes, all z of x = 0 first. A file is taken only when its four numbers
// equal those computed from the posed model, so a file made for another heading or scale
// is refused.
//
// Cell (x, z) covers x from (x - x0) x 576 to (x - x0 + 1) x 576 and z likewise from
// (z - z0) x 576, relative to the prop's position in world axes (rotation and scale applied).
// The grid does not depend on where the prop stands.
#pragma once

#include <cstdint>

struct ZEMModel;
struct ModelInfo;
struct GOBJ;

constexpr float kHeightGridCell = 576.0f;  // world units a cell side
constexpr int kHeightGridMaxCount = 4096;  // cells along an axis (the world is 3641 cells wide)
constexpr float kHeightGridNoFloor = -3.4028235e38f;

struct ModelHeightGrid {
    int32_t countX;
    int32_t countZ;
    int32_t x0;  // cells on the negative-x side of the prop's position
    int32_t z0;
    float** heights;    // countX rows of countZ: the floor height, kHeightGridNoFloor without floor
    uint8_t** blocked;  // countX rows of countZ: 1 when the standing column is filled
};

// Builds the grid of the posed instance; null when the model has no collision data or no
// extent. `scale` is the prop's scale in whole hundredths and plays no part.
ModelHeightGrid* ModelHeightGrid_Build(ZEMModel* instance, float scale);
// A grid of the instance's size with every cell clear and no heights; null as above.
ModelHeightGrid* ModelHeightGrid_BuildAll(ZEMModel* instance, float scale);
// The grid of a ".PTH" file; null when the file is missing, short, or its four numbers
// differ from the instance's. Heights are not stored: they read kHeightGridNoFloor.
ModelHeightGrid* ModelHeightGrid_Load(const char* path, GOBJ* prop, ZEMModel* instance, float scale);
// Writes the ".PTH" file; nothing when it cannot be created.
void ModelHeightGrid_Write(const char* path, const ModelHeightGrid* grid, GOBJ* prop);
void ModelHeightGrid_Free(ModelHeightGrid* grid);
// The highest point of the instance's floor meshes of class 2 << k on the vertical line
// through world (x, z), or kHeightGridNoFloor. Reads the posed vertices of the collision
// scratch (filled first when it holds another instance).
float ModelHeightGrid_HeightAt(ZEMModel* instance, const ModelInfo* record, float x, float z, int k);
