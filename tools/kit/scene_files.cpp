// Writers of the scene files and the demo scene of spokes 0 and 4.
#include "tools/kit/scene_files.h"

#include <array>
#include <cstdio>

#include "shell/byte_io.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "tools/kit/object_files.h"

namespace kit {
namespace {

constexpr int kMaxDecls = 1024;
constexpr size_t kTriggerBytes = 184, kAreaBytes = 38, kSpecialBytes = 26, kSwitchBytes = 21;

template <class Rec>
std::vector<uint8_t> RecordFile(const std::vector<Rec>& records, int32_t count, size_t size,
                                void (*write)(ByteWriter&, const Rec&)) {
    ByteWriter w;
    w.i32(count == kCountOfRecords ? static_cast<int32_t>(records.size()) : count);
    w.zeros(size - 4);
    for (const Rec& r : records) {
        size_t start = w.size();
        write(w, r);
        w.zeros(size - (w.size() - start));
    }
    return w.data();
}

void WriteTrigger(ByteWriter& w, const SceneTrigger& t) {
    w.fixedString(t.name, 40);
    w.i32(0);  // code offset, set at load
    w.i16(0);  // declaration, set at load
    w.i16(t.watchSwitch);
    w.u8(t.active);
    w.u8(t.lastSeen);
    w.u8(t.repeat);
    w.u8(0);
    w.i8(t.condition);
    w.zeros(3);
    for (int32_t p : t.params) w.i32(p);
}

void WriteArea(ByteWriter& w, const SceneBoundArea& a) {
    w.i16(a.switchNum);
    w.i16(a.piece);
    w.i16(a.trigger);
    w.u8(a.active);
    w.u8(0);
    w.u8(a.repeat);
    w.i8(a.who);
    for (float f : a.boxMin) w.f32(f);
    for (float f : a.boxMax) w.f32(f);
    w.i32(a.creatureTag);
}

void WriteSpecial(ByteWriter& w, const SceneSpecial& s) {
    w.i16(s.switchNum);
    w.i16(0);
    w.i16(s.trigger);
    w.i8(s.kind);
    w.u8(s.active);
    w.u8(0);
    w.u8(s.once);
    for (int32_t p : s.params) w.i32(p);
}

void WriteSwitch(ByteWriter& w, const SceneSwitch& s) {
    w.i32(s.thing);
    w.i32(s.next);
    w.i16(s.switchNum);
    w.i16(s.sound);
    w.i16(s.keyItem);
    w.i16(0);
    w.u8(s.kind);
    w.u8(s.flags);
    w.u8(s.enabled);
    w.u8(s.state);
    w.u8(s.once);
}

SceneTrigger Trigger(const char* name, std::initializer_list<int32_t> params) {
    SceneTrigger t;
    t.name = name;
    int i = 0;
    for (int32_t p : params) t.params[i++] = p;
    return t;
}

// A bound area watching the party that runs `trigger` (or drives a switch when 0): box
// minimum and maximum, relative to `piece` (-1: world coordinates).
SceneBoundArea Area(int16_t trigger, int16_t piece, const std::array<float, 6>& box) {
    SceneBoundArea a;
    a.trigger = trigger;
    a.piece = piece;
    for (int k = 0; k < 3; ++k) {
        a.boxMin[k] = box[k];
        a.boxMax[k] = box[3 + k];
    }
    return a;
}

bool WriteDemoScene(const std::string& root, std::string* error) {
    EventAssembly events = AssembleEvents(DemoEventScript());
    if (!events.ok()) {
        *error = events.error;
        return false;
    }
    return WriteSceneFiles(root, events, DemoSceneSpokes(), error);
}

}  // namespace

std::vector<uint8_t> EventDeclFileBytes(const std::vector<SceneDecl>& decls, int32_t count) {
    ByteWriter w;
    w.i32(count == kCountOfRecords ? static_cast<int32_t>(decls.size()) : count);
    auto at = [&](size_t i) { return i < decls.size() ? &decls[i] : nullptr; };
    for (size_t i = 0; i < kMaxDecls; ++i) w.i32(at(i) ? at(i)->codeOffset : 0);
    for (size_t i = 0; i < kMaxDecls; ++i) w.fixedString(at(i) ? at(i)->name : "", 42);
    for (size_t i = 0; i < kMaxDecls; ++i) w.i32(at(i) ? at(i)->attr1 : 0);
    for (size_t i = 0; i < kMaxDecls; ++i) w.i32(at(i) ? at(i)->attr2 : 0);
    return w.data();
}

std::vector<uint8_t> TriggerFileBytes(const std::vector<SceneTrigger>& r, int32_t count) {
    return RecordFile(r, count, kTriggerBytes, WriteTrigger);
}
std::vector<uint8_t> BoundAreaFileBytes(const std::vector<SceneBoundArea>& r, int32_t count) {
    return RecordFile(r, count, kAreaBytes, WriteArea);
}
std::vector<uint8_t> SpecialFileBytes(const std::vector<SceneSpecial>& r, int32_t count) {
    return RecordFile(r, count, kSpecialBytes, WriteSpecial);
}
std::vector<uint8_t> SwitchFileBytes(const std::vector<SceneSwitch>& r, int32_t count) {
    return RecordFile(r, count, kSwitchBytes, WriteSwitch);
}

std::string DemoEventScript() {
    return R"(
; Demo events, one per command family. Constants live in each trigger's parameters.
event DOOR_OPEN         ; entity, speed, nav point, sound kind, switch, value
    open p0 p1 p2 p3
    setsw p4 p5
    end
event DOOR_CLOSE        ; entity, speed, nav point, sound kind
    close p0 p1 p2 p3
    end
event LEVER_FLIP        ; switch record
    flipswitch p0
    end
event GIVE_ITEM         ; item, x, y, z, piece
    putitem p0 p1 p2 p3 p4
    end
event RAT_SPAWN         ; monster, x, y, z, piece, turn, clearance, flags, sound, extra
    spawn p0 p1 p2 p3 p4 p5 p6 p7 p8 p9
    end
event POOL_TRAP         ; pool kind, piece, radius, x, y, z
    pool p0 p1 p2 p3 p4 p5
    end
event GREETING          ; text, extra
    text p0 p1
    end
event DELAYED_BELL      ; ms, sound, switch, value
    wait p0
    sound2d p1
    setsw p2 p3
    end
event GATE_CHECK        ; switch, then the bell's switch and value
    jifsw p0 @open
    setsw p1 p2
    end
open:
    setsw p1 p3
    end
event TO_BUILDING       ; spoke, piece, switch record, state, -, x, y, z
    gospoke p0 p1 p2 p3 p4 p5 p6 p7
    end
event TO_TERRAIN        ; spoke, piece, switch record, state, -, x, y, z
    gospoke p0 p1 p2 p3 p4 p5 p6 p7
    end
event LIFT_UP           ; entity, speed, nav point, sound kind
    open p0 p1 p2 p3
    end
event TELEPORT_PAD      ; x, y, z, piece, drop to the floor
    teleport p0 p1 p2 p3 p4
    end
event FIRE_GRATE        ; hazard kind, piece, radius, x, y, z
    hazard p0 p1 p2 p3 p4 p5
    end
)";
}

