// The NPC script assembler: readable NPC scripts to NPC byte code.
//
// One statement a line: its name and operands; "name:" alone on a line is a label and
// ";" starts a comment. Operands: numbers for bytes, words, text and keyword indices;
// "@label" for a code address (any word operand may be one); a value is a number (a
// constant) or a term, "name" or "name:a:b" (the term's words); "eq ne lt gt" compare.
// Conditions (if, ifnot, keyword) end with the "@label" of their else part: the GOTO
// taken when the condition fails. "ask q r1 .. rn" takes the question and the reply texts,
// "onreply @a .." the branches, "onexpr term @default @a .." its term, default and
// branches. "byte n" and "word n" put raw bytes, "op n" a bare opcode.
#include <cstdlib>
#include <sstream>

#include "shell/byte_io.h"
#include "tools/kit/npc_files.h"

namespace kit {
namespace {

// Shared by both tables. Each letter of a statement's format stands for one operand token, in the
// order it is written out, so "TCV" takes three tokens. A term's format holds only W, and its
// length is the number of ":" parts that must follow the name.
struct StmtInfo {
    const char* name;
    const char* format;  // B byte, W word, V value, T term, C comparison; "*" special
};

// The position in this table picks the opcode from kOpcodes. A separate list is needed because
// opcode numbers have gaps: "end" is 1 and "if" is 3. A "*" entry needs its own branch in Line,
// ahead of the format loop, which writes nothing for that letter.
const StmtInfo kStatements[] = {
    {"end", ""},           {"if", "TCV"},         {"ifnot", "TCV"},      {"goto", "W"},
    {"say", "W"},          {"ask", "*"},          {"onreply", "*"},      {"setflag", "WV"},
    {"giveitem", "W"},     {"takeitem", "W"},     {"givegold", "W"},     {"takegold", "W"},
    {"nop16", "WW"},       {"nop19", "W"},        {"attack", ""},        {"byeall", ""},
    {"nop22", ""},         {"nop23", "W"},        {"onact", "BW"},       {"nop25", "WWW"},
    {"setpflag", "WW"},    {"setswitch", "WWW"},  {"modify", "WWV"},     {"setwhoflag", "WWW"},
    {"attitude", "V"},     {"whoattitude", "WV"}, {"keyword", "W"},      {"wait", "W"},
    {"leave", "W"},        {"setpartnerflag", "WW"}, {"cancelwait", "W"}, {"walktonav", "WV"},
    {"setmode", "W"},      {"peaceful", "W"},     {"noreply", "W"},      {"pacify", ""},
    {"useslot", "W"},      {"fight", ""},         {"target", "WW"},      {"onexpr", "*"},
    {"addflag", "WV"},     {"subflag", "WV"},     {"handover", "W"},     {"watchfoes", "W"},
    {"clearlines", "W"},   {"die", ""},           {"setnpcflag", "WWW"}, {"setpartynpcflag", "WWW"},
    {"setqflag", "WWV"},   {"addqflag", "WWV"},   {"subqflag", "WWV"},   {"allowtrade", "W"},
    {"trade", ""},         {"wantitem", "WW"},    {"greetradius", "W"},  {"leaveradius", "W"},
    {"dismiss", ""},       {"setallpflag", "WW"}, {"setqpflag", "WWWW"}, {"takepartyitem", "WW"},
    {"experience", "WV"},  {"eval", "WV"},        {"vulnerable", "W"},   {"takepartygold", "W"},
    {"setscriptbit", "WW"}, {"talkmode", "W"},    {"nop73", "WVV"},      {"nop74", "WVV"},
    {"nop75", "WWW"},      {"propanim", "WWW"},   {"sayplain", "W"},     {"text", "W"},
    {"addtext", "W"},      {"saytext", "W"},      {"addlexiop", "W"},    {"lexiopoff", "WW"},
    {"lexiopclear", ""},   {"lexiopon", "W"},     {"addtrainop", "WWW"}, {"removetrainop", "W"},
    {"cleartrainops", ""}, {"train", ""},         {"follow", "W"},       {"face", "W"},
    {"greet", ""},         {"teachkeyword", "WWW"}, {"flag4", "W"},      {"stateanim", "W"},
    {"hint", "W"},         {"clearlog", ""},      {"asknow", "*"},       {"startwtimer", "WW"},
    {"npcglobalflags", "WW"}, {"addglobalflag", "WW"}, {"subglobalflag", "WW"}, {"questlog", "W"},
    {"maptag", "WW"},      {"flag2", "W"},        {"setbflag", "WW"},    {"equip", "WW"},
    {"teleport", "VVVVW"}, {"missile", "VVV"},    {"sound", "V"},        {"walkto", "VVVV"},
    {"tint", "W"},         {"dropitem", "V"},     {"setheading", "V"},   {"settimer", "WV"},
    {"setcflag", "WV"},    {"addcflag", "WV"},    {"subcflag", "WV"},    {"setclass", "VW"},
    {"offerclass", "VW"},  {"show", "W"},         {"sayitemgiven", "W"}, {"textmsg", "WW"},
    {"heraldry", "W"},     {"notalkpose", "W"},
};
// Opcodes of kStatements, in the same order.
const uint8_t kOpcodes[] = {
    1,   3,   4,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  19,  20,  21,  22,  23,  24,  25,
    26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,
    47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,
    67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,
    87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106,
    107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124,
};
// Opcodes are single bytes, so sizeof is their count. This checks the lengths only: an entry
// inserted at different places in the two tables still compiles and shifts the opcodes between
// them.
static_assert(sizeof kOpcodes == sizeof kStatements / sizeof kStatements[0]);

// Terms 0..56 with their operand words.
const StmtInfo kTerms[] = {
    {"flag", "W"},       {"random", "W"},      {"sex", "W"},          {"race", "W"},         {"class", "W"},
    {"kind", "W"},       {"life", "W"},        {"fate", "W"},         {"nop8", "WW"},        {"pflag", "W"},
    {"switch", "WW"},    {"hasitem", "W"},     {"lacksitem", "W"},    {"gold", "W"},         {"actarg", ""},
    {"goldarg", ""},     {"pcflag", "WW"},     {"level", ""},         {"attitude", "W"},     {"atdest", "W"},
    {"partneralive", "W"}, {"mode", ""},       {"targetkind", ""},    {"targetispc", ""},    {"targetdist", ""},
    {"wounds", "W"},     {"hitpoints", "W"},   {"maxhitpoints", "W"}, {"inreach", "W"},      {"noreply", ""},
    {"store", "W"},      {"partyhasitem", "W"}, {"npcflag", "WW"},    {"qflag", "WW"},       {"partyqflag", "WW"},
    {"trait", "WW"},     {"scriptbit", "W"},   {"nop37", "WW"},       {"nop38", "WW"},       {"nop39", "W"},
    {"pcbusy", "W"},     {"followspc", ""},    {"pathdist", "W"},     {"wtimer", "W"},       {"globalflag", "W"},
    {"variant", ""},     {"partyinpiece", "W"}, {"pcdist", ""},       {"timer", "W"},        {"cflag", "W"},
    {"classoffer", "W"}, {"classfree", "WWW"}, {"bflag", "W"},        {"permute", "W"},      {"shift", "WW"},
    {"digitdiff", "WW"}, {"digit", "WW"},
};
// A term's position here is the byte written for it, so new terms can only go at the end without
// renumbering the others. The loop in Term runs to the same 57.
static_assert(sizeof kTerms / sizeof kTerms[0] == 57);

// Base 0 lets strtol take decimal, 0x hex and leading-zero octal, so "010" is 8. The whole token
// must be used up: "12x" and the empty string both fail, and *out is then left untouched.
bool ParseNumber(const std::string& token, int32_t* out) {
    const char* s = token.c_str();
    char* end = nullptr;
    long v = std::strtol(s, &end, 0);
    if (end == s || *end) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// An empty part in the middle is kept, but getline yields none after a trailing separator: "flag:"
// gives one part, "switch::1" gives three, and an empty string gives none.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// Works in one pass: Line appends bytes to w_ as it reads, noting label addresses and the places
// that refer to them, and Run fills in those places once every label is known. State is not reset
// between runs, so an object serves for one script.
class Assembler {
public:
    NpcAssembly Run(const std::string& script) {
        std::istringstream lines(script);
        std::string line;
        while (std::getline(lines, line) && out_.error.empty()) {
            // Counted before blank and comment lines are dropped, so error messages give the line
            // as an editor shows it, starting from 1.
            ++number_;
            const size_t comment = line.find(';');
            if (comment != std::string::npos) line.erase(comment);
            std::istringstream in(line);
            std::vector<std::string> tokens;
            for (std::string t; in >> t;) tokens.push_back(t);
            if (!tokens.empty()) Line(tokens);
        }
        // Only now can labels be looked up, since a jump may go forward to a label further down.
        // After an error in the reading pass nothing is patched.
        for (const Fixup& f : fixups_) {
            if (!out_.error.empty()) break;
            auto it = out_.labels.find(f.label);
            if (it == out_.labels.end()) {
                out_.error = "line " + std::to_string(f.line) + ": no label " + f.label;
                break;
            }
            // Low byte first, over the zero word that Word left there: a label at 300 (0x012C) is
            // stored as 2C 01. Only the low 16 bits of the address are kept.
            w_.data().at(f.at) = static_cast<uint8_t>(it->second);
            w_.data().at(f.at + 1) = static_cast<uint8_t>(it->second >> 8);
        }
        // Filled in even when error is set, with whatever was written up to then, so error has to
        // be looked at before the code is used.
        out_.code = w_.data();
        return out_;
    }

private:
    // `at` is the offset of the word's low byte in the code. The line is kept here because number_
    // already stands at the script's last line when a missing label is found.
    struct Fixup {
        size_t at;
        std::string label;
        int line;
    };

    // Keeps the first error only. The caller carries on with its current line, so later complaints
    // about that line must not replace the cause; Run stops before the next one.
    void Fail(const std::string& why) {
        if (out_.error.empty()) out_.error = "line " + std::to_string(number_) + ": " + why;
    }

    // A label reference still takes up its two bytes at once, so the addresses of everything after
    // it are right before the label is known. Numbers are cut to 16 bits: -1 and 65535 both give
    // FF FF.
    void Word(const std::string& token) {
        if (!token.empty() && token[0] == '@') {
            fixups_.push_back({w_.size(), token.substr(1), number_});
            w_.i16(0);
            return;
        }
        int32_t v;
        if (!ParseNumber(token, &v)) return Fail("bad word " + token);
        w_.i16(static_cast<int16_t>(v));
    }

    // Writes the term's number, then its words. "partneralive:-1" splits into two parts, matches
    // entry 20 and gives 14 FF FF in hex. The words go through Word, so they may be labels too.
    void Term(const std::string& token) {
        const std::vector<std::string> parts = Split(token, ':');
        int kind = -1;
        for (int i = 0; i < 57; ++i)
            if (!parts.empty() && parts[0] == kTerms[i].name) kind = i;
        if (kind < 0) return Fail("unknown term " + token);
        const size_t words = std::string(kTerms[kind].format).size();
        if (parts.size() != words + 1) return Fail("term " + parts[0] + " takes " + std::to_string(words) + " words");
        w_.u8(static_cast<uint8_t>(kind));
        for (size_t i = 1; i < parts.size(); ++i) Word(parts[i]);
    }

    // A leading type byte tells the two forms apart: 0 before a constant word, 1 before a term.
    // "50" gives 0 50 0, and "flag:0" gives 1 0 0 0.
    void Value(const std::string& token) {
        int32_t v;
        if (ParseNumber(token, &v)) {
            w_.u8(0);
            w_.i16(static_cast<int16_t>(v));
        } else if (token.rfind("dt:", 0) == 0 && ParseNumber(token.substr(3), &v)) {
            w_.u8(static_cast<uint8_t>(v));  // a datatype of its own, for damaged scripts
        } else {
            w_.u8(1);
            Term(token);
        }
    }

    // The position in kNames is the code written, so "eq" is 0 and "gt" is 3. A plain number is
    // also accepted and written as it is, even outside 0..3.
    void Compare(const std::string& token) {
        static const char* const kNames[] = {"eq", "ne", "lt", "gt"};
        for (int i = 0; i < 4; ++i)
            if (token == kNames[i]) return w_.u8(static_cast<uint8_t>(i));
        int32_t v;
        if (!ParseNumber(token, &v)) return Fail("bad comparison " + token);
        w_.u8(static_cast<uint8_t>(v));
    }

    void Byte(const std::string& token) {
        int32_t v;
        if (!ParseNumber(token, &v)) return Fail("bad byte " + token);
        w_.u8(static_cast<uint8_t>(v));
    }

    // 7 is the opcode of "goto" in kOpcodes, so the else part is an ordinary jump placed right
    // behind the test. A numeric address is refused here, though "goto" itself takes one.
    void Goto(const std::string& label) {
        if (label.empty() || label[0] != '@') return Fail("a condition ends with its @label");
        w_.u8(7);
        Word(label);
    }

    void Line(std::vector<std::string> tokens) {
        const std::string head = tokens[0];
        if (head.back() == ':' && tokens.size() == 1) {
            // The label's address is the offset of the next byte to be written. A name used twice
            // keeps the later address, for references above it as well. This test comes before the
            // statement lookup, so "say:" is a label.
            out_.labels[head.substr(0, head.size() - 1)] = static_cast<int32_t>(w_.size());
            return;
        }
        const std::vector<std::string> args(tokens.begin() + 1, tokens.end());
        if (head == "byte" || head == "op") {
            for (const std::string& a : args) Byte(a);
            return;
        }
        if (head == "word") {
            for (const std::string& a : args) Word(a);
            return;
        }
        int index = -1;
        for (size_t i = 0; i < sizeof kOpcodes; ++i)
            if (head == kStatements[i].name) index = static_cast<int>(i);
        if (index < 0) return Fail("unknown statement " + head);
        const uint8_t op = kOpcodes[index];
        // Written before the operands are checked, so a statement that fails leaves at least its
        // opcode in the code.
        w_.u8(op);
        if (op == 9 || op == 97) {
            if (args.empty()) return Fail("ask wants a question");
            // The count covers the replies, not the question: "ask 1 2 3 4" gives 9, 3 and then
            // the four words, ten bytes in all.
            Byte(std::to_string(args.size() - 1));
            for (const std::string& a : args) Word(a);
            return;
        }
        if (op == 10) {
            Byte(std::to_string(args.size()));
            for (const std::string& a : args) Word(a);
            return;
        }
        if (op == 45) {
            if (args.size() < 2) return Fail("onexpr wants a term and a default");
            // Counts the branches alone, leaving out the term and the default. The default follows
            // the term as a full goto, while the branches after it are bare addresses.
            Byte(std::to_string(args.size() - 2));
            Term(args[0]);
            Goto(args[1]);
            for (size_t i = 2; i < args.size(); ++i) Word(args[i]);
            return;
        }
        // The opcodes of "if", "ifnot" and "keyword". Their formats leave out the closing @label,
        // hence the one extra operand. "if flag:0 eq 1 @newquest" becomes 3, then 0 0 0 (term), 0
        // (eq), 0 1 0 (value), and 7 with the address: 11 bytes.
        const bool condition = op == 3 || op == 4 || op == 32;
        const std::string format = kStatements[index].format;
        if (args.size() != format.size() + (condition ? 1 : 0))
            return Fail(head + " takes " + std::to_string(format.size()) + " operands");
        for (size_t i = 0; i < format.size(); ++i) {
            switch (format[i]) {
                case 'B': Byte(args[i]); break;
                case 'W': Word(args[i]); break;
                case 'V': Value(args[i]); break;
                case 'T': Term(args[i]); break;
                case 'C': Compare(args[i]); break;
                default: break;
            }
        }
        if (condition) Goto(args.back());
    }

    NpcAssembly out_;
    ByteWriter w_;
    // Places in w_ still holding a zero word, in the order they were written.
    std::vector<Fixup> fixups_;
    int number_ = 0;
};

}  // namespace

// Each call gets a fresh Assembler, so labels, errors and line numbers never carry over from one
// script to another.
NpcAssembly AssembleNpcScript(const std::string& script) { return Assembler().Run(script); }

}  // namespace kit
