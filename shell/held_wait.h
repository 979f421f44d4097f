// Host: a wait held for some players (a spoke change, the world's entry, the gathering of
// the players' heroes before a save), which no player may hold for good.
#pragma once

#include <cstdint>

#include "net/net_message.h"
#include "net/net_state.h"
#include "net/net_stats.h"
#include "net/player_table_messages.h"
#include "shell/debug_log.h"
#include "shell/stay.h"

// Host: the players a wait is held for. One that sends nothing for the session's silence
// limit while it holds the wait is removed from the session (one log line), so that the
// others go on. Meanwhile the host tells the others now and then that it is still there (the
// ready flags, which change nothing in the world), so that their own silence limit does not
// end their session while the host waits for another.
class HeldWait {
public:
    HeldWait() {
        for (int i = 0; i < kMaxNetPlayers; ++i) Forget(i);
    }
    // One pass of the wait; `holds(slot)` says whether that slot's player still holds it.
    template <typename Holds>
    void Pass(Holds holds) {
        const int32_t ms = Stay_WaitPassMs();
        m_sinceSign += ms;
        if (m_sinceSign >= kPresenceEveryMs) {
            m_sinceSign = 0;
            NetMsg_ALL_PLAYERS_R(0);
        }
        for (int i = 0; i < kMaxNetPlayers; ++i) {
            const int32_t player = gNetPlayerTable.playerId[i];
            if (player == 0 || player == gNetState.localPlayerId || !holds(i)) {
                Forget(i);
                continue;
            }
            // What came from the player so far (a session's stats count a limited number of
            // players apart: one beyond them is never taken for silent).
            const NetStatsPeer* peer = NetStats_Peer(player);
            if (!peer) {
                Forget(i);
                continue;
            }
            const uint32_t heard = peer->received;
            if (player != m_player[i] || heard != m_heard[i]) {
                m_player[i] = player;
                m_heard[i] = heard;
                m_silentMs[i] = 0;
                continue;
            }
            m_silentMs[i] += ms;
            if (m_silentMs[i] <= Net_SilenceLimitMs()) continue;
            DebugLog("MULTIPLAYER: PLAYER 0x%x SILENT FOR %d MS WHILE THE SESSION WAITED FOR IT: REMOVED",
                     static_cast<uint32_t>(player), m_silentMs[i]);
            Multi_RemovePlayer(player);
            Forget(i);
        }
    }

private:
    static constexpr int32_t kPresenceEveryMs = 1000;
    void Forget(int slot) {
        m_player[slot] = 0;
        m_heard[slot] = 0;
        m_silentMs[slot] = 0;
    }
    int32_t m_player[kMaxNetPlayers];
    uint32_t m_heard[kMaxNetPlayers];
    int32_t m_silentMs[kMaxNetPlayers];
    int32_t m_sinceSign = 0;
};
