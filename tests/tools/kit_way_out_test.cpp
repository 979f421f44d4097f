// The building's way out and the follow camera: the party comes back to spoke 0 at the kit's
// return point, facing the way it faced inside (the change of spoke keeps the heading), and
// the follow camera snaps behind it. The camera is pulled in front of props with a collision
// radius, not in front of those without, such as the arch over the gate, which the party walks
// through: whichever way the hero faces, none of those stands in the picture nearer to the
// camera than the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/gobj.h"
#include "render/frustum.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/follow_view.h"
#include "shell/spoke.h"
#include "shell/spoke_tables.h"
#include "shell/view_projection.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/shell/player_fixture.h"
#include "tools/kit/object_files.h"
#include "tools/kit/scene_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/terrain_map.h"

namespace {

class KitWayOut : public vxtest::PlayerFixture {};

float Distance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The props the follow camera is not pulled in front of: those without a collision radius.
std::vector<const GOBJ*> UnclippedProps() {
    std::vector<const GOBJ*> props;
    for (int i = 0; i < gTerrObjCount; ++i) {
        const GOBJ* prop = gTerrObj[i];
        if (prop && prop->model && (prop->tag & 0xFF000000u) == OBJTAG_PROP && prop->radius < 1.0f)
            props.push_back(prop);
    }
    return props;
}

// How far the nearest point of `prop`'s model box in the picture lies from the camera (the
// largest float when no part of the box is in the picture): the box is sampled every 32 units.
float NearestInPicture(const GOBJ* prop, const CardView* view) {
    constexpr float kStep = 32.0f;
    float nearest = 3.4e38f;
    float p[3];
    for (p[0] = prop->box[0]; p[0] <= prop->box[3]; p[0] += kStep)
        for (p[1] = prop->box[1]; p[1] <= prop->box[4]; p[1] += kStep)
            for (p[2] = prop->box[2]; p[2] <= prop->box[5]; p[2] += kStep) {
                if (!SphereInFrustum(p, 0.0f, view)) continue;
                nearest = std::min(nearest, Distance(view->position, p));
            }
    return nearest;
}

}  // namespace

TEST_F(KitWayOut, NoPropComesBetweenTheFollowCameraAndTheHeroBackOnTheMeadow) {
    vxtest::PrepareWorldObjects();
    // Spoke 0 as the kit writes it, with its listed props (the gate's arch among them) but
    // without its creatures, round the return point.
    kit::TerrainDescription d = kit::DemoTerrain();
    kit::AddDemoTerrainObjects(d);
    std::erase_if(d.list, [](const kit::TerrainListRecord& r) { return r.kind == 3; });
    const float back[3] = {static_cast<float>(kit::kDemoGateReturn[0]), static_cast<float>(kit::kDemoGateReturn[1]),
                           static_cast<float>(kit::kDemoGateReturn[2])};
    vxtest::LoadFlatSpoke(d, back);
    ASSERT_NE(g_TerrMap, nullptr);
    const std::vector<const GOBJ*> props = UnclippedProps();
    bool arch = false;
    for (int i = 0; i < gTerrObjCount; ++i)
        arch = arch || (gTerrObjRecNo[i] == kit::kDemoGateRecord &&
                        std::find(props.begin(), props.end(), gTerrObj[i]) != props.end());
    ASSERT_TRUE(arch) << "the gate's arch stands in the spoke, walked through";

    CardView view;
    Card_InitView(&view, nullptr, nullptr, 1280, 1024, 0, 0);
    gThirdPerson = 1;
    MonsterData& hero = Body();
    for (int heading = 0; heading < 1024; heading += 4) {
        // Placed as the change of spoke places the party: at the point, facing the heading it
        // brought along; the camera snaps behind it.
        for (int k = 0; k < 3; ++k) gEntryPoint[k] = kit::kDemoGateReturn[k];
        gEntryPoint[3] = heading;
        if (hero.obj->gridCell >= 0) REMOLIST(hero.obj, hero.obj->base);
        Party_PlaceMember(0, 0);
        Camera_ResetForLoad();
        View_FollowCreature(&view, 0);
        // Nothing stands in the picture nearer to the camera than the hero's body, from its
        // feet to its eye.
        float front = 3.4e38f;
        for (const float up : {0.0f, 0.5f, 1.0f}) {
            const float p[3] = {hero.position[0], hero.position[1] + kCameraEyeHeight * up, hero.position[2]};
            front = std::min(front, Distance(view.position, p) - hero.obj->radius);
        }
        ASSERT_GT(front, 0.0f);
        for (const GOBJ* prop : props)
            EXPECT_GT(NearestInPicture(prop, &view), front)
                << "facing " << heading << ", a prop at (" << prop->base[0] << ", " << prop->base[2]
                << ") stands in the picture in front of the hero at (" << hero.position[0] << ", " << hero.position[2]
                << ")";
    }
}
