// The dialog queue and its per-frame driver.
#include "shell/dialog_queue.h"

#include <cstdlib>
#include <cstring>

#include "creatures/monster_data.h"
#include "script/npc_messages.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "shell/speech_box.h"
#include "shell/speech_queue.h"

DialogQueue gDialogQueue;
int32_t gDialogHoldTimer = 0;
int32_t gDialogDeferredHold = 0;

namespace {

constexpr int kNarrationKind = 'N';

bool PartyRow(int row) { return row >= 0 && row < kLevelPartyRows; }

bool NpcLine(int kind) {
    return kind == DIALOG_NPC || kind == DIALOG_NPC_ANSWER || kind == DIALOG_SPEECH_BOX || kind == DIALOG_NPC_QUESTION;
}

// The range tests come first so that Monster is not indexed outside its rows, and rows below
// kPartyRows are refused before their npc fields are read.
bool NpcRow(int row) {
    return row >= kPartyRows && row < MAX_MONSTER && Monster[row].npcNumber != 0 && Monster[row].npc;
}

// The speech state of a speaker slot; -1 (no speech) outside the slots.
int SpeechStateOf(int slot) {
    return slot >= 0 && slot < kSpeakerSlots ? static_cast<int>(gSpeechState[slot])
                                             : static_cast<int>(SPEECH_NOT_FOUND);
}

char* CopyText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(Z4Malloc(static_cast<int32_t>(n + 1)));
    std::memcpy(copy, text, n + 1);
    return copy;
}

bool Pushable(const char* text) { return text && *text && gDialogQueue.count < kDialogQueueLines; }

// A line without speech counts its time down; it ends once less than a frame is left.
void CountDown() {
    int32_t& state = gDialogQueue.state;
    // The end is written as -1 and never as 0, because 0 means not started and would make
    // DialogQueue_Update start the same line again. With 20 ms left and 16 ms frames, the first
    // call leaves 4 and the second gives -1.
    if (state > gFrameMs)
        state -= gFrameMs;
    else
        state = -1;
}

// The texts go first, while count and the pointers still exist; the memset then also puts state
// and progress back to 0, so the next line pushed starts fresh.
void ReleaseAll() {
    for (int i = 0; i < gDialogQueue.count; ++i) std::free(gDialogQueue.entries[i].text);
    std::memset(&gDialogQueue, 0, sizeof gDialogQueue);
    gDialogHoldTimer = 0;
    gDialogDeferredHold = 0;
    gSpeechBoxHide = 0;
    SpeechBlocks_Clear();
}

// Entry 0 must exist. The kind decides the state left behind: the result of NpcMsgStartDialog, a
// time in ms, or -1 for a line shown once, which the next DialogQueue_Update finishes. The hold
// timer goes to -1 so the windows stay open meanwhile.
void StartLine() {
    DialogEntry& e = gDialogQueue.entries[0];
    gDialogHoldTimer = -1;
    gDialogDeferredHold = 0;
    Dialog_FormatMessage(e.text, e.kind, e.speaker);
    switch (e.kind) {
        case DIALOG_NPC:
        case DIALOG_NPC_ANSWER:
        case DIALOG_NPC_QUESTION:
            gDialogQueue.state = NpcMsgStartDialog(e.speaker, 0);
            break;
        case DIALOG_SPEECH_BOX:
            gDialogQueue.state = NpcMsgStartDialog(e.speaker, 1);
            break;
        case DIALOG_NARRATION:
            if (gDialogQueue.progress == 0) SpeechQueue_Add(kNarratorSlot, e.speaker, kNarrationKind);
            gDialogQueue.state = DialogQueue_LineDuration(e.text);
            break;
        default:
            gDialogQueue.state = -1;
            break;
    }
}

void FinishLine() {
    const int row = gControlPC;
    const bool engaged =
        PartyRow(row) && (gPCTalkChoice[row].active != 0 || gPCActionMode[row] == ACTMODE_TRADING ||
                          gPCActionMode[row] == ACTMODE_TALKING || gPCActionMode[row] == ACTMODE_LOCKPICK);
    // While the player is engaged the hold is only armed, and DialogQueue_Update starts it once
    // Dialog_PlayerBusy is false; otherwise it starts now.
    if (engaged)
        gDialogDeferredHold = 1;
    else
        gDialogHoldTimer = kDialogHoldMs;
    gDialogQueue.state = 0;
    const DialogEntry& e = gDialogQueue.entries[0];
    // The NPC system is told before the pop, since e refers to entry 0 and would name the
    // following line afterwards.
    if (NpcLine(e.kind)) NpcMsgTerminate(e.speaker);
    DialogQueue_PopFront();
    // The next line starts in the same update, and StartLine overwrites the hold just set, so the
    // hold takes effect only after the last queued line.
    if (gDialogQueue.count > 0) StartLine();
}

