#include "shell/world_dump.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/front_end_services.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "platform/sys/sys.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "script/active_npcs.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/message_log.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "world/terrain_map.h"

namespace {

// How often a frozen machine looks at its session for a departure.
constexpr uint32_t kFreezePollMs = 20;
// The looks of every freeze so far (WorldDump_FreezeLooks).
std::atomic<uint32_t> sFreezeLooks{0};

// What each replay condition can give (plat::Replay_AddCondition): a wait for anything else
// could never be met, and the replay that asks for it is refused.
constexpr plat::ReplayRange kYesNo{0, 1};
constexpr plat::ReplayRange kWindowOrigins{0, kTerrWindowMaxOrigin};

// A position in whole world units: the machines of one game agree on them once a mover has
// come to rest.
std::string At(const float* p) {
    char text[64];
    std::snprintf(text, sizeof text, " at %ld %ld %ld", std::lround(p[0]), std::lround(p[1]), std::lround(p[2]));
    return text;
}

template <typename... Args>
void Line(std::string* out, const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    *out += text;
}

void Objects(std::string* out) {
    Line(out, "objects %d first %d\n", gTerrObjCount, gFirstTerrObject);
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i) {
        const GOBJ* obj = gTerrObj[i];
        if (!obj) continue;
        Line(out, "object %d rec %d tag 0x%08x", i, gTerrObjRecNo[i], static_cast<uint32_t>(obj->tag));
        *out += At(obj->base) + "\n";
    }
}

// Where a creature's body stands on the last drawn frame: the pixel box around the bones of its
// posed model (around its collision box's corners without one), when all of them lie in front
// of the camera.
void OnScreen(std::string* out, int row) {
    const GOBJ* obj = Monster[row].obj;
    if (!obj) return;
    std::vector<std::array<float, 3>> points;
    const int bones = obj->model ? GETGRANNYBONELIST(obj->model) : 0;
    for (int i = 0; i < bones; ++i) points.push_back({gBoneList[i][0], gBoneList[i][1], gBoneList[i][2]});
    for (int corner = 0; bones == 0 && corner < 8; ++corner)
        points.push_back({obj->base[0] + ((corner & 1) ? obj->radius : -obj->radius),
                          obj->base[1] + ((corner & 2) ? 2.0f * obj->halfHeight : 0.0f),
                          obj->base[2] + ((corner & 4) ? obj->radius : -obj->radius)});
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& world : points) {
        float camera[3], x = 0, y = 0;
        Card_WorldToCamera(&gMainView, world.data(), camera);
        if (camera[2] <= 0.0f) return;
        Card_ProjectPoint(&gMainView, camera, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    Line(out, "screen %d box %ld %ld %ld %ld\n", row, std::lround(x0), std::lround(y0), std::lround(x1),
         std::lround(y1));
}

void Creatures(std::string* out) {
    for (int row = kPartySize; row < MAX_MONSTER; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse) continue;
        Line(out, "monster %d kind %d", row, m.monsterNumber);
        *out += At(m.position);
        Line(out, " hp %d life %d %s target %d\n", m.hitPoints, m.lifeState,
             m.lifeState >= LIFE_DEAD ? "dead" : "alive", m.targetRow);
        OnScreen(out, row);
    }
    for (int i = 0; i < gActiveNPCCount && i < kMaxActiveNPCs; ++i) {
        const int row = gActiveNPCs[i];
        const int number = Monster_RowInTable(row) ? Monster[row].npcNumber : -1;
        Line(out, "npc %d row %d number %d\n", i, row, number);
    }
}

void Party(std::string* out) {
    Line(out, "party %d list", gPartyCount);
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) Line(out, " %d", gPartyList[i]);
    *out += "\n";
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (row < 0 || row >= kPartySize) continue;
        Line(out, "pc %d owner %d name %.*s", row, gPCData[row].owner, static_cast<int>(sizeof gPCData[row].name),
             gPCData[row].name);
        // Where the hero stands, the mana it has left and its health, as this machine holds them.
        if (const MonsterData& m = Monster[row]; m.inUse) {
            *out += At(m.position);
            Line(out, " mana %d hp %d max %d life %d %s", m.mana, m.hitPoints, m.maxHitPoints, m.lifeState,
                 m.lifeState >= LIFE_DEAD ? "dead" : "alive");
        }
        *out += "\n";
        if (Monster[row].inUse) OnScreen(out, row);
    }
    // What each hero carries, as this machine holds it.
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (row < 0 || row >= kPartySize) continue;
        for (int slot = 0; slot < kInventorySlots; ++slot)
            if (const int item = gPCData[row].inventory[slot].itemId; item != 0)
                Line(out, "pcitem %d slot %d item %d\n", row, slot, item);
    }
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (gNetPlayerTable.playerId[slot] != 0)
            Line(out, "player %d id %d location %d\n", slot, gNetPlayerTable.playerId[slot],
                 gNetPlayerTable.location[slot]);
}

