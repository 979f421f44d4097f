// The event assembler: readable event scripts to event code and declarations.
#include <cstdlib>
#include <sstream>

#include "shell/byte_io.h"
#include "tools/kit/scene_files.h"

namespace kit {
namespace {

// Turns a readable script into event code in one pass over its lines, then fills in the jump
// targets. AssembleEvents appends each command to a ByteWriter as it is read and notes labels and
// event names as byte offsets from the start of the code. A jump may name a label further down, so
// its target is written as zero first and patched from the label map at the end. kCommands
// supplies names and operand counts, while IsJump and IsWaiting pick the commands that carry a
// trailing 32-bit code offset.
struct CmdInfo {
    const char* mnemonic;
    // Counts the 16-bit words after the header, without the trailing offset of a jump or waiting
    // command.
    int operands;
};

// Our names for the 113 commands, with the operand words each reads.
const CmdInfo kCommands[114] = {
    {"", -1},
    {"end", 0},          {"return", 0},       {"jmp", 0},           {"jifsw", 1},        {"open", 4},
    {"close", 4},        {"wait", 1},         {"setsw", 2},         {"flipsw", 1},       {"setswitch", 2},
    {"flipswitch", 1},   {"armtrig", 1},      {"disarmtrig", 1},    {"armarea", 1},      {"disarmarea", 1},
    {"enableswitch", 1}, {"disableswitch", 1}, {"putitem", 5},      {"nop19", 0},        {"nop20", 0},
    {"nop21", 0},        {"nop22", 0},        {"boon", 3},          {"nop24", 0},        {"nop25", 1},
    {"nop26", 0},        {"encounter", 9},    {"text", 2},          {"nop29", 0},        {"jifcarry", 1},
    {"nop31", 0},        {"nop32", 0},        {"xlate", 3},         {"xlate2", 3},       {"openpair", 5},
    {"closepair", 5},    {"wake", 4},         {"missiledown", 5},   {"pool", 6},         {"hazard", 6},
    {"objtwid", 4},      {"gospoke", 8},      {"jifpartyin", 1},    {"jifhand", 1},      {"damage", 2},
    {"nop46", 1},        {"stepmove", 7},     {"takeitem", 1},      {"takeitem2", 1},    {"jifslotfree", 1},
    {"jifslotholds", 2}, {"setslot", 8},      {"clearslot", 1},     {"missileat", 9},    {"runtrig", 1},
    {"setswnot", 2},     {"nop57", 3},        {"combo", 7},         {"teleport", 5},     {"jifin", 3},
    {"face", 2},         {"setswitchfrom", 2}, {"setswfrom", 2},    {"propanim", 2},     {"swapobj", 2},
    {"missileme", 5},    {"jifswitch", 1},    {"sound2d", 1},       {"nop69", 3},        {"nop70", 3},
    {"rerecord", 2},     {"setslotat", 8},    {"teleportc", 6},     {"nop74", 4},        {"missileat2", 9},
    {"spawn", 10},       {"navblock", 3},     {"missile", 10},      {"endgame", 1},      {"trade", 2},
    {"jifequip", 1},     {"moveprop", 5},     {"qflag", 3},         {"status2", 1},      {"jifmonster", 1},
    {"propwalk", 6},     {"nop87", 0},        {"showobj", 2},       {"pushaxis", 4},     {"light", 5},
    {"propcircle", 8},   {"stopwalk", 1},     {"vulnerable", 2},    {"moonbridge", 19},  {"areaheight", 3},
    {"anyoff", 8},       {"emit", 5},         {"chessmove", 3},     {"boneitem", 4},     {"chesssetup", 4},
    {"token", 6},        {"beam", 9},         {"bonebeam", 7},      {"encounters", 3},   {"cycle", 5},
    {"jifqflag", 2},     {"ignore", 3},       {"blastback", 7},     {"status", 2},       {"showslot", 2},
    {"partyport", 5},    {"openprop", 1},     {"sound", 2},
};

// These numbers are indices into kCommands and must stay in step with it. Each needs a @label as
// its last token, as in jifsw 5 @done.
bool IsJump(int cmd) {
    switch (cmd) {
        case 3: case 4: case 30: case 43: case 44: case 50: case 51: case 60: case 67: case 81: case 85: case 106:
            return true;
        default: return false;
    }
}
// Shares no number with IsJump; the assembler writes one trailing offset at most, either a jump
// target or the offset of the next command.
bool IsWaiting(int cmd) { return cmd == 5 || cmd == 6 || cmd == 7 || cmd == 35 || cmd == 36 || cmd == 47 || cmd == 105; }

int FindCommand(const std::string& mnemonic) {
    for (int i = 1; i <= 113; ++i)
        if (mnemonic == kCommands[i].mnemonic) return i;
    return -1;
}

// Base 0 lets strtol read decimal, hexadecimal and octal: 16, 0x10 and 020 all give 16. One
// leading p is dropped, so p3 gives 3. No digits or trailing characters fail and leave out
// untouched.
bool ParseWord(const std::string& token, int32_t* out) {
    const char* s = token.c_str();
    if (*s == 'p' || *s == 'P') ++s;
    char* end = nullptr;
    long v = std::strtol(s, &end, 0);
    if (end == s || *end) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

std::string EventMnemonic(int cmd) { return cmd >= 1 && cmd <= 113 ? kCommands[cmd].mnemonic : ""; }
int EventOperandCount(int cmd) { return cmd >= 1 && cmd <= 113 ? kCommands[cmd].operands : -1; }

EventAssembly AssembleEvents(const std::string& script) {
    EventAssembly out;
    ByteWriter w;
    struct Fixup {
        size_t at;
        std::string label;
        // Kept because number already stands at the last line when labels are resolved.
        int line;
    };
    std::vector<Fixup> fixups;
    std::istringstream lines(script);
    std::string line;
    int number = 0;
    // Returns a copy of the partly filled result: labels and decls may hold entries, but code is
    // assigned only after every target is resolved.
    auto fail = [&](const std::string& why) {
        out.error = "line " + std::to_string(number) + ": " + why;
        return out;
    };
    while (std::getline(lines, line)) {
        ++number;
        size_t comment = line.find(';');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream in(line);
        std::vector<std::string> tokens;
        for (std::string t; in >> t;) tokens.push_back(t);
        if (tokens.empty()) continue;
        const std::string& head = tokens[0];
        // A label stands alone on its line and adds no bytes, so it names the offset of whatever
        // follows. A repeated name keeps its last offset, for earlier jumps too.
        if (head.back() == ':' && tokens.size() == 1) {
            out.labels[head.substr(0, head.size() - 1)] = static_cast<int32_t>(w.size());
            continue;
        }
        if (head == "event") {
            if (tokens.size() != 2) return fail("event wants one name");
            out.decls.push_back({tokens[1], static_cast<int32_t>(w.size()), 0, 0});
            continue;
        }
        if (head == "i16" || head == "i32") {
            int32_t v;
            if (tokens.size() != 2 || !ParseWord(tokens[1], &v)) return fail("bad value");
            if (head == "i16") w.i16(static_cast<int16_t>(v)); else w.i32(v);
            continue;
        }
        int cmd;
        size_t first = 1;
        bool raw = head == "cmd";
        // The cmd form skips the operand count, label and waiting rules. A wait can be spelled cmd
        // 0x8007 30, but its trailing offset must then follow as an i32 line.
        if (raw) {
            int32_t v;
            if (tokens.size() < 2 || !ParseWord(tokens[1], &v)) return fail("cmd wants a number");
            cmd = v;
            first = 2;
        } else {
            cmd = FindCommand(head);
            if (cmd < 0) return fail("unknown mnemonic " + head);
        }
        std::string target;
        if (!raw && IsJump(cmd)) {
            if (tokens.size() < 2 || tokens.back()[0] != '@') return fail(head + " wants a @label");
            target = tokens.back().substr(1);
            // Removed so that the loop below neither parses the label as a number nor counts it as
            // an operand.
            tokens.pop_back();
        }
        std::vector<int32_t> words;
        for (size_t i = first; i < tokens.size(); ++i) {
            int32_t v;
            if (!ParseWord(tokens[i], &v)) return fail("bad operand " + tokens[i]);
            words.push_back(v);
        }
        // raw is tested first because its number may lie outside kCommands.
        if (!raw && static_cast<int>(words.size()) != kCommands[cmd].operands)
            return fail(head + " takes " + std::to_string(kCommands[cmd].operands) + " operand words");
        bool waiting = !raw && IsWaiting(cmd);
        w.u16(static_cast<uint16_t>(cmd | (waiting ? 0x8000 : 0)));
        w.i16(static_cast<int16_t>(words.size()));
        for (int32_t v : words) w.i16(static_cast<int16_t>(v));
        if (!target.empty()) {
            fixups.push_back({w.size(), target, number});
            w.i32(0);
        } else if (waiting) {
            // Points just past these four bytes, at the next command. For wait 30 at offset 0, the
            // command, count and operand take 6 bytes, so the stored offset is 10.
            w.i32(static_cast<int32_t>(w.size() + 4));
        }
    }
    for (const Fixup& f : fixups) {
        auto it = out.labels.find(f.label);
        if (it == out.labels.end()) {
            out.error = "line " + std::to_string(f.line) + ": no label " + f.label;
            return out;
        }
        w.patchU32(f.at, static_cast<uint32_t>(it->second));
    }
    out.code = w.data();
    return out;
}

}  // namespace kit
