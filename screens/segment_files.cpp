#include "screens/segment_files.h"

void GameMap_Load(int spoke) {}
void GameMap_Free() {}
