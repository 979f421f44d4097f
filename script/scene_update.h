// The per-frame scene update and the scripted-prop tables' reset at scene load.
#pragma once

// Each frame, on every machine: prop sounds, prop fades, hit props; then, in single player or
// on the host only: prop walks, spitters, the per-PC pool and hazard marks, a pending party
// teleport, the relic-boon switch, the bound areas, specials and switch triggers, the waiting
// event commands and the moonbridge events.
void Scene_Update();
// Empties the scripted-prop tables in their fixed order (scene load).
void Scene_ResetScriptedProps();
// In spoke 12 while its switch 11 is set: clears the switch and gives every party member whose
// creature row is in use one relic boon.
void RelicBoon_CheckSwitch();
