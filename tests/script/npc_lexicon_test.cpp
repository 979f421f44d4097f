// Keywords learnt from an NPC's lines and teachings, the NPC's keyword and training
// operations, and the purchase of a training service.
#include "script/npc_lexicon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "characters/pc_traits.h"
#include "net/msg_types.h"
#include "net/npc_trade_messages.h"
#include "script/npc_talk.h"
#include "trade_fixture.h"

namespace {

using namespace tradetest;

// A word's id is its index in Lexicon(), found by an exact, case-sensitive comparison. A word that
// is not there gives -1, and the tests negate ids, so a misspelt word would turn into 1 and look
// like a real id.
int Id(const char* word) {
    const std::vector<std::string> words = Lexicon();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == word) return static_cast<int>(i);
    return -1;
}

// Reads the PC's memory of the merchant as 16-bit words: the last word is the count and the ids
// lie from the front in the order learnt. A negative id is a keyword still marked as new.
std::vector<int> Known(int pc) {
    std::vector<int> ids;
    int16_t words[kNpcMemoryWords];
    std::memcpy(words, gPCData[pc].npcMemory[kMerchant], sizeof words);
    for (int i = 0; i < words[kNpcMemoryWords - 1]; ++i) ids.push_back(words[i]);
    return ids;
}

// Every test starts in single player with one NPC on kNpcRow and two party PCs, the first holding
// 300 gold and the second none. rec points at the NPC's own record, so a test sees an operation's
// result without asking for it.
struct Lexi : testing::Test {
    NPCDialogRec* rec = nullptr;
    void SetUp() override {
        WriteWorld();
        nettest::SinglePlayer();
        npctest::MakeNpc(kNpcRow, kMerchant);
        rec = Monster[kNpcRow].npc;
        Hero(0, 300);
        Hero(1, 0);
    }
};

}  // namespace

