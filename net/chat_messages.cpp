/*
 * Carries a typed chat line from one player to the others: the sender packs the speaking hero's
 * row, the characters and a NUL, and the receiver reads the row back, checks its owner and logs
 * the line under the hero's name.
 */
#include "net/chat_messages.h"

#include <cstdio>
#include <cstring>

#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "shell/byte_io.h"
#include "shell/message_log.h"

void NetMsg_CHATMSG(int32_t param, int pcRow, const char* text) {
    if (!Net_HasPeers() || !text) return;
    if (pcRow != -1 && (pcRow < 0 || pcRow >= kPartySize)) return;
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kChatMsgMaxChars)) {
        char warning[96];
        std::snprintf(warning, sizeof warning, "ZORN4: CHAT NPCMESSAGESIZE EXCEEDED (%dBytes)",
                      static_cast<int>(length));
        NetMsg_Warn(warning);
        length = kChatMsgMaxChars;
    }
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_chatmsg, param);
    w.bytes(text, length);
    w.u8(0);
    // Row -1 becomes destination 0, the address of all other players; a party row is resolved to
    // its owner's id.
    const int32_t dest = pcRow == -1 ? 0 : gPCData[pcRow].owner;
    NetMsg_SendGuaranteed(dest, Z4sys_chatmsg, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_CHATMSG(const uint8_t* msg) {
    ByteReader r(msg + 4, 4);
    // A line is spoken only under a hero of its sender.
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_CHATMSG");
    if (row < 0 || Multi_GetPlayerIndex(gPCData[row].owner) < 0) return;
    const char* name = GetMonsterName(row);
    char line[sizeof gPCData[row].name + 2 + kChatMsgMaxChars + 1];
    std::snprintf(line, sizeof line, "%.*s: %.*s", static_cast<int>(sizeof gPCData[row].name), name ? name : "",
                  kChatMsgMaxChars, reinterpret_cast<const char*>(msg + 8));
    // A hero name of 10 characters takes 12 with the colon and space, which leaves 1,011
    // characters of text.
    line[kChatMsgMaxChars] = '\0';  // the line is cut to what a chat message carries
    ChatLog_Add(line);
}
