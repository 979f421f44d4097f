// "Z4WORLD.DAT": written whole through the replacing write, read whole and checked by its
// size before any field is applied.
#include "screens/world_state_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "characters/pc_levels.h"
#include "platform/sys/files.h"
#include "render/string_files.h"
#include "script/npc_talk.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/msg_requester.h"
#include "shell/status_message.h"

WorldReservedBlocks gWorldReserved = {};
void (*gSaveNotice)(const char* text) = MsgReq_Show;

// A null name is formatted as an empty string. The text is logged before the requester is tried,
// so it still reaches the log when gSaveNotice is null.
void SaveNotice_Show(int id, const char* name) {
    char text[512];
    Character_FormatText(SysString(id), 0, name ? name : "", text, sizeof text);
    DebugLog("SAVEGAME: text %d: %s", id, text);
    if (gSaveNotice) gSaveNotice(text);
}

// The byte counts come from the destination fields, so each live table must be at least as large
// as its field in WorldDatFields; resize one and the other has to follow.
void WorldDat_Capture(WorldDatFields* f) {
    f->seconds = gWorldClock.seconds;
    f->encounterHoldMs = gNPCTalkTimer;
    std::memcpy(f->scriptCounters, gNPCScriptCounters, sizeof f->scriptCounters);
    std::memcpy(f->scriptBits, gNPCScriptBits, sizeof f->scriptBits);
    std::memcpy(f->switchState, gSwitchState, sizeof f->switchState);
    std::memcpy(f->timers, gNPCTimers, sizeof f->timers);
    std::memcpy(f->globalFlags, gNPCGlobalFlags, sizeof f->globalFlags);
    f->reserved = gWorldReserved;
}

// Nothing is checked here. WorldDat_Read calls it only after WorldDat_Parse has accepted the whole
// file, so a damaged file cannot leave the live tables half old and half new.
void WorldDat_Apply(const WorldDatFields& f) {
    gNPCTalkTimer = f.encounterHoldMs;
    std::memcpy(gNPCScriptCounters, f.scriptCounters, sizeof f.scriptCounters);
    std::memcpy(gNPCScriptBits, f.scriptBits, sizeof f.scriptBits);
    std::memcpy(gSwitchState, f.switchState, sizeof f.switchState);
    std::memcpy(gNPCTimers, f.timers, sizeof f.timers);
    std::memcpy(gNPCGlobalFlags, f.globalFlags, sizeof f.globalFlags);
    gWorldReserved = f.reserved;
    WorldTime_SetSeconds(f.seconds);
}

// The order and widths here are the file format, and WorldDat_TakeScriptFields must mirror them.
// Clock, hold, timers, flags and the reserved blocks take 8 + 128 + 1024 + 1152 = 2312 bytes,
// which leaves 17,344 of the 19,656 for the per-NPC tables and the switches. One more NPC number
// would add 6 bytes, and kWorldDatSize would have to grow with it or WorldDat_Parse refuses the
// file.
void WorldDat_PutScriptFields(ByteWriter& w, const WorldDatFields& f) {
    w.u32(f.seconds);
    w.i32(f.encounterHoldMs);
    for (int16_t v : f.scriptCounters) w.i16(v);
    for (uint32_t v : f.scriptBits) w.u32(v);
    w.bytes(f.switchState, sizeof f.switchState);
    for (int32_t v : f.timers) w.i32(v);
    for (int32_t v : f.globalFlags) w.i32(v);
}

void WorldDat_PutReserved(ByteWriter& w, const WorldDatFields& f) {
    w.bytes(f.reserved.block256, sizeof f.reserved.block256);
    w.bytes(f.reserved.block768, sizeof f.reserved.block768);
    w.bytes(f.reserved.block32, sizeof f.reserved.block32);
    w.bytes(f.reserved.block96, sizeof f.reserved.block96);
}

