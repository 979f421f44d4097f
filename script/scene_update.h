// The per-frame scene update: prop sounds, fades, hit props and, with authority over the
// world, the waiting event commands.
#pragma once

void Scene_Update();
