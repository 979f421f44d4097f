// Segment state files, the world state file and savegames, as the spoke loader and the
// stay use them. Least forms until the saved-games work.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads a spoke's state file; -1 when it is absent.
int SegRead_Segment(const char* name);
// Writes a spoke's state file.
void SegWrite_Segment(const char* name, int flag);
// One BSP entity pose record of the state file (noted until the saved-games work writes it).
void SegWrite_EventRecord(std::FILE* file, int32_t piece, int32_t entity, float pose, int32_t navIndex, int32_t navBlocked);
void WorldDat_Read();
void WorldDat_Write();
// Nonzero when the savegame cannot be loaded.
int SaveGame_Load(const char* name);
int SaveGame_LoadHost(const char* name);
void SaveGame_Save(int row);
