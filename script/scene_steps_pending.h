// Steps of the scene update and its reset list that other work provides; until it lands each
// does nothing here.
#pragma once

void Moonbridges_Update();
void SceneAreaLocks_Reset();
