#include "characters/pc_regen.h"

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/script_messages.h"
#include "shell/frame_clock.h"

int32_t gPCCombatTimer[kPartySize];
float gPCHitPointAccum[kPartySize];

namespace {
constexpr int32_t kSendPeriodMs = 1000;
constexpr int kStatusPoison = 6;
constexpr int kStatusNoRegen = 9;
constexpr int kAttrRegen = 4;        // the attribute that drives hit-point regeneration
constexpr int kPCStatHitPoints = 5;  // PCSTAT kind: hit points
constexpr float kRestingFactor = 5.0f;

int32_t gRegenClockMs = 0;
bool gRegenChanged[kPartySize];

// One member's regeneration; true when its hit points changed.
bool RegenMember(int row) {
    MonsterData& m = Monster[row];
    PCRecord& pc = gPCData[row];
    float& accum = gPCHitPointAccum[row];
    int attr = pc.attributes[kAttrRegen][0];
    if (m.hitPoints >= m.maxHitPoints || attr <= 0 || m.statuses[kStatusPoison].value > 0 ||
        m.statuses[kStatusNoRegen].value != 0) {
        accum = 0.0f;
        return false;
    }
    accum += gFrameSec;
    float rate = static_cast<float>(pc.level + attr) * 0.1f;
    if (m.bodyState == BODY_RESTING) rate *= kRestingFactor;
    if (gPCCombatTimer[row] != 0 || m.spellRecoveryLeft > 0 || m.castHoldLeft > 0) rate = accum = 0.0f;
    if (pc.regenPercent != 0) rate *= static_cast<float>(pc.regenPercent) * 0.01f;
    int n = static_cast<int>(rate * accum);
    if (n <= 0) return false;
    accum -= static_cast<float>(n) / rate;
    int hp = m.hitPoints + n;
    if (hp > m.maxHitPoints) hp = m.maxHitPoints;
    m.hitPoints = static_cast<int16_t>(hp);
    pc.hitPoints = m.hitPoints;
    return true;
}
}  // namespace

void Party_RegenTick() {
    if (!Net_HasWorldAuthority()) return;
    bool sendFrame = false;
    gRegenClockMs += gFrameMs;
    if (gRegenClockMs > kSendPeriodMs) {
        gRegenClockMs = 0;
        sendFrame = true;
    }
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        if (row < 0 || row >= kPartySize || !Monster[row].inUse || gPCData[row].lifeState != LIFE_ACTIVE) continue;
        Monster[row].ackWord = 0;
        gPCData[row].ackWord = 0;
        if (RegenMember(row)) gRegenChanged[row] = true;
    }
    if (!sendFrame || !gNetState.running) return;
    for (int row = 0; row < kPartySize; ++row)
        if (gRegenChanged[row]) {
            gRegenChanged[row] = false;
            NetMsg_PCSTAT(row, kPCStatHitPoints, Monster[row].hitPoints);
        }
}

