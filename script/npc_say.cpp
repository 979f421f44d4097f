// The lines an NPC's script says: the NPC's own, the system lines and the PC's echoed words.
#include <cstring>
#include <string>

#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "net/npc_messages.h"
#include "render/string_files.h"
#include "screens/item_names.h"
#include "script/npc_actions.h"
#include "script/npc_data.h"
#include "script/npc_msgq.h"
#include "script/npc_registers.h"
#include "shell/str_helpers.h"

namespace {

constexpr char kColourName = '\x02';
constexpr char kColourText = '\x01';
constexpr char kColourPC = '\x03';
// Bounds the spoken lines of NPC_Say and SayAsTalker, with the prefix and its colour bytes counted
// in.
constexpr size_t kLineMax = 1023;  // characters of one sent line
constexpr int kItemGivenText = 5086;
constexpr int kItemTakenText = 5087;

std::string TitleName(int row) {
    char name[64];
    // strncpy writes no terminator when the name fills the buffer, so the next line sets one. A
    // longer name is cut to 63 characters before the casing is changed.
    std::strncpy(name, GetMonsterName(row), sizeof name - 1);
    name[sizeof name - 1] = '\0';
    Str_TitleCase(name);
    return name;
}

// The talking PC's words: its name, then the text.
void SayAsTalker(const char* text) {
    std::string line;
    line += kColourPC;
    line += TitleName(gTalkPC);
    line += ": ";
    line += kColourPC;
    line += text;
    // The cut comes after the name is added, so a long name leaves less room for the words.
    if (line.size() > kLineMax) line.resize(kLineMax);
    NPC_SendLine(line.c_str(), gTalkPC, 0, 0, kNPCSpeechNone, 0, NPCMSG_SYSTEM);
}

// The item's name comes first and the system string is appended to it, so the string has to read
// as the end of a sentence.
void SayItem(int item, int textId) {
    char name[kItemNameTextBytes];
    Item_GetName(item, 1, nullptr, name);
    std::string text = name;
    text += SysString(textId);
    NPC_SystemLine(text.c_str());
}

}  // namespace

void NPC_Say(const char* text, int resume, int replies, int speech, int firstReply, int kind) {
    // Nothing is sent for an empty text, so no key is taken and no replies are noted either.
    if (!text || !*text) return;
    std::string prefix;
    if (kind != NPCMSG_NONAME) {
        prefix += kColourName;
        prefix += TitleName(gNPCRow);
        prefix += ": ";
    }
    prefix += kColourText;
    std::string line = prefix;
    for (const char* p = text; *p; ++p) {
        // An '@' ends one line and starts the next with the same prefix: "Hi@Go" goes out as two
        // lines, both carrying the same resume address and replies.
        if (*p == '@') {
            NPC_SendLine(line.c_str(), gNPCRow, resume, replies, speech, firstReply, kind);
            line = prefix;
            continue;
        }
        // This leaves the whole loop, so any segments after a later '@' are dropped as well.
        if (line.size() >= kLineMax) break;  // the rest of the text is dropped
        line += *p;
    }
    NPC_SendLine(line.c_str(), gNPCRow, resume, replies, speech, firstReply, kind);
}

void NPC_SendLine(const char* line, int speaker, int resume, int replies, int speech, int firstReply, int kind) {
    // A key is taken only for a line that the script can resume from; resume 0 sends key 0.
    const int key = resume != 0 ? NPCMsgQ_TakeKey(speaker, gTalkPC, resume) : 0;
    if (replies > 0) NPCAsked_Note(gNPCRow, gTalkPC, resume, replies, firstReply);
    NetMsg_NPCMSG(gNPCRow, line, speaker, gTalkPC, resume, replies, speech, key, firstReply, kind);
}

void NPC_SystemLine(const char* text) {
    std::string line;
    line += kColourName;
    line += "^ ";
    line += kColourText;
    line += text ? text : "";
    line += kColourName;
    line += " ^";
    NPC_SendLine(line.c_str(), gTalkPC, 0, 0, kNPCSpeechNone, 0, NPCMSG_SYSTEM);
}

void NPC_SayReplyEcho(int pc, int textIndex) {
    (void)pc;  // the echo speaks for the talking PC
    const char* text = NPCText_Get(gNPCStrings, textIndex);
    SayAsTalker(text ? text : "");
}

void NPC_SayPCWords(const char* text) {
    std::string words = text ? text : "";
    // Only the letters a to z are raised, by plain arithmetic ('b' becomes 'B'), so the result
    // doesn't depend on the locale.
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
    SayAsTalker(words.c_str());
}

void NPC_SayItemGiven(int pc, int item) {
    (void)pc;
    SayItem(item, kItemGivenText);
}

void NPC_SayItemTaken(int pc, int item) {
    (void)pc;
    SayItem(item, kItemTakenText);
}
