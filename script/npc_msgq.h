// The NPC message queue of this machine: the lines NPCs (and PCs answering them) say, waiting
// for the dialog queue; the line keys whose script resumes when a waiting line has ended; and
// the check of a line held back while foes watch the listener.
#pragma once

#include <cstdint>

constexpr int kNPCMsgQPlaces = 128;  // places of the queue's arrays
constexpr int kNPCMsgQLines = 127;   // a line added to this many is dropped
constexpr int kNPCMsgKeys = 256;     // registered line keys; a full table registers nothing

// Dialog kinds of the lines.
enum : int32_t { NPCMSG_LINE = 3, NPCMSG_SYSTEM = 6, NPCMSG_NONAME = 8, NPCMSG_URGENT = 9 };
// Speech values of a line besides a text index.
constexpr int32_t kNPCSpeechNone = -1;
constexpr int32_t kNPCSpeechClear = -2;  // no voice, and the speaker's speech state cleared
constexpr int32_t kNPCQuestionHold = 10000000;  // dialog time of a question until it is answered

struct NPCMsgLine {
    char* text;  // owned
    int32_t speaker;
    int32_t listener;  // party row, or -1
    int32_t resume;    // 0: no resume
    int32_t replies;   // 0: a plain line
    int32_t speech;
    int32_t key;  // 0: no key
    int32_t firstReply;
    int32_t kind;
};

struct NPCMsgQueue {
    int32_t count;
    int32_t shown;  // 1 while line 0 is on screen
    NPCMsgLine lines[kNPCMsgQPlaces];
};
extern NPCMsgQueue gNPCMsgQ;

// A registered key: the line's speaker and, kept beside it for the checks of a peer's
// resume request, the listener and resume address the line was sent with.
struct NPCMsgKey {
    int32_t key;  // 0: free
    int32_t speaker;
    int32_t listener;
    int32_t resume;
};
extern NPCMsgKey gNPCMsgKeys[kNPCMsgKeys];
extern int32_t gNPCMsgKeyCounter;  // the last key taken; starts at 1

// Queues a copy of the line (and writes it to the debug log). Dropped when 127 lines wait.
// An urgent line goes to the front (behind the line on screen, which then ends at once).
void NPCMsgQ_Add(const char* text, int speaker, int listener, int resume, int replies, int speech, int key,
                 int firstReply, int kind);
// Level frame: hands the first line that may be shown now to the dialog queue.
void NPCMsgQ_Pump();
void NPCMsgQ_Remove(int index);
// Removes the NPC's lines to the PC (-1: to anyone), ending its question first; the line on
// screen only loses its resume and ends at once.
void NPCMsgQ_RemoveByKey(int npc, int pc);
// 1 when the key was registered (it is freed), else 0.
int NPCMsgQ_ReleaseKey(int key);
// The registered entry of `key`, or null.
const NPCMsgKey* NPCMsgQ_FindKey(int key);
// Takes the next key and registers it for the line (a full table registers nothing).
int NPCMsgQ_TakeKey(int speaker, int listener, int resume);
// Frees every key of the speaker.
void NPCMsgQ_ReleaseKeysOf(int speaker);
// Frees every text (end of segment).
void NPCMsgQ_Clear();
// Empties the queue (its texts freed), the keys and the counter (start-up, segment load).
void NPCMsgQ_Reset();
// 0 while a foe in sight of the listener (or of a partner of the NPC) targets that PC; else 1.
int NPC_MayTalkNow(int npc, int pc);

// The questions sent to PCs, kept on the machine that runs the scripts so that a peer's
// answer is checked against what was asked.
constexpr int kNPCAskedQuestions = 32;
struct NPCAskedQuestion {
    int16_t used;
    int16_t npc;
    int16_t pc;
    int16_t resume;
    int16_t replies;
    int16_t firstReply;
};
extern NPCAskedQuestion gNPCAsked[kNPCAskedQuestions];
void NPCAsked_Note(int npc, int pc, int resume, int replies, int firstReply);
// True (and the question forgotten) when the NPC asked the PC this question and `index` is
// one of its replies.
bool NPCAsked_Take(int npc, int pc, int resume, int index, int firstReply);
