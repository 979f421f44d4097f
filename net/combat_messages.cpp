// Least forms until the multiplayer work sends these messages: each is noted, and the local
// half runs where this machine is the receiver.
#include "net/combat_messages.h"

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/combat_services.h"
#include "creatures/combat_sounds.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/object_motion.h"
#include "shell/service_calls.h"
#include "shell/status_message.h"

namespace {
constexpr size_t kStatusTextMax = 255;

bool OwnedHere(int row) {
    return row >= 0 && row < kPartySize && (!gNetState.running || gPCData[row].owner == gNetState.localPlayerId);
}
}  // namespace

void NetMsg_BLASTPC(int row, const float* direction, float force) {
    ServiceCall_Note("NetMsg_BLASTPC(%d, %g)", row, static_cast<double>(force));
    if (OwnedHere(row)) ApplyCreatureImpulse(row, direction, force);
}

void NetMsg_BLOCKEND(int32_t playerId, int row) { ServiceCall_Note("NetMsg_BLOCKEND(%d, %d)", playerId, row); }

void NetMsg_AFFLI(int row) { ServiceCall_Note("NetMsg_AFFLI(%d)", row); }

void NetMsg_STATMSG(int row, const char* text) {
    ServiceCall_Note("NetMsg_STATMSG(%d, %s)", row, text);
    if (!OwnedHere(row)) return;
    char shown[kStatusTextMax + 1];
    std::strncpy(shown, text, kStatusTextMax);
    shown[kStatusTextMax] = '\0';
    ShowStatusMessage(shown, 0);
}

void NetMsg_FALLDAM(int row, int amount, int flags, int timeMs, const float* position) {
    ServiceCall_Note("NetMsg_FALLDAM(%d, %d, %d, %d)", row, amount, flags, timeMs);
    if (!Net_HasWorldAuthority() || !Monster_RowInTable(row) || !Monster[row].inUse) return;
    const int sound = (flags & FALLDAM_HURT_SOUND) ? PickHurtSoundId(amount) : -1;
    if (!(flags & FALLDAM_NO_DAMAGE))
        DamageMonster(row, amount, -1, nullptr, sound, (flags & FALLDAM_HEAVY) ? DMODE_HEAVY : DMODE_PLAIN, 0);
    if (flags & FALLDAM_REACT) ReactMonsterToHit(-1, row, amount, position);
    if ((flags & FALLDAM_STUN) && Monster[row].bodyTimer < timeMs)
        SetMonsterHitStun(row, static_cast<float>(timeMs) / 1000.0f);
}
