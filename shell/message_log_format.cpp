// Formatting a dialog line into log lines or speech-box lines: colour codes, '~' marks,
// word wrap in GUI font 35 and the run tables of each wrapped line.
#include <cstring>
#include <string>

#include "render/gui_text.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/message_log.h"
#include "shell/speech_box.h"
#include "shell/status_message.h"

namespace {

constexpr char kMark = '~';

// The text without its control characters and marks, and the colour of each character.
struct Plain {
    std::string chars;
    std::string colours;
};

Plain ControlPass(const char* text) {
    Plain out;
    uint8_t colour = kDialogStartColour;
    const bool dropMarked = gLanguage == 'R';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == kMark) {
            if (dropMarked) {
                // Everything up to and including the closing mark goes.
                ++p;
                while (*p && *p != kMark) ++p;
                if (!*p) break;
            }
            continue;
        }
        if (*p < 32) {
            colour = *p;
            continue;
        }
        out.chars.push_back(static_cast<char>(*p));
        out.colours.push_back(static_cast<char>(colour));
    }
    return out;
}

struct Span {
    int start, length;
};

// The next wrapped line from `pos` (blanks at the start of a line skipped); false at the end.
bool NextLine(const std::string& chars, int width, int* pos, Span* line) {
    const int n = static_cast<int>(chars.size());
    while (*pos < n && chars[static_cast<size_t>(*pos)] == ' ') ++*pos;
    if (*pos >= n) return false;
    int length = GUIText_WordBreak(kDialogFont, chars.c_str() + *pos, width);
    // A first character wider than the whole line still makes a line of its own.
    if (length < 1) length = 1;
    *line = Span{*pos, length};
    *pos += length;
    return true;
}

void FormatLog(const Plain& plain) {
    int pos = 0;
    Span line{};
    bool any = false;
    while (NextLine(plain.chars, kLogWrapWidth, &pos, &line)) {
        uint8_t runs[kRunTableBytes];
        RunTable_Build(reinterpret_cast<const uint8_t*>(plain.colours.data()) + line.start, line.length, runs);
        MsgLog_Add(plain.chars.substr(static_cast<size_t>(line.start), static_cast<size_t>(line.length)).c_str(), runs);
        any = true;
    }
    if (any) {
        const uint8_t none[1] = {0};
        MsgLog_Add("", none);
    }
}

void FormatSpeechBox(const Plain& plain) {
    SpeechBlock& block = gSpeechBlocks[kSpeechBoxBlock];
    int pos = 0, written = 0;
    Span line{};
    while (NextLine(plain.chars, kSpeechWrapWidth, &pos, &line)) {
        if (written == kSpeechBlockLines) {
            ShowStatusMessage("FORMAT#1 MESSAGE MAX_DIALOG_LINES EXCEEDED", 1);
            break;
        }
        // A block line holds 255 characters; a longer wrapped line is cut there.
        const int n = line.length < kDialogLineBytes - 1 ? line.length : kDialogLineBytes - 1;
        std::memcpy(block.text[written], plain.chars.data() + line.start, static_cast<size_t>(n));
        block.text[written][n] = '\0';
        RunTable_Build(reinterpret_cast<const uint8_t*>(plain.colours.data()) + line.start, n, block.runs[written]);
        ++written;
    }
    if (written < kSpeechBlockLines) {
        block.text[written][0] = '\0';
        block.runs[written][0] = 0;
    }
}

}  // namespace

void RunTable_Build(const uint8_t* colours, int count, uint8_t runs[kRunTableBytes]) {
    int pairs = 0;
    for (int i = 0; i < count;) {
        const uint8_t colour = colours[i];
        int n = 1;
        if (pairs == kRunTablePairs - 1) {
            n = count - i;  // the last pair takes the rest of the line
        } else {
            while (i + n < count && colours[i + n] == colour && n < kRunMaxLength) ++n;
        }
        if (n > kRunMaxLength) n = kRunMaxLength;
        runs[2 * pairs] = colour;
        runs[2 * pairs + 1] = static_cast<uint8_t>(n);
        ++pairs;
        i += n;
        if (pairs == kRunTablePairs) break;
    }
    runs[2 * pairs] = 0;
}

void Dialog_FormatMessage(const char* text, int kind, int speaker) {
    (void)speaker;  // the owner's name would title the line; titles are not shown
    if (!text || !*text) return;
    const Plain plain = ControlPass(text);
    if (kind == DIALOG_SPEECH_BOX)
        FormatSpeechBox(plain);
    else
        FormatLog(plain);
}