TEST_F(Lexi, MarkedWordsOfALineAreLearnt) {
    // A word counts when a tilde stands on both sides. An underscore stands for a space and case
    // is ignored, so "~iron_gate~" gives "iron gate" and "~RUNE~" gives "rune". A last tilde
    // without a partner marks nothing, and "marsh" is passed over though it is marked.
    struct Case {
        const char* text;
        std::vector<int> learnt;
    } cases[] = {
        {"Past the ~iron_gate~ lies the ~RUNE~ stone.", {-Id("iron gate"), -Id("rune")}},
        {"No ~marsh~ here, only the ~river~.", {-Id("river")}},
        {"Pay the ~toll~ by the ~river", {-Id("toll")}},
        {"An open ~ferry", {}},
        {"~~ and ~", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Learning adds to what the PC already knows, so without an empty record the words of one
        // case would show up in the next.
        gPCData[0] = PCRecord{};
        Lexicon_LearnMarkedWords(c.text, kNpcRow, 0);
        EXPECT_EQ(Known(0), c.learnt);
    }
    // The last case above learnt nothing and left row 0 empty, which is what lets the check below
    // show that neither call wrote to it.
    Lexicon_LearnMarkedWords("the ~toll~", kNpcRow, 8);
    Lexicon_LearnMarkedWords("the ~toll~", kNpcRow, -1);
    EXPECT_TRUE(Known(0).empty()) << "only party rows learn";
}

TEST_F(Lexi, LearningKeepsOrMakesNewAgain) {
    // Ferry starts as a known word and toll as a new one, so the list call meets both signs as
    // well as river, which is missing.
    npctest::SetKnownKeys(0, kMerchant, {Id("ferry"), -Id("toll")});
    gMarkedWords[0] = Id("toll");
    gMarkedWords[1] = Id("river");
    gMarkedWords[2] = Id("ferry");
    // Takes the first three ids of gMarkedWords. Toll and ferry keep their place and sign, and
    // only river is appended, as a negative id.
    PC_LearnKeywordList(0, kMerchant, 3);
    EXPECT_EQ(Known(0), (std::vector<int>{Id("ferry"), -Id("toll"), -Id("river")})) << "known ids stay";

    PC_LearnKeyword(0, kMerchant, "FERRY");
    EXPECT_EQ(Known(0), (std::vector<int>{-Id("ferry"), -Id("toll"), -Id("river")})) << "asked, new again in place";
    PC_LearnKeyword(0, kMerchant, "rune");
    // Marsh adds nothing: the list stays at four entries with rune last.
    PC_LearnKeyword(0, kMerchant, "marsh");
    EXPECT_EQ(Known(0).back(), -Id("rune"));
    EXPECT_EQ(Known(0).size(), 4u);

    // A new keyword opens the list of the talk window.
    NPC_BuildReplyWords(0, kNpcRow);
    // The next line reads the entry after the head, so the list must hold at least two.
    ASSERT_GE(gReplyWordList.total, 2);
    EXPECT_EQ(gReplyWordList.entries[gReplyWordList.head + 1], -Id("rune"));
}

TEST_F(Lexi, KeywordOperations) {
    NPC_AddLexiOp(kNpcRow, "iron gate");
    NPC_AddLexiOp(kNpcRow, "TOLL");
    ASSERT_EQ(rec->lexiOpCount, 2);
    EXPECT_EQ(rec->lexiOpKey[0], Id("iron gate"));
    // A new operation starts with all 16 mask bits set, which means it is on for each PC row.
    EXPECT_EQ(rec->lexiOpMask[0], 0xFFFF);
    NPC_AddLexiOp(kNpcRow, "river");
    EXPECT_EQ(rec->lexiOpCount, 2) << "not one of the NPC's keywords";
    EXPECT_EQ(LogLines("NPC#7 OP KEY: river NOT IN KEYS!"), 1);

    NPC_ClearLexiOpMasks(kNpcRow);
    // Bit n of the mask belongs to PC row n. With the masks cleared, rows 1 and 3 give 0x0002 +
    // 0x0008 = 0x000A, and taking row 1 away leaves 0x0008.
    NPC_SetLexiOpBit(kNpcRow, 1, "toll", 1);
    NPC_SetLexiOpBit(kNpcRow, 3, "toll", 1);
    EXPECT_EQ(rec->lexiOpMask[1], 0x000A);
    NPC_SetLexiOpBit(kNpcRow, 1, "toll", 0);
    EXPECT_EQ(rec->lexiOpMask[1], 0x0008);
    // Row -1 stands for all rows and sets the whole mask at once.
    NPC_SetLexiOpBit(kNpcRow, -1, "iron gate", 1);
    EXPECT_EQ(rec->lexiOpMask[0], 0xFFFF);
    // The 16-bit mask has room for bit 9, so the row has to be checked against the party size. Had
    // the call been taken, the mask would read 0xFDFF.
    NPC_SetLexiOpBit(kNpcRow, 9, "iron gate", 0);
    NPC_SetLexiOpBit(kNpcRow, 2, "ferry", 1);
    EXPECT_EQ(rec->lexiOpMask[0], 0xFFFF) << "a row outside the party, a keyword without operation";
    int32_t keys[kMaxNpcLexiOps];
    // Row 3 has its bit in both masks and gets both keys. Row 1 lost its toll bit above, so the
    // later call counts iron gate alone.
    ASSERT_EQ(NPC_CollectLexiOpKeys(3, kNpcRow, keys), 2);
    EXPECT_EQ(keys[1], Id("toll"));
    EXPECT_EQ(NPC_CollectLexiOpKeys(1, kNpcRow, keys), 1);

    // Two slots are in use, so the loop fills the rest. The same keyword may take several slots,
    // and the one call after the loop is refused with a single log line.
    for (int i = 2; i < kMaxNpcLexiOps; ++i) NPC_AddLexiOp(kNpcRow, "ferry");
    NPC_AddLexiOp(kNpcRow, "ferry");
    EXPECT_EQ(rec->lexiOpCount, kMaxNpcLexiOps);
    EXPECT_EQ(LogLines("NPC MAX_NPCLEXIOPS EXCEEDED!"), 1);
    EXPECT_TRUE(NetSend_Captured().empty()) << "single player sends nothing";
}

TEST_F(Lexi, AHostTellsTheOwnerOfTheChangedMask) {
    nettest::Host();
    gPCData[0].owner = nettest::kHostId;
    gPCData[1].owner = nettest::kJoinerId;
    NPC_AddLexiOp(kNpcRow, "rune");
    // The mask changes here too, from 0xFFFF to 0xFFFE, though no message goes out. The message
    // below therefore carries both changes: 0xFFFE without bit 1 is 0xFFFC.
    NPC_SetLexiOpBit(kNpcRow, 0, "rune", 0);
    EXPECT_TRUE(NetSend_Captured().empty()) << "the host's own PC";
    NPC_SetLexiOpBit(kNpcRow, 1, "rune", 0);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& m = NetSend_Captured()[0];
    EXPECT_EQ(m.dest, nettest::kJoinerId);
    EXPECT_EQ(m.type, Z4sys_npclexiop);
    ASSERT_EQ(m.bytes.size(), static_cast<size_t>(kMsgNpcLexiOpSize));
    int32_t words[5];
    std::memcpy(words, m.bytes.data(), sizeof words);
    // After the first word come the PC row, the NPC row, the keyword id and the complete mask, so
    // the joiner gets the mask's new state and not a single bit.
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], kNpcRow);
    EXPECT_EQ(words[3], Id("rune"));
    EXPECT_EQ(words[4], 0xFFFC);
}

