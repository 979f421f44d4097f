// The moonbridge requests and the answer: senders and handlers.
#include "net/moonbridge_messages.h"

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/string_files.h"
#include "script/party_teleport.h"
#include "shell/byte_io.h"
#include "shell/status_lines.h"
#include "shell/stay.h"

int32_t gMoonbridgeLock = 0;

namespace {
constexpr int32_t kScreenMoonbridge = 17;

// Each handler sizes its reader from these constants less the 4-byte type word, so a field added
// to a sender must be added here too: 8 + 4 = 12 and 8 + 2 * 4 = 16.
static_assert(kNetMsgHeaderSize + 4 == kMsgMoonbrSize);
static_assert(kNetMsgHeaderSize + 2 * 4 == kMsgMoonbrAckSize);
static_assert(kNetMsgHeaderSize + 2 * 4 == kMsgMoonbrLockSize);

bool RowInRange(int32_t row) { return row >= 0 && row < kPartySize; }

// The known destinations of every party member in use.
int32_t PartyKnownBits() {
    // One member's knowledge serves the whole party: rows holding binary 0101 and 0110 give 0111.
    int32_t bits = 0;
    for (int row = 0; row < kPartySize; ++row)
        if (Monster[row].inUse) bits |= gPCData[row].questFlags[kMoonbridgeQuestFlag];
    return bits;
}

int PartyMembers() {
    int n = 0;
    for (int row = 0; row < kPartySize; ++row) n += Monster[row].inUse != 0;
    return n;
}
}  // namespace

void NetMsg_MOONBR(int row, int32_t tag) {
    if (!RowInRange(row)) return;
    // Set before the request goes out: in single player the answer is handled inside that call and
    // clears this word, so setting it afterwards would leave the row busy.
    gPCBusy[row] = 1;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_moonbr, row);
    w.i32(tag);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MOONBR(const uint8_t* msg) {
    if (!Net_HasWorldAuthority()) {
        NetMsg_Refuse("ProcMsg_MOONBR: not the host");
        return;
    }
    ByteReader r(msg + 4, kMsgMoonbrSize - 4);
    const int32_t row = r.i32(), object = r.i32();
    if (!RowInRange(row) || !Monster[row].inUse) {
        NetMsg_Refuse("ProcMsg_MOONBR: row %d refused", row);
        return;
    }
    if (!NetMsg_CheckSenderOwnsRow(row, "ProcMsg_MOONBR")) return;
    int32_t answer = 0;
    // The answer stays 0 while the lock is held, and the distance test is not run. With the lock
    // free it becomes -1, then the gate's tag if the party is near.
    if (gMoonbridgeLock == 0) {
        answer = -1;
        if (PartyNearObject(object, kMoonbridgeReach)) {
            // Taken before the answer is sent, because in single player the answer's handler may
            // already give the lock back during that send.
            gMoonbridgeLock = 1;
            answer = object;
        }
    }
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_moonbrack, row);
    w.i32(answer);
    w.i32(PartyKnownBits());
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MOONBRACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgMoonbrAckSize - 4);
    // All fields are read before anything else happens, since the lock message sent below is built
    // in gNetMsgBuffer.
    const int32_t row = r.i32(), answer = r.i32(), bits = r.i32();
    if (!RowInRange(row)) {
        NetMsg_Refuse("ProcMsg_MOONBRACK: row %d refused", row);
        return;
    }
    if (answer == 0) {
        StatusText_Add(SysString(kMoonbridgeBusyText));
    } else if (answer > 0 && (answer & OBJTAG_PROP)) {
        const int index = ObjTag_ToWorldIndex(answer);
        if (index >= 0 && gTerrObj[index]) {
            gStayScreen17Request = kScreenMoonbridge;
            gStayScreen17Gate = answer;
            gStayScreen17Bits = bits;
        } else {
            // The gate is gone here: no page opens, so the lock the host took goes back.
            NetMsg_Refuse("ProcMsg_MOONBRACK: gate 0x%x not in the world", answer);
            NetMsg_MOONBRLOCK(row, answer, 0);
        }
    } else if (answer == -1 && PartyMembers() > 1) {
        // A lone member who is too far away gets no text, as there is nobody to gather; the busy
        // word is cleared all the same.
        StatusText_Add(SysString(kMoonbridgeApartText));
    }
    gPCBusy[row] = 0;
}

void NetMsg_MOONBRLOCK(int row, int32_t gate, int32_t value) {
    if (!RowInRange(row)) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_moonbrlock, row);
    w.i32(gate);
    w.i32(value);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MOONBRLOCK(const uint8_t* msg) {
    if (!Net_HasWorldAuthority()) {
        NetMsg_Refuse("ZORN4: *ERROR* Non-Controller Received MOONBRLOCK!");
        return;
    }
    ByteReader r(msg + 4, kMsgMoonbrLockSize - 4);
    const int32_t row = r.i32();
    // This read steps over the tag; without it the next read would store the gate as the lock
    // value.
    r.i32();  // the gate the page was opened for
    const int32_t value = r.i32();
    if (!RowInRange(row)) {
        NetMsg_Refuse("ProcMsg_MOONBRLOCK: row %d refused", row);
        return;
    }
    if (!NetMsg_CheckSenderOwnsRow(row, "ProcMsg_MOONBRLOCK")) return;
    // Stored as sent: ProcMsg_MOONBR compares the lock with 0, so any other value keeps it held.
    gMoonbridgeLock = value;
}
