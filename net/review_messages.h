// The review message: a hero's machine and the controlling machine agree that the hero is in
// a modal screen (screen-mode byte 2) or back in the game (0).
#pragma once

#include <cstdint>

constexpr int32_t kMsgReviewSize = 12;

// Requests of the review message: 0 back in the game, 1 asks to enter a screen, 2 the
// answer that it may, 3 asks to leave it.
enum : int32_t { REVIEW_PLAY = 0, REVIEW_ENTER = 1, REVIEW_ENTERED = 2, REVIEW_LEAVE = 3 };

// Sets party row `row`'s local screen-mode byte to the request's low byte, then sends the
// request to player `dest`, or handles it at once when `dest` is this machine (or no
// network game runs). A party row outside 0..7 sends nothing.
void NetMsg_REVIEW(int32_t dest, int row, int32_t request);
// 0: byte 0; 1: byte 2, answered to the hero's owner with 2; 2: byte 2; 3: byte 0, answered
// to the owner with 0; any other request changes nothing.
void ProcMsg_REVIEW(const uint8_t* msg);
