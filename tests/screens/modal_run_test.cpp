// The modal screen dispatcher: the screen-code chain, the hold on encounters, the review
// handshake with the controlling machine (at once in single player, frame by frame on a
// joiner) and the level loop stopping before a screen opens. The screens that loop over
// frames are replaced by probes that record their code; code 9 (nothing to read), 16, 20 and
// codes without a screen run for real. The modal frame is a probe too.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/random_encounters.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/npc_messages.h"
#include "net/net_message.h"
#include "net/review_messages.h"
#include "render/modal_frame.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "screens/modal_run.h"
#include "screens/text_box.h"
#include "script/message_packs.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/stay.h"
#include "tests/net/net_roles.h"
#include "tools/kit/datakit.h"
#include "tools/kit/message_pack_files.h"
#include "tools/kit/text_files.h"

namespace {

// Checks Modal_Run by swapping four of its screens and the modal frame for recorders. A probe
// appends its code to sRan, notes the encounter hold and the screen mode, and returns what the
// test put in sResultOf; Frame counts into sFrames and passes on to sFrame, where a test plays the
// host. What the machine sends is read back through SentReviews in the order it was captured. The
// network role has to be chosen before Modal_Run, because it decides whether the review handshake
// ends at once or waits for frames.
constexpr int kRow = 2;
constexpr int kProbed[] = {MODAL_HELP, MODAL_CHAT, MODAL_MOONBRIDGE, MODAL_SAVELOAD};

// Codes in the order the probes ran, so a chain can be compared as a whole.
std::vector<int> sRan;
// Indexed by screen code. MODAL_KEEP (20) is the highest index, so a case may only give results
// for codes up to that.
int sResultOf[MODAL_KEEP + 1];
// This and sModeWhileRunning are written by a probe while its screen is open, since Modal_Run has
// put both globals back by the time it returns. They hold the last probe's values.
int sBlockedWhileRunning = -1;
int sModeWhileRunning = -1;
int sFrames = 0;
std::function<int(int)> sFrame;  // the modal frame's part: 1 when the level loop must stop

// The code is a template argument, so each instance knows which screen it stands for without
// relying on what it is passed.
template <int Code>
int Probe(int row, int) {
    sRan.push_back(Code);
    sBlockedWhileRunning = gEncountersBlocked;
    sModeWhileRunning = gPCScreenMode[row];
    return sResultOf[Code];
}
// Template arguments must be constants, hence a switch and not Probe<code>. The default stands for
// MODAL_SAVELOAD, so a further code in kProbed needs its own case or it would be recorded as the
// save screen.
ModalScreenFn ProbeFor(int code) {
    switch (code) {
        case MODAL_HELP: return Probe<MODAL_HELP>;
        case MODAL_CHAT: return Probe<MODAL_CHAT>;
        case MODAL_MOONBRIDGE: return Probe<MODAL_MOONBRIDGE>;
        default: return Probe<MODAL_SAVELOAD>;
    }
}

// An empty std::function throws when called, so without a part set by the test the frame reports 0
// and the level loop goes on.
int Frame(int row) {
    ++sFrames;
    return sFrame ? sFrame(row) : 0;
}

// A review message as the host would send it to this machine.
void ReceiveReview(int row, int32_t request) {
    // The message is built as bytes and passed through the dispatcher with the host as sender, so
    // the ordinary handler changes the screen mode and not the test itself.
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_review, row);
    w.i32(request);
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_review, w.data().data());
}

struct Sent {
    int32_t dest, row, request;
    // Lets EXPECT_EQ compare whole vectors of messages, order and count included.
    bool operator==(const Sent&) const = default;
};
std::vector<Sent> SentReviews() {
    std::vector<Sent> out;
    for (const NetSentMessage& m : NetSend_Captured()) {
        if (m.type != Z4sys_review) continue;
        ByteReader r(m.bytes);
        // Skips the first four bytes of the message; the party row and the request follow.
        r.i32();
        const int32_t row = r.i32();
        out.push_back({m.dest, row, r.i32()});
    }
    return out;
}