// A running NPC line (kinds 3, 6, 8 and 9).
void RunNpcLine(const DialogEntry& e) {
    int32_t& state = gDialogQueue.state;
    const int talker = NpcMsgTalker(e.speaker);
    const int speech = SpeechStateOf(talker);
    const bool box = e.kind == DIALOG_SPEECH_BOX;
    if (state == kDialogWaitForNpc) {
        if (talker >= kPartyRows && speech == SPEECH_SILENT && NpcRow(talker) &&
            (Monster[talker].flags & MONF_TALK_POSE))
            NPC_ClearTalkPose(talker);
    } else if (talker < 0 || speech == SPEECH_NOT_FOUND) {
        // Without a talker or speech, a box line runs on its countdown while the other NPC kinds
        // end at once.
        if (box)
            CountDown();
        else
            state = -1;
    } else if (speech == SPEECH_SILENT) {
        state = -1;
    } else if (speech > 0) {
        if (!box)
            state = -1;
        else if (state > 0 && NpcRow(talker))
            NPC_SetTalkPose(talker);
    } else if (box) {  // between two parts of the speech
        CountDown();
    }
}

void RunNarration() {
    int32_t& state = gDialogQueue.state;
    const int speech = gSpeechState[kNarratorSlot];
    if (speech == SPEECH_NOT_FOUND) {
        CountDown();
    } else if (speech == SPEECH_SILENT) {
        state = -1;
    } else if (gNarrationPart > gDialogQueue.progress) {
        gDialogQueue.progress = gNarrationPart;
        state = -1;
    }
}

}  // namespace

bool Dialog_PlayerBusy() {
    const int row = gControlPC;
    if (!PartyRow(row)) return false;
    return gPCTalkChoice[row].active != 0 || gPCActionMode[row] == ACTMODE_TRADING ||
           gPCActionMode[row] == ACTMODE_TALKING;
}

void DialogQueue_PushBack(const char* text, int speaker, int kind) {
    if (!Pushable(text)) return;
    gDialogQueue.entries[gDialogQueue.count++] = DialogEntry{CopyText(text), speaker, kind};
}

void DialogQueue_PushNext(const char* text, int speaker, int kind) {
    if (!Pushable(text)) return;
    DialogQueue& q = gDialogQueue;
    const DialogEntry entry{CopyText(text), speaker, kind};
    if (q.count == 0) {
        q.entries[q.count++] = entry;
        return;
    }
    // There are count - 1 entries behind the shown line; with three queued, entries 1 and 2 move
    // to 2 and 3. The ranges overlap, hence memmove.
    std::memmove(&q.entries[2], &q.entries[1], sizeof(DialogEntry) * static_cast<size_t>(q.count - 1));
    q.entries[1] = entry;
    ++q.count;
    // State 0 is left alone so that a first line not yet started is still shown before the
    // inserted one.
    if (q.state != 0) q.state = -1;
}

void DialogQueue_PopFront() {
    DialogQueue& q = gDialogQueue;
    if (q.count <= 0) FatalError("ZORN4: POP DIALOGQUEUE ON EMPTY QUEUE!");
    std::free(q.entries[0].text);
    std::memmove(&q.entries[0], &q.entries[1], sizeof(DialogEntry) * static_cast<size_t>(q.count - 1));
    --q.count;
    // After the shift this slot still holds a stale pointer, either that of the entry moved down
    // or the text just freed, so it is blanked.
    q.entries[q.count] = DialogEntry{nullptr, 0, 0};
    q.state = 0;
    q.progress = 0;
}

int32_t DialogQueue_LineDuration(const char* text) {
    // A line of 40 characters gets 2000 + 50 * 40 = 4000 ms; null text gets 2000.
    return kDialogLineBaseMs + kDialogLineCharMs * static_cast<int32_t>(text ? std::strlen(text) : 0);
}

void DialogQueue_Update() {
    DialogQueue& q = gDialogQueue;
    if (Dialog_PlayerBusy()) {
        gDialogHoldTimer = -1;
        // A 1 armed by FinishLine is kept, so that line still gets its full hold when the player
        // is free.
        if (gDialogDeferredHold == 0) gDialogDeferredHold = -1;
    } else if (gDialogDeferredHold != 0) {
        gDialogHoldTimer = gDialogDeferredHold > 0 ? kDialogHoldMs : 0;
        gDialogDeferredHold = 0;
    }
    if (q.count == 0) return;
    const DialogEntry& e = q.entries[0];
    if (!e.text || !*e.text) {
        DialogQueue_PopFront();
        return;
    }
    if (q.state > 0) {
        switch (e.kind) {
            case DIALOG_NPC:
            case DIALOG_NPC_ANSWER:
            case DIALOG_SPEECH_BOX:
            case DIALOG_NPC_QUESTION:
                RunNpcLine(e);
                break;
            case DIALOG_NARRATION:
                RunNarration();
                break;
            default:
                q.state = -1;
                break;
        }
    }
    // The state is tested again after the run step, so a line that ended above is finished in this
    // same call and its successor is started.
    if (q.state == 0)
        StartLine();
    else if (q.state < 0)
        FinishLine();
}

void Dialog_Reset() {
    ReleaseAll();
    MsgLog_Reset();
}

void DialogQueue_Clear() { ReleaseAll(); }
