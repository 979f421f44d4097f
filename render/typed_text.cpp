/*
 * Turns key presses and character messages into a queue of single-byte characters for text entry.
 * A key-down is translated through gTypedChars and, if printable, remembered, so that the
 * character message repeating it is dropped; messages without such a key-down are queued
 * themselves. Readers take characters from the front, oldest first. Both key tables are built at
 * compile time and copied into changeable globals during static initialisation.
 */
#include "render/typed_text.h"

#include <cstring>

#include "platform/input/input.h"
#include "shell/entry.h"
#include "shell/input_devices.h"

namespace {

constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D, kVkShift = 0x10;
constexpr int kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr int kVkPrior = 0x21, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E;

// The US layout's punctuation keys and their characters without and with Shift.
constexpr uint8_t kPunctKeys[11] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
// Both strings run parallel to kPunctKeys: entry 6, key 0xC0, gives ` alone and ~ with Shift.
constexpr char kPunctPlain[] = ";=,-./`[\\]'";
constexpr char kPunctShift[] = ":+<_>?~{|}\"";
constexpr char kDigitShift[] = ")!@#$%^&*(";

// In `chars` the second index is 0 without and 1 with Shift, and a 0 entry means the key types
// nothing. `poll` marks the keys Input_PollKeys asks about; Tab, for one, is polled but types
// nothing.
struct TypedTables {
    uint8_t chars[256][2] = {};
    uint8_t poll[256] = {};
    constexpr TypedTables() {
        const int controls[4] = {kVkBack, kVkClear, kVkReturn, kVkEscape};
        for (int vk : controls) chars[vk][0] = chars[vk][1] = static_cast<uint8_t>(vk);
        chars[kVkSpace][0] = chars[kVkSpace][1] = ' ';
        for (int d = 0; d < 10; ++d) {
            chars['0' + d][0] = static_cast<uint8_t>('0' + d);
            chars['0' + d][1] = static_cast<uint8_t>(kDigitShift[d]);
        }
        for (int l = 0; l < 26; ++l) {
            chars['A' + l][0] = static_cast<uint8_t>('a' + l);
            chars['A' + l][1] = static_cast<uint8_t>('A' + l);
        }
        for (int i = 0; i < 11; ++i) {
            chars[kPunctKeys[i]][0] = static_cast<uint8_t>(kPunctPlain[i]);
            chars[kPunctKeys[i]][1] = static_cast<uint8_t>(kPunctShift[i]);
            poll[kPunctKeys[i]] = 1;
        }
        const int singles[] = {kVkBack, kVkTab,    kVkReturn, kVkShift,  kVkControl,
                               kVkMenu, kVkEscape, kVkSpace,  kVkInsert, kVkDelete};
        for (int vk : singles) poll[vk] = 1;
        for (int vk = kVkPrior; vk <= kVkDown; ++vk) poll[vk] = 1;  // page keys, End, Home, arrows
        for (int vk = '0'; vk <= '9'; ++vk) poll[vk] = 1;
        for (int vk = 'A'; vk <= 'Z'; ++vk) poll[vk] = 1;
        for (int vk = 0x60; vk <= 0x6F; ++vk) poll[vk] = 1;  // numeric pad
        for (int vk = 0x70; vk <= 0x87; ++vk) poll[vk] = 1;  // F1..F24
        for (int vk = 0xA0; vk <= 0xA5; ++vk) poll[vk] = 1;  // left and right Shift, Ctrl, Alt
    }
};
constexpr TypedTables kTables;

}  // namespace

uint8_t gTypedChars[256][2] = {};
uint8_t gPollKeys[256] = {};
uint8_t gTypedQueue[kTypedQueueBytes] = {};
int32_t gTypedCount = 0;

namespace {
// The character table starts as the US layout; the language keys may change entries.
struct TypedCharsInit {
    TypedCharsInit() {
        std::memcpy(gTypedChars, kTables.chars, sizeof gTypedChars);
        std::memcpy(gPollKeys, kTables.poll, sizeof gPollKeys);
    }
} sTypedCharsInit;
static_assert(sizeof kTables.chars == sizeof gTypedChars);
}  // namespace

namespace {

// The printable character the last key-down queued, which the platform's character
// message for the same key repeats; 0 when none is expected.
int s_keyDownEcho = 0;

// When the last slot is filled the count stays one below the size, so at most kTypedQueueBytes - 1
// characters can be read. Further ones overwrite that last slot and are lost.
void Append(uint8_t c) {
    gTypedQueue[gTypedCount] = c;
    if (++gTypedCount >= kTypedQueueBytes) gTypedCount = kTypedQueueBytes - 1;
}

}  // namespace

void Input_QueueTypedChar(int virtualKey) {
    // Cleared first, so a key that types nothing cannot leave an older echo behind to swallow an
    // unrelated message.
    s_keyDownEcho = 0;
    if (virtualKey < 0 || virtualKey > 255) return;
    bool shift = plat::GetAsyncKeyState(kVkShift) != 0;
    bool useShift = shift;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        bool caps = plat::GetAsyncKeyState(kVkCapital) != 0;
        // Caps Lock counts for letters only and cancels Shift: with both reported, the A key gives
        // 'a', while the 2 key with Shift gives '@' either way.
        useShift = shift != caps;
    }
    uint8_t c = gTypedChars[virtualKey][useShift ? 1 : 0];
    if (c == 0) return;
    Append(c);
    if (c >= 32 && c <= 126) s_keyDownEcho = c;
}

void Input_QueueCharMessage(int character) {
    const int echo = s_keyDownEcho;
    // An echo is good for one message. After the A key queues 'a', the first message 97 is dropped
    // and a second one without a new key-down is queued.
    s_keyDownEcho = 0;
    if (character == echo && echo != 0) return;
    const bool control = character == 8 || character == 12 || character == 13 || character == 27;
    if (!control && (character < 32 || character > 126)) return;
    Append(static_cast<uint8_t>(character));
}

int Input_HasTypedChar() { return gTypedCount > 0 ? 1 : 0; }

int Input_PopTypedChar() {
    if (gTypedCount <= 0) return 0;
    int c = gTypedQueue[0];
    --gTypedCount;
    // The count is already lowered, so exactly the remaining characters move down; an empty queue
    // returned 0 above.
    std::memmove(gTypedQueue, gTypedQueue + 1, static_cast<size_t>(gTypedCount));
    return c;
}

void Input_ClearTypedChars(int mode) {
    gTypedCount = 0;
    s_keyDownEcho = 0;
    gTextEntryMode = mode;
}

void Input_PollKeys() {
    // The returned states are dropped; the calls are made only for their effect on the key state.
    for (int vk = 0; vk < 256; ++vk)
        if (gPollKeys[vk]) plat::GetAsyncKeyState(vk);
    DI_FlushKeyboard();
}