std::map<int, SceneSpokeFiles> DemoSceneSpokes() {
    std::map<int, SceneSpokeFiles> spokes;
    SceneSpokeFiles& terrain = spokes[0];
    // The gate into the building: the party arrives in its room, east of the doorway.
    // It fires as a member walks in and stays armed, so the building can be entered again.
    const int32_t piece = kDemoBuildingPiece;
    SceneTrigger toBuilding = Trigger(
        "TO_BUILDING", {kDemoBuildingSpoke, piece, -1, 0, 0, kDemoGateArrival[0], kDemoGateArrival[1], kDemoGateArrival[2]});
    toBuilding.condition = 1;
    terrain.triggers = {
        Trigger("GREETING", {1, 0}),
        toBuilding,
        Trigger("GIVE_ITEM", {1, 400000, 0, 400000, -1}),
        Trigger("RAT_SPAWN", {1, 402000, 0, 402000, -1, 256, 512, 0, 0, 0}),
    };
    terrain.areas = {Area(2, -1, kDemoGateArea), Area(0, -1, {400000, -1000, 400000, 401000, 4000, 401000})};
    terrain.areas[1].switchNum = 5;  // the porch drives its switch
    SceneSpecial dusk;
    dusk.kind = 1;
    dusk.switchNum = 6;
    dusk.params[0] = 1900;
    dusk.params[1] = 2100;
    terrain.specials = {dusk};

    // The building (world units from its origin; local units x 16).
    SceneSpokeFiles& building = spokes[kDemoBuildingSpoke];
    const int32_t door = piece * 100000 + 1, lift = piece * 100000 + 2;
    SceneTrigger doorOpen = Trigger("DOOR_OPEN", {door, 8, 2, 1, 20, 1});
    doorOpen.watchSwitch = 10;  // the lever's switch
    doorOpen.condition = 1;
    // The hall door stands open in the piece: lit at the building's first load, the lamp's
    // switch shuts it at once.
    SceneTrigger doorShut = Trigger("DOOR_CLOSE", {door, static_cast<int32_t>(kDemoDoorHeight), 2, 1});
    doorShut.watchSwitch = 11;
    doorShut.condition = 1;
    doorShut.repeat = 1;
    SceneTrigger bell = Trigger("DELAYED_BELL", {1500, 30, 21, 1});
    bell.repeat = 2;
    SceneTrigger liftUp = Trigger("LIFT_UP", {lift, 4, 0, 1});
    liftUp.condition = 1;
    SceneTrigger pad = Trigger("TELEPORT_PAD", {kDemoPadArrival[0], kDemoPadArrival[1], kDemoPadArrival[2], piece, 1});
    pad.condition = 1;
    // The way out fires as a member walks in, back to spoke 0 beside the gate.
    SceneTrigger toTerrain =
        Trigger("TO_TERRAIN", {0, -1, -1, 0, 0, kDemoGateReturn[0], kDemoGateReturn[1], kDemoGateReturn[2]});
    toTerrain.condition = 1;
    building.triggers = {
        doorOpen,
        doorShut,
        Trigger("LEVER_FLIP", {1}),
        // The pool hurts: kind 1 at the water's middle, fading out over twice its half width.
        Trigger("POOL_TRAP", {1, piece, 1200, -5200, -512, 2800}),
        bell,
        toTerrain,
        Trigger("GATE_CHECK", {20, 22, 0, 1}),
        liftUp,
        pad,
        // The grate burns whoever stands on it: hazard kind 0, a small fire blast every half
        // second, which hurts but gives a hero time to step off.
        Trigger("FIRE_GRATE", {0, piece, 0, kDemoGrateCentre[0], kDemoGrateCentre[1], kDemoGrateCentre[2]}),
    };
    building.areas = {
        Area(4, piece, {-6400, -1024, 1600, -4000, 256, 4000}),  // the pool: every frame inside
        Area(5, piece, {4800, 768, 4800, 6720, 3200, 6080}),     // the top of the steps: once a player
        Area(8, piece, {7680, -256, -7680, 9280, 3200, -6080}),  // the lift's platform
        Area(9, piece, kDemoPadArea),                            // the pad in the hall
        Area(10, piece, kDemoGrateArea),                         // the grate in the upper room
        Area(6, piece, kDemoWayOutArea),                         // the way out
    };
    building.areas[1].repeat = 2;
    SceneSwitch lever;
    lever.thing = DemoBuildingPropTag(kDemoLeverRecord);
    lever.kind = 0;
    lever.switchNum = 10;
    lever.flags = 0x01;  // animate the prop
    SceneSwitch lamp;
    lamp.switchNum = 11;
    lamp.state = 1;
    building.switches = {lever, lamp};
    return spokes;
}

