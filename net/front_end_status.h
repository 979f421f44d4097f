// The multiplayer front end's status box and its two chat lists: the session chat of the
// players in a session and the chat of the lobby room. Lines reach them only while the front
// end runs (gFrontEndActive); the page draws them each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kStatusBoxLines = 5;
constexpr int kStatusLineBytes = 256;        // a status line holds at most 255 characters
constexpr int kStatusBoxFont = 37;
constexpr int kStatusBoxX = 50;
constexpr int kStatusBoxBottomY = 1004;      // the newest line; each older one 16 higher
constexpr int kStatusLinePitch = 16;

constexpr int kChatListFont = 34;
constexpr int kChatListWidth = 948;          // a wider line is split once
constexpr int kChatListX = 36;
constexpr int kChatListBottomY = 856;        // the newest line; each older one 18 higher
constexpr int kChatLinePitch = 18;
constexpr int kSessionChatShown = 12;        // lines the session chat list shows
constexpr int kLobbyChatShown = 17;          // lines the lobby chat list shows
constexpr int kChatListKeptLines = 300;      // the lists keep their newest lines only
constexpr char kChatContinuation[] = "      ";  // in front of the rest of a split line

// The status box, oldest line first; empty lines are not drawn.
extern char gStatusBoxLines[kStatusBoxLines][kStatusLineBytes];
// The chat lists, newest last, and their scroll offsets (0: the newest lines are shown).
extern std::vector<std::string> gSessionChatLines;
extern std::vector<std::string> gLobbyChatLines;
extern int32_t gSessionChatScroll;
extern int32_t gLobbyChatScroll;

enum class ChatList { Session, Lobby };

// Writes the line to the debug log and, while the front end runs, adds it at the bottom of the
// status box (cut to 255 characters; the oldest of the five lines goes) and refreshes the page.
// A null text does nothing.
void FrontEnd_AddStatusLine(const char* text);
// Empties all five lines.
void FrontEnd_ClearStatusBox();
// Draws the newest `count` (at most five) non-empty lines, white in the status font, the
// newest with its top at `bottomY` and each older one 16 above it.
void FrontEnd_DrawStatusBox(int x, int bottomY, int count);

// While the front end runs, adds a line to the session (lobby) chat list: a line wider than
// the list in the chat font is split once at the last character that fits, its rest added as
// a second line behind six blanks. Only the newest kChatListKeptLines stay. Null does nothing.
void FrontEnd_AddSessionChatLine(const char* text);
void FrontEnd_AddLobbyChatLine(const char* text);
void FrontEnd_ClearSessionChat();
void FrontEnd_ClearLobbyChat();
// Draws the list's newest lines (12 of the session chat, 17 of the lobby chat) from its scroll
// offset upward, white in the chat font, the newest at `bottomY` and each older one 18 higher.
void FrontEnd_DrawChatList(int x, int bottomY, ChatList which);

// Splits `text` once where its width in `font` passes `width`: the part that fits, then the
// rest behind kChatContinuation (the rest is not split again). A text that fits is one part.
std::vector<std::string> FrontEnd_SplitChatLine(const char* text, int font, int width);