class ModalRun : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::SinglePlayer();
        for (PCRecord& pc : gPCData) pc.owner = 1;
        std::memset(gPCScreenMode, 0, sizeof gPCScreenMode);
        // The screens replaced are kept in the order of kProbed, which TearDown relies on to put
        // each back under its own code.
        for (int code : kProbed) saved_.push_back(Modal_SetScreenForTest(code, ProbeFor(code)));
        // A result of 1 has no chain bit, so a probe ends the chain unless the test says
        // otherwise.
        std::fill(std::begin(sResultOf), std::end(sResultOf), 1);
        sRan.clear();
        sFrames = 0;
        // Drops the lambda of the test before, which may hold a reference to a local variable that
        // is gone.
        sFrame = nullptr;
        gScreenModeFrame = Frame;
        gGameState = GS_PLAY;
        gEncountersBlocked = 0;
        gGameWonFlag = 0;
        gEndMovieCounter = 0;
        gStayTextBoxText = 0;
        gPal16 = Pal16_Calculate(kit::DemoPaletteRgb().data());
        pixels_.assign(32 * 8, 0);
        canvas_ = Canvas{};
        canvas_.width = 32;
        canvas_.height = 8;
        // The pitch is in bytes: 32 pixels of 2 bytes each make 64.
        canvas_.pitch = 64;
        canvas_.pixels = pixels_.data();
        gCanvas = &canvas_;
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) Modal_SetScreenForTest(kProbed[i], saved_[i]);
        // The canvas is a member of the fixture, so the global pointer must not outlive it.
        gCanvas = nullptr;
        NetSend_StopCapture();
    }
    std::vector<ModalScreenFn> saved_;
    std::vector<uint16_t> pixels_;
    Canvas canvas_{};
};

}  // namespace

TEST_F(ModalRun, AResultWithTheChainBitRunsThatScreenNextAndAnythingElseEndsTheChain) {
    struct Case {
        const char* what;
        int code;
        std::vector<std::pair<int, int>> results;  // screen code -> its result
        std::vector<int> ran;
        int result;
    };
    // Bit 16 of a result asks for another screen and the low part names it. 0x10000 + 19 from
    // screen 5 runs 19, whose result 1 has no bit, so 5 and 19 ran and 1 is returned. The bare bit
    // names code 0 and comes back unchanged, and 0x10000 + 20 comes back whole because code 20
    // keeps the result before it.
    const Case cases[] = {
        {"help chains to the save screen", MODAL_HELP, {{MODAL_HELP, 0x10000 + 19}, {MODAL_SAVELOAD, 1}}, {5, 19}, 1},
        {"a chain of three", MODAL_SAVELOAD, {{19, 0x10000 + 11}, {11, 0x10000 + 5}, {5, 0}}, {19, 11, 5}, 0},
        {"the bit alone ends it", MODAL_HELP, {{MODAL_HELP, 0x10000}}, {5}, 0x10000},
        {"a code without the bit ends it", MODAL_HELP, {{MODAL_HELP, 19}}, {5}, 19},
        {"code 20 keeps the result and ends it", MODAL_CHAT, {{MODAL_CHAT, 0x10000 + 20}}, {11}, 0x10000 + 20},
        {"a chained unknown code gives 1", MODAL_CHAT, {{MODAL_CHAT, 0x10000 + 3}}, {11}, 1},
        {"a chained code past the table gives 1", MODAL_CHAT, {{MODAL_CHAT, 0x1FFFF}}, {11}, 1},
        {"code 20 first returns what it was given", MODAL_KEEP, {}, {}, 0},
        {"an unknown code returns 1", 3, {}, {}, 1},
        {"nothing to read returns 1", MODAL_TEXTBOX, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Results are reset for each case, or a chain bit left from the one before would start a
        // chain here.
        std::fill(std::begin(sResultOf), std::end(sResultOf), 1);
        for (auto [code, result] : c.results) sResultOf[code] = result;
        sRan.clear();
        EXPECT_EQ(Modal_Run(&gPCData[kRow], kRow, c.code), c.result);
        EXPECT_EQ(sRan, c.ran);
    }
    EXPECT_EQ(sFrames, 0) << "single player: the review answer comes before any frame";
}

TEST_F(ModalRun, AScreenRunsWithEncountersHeldAndTheHeroInScreenModeAndLeavesAFilledCanvas) {
    // Raised beforehand so that the 0 expected below shows that Modal_Run lowered it.
    gHudRedrawFlag = 1;
    Modal_Run(&gPCData[kRow], kRow, MODAL_HELP);
    // The probe saw these two values while the screen was open; the two after them are read once
    // it has closed.
    EXPECT_EQ(sBlockedWhileRunning, 1);
    EXPECT_EQ(sModeWhileRunning, kScreenModeModal);
    EXPECT_EQ(gEncountersBlocked, 0);
    EXPECT_EQ(gPCScreenMode[kRow], kScreenModeGame);
    EXPECT_EQ(gHudRedrawFlag, 0);
    for (uint16_t p : pixels_) EXPECT_EQ(p, Pal16_Colour(gPal16, kModalFillColour));
    EXPECT_TRUE(SentReviews().empty()) << "single player sends nothing";
}

TEST_F(ModalRun, ATextMessageReachesTheTextBoxWhichReadsItsTextAndUsesTheNumberUp) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "QUESTTEXT.PAK", kit::MessagePackBytes({{321, "%Note%@Read me."}}), &error));
    QuestText_OpenFile("QUESTTEXT.PAK");
    // The message only files a request and the text's number. The box opens when Modal_Run is
    // called with that code, which the test does by hand.
    NetMsg_TEXTMSG(0, 321, 0);
    ASSERT_EQ(gStayTextBoxRequest, MODAL_TEXTBOX);
    gQuitGame = 1;  // the box closes before its first frame
    EXPECT_EQ(Modal_Run(&gPCData[kRow], kRow, MODAL_TEXTBOX), 1);
    // Lowered again so that the second run ends for want of a text and not because the game is
    // quitting.
    gQuitGame = 0;
    // The second % ends the first line and is dropped, while the marks that lead each line, % and
    // @, stay in the text.
    EXPECT_STREQ(gTextBoxLines[0], "%Note");
    EXPECT_STREQ(gTextBoxLines[1], "@Read me.");
    EXPECT_EQ(gStayTextBoxText, 0);
    // A number the pack lacks opens nothing (and is not fatal).
    gStayTextBoxText = 322;
    // Emptied first, so a text loaded by mistake would show.
    gTextBoxLines[0][0] = '\0';
    EXPECT_EQ(Modal_Run(&gPCData[kRow], kRow, MODAL_TEXTBOX), 1);
    EXPECT_STREQ(gTextBoxLines[0], "");
    EXPECT_EQ(gStayTextBoxText, 0);
    QuestText_Close();
}

