// The bloom pass around the 3D world of a level frame: the world is drawn into the scene
// texture, then copied to the screen through the bloom (and toon) effects. Every call does
// nothing while bloom is off.
#pragma once

namespace plat {
class GfxTexture;
}

// Makes the scene texture the render target (before the frame begins).
void Bloom_BeginScene();
// Ends the device scene of the 3D world.
void Bloom_EndScene();
// Draws the scene texture through the effects to the back buffer and leaves a scene open
// there for the HUD and the frame end.
void Bloom_Apply();
// One full-screen pass of `texture` through the bloom effect (or the fixed-function stages).
void Bloom_Pass(plat::GfxTexture* texture, int useEffect);
// One full-screen pass through the toon effect (or the fixed-function stages).
void Toon_Pass(plat::GfxTexture* texture, int useEffect);
