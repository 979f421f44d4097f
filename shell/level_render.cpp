// One in-world frame's update and draw: the tick, the camera, the environment, then the
// world in a fixed order so that opaque geometry comes before shadows and shadows before
// translucency.
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/net_stats.h"
#include "objects/effects_frame.h"
#include "objects/particles.h"
#include "platform/sys/sys.h"
#include "render/bloom.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "render/card_state.h"
#include "render/light_grid.h"
#include "render/object_draw_queue.h"
#include "render/shadow_volumes.h"
#include "render/translucent_queue.h"
#include "render/view.h"
#include "script/light_beams.h"
#include "script/npc_update.h"
#include "shell/ambient_sound.h"
#include "shell/audio.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/player_targets.h"
#include "shell/speech_box.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/status_lines.h"
#include "shell/stay.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/sky.h"
#include "world/stars.h"
#include "world/terrain_draw.h"
#include "world/water_surface.h"

namespace {
constexpr int kNoListenerSwitch = 2;  // sound switch: the listener stays where it is
constexpr int kWorldBlendMode = 6;
constexpr int kOpaque = 255;

// Terrain spokes draw the ground mesh, others the BSP pieces; either way the water comes after the
// solid surfaces.
void DrawWorldGeometry() {
    if (gSpokeHasTerrain) {
        DrawTerrainFrame();
        DrawTerrainWater();
    } else {
        DrawBSPPieces(&gMainView);
        DrawWaterSurfaces(BSPMapTable);
    }
}

// The piece count is capped at the table's size, and entries without a map are passed over because
// they hold no lights to clear.
void ClearPieceLights() {
    for (int i = 0; i < gBSPCount && i < MAX_BSP_PIECES; ++i)
        if (BSPMapTable[i].map) BSP_ClearDynamicLights(BSPMapTable[i].map);
}
}  // namespace

// Kept apart from Level_UpdateAndRender, which leaves the frame open so that its caller can still
// draw over the world before it is presented.
void Frame_End() { Card_EndFrame(); }

void Level_UpdateAndRender(int row) {
    // Last frame's counts, queues and temporary lights go before the tick, so that whatever the
    // tick and the update steps add belongs to this frame alone.
    gSpeechBoxFrameCount = 0;
    gMovingEntityFrameCount = 0;
    gQueuedSpriteCount = 0;
    ClearObjectDrawQueues();
    ClearTempLights();
    Shadow_ClearQueue();

    NetStats_WorldFrameBegins(plat::GetMilliseconds());
    Bloom_BeginScene();
    if (gD3DActive) Card_BeginFrame();

    Level_Tick(row);

    // The camera is placed after the tick, so it follows where the creature stands now and not
    // where it stood a frame ago.
    View_SetFollowedCreature(gChosenPC);
    View_FollowCreature(&gMainView, gFollowedCreature);
    const float* camera = gMainView.position;
    if (!(gSoundSwitches & kNoListenerSwitch)) Audio_UpdateListener(camera, gMainView.matrix);
    // Looked up once from the new camera position; the zone step and the light mode below both
    // work from this piece.
    gCameraExtraPiece = FindExtraBSPAtPoint(camera);
    Level_UpdateZoneEnvironment(camera, gCameraExtraPiece);
    Level_UpdateUnderWater(camera);
    Env_UpdateLightMode(gCameraExtraPiece);
    // Fog colour and clearing wait until the zone and water steps have settled the environment for
    // this frame.
    Env_ApplyFogColour();
    Env_ClearView(&gMainView);

    for (int i = 0; i < gMonsterCount && i < MAX_MONSTER; ++i)
        if (Monster[i].inUse) SyncMonsterObject(i);

    // The sky is updated on every terrain spoke, even with no sky flag set, but drawn only while
    // bit 0 is set. The zone step above may have just cleared that bit, as it does inside the
    // pieces of spoke 46.
    if (gSpokeNumber < kTerrainSpokes || gSkyFlags) UpdateSky(&gMainView);
    Sky_UpdateViewerOutside(&gMainView);
    if (gSkyFlags & 1) Sky_Draw(&gMainView);

    gEffectView = &gMainView;
    UpdateDecals();
    UpdateBoneEmitters();
    UpdateFireSwords();
    UpdateEffects();
    DrawSpellVisuals();
    UpdateEmitters();

    DrawWorldGeometry();
    Player_UpdateTargets(&gMainView, row);

    // Set anew ahead of each group of draws, so that a group starts from the same mode and full
    // opacity whatever the draws before it left behind.
    Card_SetBlendMode(kWorldBlendMode, kOpaque);
    DrawDecals();
    DrawWeaponTrails();
    DrawFireSwords();
    FlushObjectModelQueue();
    Shadow_DrawVolumes();
    FlushTranslucentQueue();

    Card_SetBlendMode(kWorldBlendMode, kOpaque);
    LightBeams_Draw();
    DrawQueuedSprites();
    DrawEffects();
    DrawStormSpells();
    DrawEmitters(&gMainView);
    DrawBoneEmitters();
    FlushEffectSpriteQueue();
    FlushObjectEmitterQueue();

    Card_SetBlendMode(kWorldBlendMode, kOpaque);
    // This frame's lights come off only now, after the last world draw; taken off earlier, they
    // would be missing from whatever is still to be drawn.
    if (gSpokeHasTerrain) Terrain_RestoreLightPatches();
    ClearPieceLights();
    FreeTempLights();
    EFXCACHE_Trim();

    NPCMsgQ_Pump();
    Ambient_Update(gControlPC);
    // Falls at the end of the frame, so the steps above still find it set throughout the first
    // one.
    gSpokeFirstFrame = 0;

    Bloom_EndScene();
    Bloom_Apply();
    // Drawn once the bloom has been applied, which keeps the texts out of the bloomed scene.
    OnScreenText_Draw();
}
