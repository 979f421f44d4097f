// The chat line of the world: a line typed by a hero's player reaches the other players' chat
// logs.
#pragma once

#include <cstdint>

constexpr int32_t kChatMsgMaxChars = 1023;  // characters a chat message carries

// With at least 2 players: sends `text` (cut to 1,023 characters after a warning) for the
// hero of party row `param` to the owner of party row `pcRow`, or to every player for -1.
void NetMsg_CHATMSG(int32_t param, int pcRow, const char* text);
// When the owner of the party row the parameter names is in the player table: adds
// "<hero name>: <text>" to the chat log.
void ProcMsg_CHATMSG(const uint8_t* msg);
