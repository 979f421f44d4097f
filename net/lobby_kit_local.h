// The lobby kit's inner parts: the HTTP call and the reading of answers (net/lobby_kit_http.cpp),
// shared by the peer, reporting and query files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_post.h"

using LobbyAnswer = std::vector<std::vector<std::string>>;  // lines of decoded fields

// An HTTP connection to the service (one per peer object, report or call).
struct LobbyHttp {
    plat::HttpPost post;
    std::string op;          // the current call's
    int32_t lastCallMs = 0;  // time in flight of the last call that was answered
    bool Usable() const { return post.Usable(); }
    bool Busy() const { return post.Busy(); }
};

// Posts `body` to "<endpoint>/lobby/<op>" within `timeoutMs` and reads the answer into its
// lines. False (with one logged line naming the op) when the service does not answer in
// time, answers other than 200, sends more than the size limit or line count, or when the
// status line is missing or malformed; a malformed later line is left out (logged).
bool LobbyHttp_Call(LobbyHttp* http, const char* op, const std::string& body, int32_t timeoutMs, LobbyAnswer* answer);

// The same call without blocking: the start sends it (false when the handle is busy or the
// call cannot start); each poll moves it on and answers 0 while under way, 1 with the answer
// read, -1 when it failed (logged as above). Its limit runs while the caller polls
// (plat::HttpPost::Poll): a call whose answer came, or whose connection was still opening,
// while the caller was busy elsewhere is read or moved on by the next polls, and it fails for
// time only when polls over its whole limit find no answer.
bool LobbyHttp_Start(LobbyHttp* http, const char* op, const std::string& body, int32_t timeoutMs);
int32_t LobbyHttp_Poll(LobbyHttp* http, LobbyAnswer* answer);

// Reads an answer's text into its lines (the same checks and log lines as a call's answer).
bool LobbyAnswer_Read(std::string_view text, const char* op, LobbyAnswer* answer);

// Checks on the fields of answers: a nick, a text of at most `maxBytes` (no control bytes),
// a dotted IPv4 address, a number within [lo, hi].
bool LobbyField_Nick(const std::string& nick);
bool LobbyField_Text(const std::string& text, size_t maxBytes);
bool LobbyField_Address(const std::string& address);
bool LobbyField_Number(const std::string& text, int64_t lo, int64_t hi, int32_t* out);
// Logs one dropped answer line of `op` (the line itself is not logged).
void LobbyKit_LogDropped(const char* op, const char* why);
