// The multiplayer front end's text entry: the modal editor of its texts (player name, port,
// password, host address, chat lines), the file "playername.txt" that remembers the player
// name, the rule that makes a session name, and the two chat entries. The connection page's
// AskPlayerName, EditPort, EditPassword and EditAddress live here too.
#pragma once

#include <cstdint>

class CNetworkConnectionPage;

constexpr char kPlayerNameFile[] = "playername.txt";
constexpr char kDefaultSessionPassword[] = "qerb";  // unless VORNAK_SESSION_PASSWORD says otherwise

// Longest typed texts.
constexpr int kPlayerNameMaxChars = 19;
constexpr int kPortMaxChars = 6;
constexpr int kPasswordMaxChars = 12;
constexpr int kAddressMaxChars = 30;
constexpr int kChatEntryMaxChars = 95;

constexpr int kTextEntryFont = 34;
constexpr int kCaretBlinkMs = 200;

// What one typed character did to the text.
enum class TypedResult { Editing, Accepted, Cancelled };

// Applies one typed character: 8 removes the last character, 12 empties the text, 13 accepts,
// 27 cancels; any other nonzero character is appended while the text is narrower than
// width - 20 in `font` and shorter than `maxLength` (and its buffer of kFrontEndTextBytes).
TypedResult FrontEnd_TypeChar(char* text, int character, int font, int width, int maxLength);

// The modal text entry over the connection page drawn in `pageState`: `text` (a buffer of
// kFrontEndTextBytes) is edited at x + dx, y + dy in `font` with a blinking "_" behind it until
// Enter, a click on the page (both keep the text) or Escape (which puts the text back as it
// was and returns false). With `pollMessages` the session's messages are handled meanwhile;
// the lobby is polled and the session list kept up as in the front end's loop. Also ends when
// the program is asked to close.
bool FrontEnd_EditText(CNetworkConnectionPage* page, char* text, int font, int x, int y, int width, int dx, int dy,
                       int maxLength, bool pollMessages, int pageState);

// The session name (a buffer of kFrontEndTextBytes): text 5588 filled with the player name,
// cut so that the whole fits, then a blank and the version string.
void FrontEnd_MakeSessionName(char* sessionName, const char* playerName);

// The session password an empty entry gives: VORNAK_SESSION_PASSWORD, else "qerb".
const char* FrontEnd_DefaultPassword();

// True when `text` is a whole number (digits, then nothing but blanks) from 1 to 65535; its
// value goes to *port.
bool FrontEnd_ReadPort(const char* text, int32_t* port);

// The lobby chat entry: only while the lobby connection stands (the lobby sends to its room
// only from inside it). A typed line goes to the room as "<player name>> <text>", split once
// as the chat lists split.
void FrontEnd_LobbyChatEntry(CNetworkConnectionPage* page);
// The session chat entry: a typed line goes to every player of the session as the local
// player's chat line (Z4sys_netchat).
void FrontEnd_SessionChatEntry(CNetworkConnectionPage* page);