TEST_F(ModalRun, LeavingTheWorldSetsTheStateTheEndMoviesAndTheWonFlagOnlyWhereTheWorldIsKept) {
    Modal_Run(&gPCData[kRow], kRow, MODAL_LEAVE);
    EXPECT_EQ(gGameState, GS_HOSTQUIT);
    EXPECT_EQ(gEndMovieCounter, kEndMovieCounterWon);
    EXPECT_EQ(gGameWonFlag, 1);
    // A joiner: the host's answer is awaited frame by frame.
    nettest::Joiner();
    for (PCRecord& pc : gPCData) pc.owner = nettest::kJoinerId;
    // The single player run above raised the flag, so it has to be lowered for the joiner's result
    // to mean anything.
    gGameWonFlag = 0;
    sFrame = [](int row) {
        if (gPCScreenMode[row] == REVIEW_ENTER) ReceiveReview(row, REVIEW_ENTERED);
        if (gPCScreenMode[row] == REVIEW_LEAVE) ReceiveReview(row, REVIEW_PLAY);
        return 0;
    };
    Modal_Run(&gPCData[kRow], kRow, MODAL_LEAVE);
    EXPECT_EQ(gGameState, GS_HOSTQUIT);
    EXPECT_EQ(gGameWonFlag, 0);
}

TEST_F(ModalRun, AJoinerWaitsForTheHostsAnswersAndTellsItWhenTheScreenCloses) {
    nettest::Joiner();
    for (PCRecord& pc : gPCData) pc.owner = nettest::kJoinerId;
    sFrame = [](int row) {
        // The host answers on the second frame of each wait.
        static int waited = 0;
        // Frames 1 and 3 go unanswered, frame 2 answers the enter request and frame 4 the leave
        // request. That makes the four frames counted below, two for each wait.
        if (++waited % 2 == 0) {
            if (gPCScreenMode[row] == REVIEW_ENTER) ReceiveReview(row, REVIEW_ENTERED);
            if (gPCScreenMode[row] == REVIEW_LEAVE) ReceiveReview(row, REVIEW_PLAY);
        }
        return 0;
    };
    EXPECT_EQ(Modal_Run(&gPCData[kRow], kRow, MODAL_HELP), 1);
    EXPECT_EQ(sRan, std::vector<int>{MODAL_HELP});
    EXPECT_EQ(sModeWhileRunning, kScreenModeModal);
    EXPECT_EQ(sBlockedWhileRunning, 0) << "only single player holds encounters";
    EXPECT_EQ(sFrames, 4);
    // The joiner asks to enter, asks to leave, and after the host's answer reports that it is back
    // in play.
    EXPECT_EQ(SentReviews(), (std::vector<Sent>{{nettest::kHostId, kRow, REVIEW_ENTER},
                                                {nettest::kHostId, kRow, REVIEW_LEAVE},
                                                {nettest::kHostId, kRow, REVIEW_PLAY}}));
    EXPECT_EQ(gPCScreenMode[kRow], kScreenModeGame);
}