// The chat log's lines, oldest first.
void Chat(std::string* out) {
    for (int i = 1; i <= kChatLines; ++i) {
        const char* line = gChatLog.lines[(gChatLog.head + i) % kChatLines];
        if (line[0]) Line(out, "chat %.*s\n", kDialogLineBytes - 1, line);
    }
}

}  // namespace

std::string WorldDump_Text() {
    std::string out;
    Line(&out, "spoke %d\n", gSpokeNumber);
    Line(&out, "terrain window %d %d\n", gTerrWindowX, gTerrWindowZ);
    Objects(&out);
    Creatures(&out);
    Party(&out);
    Chat(&out);
    return out;
}

bool WorldDump_Write(const char* path) {
    const std::string text = WorldDump_Text();
    std::FILE* f = std::fopen(path, "wb");
    bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written) DebugLog("WORLD DUMP: cannot write %s", path);
    return written;
}

uint32_t WorldDump_FreezeLooks() { return sFreezeLooks.load(); }

void WorldDump_Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    plat::Replay_AddSink([](const plat::ReplayEvent& e) {
        if (e.kind == plat::ReplayKind::Dump) WorldDump_Write(e.text.c_str());
    });
    // What a network game's replays wait on: the players in the session, the spoke, the
    // party's heroes, the terrain window's origin block (west-east, north-south) and the
    // world objects of one record ("objects:<record>").
    plat::Replay_AddCondition("players", {0, kMaxNetPlayers}, [] { return Multi_GetPlayerCount(); });
    plat::Replay_AddCondition("spoke", {0, kMaxSpoke}, [] { return static_cast<int>(gSpokeNumber); });
    plat::Replay_AddCondition("party", {0, kMaxPartyRows}, [] { return static_cast<int>(gPartyCount); });
    // 1 once the party holds at least the heroes asked ("partyatleast:<heroes>").
    plat::Replay_AddCondition("partyatleast", kYesNo, {1, kMaxPartyRows}, [](int heroes) { return gPartyCount >= heroes ? 1 : 0; });
    // The session's players whose location is the world (a joiner's hero may be in the party
    // while its machine still loads the spoke).
    plat::Replay_AddCondition("inworld", {0, kMaxNetPlayers}, [] {
        int players = 0;
        for (int slot = 0; slot < kMaxNetPlayers; ++slot)
            players += gNetPlayerTable.playerId[slot] != 0 && gNetPlayerTable.location[slot] == PLOC_WORLD ? 1 : 0;
        return players;
    });
    plat::Replay_AddCondition("windowx", kWindowOrigins, [] { return static_cast<int>(gTerrWindowX); });
    plat::Replay_AddCondition("windowz", kWindowOrigins, [] { return static_cast<int>(gTerrWindowZ); });
    plat::Replay_AddCondition("objects", {0, MAX_WORLDOBJECTS - 1}, {}, [](int record) {
        int count = 0;
        for (int i = 0; i < MAX_WORLDOBJECTS; ++i) count += gTerrObj[i] && gTerrObjRecNo[i] == record;
        return count;
    });
    // The items of one record carried by this machine's own heroes ("owncarried:<record>").
    plat::Replay_AddCondition("owncarried", {0, kPartySize * kInventorySlots}, {}, [](int record) {
        int count = 0;
        for (int i = 0; i < gPartyCount && i < kPartySize; ++i) {
            const int row = gPartyList[i];
            if (row < 0 || row >= kPartySize || gPCData[row].owner != gNetState.localPlayerId) continue;
            for (const ItemInstance& item : gPCData[row].inventory) count += item.itemId == record;
        }
        return count;
    });
    // The world's creatures of one monster record below their full hit points
    // ("hurt:<record>"), and the creatures being thrown back, heroes included ("thrown"): a
    // replay waits for a blow to land and its throw to end, however long the machine that
    // decides them takes.
    plat::Replay_AddCondition("hurt", {0, MAX_MONSTER - kPartySize}, {0, INT16_MAX}, [](int record) {
        int count = 0;
        for (int row = kPartySize; row < MAX_MONSTER; ++row) {
            const MonsterData& m = Monster[row];
            count += m.inUse && m.monsterNumber == record && m.hitPoints < m.maxHitPoints;
        }
        return count;
    });
    plat::Replay_AddCondition("thrown", {0, MAX_MONSTER}, [] {
        int count = 0;
        for (const MonsterData& m : Monster) count += m.inUse && (m.liquidFlags & CMOVE_KNOCKBACK) != 0;
        return count;
    });
    // The main menu up and waiting for a choice (1), not yet or no longer, or playing its
    // movies (0): a replay's first clicks wait for it, however long start-up takes.
    plat::Replay_AddCondition("menu", kYesNo, [] { return MainMenu_Shown(); });
    // What a replay through the multiplayer front end waits on: the sessions found on the
    // network, the front end's page state (0 when it is not running), this machine's player in
    // the session's player table (1) or not (0), the players of the session marked ready, the
    // session starting from a network save (1, its roster known) or not, and the world loop
    // running its frames (1) or not.
    plat::Replay_AddCondition("sessions", {0, INT32_MAX}, [] { return static_cast<int>(gSessionNames.size()); });
    plat::Replay_AddCondition(
        "frontpage", {0, INT32_MAX}, [] { return gNetConnectionPage ? static_cast<int>(gNetConnectionPage->m_PageState) : 0; });
    plat::Replay_AddCondition("joined", kYesNo, [] {
        return gNetState.localPlayerId != 0 && Multi_GetPlayerIndex(gNetState.localPlayerId) >= 0 ? 1 : 0;
    });
    plat::Replay_AddCondition("ready", {0, kMaxNetPlayers}, [] {
        int ready = 0;
        for (int slot = 0; slot < kMaxNetPlayers; ++slot)
            ready += gNetPlayerTable.playerId[slot] != 0 && gNetPlayerTable.ready[slot] ? 1 : 0;
        return ready;
    });
    plat::Replay_AddCondition("netsave", kYesNo, [] { return static_cast<int>(gNetState.netSave); });
    plat::Replay_AddCondition("world", kYesNo, [] { return static_cast<int>(gStayInWorld); });
    // The lines of the chat log (the world's entry empties it): a player's chat line tells
    // the others' replays that it got so far.
    // A text entry open (1, the chat line among them) or not (0): a replay types its chat line
    // once the line is open, however many passes the world takes to open it.
    plat::Replay_AddCondition("typing", kYesNo, [] { return static_cast<int>(gTextEntryMode != 0); });
    // A machine that stops answering: "wait freeze:<ms> 1 <passes>" holds the game still (no
    // pass, no message handled or sent; the connection stays open) until a player's departure
    // reaches this machine's session, which the transport notes on its own without the game,
    // or at the latest for <ms> of the wall clock; then it is met. A log line says which. The
    // session's other events (a player entering, a connection's result, a new host) leave it
    // frozen.
    plat::Replay_AddCondition("freeze", {1, 1}, {}, [](int ms) {
        const CQDPPeer* transport = qoPeer_GetTransport();
        const uint32_t departures = transport ? transport->DepartureCount() : 0;
        const uint32_t start = plat::GetMilliseconds();
        for (;;) {
            const uint32_t held = plat::GetMilliseconds() - start;
            if (transport && transport->DepartureCount() != departures) {
                DebugLog("REPLAY: FREEZE ENDED AFTER %u MS: A PLAYER LEFT THE SESSION", held);
                break;
            }
            if (ms <= 0 || held >= static_cast<uint32_t>(ms)) {
                DebugLog("REPLAY: FREEZE ENDED AT ITS LIMIT OF %d MS", ms);
                break;
            }
            ++sFreezeLooks;
            plat::SleepMs(kFreezePollMs);
        }
        return 1;
    });
    // 1 while a terrain block transfer holds the session, else 0.
    plat::Replay_AddCondition("transfer", kYesNo, [] { return gNetState.transferLock ? 1 : 0; });
    plat::Replay_AddCondition("chat", {0, kChatLines}, [] {
        int lines = 0;
        for (const auto& line : gChatLog.lines) lines += line[0] ? 1 : 0;
        return lines;
    });
}
