// Writers of the scene files and the demo scene of spokes 0 and 4.
#include "tools/kit/scene_files.h"

#include <cstdio>

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"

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
event POOL_TRAP         ; damage, poison
    damage p0 p1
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
)";
}

std::map<int, SceneSpokeFiles> DemoSceneSpokes() {
    std::map<int, SceneSpokeFiles> spokes;
    SceneSpokeFiles& terrain = spokes[0];
    terrain.triggers = {
        Trigger("GREETING", {1, 0}),
        Trigger("TO_BUILDING", {4, 0, -1, 0, 0, -5600, 128, -1600}),
        Trigger("GIVE_ITEM", {1, 400000, 0, 400000, -1}),
        Trigger("RAT_SPAWN", {1, 402000, 0, 402000, -1, 256, 512, 0, 0, 0}),
    };
    SceneBoundArea gate;
    gate.trigger = 2;
    gate.repeat = 1;
    gate.who = 0;
    gate.boxMin[0] = 409000; gate.boxMin[1] = -1000; gate.boxMin[2] = 409000;
    gate.boxMax[0] = 410000; gate.boxMax[1] = 4000; gate.boxMax[2] = 410000;
    SceneBoundArea porch = gate;
    porch.trigger = 0;
    porch.switchNum = 5;
    porch.repeat = 0;
    porch.boxMin[0] = porch.boxMin[2] = 400000;
    porch.boxMax[0] = porch.boxMax[2] = 401000;
    terrain.areas = {gate, porch};
    SceneSpecial dusk;
    dusk.kind = 1;
    dusk.switchNum = 6;
    dusk.params[0] = 1900;
    dusk.params[1] = 2100;
    terrain.specials = {dusk};

    SceneSpokeFiles& building = spokes[4];
    SceneTrigger doorOpen = Trigger("DOOR_OPEN", {1, 8, 2, 1, 20, 1});
    doorOpen.watchSwitch = 10;
    doorOpen.condition = 1;
    building.triggers = {
        doorOpen,
        Trigger("DOOR_CLOSE", {1, 8, 2, 1}),
        Trigger("LEVER_FLIP", {1}),
        Trigger("POOL_TRAP", {12, 3}),
        Trigger("DELAYED_BELL", {1500, 30, 21, 1}),
        Trigger("TO_TERRAIN", {0, -1, -1, 0, 0, 409500, 0, 409500}),
        Trigger("GATE_CHECK", {20, 22, 0, 1}),
    };
    SceneBoundArea pool;
    pool.piece = 0;
    pool.trigger = 4;
    pool.repeat = 2;
    pool.who = 0;
    pool.boxMin[0] = -6400; pool.boxMin[1] = -1024; pool.boxMin[2] = 1600;
    pool.boxMax[0] = -4000; pool.boxMax[1] = 256; pool.boxMax[2] = 4000;
    building.areas = {pool};
    SceneSwitch lever;
    lever.thing = 1;  // piece 0, entity 1: the hall door
    lever.kind = 1;
    lever.switchNum = 10;
    lever.flags = 0x01;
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
