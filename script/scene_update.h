// The per-frame scene update: prop sounds, fades, hit props and, with authority over the
// world, the relic-boon switch and the waiting event commands.
#pragma once

void Scene_Update();
// In spoke 12 while its switch 11 is set: clears the switch and gives every party member whose
// creature row is in use one relic boon.
void RelicBoon_CheckSwitch();