TEST_F(Lexi, TrainingOperations) {
    NPC_AddTrainOp(kNpcRow, 1007, 3, 40);
    NPC_AddTrainOp(kNpcRow, 2, 1, 1);
    NPC_AddTrainOp(kNpcRow, 1007, 5, 80);
    NPC_AddTrainOp(kNpcRow, 2011, 0, 500);
    // Removes both entries with value 1007. The others close up in their old order, and each keeps
    // its own operands: 2011 moves from slot 3 to slot 1 together with its 500.
    NPC_RemoveTrainOps(kNpcRow, 1007);
    ASSERT_EQ(rec->trainOpCount, 2);
    EXPECT_EQ(rec->trainOpValue[0], 2);
    EXPECT_EQ(rec->trainOpValue[1], 2011);
    EXPECT_EQ(rec->trainOpB[1], 500);
    // Starts at 2 for the two entries left, so the loop fills the table exactly and the next call
    // is one too many.
    for (int i = 2; i < kMaxNpcTrainOps; ++i) NPC_AddTrainOp(kNpcRow, i, 0, 0);
    NPC_AddTrainOp(kNpcRow, 99, 0, 0);
    EXPECT_EQ(rec->trainOpCount, kMaxNpcTrainOps);
    EXPECT_EQ(LogLines("NPC MAX_NPCTRAINOPS EXCEEDED!"), 1);
    NPC_ClearTrainOps(kNpcRow);
    EXPECT_EQ(rec->trainOpCount, 0);
}

TEST_F(Lexi, BuyingAService) {
    // The thousands of the code choose the category and the rest the index: 1007 is skill 7, 2 is
    // attribute 2 and 2011 is trait 11. A refused purchase returns 0 and must leave gold, skill,
    // attribute and trait as they were.
    struct Case {
        const char* what;
        int code, price, gold;
        int bought;
    } cases[] = {
        {"skill 7", 1007, 100, 300, 1},
        {"attribute 2", 2, 50, 300, 1},
        {"trait 11", 2011, 0, 0, 1},
        {"too little gold", 1007, 301, 300, 0},
        {"no such category", 3001, 10, 300, 0},
        {"no such attribute", 6, 10, 300, 0},
        {"a price below 0", 1007, -5, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A purchase changes the PC and the NPC's purse, so both are set up again for each case.
        // The cases after the trait purchase expect trait 11 to be gone, which rests on Hero.
        Hero(0, c.gold);
        gPCData[0].skills[7].level = 4;
        gPCData[0].attributes[2][1] = 10;
        rec->gold = 500;
        EXPECT_EQ(NPC_BuyService(kNpcRow, 0, c.code, c.price), c.bought);
        EXPECT_EQ(gPCData[0].gold, c.gold - (c.bought ? c.price : 0));
        EXPECT_EQ(rec->gold, 500 + (c.bought ? c.price : 0));
        EXPECT_EQ(gPCData[0].skills[7].level, c.bought && c.code == 1007 ? 5 : 4);
        EXPECT_EQ(gPCData[0].attributes[2][1], c.bought && c.code == 2 ? 11 : 10);
        EXPECT_EQ(PCRec_TestTrait(&gPCData[0], 11), c.bought && c.code == 2011 ? 1 : 0);
    }
    // The price is 0 in these two calls, so a lack of gold cannot be the reason for the refusal.
    EXPECT_EQ(NPC_BuyService(kNpcRow + 1, 0, 1007, 0), 0) << "no NPC";
    EXPECT_EQ(NPC_BuyService(kNpcRow, 8, 1007, 0), 0) << "no party row";
}
