// The console executor and ".kbd" scripts.
#include <cstdio>
#include <cstring>

#include "platform/sys/files.h"
#include "shell/bindings.h"
#include "shell/debug_log.h"
#include "shell/player_input.h"
#include "shell/str_helpers.h"

// Slots at or past gConArgc can hold text from earlier lines, so a handler must check the count
// before it reads an argument.
int32_t gConArgc = 0;
char gConArgv[kConsoleArgSlots][kConsoleArgBytes] = {};

namespace {

int s_execDepth = 0;
int s_execRuns = 0;  // scripts run since the outermost exec began

// Quotes only separate: bind w "+forward" gives three words, and a quoted phrase with blanks in it
// still splits.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '"'; }

// Splits `work` in place into at most kConsoleArgSlots tokens; returns the count. Tokens
// beyond the slots are ignored; *tooLong is set when a kept token has over 48 characters.
int Tokenize(char* work, char* tokens[kConsoleArgSlots], bool* tooLong) {
    int count = 0;
    *tooLong = false;
    char* p = work;
    while (*p && count < kConsoleArgSlots) {
        while (*p && IsSeparator(*p)) ++p;
        if (!*p) break;
        tokens[count++] = p;
        while (*p && !IsSeparator(*p)) ++p;
        // Ends the token in place; the token pointers are good only as long as the work buffer
        // lives.
        if (*p) *p++ = 0;
        if (std::strlen(tokens[count - 1]) > static_cast<size_t>(kConsoleArgMaxChars)) *tooLong = true;
    }
    return count;
}

void SetSlot(int slot, const char* token) {
    std::memset(gConArgv[slot], 0, kConsoleArgBytes);
    std::snprintf(gConArgv[slot], kConsoleArgBytes, "%s", token);
}

}  // namespace

const ConsoleCommand* Cmd_Find(const char* name) {
    for (const ConsoleCommand* row = gConsoleCommands; row->name[0]; ++row)
        if (std::strcmp(row->name, name) == 0) return row;
    return nullptr;
}

// Rewrites slot 0 and gConArgc as a real line would, but runs nothing. The out buffer needs
// kCmdNameBytes and is written only when the result is 1.
int Cmd_NameOf(const char* line, char* out) {
    char work[kConsoleLineBytes];
    std::snprintf(work, sizeof work, "%s", line ? line : "");
    char* tokens[kConsoleArgSlots];
    bool tooLong = false;
    if (Tokenize(work, tokens, &tooLong) == 0) return 0;
    SetSlot(0, tokens[0]);
    gConArgc = 1;
    const ConsoleCommand* command = Cmd_Find(gConArgv[0]);
    if (!command) return 0;
    std::snprintf(out, kCmdNameBytes, "%s", command->name);
    return 1;
}

void ConLex_Process(const char* line, int release) {
    char work[kConsoleLineBytes];
    std::snprintf(work, sizeof work, "%s", line ? line : "");
    char* tokens[kConsoleArgSlots];
    bool tooLong = false;
    int count = Tokenize(work, tokens, &tooLong);
    if (count == 0) return;
    if (tooLong) {
        // An over-long word would leave the arguments out of step with their count.
        DebugLog("ConLex_Process(): word over %d characters, line ignored", kConsoleArgMaxChars);
        return;
    }
    SetSlot(0, tokens[0]);
    gConArgc = 1;
    const ConsoleCommand* command = Cmd_Find(gConArgv[0]);
    if (!command) return;
    // A key-up for a command without a release handler ends here, with slot 0 and gConArgc already
    // rewritten.
    if (release && !command->release) return;
    for (int n = 1; n < count; ++n) {
        SetSlot(n, tokens[n]);
        ++gConArgc;
    }
    if (release)
        command->release();
    else
        command->press();
}

// The name may point into gConArgv, as Cmd_Exec passes slot 1, and the script's lines overwrite
// those slots; the copy in file keeps it usable.
void Console_ExecScript(const char* name) {
    char file[kConsoleArgBytes + 8];
    std::snprintf(file, sizeof file, "%s", name);
    Str_StripExtension(file);
    Str_DefaultExtension(file, ".kbd");
    // Depth 0 means an outermost call, so the run count starts afresh; nested calls share it.
    if (s_execDepth == 0) s_execRuns = 0;
    if (s_execDepth >= kExecMaxDepth) {
        DebugLog("exec %s: scripts nested over %d deep, not run", file, kExecMaxDepth);
        return;
    }
    // A script that execs others several times would run them exponentially often.
    if (s_execRuns >= kExecMaxScripts) {
        // The extra increment below moves the count past the limit, so the message is logged once
        // per outermost exec and further scripts are refused silently.
        if (s_execRuns == kExecMaxScripts) {
            DebugLog("exec %s: over %d scripts run from one exec, the rest not run", file, kExecMaxScripts);
            ++s_execRuns;
        }
        return;
    }
    FILE* f = plat::OpenFile(file, "rt");
    if (!f) return;
    // Counted only after a successful open, so missing scripts use up none of the allowance.
    ++s_execRuns;
    ++s_execDepth;
    char piece[kScriptPieceChars + 1];
    // A line longer than kScriptPieceChars arrives in pieces, each run as a command line of its
    // own.
    while (std::fgets(piece, sizeof piece, f)) {
        char line[kScriptPieceChars + 1];
        int n = 0;
        for (const char* p = piece; *p && *p != '#'; ++p) {
            if (*p == '\r' || *p == '\n') continue;
            line[n++] = *p == '\t' ? ' ' : *p;
        }
        line[n] = 0;
        if (n) ConLex_Process(line, 0);
    }
    --s_execDepth;
    std::fclose(f);
}