TEST_F(ModalRun, WhenTheLevelLoopStopsBeforeTheScreenOpensNoScreenRunsButCode16StillLeaves) {
    nettest::Joiner();
    sFrame = [](int) { return 1; };  // the host never answers: the level loop must stop
    // The enter request goes out, the single frame says stop, and the screen is skipped. The
    // result is still 1 and the row is back in game mode, though no answer ever came.
    EXPECT_EQ(Modal_Run(&gPCData[kRow], kRow, MODAL_HELP), 1);
    EXPECT_TRUE(sRan.empty());
    EXPECT_EQ(sFrames, 1);
    EXPECT_EQ(SentReviews(), (std::vector<Sent>{{nettest::kHostId, kRow, REVIEW_ENTER},
                                                {nettest::kHostId, kRow, REVIEW_PLAY}}))
        << "no leave request and no second wait";
    EXPECT_EQ(gPCScreenMode[kRow], kScreenModeGame);
    Modal_Run(&gPCData[kRow], kRow, MODAL_LEAVE);
    EXPECT_EQ(gGameState, GS_HOSTQUIT);
}

TEST_F(ModalRun, ScreenModeInSinglePlayerIsSetByTheReviewAtOnce) {
    NetMsg_REVIEW(NetMsg_HostPlayerId(), kRow, REVIEW_ENTER);
    EXPECT_EQ(gPCScreenMode[kRow], kScreenModeModal) << "entered, answered and set before any frame";
    // The byte already has the wanted value, so there is nothing to wait for: the result is 0 and
    // no frame runs.
    EXPECT_EQ(PC_SetScreenMode(kRow, kScreenModeModal), 0);
    EXPECT_EQ(sFrames, 0);
    // A byte that differs is waited for frame by frame; a stop forces it.
    int frames = 0;
    // Nothing here changes the byte, so only the stop on the third frame can end the wait.
    // PC_SetScreenMode then returns 1 and writes the byte itself.
    sFrame = [&frames](int) { return ++frames == 3 ? 1 : 0; };
    EXPECT_EQ(PC_SetScreenMode(kRow, kScreenModeGame), 1);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(gPCScreenMode[kRow], kScreenModeGame);
    EXPECT_EQ(PC_SetScreenMode(99, kScreenModeGame), 0) << "no such party row";
}

TEST(ReviewMessage, TheHostAnswersEnterAndLeaveToTheOwnerAndIgnoresOtherRequests) {
    nettest::Host();
    gPCData[kRow].owner = nettest::kJoinerId;
    struct Case {
        int32_t request;
        uint8_t before, after;
        std::vector<Sent> answers;
    };
    // Enter and leave set the byte and send one answer. The two answers, when received, set the
    // byte and send nothing, so the exchange cannot go round in circles. Unknown requests, 7 and
    // -1, leave the byte as it was.
    const Case cases[] = {
        {REVIEW_ENTER, 0, kScreenModeModal, {{nettest::kJoinerId, kRow, REVIEW_ENTERED}}},
        {REVIEW_LEAVE, 2, kScreenModeGame, {{nettest::kJoinerId, kRow, REVIEW_PLAY}}},
        {REVIEW_ENTERED, 0, kScreenModeModal, {}},
        {REVIEW_PLAY, 2, kScreenModeGame, {}},
        {7, 2, 2, {}},
        {-1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        gPCScreenMode[kRow] = c.before;
        NetSend_ClearCaptured();
        ByteWriter w;
        NetMsg_Begin(w, Z4sys_review, kRow);
        w.i32(c.request);
        ProcMsg_Dispatch(nettest::kJoinerId, Z4sys_review, w.data().data());
        EXPECT_EQ(gPCScreenMode[kRow], c.after);
        EXPECT_EQ(SentReviews(), c.answers);
    }
    // The counter runs on across tests, so only its growth is compared.
    const int refused = NetMsg_RefusalCount();
    ByteWriter bad;
    // kPartySize is one past the last party row, the smallest row that must be refused.
    NetMsg_Begin(bad, Z4sys_review, kPartySize);
    bad.i32(REVIEW_ENTER);
    ProcMsg_Dispatch(nettest::kJoinerId, Z4sys_review, bad.data().data());
    EXPECT_EQ(NetMsg_RefusalCount(), refused + 1) << "a party row out of range is refused";
    // This test has no fixture, so it ends the capture itself.
    NetSend_StopCapture();
}
