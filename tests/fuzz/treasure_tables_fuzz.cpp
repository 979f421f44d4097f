// The treasure tables "Z4TREAS.DAT": the file read, every table's stored bytes asked for, and
// the tables rolled into the demo building: each table spilled from one of its props opened
// as a container, which makes every entry's items (or experience) in the world.
#include "objects/object_use.h"
#include "objects/treasure.h"
#include "objects/world_items.h"
#include "tests/fuzz/object_piece.h"

namespace {
constexpr int kRolledTables = 8;  // the tables rolled per input, from the first
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Z4TREAS.DAT"});
    fuzz::WriteInput("Z4TREAS.DAT", data, size);
    return fuzz::RunInput(
        [] {
            LoadTreasureTables();
            for (int n = -1; n <= gNumTreasureTables + 1; ++n) {
                Treasure_GetTable(n);
                TreasureTable_Get(n);
            }
            fuzz::LoadKeptObjectWorld();
            int props[2] = {-1, -1};
            for (int i = 0, found = 0; i < MAX_WORLDOBJECTS && found < 2; ++i)
                if (gTerrObj[i] && (gTerrObj[i]->tag & OBJTAG_PROP)) props[found++] = i;
            for (int t = 1; t <= kRolledTables && t <= gNumTreasureTables; ++t) {
                if (props[0] >= 0) OpenContainerObject(0, gTerrObj[props[0]]->tag, t, t);
                if (props[1] >= 0 && t == 1) UseContainerObject(0, gTerrObj[props[1]]->tag, t);
            }
        },
        [] {
            FreeTreasureTables();
            ClearWorldItemList();
            fuzz::FreeKeptObjectWorld();
        });
}
