// Object data of the demo tree: the prop records "Z4PROP.DAT", the object lists ".BOL" of
// the BSP pieces, and the prop and item model files the program's model tables name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/kit/glb_writer.h"

namespace kit {

// One prop record (64 bytes in the file).
struct KitPropRecord {
    std::string name;  // the game replaces it with the prop name list's name
    int16_t model = 0;
    int16_t linkModel = 0;
    int16_t kind = 0;
    uint32_t flags = 0;
    float radius = 0;
    float halfHeight = 0;
    float fall = 0;
    int16_t openEffect = 0;
    int16_t sound = 0;
    int32_t soundRadius = 0;
    int16_t emitter = 0;
};
// "Z4PROP.DAT": record 0 holds `count` (records.size() when negative), then records 1.. in
// order.
std::vector<uint8_t> PropFileBytes(const std::vector<KitPropRecord>& records, int32_t count = -1);

// One record of an object list.
struct KitBolRecord {
    char kind = 'P';                // 'I' item, 'M' monster, 'P' prop
    int number = 0;                 // three decimal digits
    float position[3] = {0, 0, 0};  // relative to the piece's origin
    float angles[3] = {0, 0, 0};
    uint8_t bytes[4] = {0, 0, 0, 0};  // bytes 32..35: flags of the kind
};
// "<piece>.BOL": record 0 holds `count` (records.size() + 1 when negative).
std::vector<uint8_t> BolFileBytes(const std::vector<KitBolRecord>& records, int32_t count = -1);

// Prop records and prop models of the demo building's lever and blade trap.
constexpr int kDemoLeverRecord = 7;
constexpr int kDemoBladeRecord = 403;  // a hit prop record: it strikes with its "HitBaseA" bone
constexpr int kLeverPropModel = 7;
constexpr int kBladePropModel = 8;
// The campfire of the building's room: a rest spot (prop record flag 0x4000000).
constexpr int kDemoCampfireRecord = 8;
constexpr int kCampfirePropModel = 9;
// The ways out: an arch over spoke 0's gate and one at the building's way out. Their props
// have no radius, so that the party walks through them.
constexpr int kDemoGateRecord = 9;
constexpr int kDemoWayOutRecord = 10;
constexpr int kArchPropModel = 10;
// The chests' prop model: a box whose lid opens (its closed pose, the opening and the open
// pose in animation slots 100, 101 and 102).
constexpr int kChestPropModel = 11;
// Where the building's way-out arch stands, in world units from the building's origin: in
// the room, before the way-out area by the east wall.
constexpr float kDemoWayOutArchAt[3] = {8800, 0, -3200};
// Where the lever stands, in world units from the building's origin: in the room, north of
// the doorway.
constexpr float kDemoLeverAt[3] = {2080, 0, -800};
// The building's chest and campfire, in the room's north-east, behind the party as it comes in.
constexpr float kDemoBuildingChestAt[3] = {8480, 0, 960};
constexpr float kDemoCampfireAt[3] = {7520, 0, -320};
// The world tag of the first object of the building's list made from prop record `record`
// (piece x 100000 + its place in the list, counted from 1); 0 when there is none.
int32_t DemoBuildingPropTag(int record);

// The demo's prop records, record 1 first; and the names the prop name list gives them.
const std::vector<KitPropRecord>& DemoPropRecords();
const std::vector<std::pair<int, std::string>>& DemoPropNames();
// The object list of the demo building: a crate, a barrel, a post and items on the hall
// floor, the lever, the blade trap, a chest, a campfire and the way out's arch in the room,
// then two monsters ('M' records, last).
const std::vector<KitBolRecord>& DemoBuildingObjects();

// The blade of the swords' weapon group: it starts this far from the hand's base bone along the
// hand's grip and is this long (world units; item models draw at scale 1 in a hand). The game
// draws a sword's trail and glow between these two points.
constexpr float kSwordBladeStart = 104;
constexpr float kSwordBladeLength = 748;

// A solid box model in world units (y up): half sizes and a colour, standing on its origin.
GlbScene BoxModel(const std::string& name, float halfX, float halfY, float halfZ, const uint8_t* colour);
// The scene of one of the demo's object model files ("PROP_CRATE.gr2", ...); an empty scene
// for a name the demo does not have.
GlbScene DemoObjectScene(const std::string& file);

// The object models the kit makes (the tree and the ground sprites among them), "Z4PROP.DAT"
// and the demo building's object list.
bool WriteDemoObjectFiles(const std::string& root, std::string* error);

}  // namespace kit
