// The scene files of the spokes: "SCENEDATA/EVENTS.DCL" (event declarations),
// "SCENEDATA/EVENTS.COD" (event code) and the per-spoke "Z4TRIG%02d.DAT", "Z4BOUN%02d.DAT",
// "Z4SPEC%02d.DAT" and "Z4SWIT%02d.DAT"; and an assembler that turns event scripts into code.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

// Default count argument of the file writers: the number of records given.
constexpr int32_t kCountOfRecords = INT32_MIN;

struct SceneDecl {
    std::string name;  // up to 41 characters, matched upper case
    int32_t codeOffset = 0;
    int32_t attr1 = 0;
    int32_t attr2 = 0;
};

struct SceneTrigger {
    std::string name;  // up to 39 characters
    int16_t watchSwitch = 0;
    uint8_t active = 1;
    uint8_t lastSeen = 0;
    uint8_t repeat = 0;
    int8_t condition = 0;
    int32_t params[32] = {};
};

struct SceneBoundArea {
    int16_t switchNum = 0;
    int16_t piece = -1;
    int16_t trigger = 0;
    uint8_t active = 1;
    uint8_t repeat = 0;
    int8_t who = 0;
    float boxMin[3] = {};
    float boxMax[3] = {};
    int32_t creatureTag = 0;
};

struct SceneSpecial {
    int16_t switchNum = 0;
    int16_t trigger = 0;
    int8_t kind = 0;
    uint8_t active = 1;
    uint8_t once = 0;
    int32_t params[4] = {};
};

struct SceneSwitch {
    int32_t thing = 0;
    int32_t next = 0;
    int16_t switchNum = 0;
    int16_t sound = 0;
    int16_t keyItem = 0;
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint8_t enabled = 1;
    uint8_t state = 0;
    uint8_t once = 0;
};

// Declarations file: the count is the number of declarations unless `count` is given.
std::vector<uint8_t> EventDeclFileBytes(const std::vector<SceneDecl>& decls, int32_t count = kCountOfRecords);

// Record files: slot 0 holds the count (the number of records unless `count` is given),
// record i sits at i x record size.
std::vector<uint8_t> TriggerFileBytes(const std::vector<SceneTrigger>& triggers, int32_t count = kCountOfRecords);
std::vector<uint8_t> BoundAreaFileBytes(const std::vector<SceneBoundArea>& areas, int32_t count = kCountOfRecords);
std::vector<uint8_t> SpecialFileBytes(const std::vector<SceneSpecial>& specials, int32_t count = kCountOfRecords);
std::vector<uint8_t> SwitchFileBytes(const std::vector<SceneSwitch>& switches, int32_t count = kCountOfRecords);

// The event assembler. A script is lines of:
//   event NAME          a declaration whose code starts here
//   name:               a label
//   MNEMONIC w...       an instruction; operand words are written pN (N = 0..31) or as numbers
//                       and jump commands end with @label. Waiting commands get their wait bit
//                       and the resume offset by themselves.
//   cmd N w...          command number N with exactly the words given (no target)
//   i16 v / i32 v       raw values
// ';' starts a comment. The operand count of every mnemonic is checked.
struct EventAssembly {
    std::vector<uint8_t> code;
    std::vector<SceneDecl> decls;
    std::map<std::string, int32_t> labels;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};
EventAssembly AssembleEvents(const std::string& script);

// Mnemonic of command 1..113 (empty for other numbers), and its operand word count.
std::string EventMnemonic(int cmd);
int EventOperandCount(int cmd);

// Places of the demo scene. Spoke 0 (world units): the gate area beside the entry clearing,
// north-east of the entry, where no other walk of the meadow goes, and the point the
// building's way out returns to, south-west of the entry and south of the gate. The party
// arrives there facing the way it faced inside (the change of spoke keeps the heading), so
// the point lies farther from every part of the gate's arch than the follow camera rides
// behind a party after a load: whichever way the party faces, the arch (walked through, so
// the camera is not pulled in front of it) stands beyond the camera, never between the
// camera and the hero. The building (world
// units from its origin): where the gate arrives (in the room, east of the doorway), the way
// out (the building's door: an area against the room's east wall, east of the arrival), the
// teleport pad in the hall and where it sends the party (the upper room), and the fire grate
// in the upper room.
constexpr std::array<float, 6> kDemoGateArea = {1089000, -1000, 1497400, 1093000, 4000, 1500400};
constexpr int32_t kDemoGateReturn[3] = {1089024, 0, 1495424};
constexpr int32_t kDemoGateArrival[3] = {6400, 128, -2240};
constexpr std::array<float, 6> kDemoWayOutArea = {8960, -256, -4160, 9600, 3072, -2240};
constexpr std::array<float, 6> kDemoPadArea = {-6080, -256, -2880, -4800, 1024, -1600};
constexpr int32_t kDemoPadArrival[3] = {6080, 1024, 7840};
constexpr std::array<float, 6> kDemoGrateArea = {2880, 512, 7040, 4160, 2560, 8640};
constexpr int32_t kDemoGrateCentre[3] = {3520, 768, 7840};

// The demo scene: the shared event script and the records of spokes 0 and 4.
std::string DemoEventScript();
struct SceneSpokeFiles {
    std::vector<SceneTrigger> triggers;
    std::vector<SceneBoundArea> areas;
    std::vector<SceneSpecial> specials;
    std::vector<SceneSwitch> switches;
};
std::map<int, SceneSpokeFiles> DemoSceneSpokes();
// Writes the scene files (shared and per spoke) below `root`.
bool WriteSceneFiles(const std::string& root, const EventAssembly& events, const std::map<int, SceneSpokeFiles>& spokes,
                     std::string* error);

}  // namespace kit
