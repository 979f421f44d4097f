// The demo building of spoke 4: a hall and a room joined by a doorway with a door slid up
// into the lintel, a raised room reached through a passage with three steps, a ledge on the
// hall's west wall with a ladder up to it (a prop of the object list), a pillar and a lift in
// the room and a pool with a deep end in the hall floor. Local units (1 unit = 16 world
// units), floor at y = 0, rooms 192 high, the hall 240 (room to stand on the ledge):
//   hall   x -600..-100, z -500..300        doorway   x -180..180, z -200..-80, 176 high
//   room   x  100..600,  z -500..100        passage   x 300..420,  z 20..380, 128 high
//   upper  x  100..600,  z  300..800, floor y 48 (steps y 16, 32, 48 from z 180, 220, 260)
//   ledge  x -600..-520, y 96..112, z -300..100   pillar x 300..380, z -300..-220
//   pool   x -400..-250, y -64..0,  z 100..250 (water); deep end x -500..-330, y -100..0,
//          z 120..250
//   door   model 1: x -20..20, y 0..176, z -200..-80, shown raised by 176 (open)
//   lift   model 2: a platform x 480..580, y 0..8, z -480..-380 in the room's south-east
//          corner, at rest on the floor; it rises up to 96
//   store  x -600..-300, z 400..700: walled in, no way in or out
// Openings reach 80 units into the rooms they join, so that the clip hulls, which narrow each
// open box by the hull's box, still join them. The doorway stands nearly as high as the room,
// so that the follow camera behind a hero walking through it keeps its distance.
// The building's scene (tools/kit/scene_files.cpp) shuts the door at the first load and opens
// it with the lever north of the doorway in the room; the lift rises under whoever stands on
// it; the pool hurts; a pad in the hall sends the party to the upper room, where a fire grate
// burns; a blade trap stands by the room's south wall (tools/kit/object_files.cpp).
#include <string>

#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"

namespace kit {

BspDescription DemoBuilding() {
    BspDescription d;
    auto box = [](float x0, float y0, float z0, float x1, float y1, float z1, int32_t contents) {
        return BspBox{{x0, y0, z0}, {x1, y1, z1}, contents};
    };
    d.world = {
        box(-600, 0, -500, -100, 240, 300, kBspEmpty),             // hall
        box(100, 0, -500, 600, 192, 100, kBspEmpty),               // room
        box(100, 48, 300, 600, 240, 800, kBspEmpty),               // upper room
        box(-180, 0, -200, 180, kDemoDoorHeight, -80, kBspEmpty),  // doorway hall - room
        box(300, 0, 20, 420, 128, 380, kBspEmpty),                 // passage room - upper room
        box(-400, -64, 100, -250, 0, 250, kBspWater),              // pool
        box(-500, -100, 120, -330, 0, 250, kBspWater),             // its deep end, to swim in
        box(300, 0, 180, 420, 16, 380, kBspSolid),                 // steps
        box(300, 0, 220, 420, 32, 380, kBspSolid),
        box(300, 0, 260, 420, 48, 380, kBspSolid),
        box(-600, 96, -300, -520, 112, 100, kBspSolid),  // ledge
        box(300, 0, -300, 380, 192, -220, kBspSolid),    // pillar
        box(-600, 0, 400, -300, 192, 700, kBspEmpty),    // store room, walled in
    };
    BspBrushModel door;
    door.boxes = {box(-20, 0, -200, 20, kDemoDoorHeight, -80, kBspSolid)};
    door.origin[1] = kDemoDoorHeight;
    door.entityKeys = "\"z4type\" \"1\"\n\"z4axis\" \"1\"\n\"z4maxmove\" \"" +
                      std::to_string(static_cast<int>(kDemoDoorHeight)) +
                      "\"\n\"z4entid\" \"1\"\n\"z4string\" \"halldoor\"";
    d.models.push_back(door);
    BspBrushModel lift;
    lift.boxes = {box(480, 0, -480, 580, 8, -380, kBspSolid)};
    lift.entityKeys =
        "\"z4type\" \"1\"\n\"z4axis\" \"1\"\n\"z4maxmove\" \"96\"\n\"z4entid\" \"2\"\n\"z4string\" \"roomlift\"";
    d.models.push_back(lift);
    // Hall: a warm lamp; room: a cool one; upper room: white.
    d.lights = {{{-350, 160, -100}, 500, {255, 200, 140}, 60},
                {{350, 160, -200}, 500, {150, 190, 255}, 40},
                {{350, 200, 550}, 500, {255, 255, 255}, 50}};
    auto nav = [](float x, float y, float z, std::vector<int> links, uint16_t id) {
        BspNavPoint p;
        p.pos[0] = x;
        p.pos[1] = y;
        p.pos[2] = z;
        p.links = std::move(links);
        p.navId = id;
        return p;
    };
    d.navPoints = {
        nav(-350, 8, -100, {1}, 1),     // hall
        nav(-160, 8, -140, {0, 2}, 2),  // west of the doorway
        nav(160, 8, -140, {1, 3}, 3),   // east of the doorway
        nav(200, 8, -50, {2, 4}, 4),    // room
        nav(360, 8, 80, {3, 5}, 5),     // passage foot
        nav(360, 56, 320, {4, 6}, 6),   // top of the steps
        nav(350, 56, 550, {5}, 7),      // upper room
        nav(-320, -30, 170, {0}, 8),    // in the pool
    };
    d.navPoints[0].links.push_back(7);
    d.navPoints[0].flags = 0x10;
    // A ring round the pillar: west and east see each other only through it.
    d.navPoints.push_back(nav(200, 8, -260, {3, 9, 11}, 9));   // west of the pillar
    d.navPoints.push_back(nav(340, 8, -420, {8, 10}, 10));     // south of it
    d.navPoints.push_back(nav(480, 8, -260, {9, 11}, 11));     // east of it
    d.navPoints.push_back(nav(340, 8, -150, {10, 8, 3}, 12));  // north of it
    d.navPoints[3].links.insert(d.navPoints[3].links.end(), {8, 11});
    // The store room's points link only to each other.
    d.navPoints.push_back(nav(-500, 8, 500, {13}, 13));
    d.navPoints.push_back(nav(-400, 8, 620, {12}, 14));
    return d;
}

namespace {
bool WriteDemoBuilding(const std::string& root, std::string* error) {
    BspFiles files = BuildBsp(DemoBuilding());
    return WriteBspPiece(root, kDemoBuildingName, files, BuildTwd(DemoTextures(), true), error);
}
}  // namespace

}  // namespace kit

VX_DEMO_STEP(bsp_demo_building, 20, kit::WriteDemoBuilding);