// No read is tested on its own; WorldDat_Parse asks the reader once at the end whether all of them
// succeeded.
void WorldDat_TakeScriptFields(ByteReader& r, WorldDatFields* f) {
    f->seconds = r.u32();
    f->encounterHoldMs = r.i32();
    for (int16_t& v : f->scriptCounters) v = r.i16();
    for (uint32_t& v : f->scriptBits) v = r.u32();
    r.bytes(f->switchState, sizeof f->switchState);
    for (int32_t& v : f->timers) v = r.i32();
    for (int32_t& v : f->globalFlags) v = r.i32();
}

void WorldDat_TakeReserved(ByteReader& r, WorldDatFields* f) {
    r.bytes(f->reserved.block256, sizeof f->reserved.block256);
    r.bytes(f->reserved.block768, sizeof f->reserved.block768);
    r.bytes(f->reserved.block32, sizeof f->reserved.block32);
    r.bytes(f->reserved.block96, sizeof f->reserved.block96);
}

void WorldDat_Bytes(ByteWriter& w) {
    // The struct is about as large as the file, so it goes on the heap instead of taking some 19
    // KB of stack.
    auto f = std::make_unique<WorldDatFields>();
    WorldDat_Capture(f.get());
    WorldDat_PutScriptFields(w, *f);
    WorldDat_PutReserved(w, *f);
}

bool WorldDat_Parse(const uint8_t* data, size_t size, WorldDatFields* out) {
    if (size != static_cast<size_t>(kWorldDatSize)) return false;
    ByteReader r(data, size);
    WorldDat_TakeScriptFields(r, out);
    WorldDat_TakeReserved(r, out);
    // Catches a field layout that no longer adds up to kWorldDatSize. On this path `out` has
    // already been written to, so its contents count only when the result is true.
    return r.ok() && r.remaining() == 0;
}

int WorldDat_Write() {
    ByteWriter w;
    WorldDat_Bytes(w);
    std::string why;
    if (plat::WriteFileReplacing(kWorldDatName, w.data().data(), w.size(), &why)) return 0;
    DebugLog("WORLD: %s not written: %s", kWorldDatName, why.c_str());
    SaveNotice_Show(3003, kWorldDatName);
    return -1;
}

namespace {

// A fresh world: the clock at the start time, every script and switch table cleared.
void StartFreshWorld() {
    // The start time is in DDHHMM form, so it goes through SetWorldTime and not through the
    // seconds setter that WorldDat_Apply uses.
    SetWorldTime(kWorldStartTime);
    std::memset(gNPCScriptCounters, 0, sizeof gNPCScriptCounters);
    std::memset(gNPCScriptBits, 0, sizeof gNPCScriptBits);
    std::memset(gSwitchState, 0, sizeof gSwitchState);
    std::memset(gNPCTimers, 0, sizeof gNPCTimers);
    std::memset(gNPCGlobalFlags, 0, sizeof gNPCGlobalFlags);
    gWorldReserved = {};
}

}  // namespace

int WorldDat_Read() {
    std::vector<uint8_t> bytes;
    if (plat::FileExists(kWorldDatName)) {
        auto fields = std::make_unique<WorldDatFields>();
        if (plat::ReadWholeFile(kWorldDatName, &bytes) && WorldDat_Parse(bytes.data(), bytes.size(), fields.get())) {
            WorldDat_Apply(*fields);
            return 0;
        }
        // Reached only when the file exists but could not be read or parsed; a missing file goes
        // straight to the fresh start without a message.
        char text[160];
        std::snprintf(text, sizeof text, "WORLD: %s damaged (%zu bytes, %d wanted): the world starts fresh",
                      kWorldDatName, bytes.size(), kWorldDatSize);
        ShowStatusMessage(text, 0);
    }
    StartFreshWorld();
    // The result is dropped because the return is -1 either way; a failed write shows its own
    // notice.
    WorldDat_Write();
    return -1;
}