bool WriteSceneFiles(const std::string& root, const EventAssembly& events, const std::map<int, SceneSpokeFiles>& spokes,
                     std::string* error) {
    if (!WriteFileBytes(root, "SCENEDATA/EVENTS.DCL", EventDeclFileBytes(events.decls), error) ||
        !WriteFileBytes(root, "SCENEDATA/EVENTS.COD", events.code, error))
        return false;
    for (const auto& [spoke, files] : spokes) {
        char name[64];
        std::snprintf(name, sizeof name, "SCENEDATA/Z4TRIG%02d.DAT", spoke);
        if (!WriteFileBytes(root, name, TriggerFileBytes(files.triggers), error)) return false;
        std::snprintf(name, sizeof name, "SCENEDATA/Z4BOUN%02d.DAT", spoke);
        if (!WriteFileBytes(root, name, BoundAreaFileBytes(files.areas), error)) return false;
        std::snprintf(name, sizeof name, "SCENEDATA/Z4SPEC%02d.DAT", spoke);
        if (!WriteFileBytes(root, name, SpecialFileBytes(files.specials), error)) return false;
        std::snprintf(name, sizeof name, "SCENEDATA/Z4SWIT%02d.DAT", spoke);
        if (!WriteFileBytes(root, name, SwitchFileBytes(files.switches), error)) return false;
    }
    return true;
}

}  // namespace kit

VX_DEMO_STEP(scene_files, 50, kit::WriteDemoScene);
