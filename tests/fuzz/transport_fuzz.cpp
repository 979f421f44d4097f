// The network engine's receive path: what the peer layer hands the transport's message
// handler from another machine. The first byte picks the kind (a game message, a player
// arriving or leaving); the rest is the message (the 12-byte header and its payload) or
// the player's name. The game then takes what was queued the way its frame loop does.
//
// The game-message dispatcher's own target feeds each taken record on to the dispatcher;
// this one ends at the transport's records.
#include <string>

#include "net/qdp_transport.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    return fuzz::RunInput(
        [&] {
            if (size < 5) return;
            CQDPPeer transport;
            plat::PeerMsg msg;
            msg.playerId = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16) | 0x100u;
            msg.guaranteed = (data[0] & 0x80) != 0;
            const std::string name(reinterpret_cast<const char*>(data + 4), size - 4);
            switch (data[0] & 3) {
                case 0:
                    msg.id = plat::PeerMsgId::Receive;
                    msg.data = data + 4;
                    msg.size = static_cast<uint32_t>(size - 4);
                    break;
                case 1:
                    msg.id = plat::PeerMsgId::CreatePlayer;
                    msg.playerFlags = data[0] & 0x0C;
                    msg.name = name.c_str();
                    break;
                default:
                    msg.id = plat::PeerMsgId::DestroyPlayer;
                    msg.reason = data[0] >> 4;
                    break;
            }
            CQDPPeer::HandleMessage(&transport, msg);
            while (transport.GameQueueCount() > 0) transport.GetNextMessage();
            const uint8_t* header = nullptr;
            while (transport.TakeSystemMessage(&header) >= 0) {
            }
        },
        [] {});
}
