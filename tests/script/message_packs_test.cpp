// The message packs: the halving look-up over both packs, the quest texts read from the open
// pack, the PC talk packs by race and the lines they say, and packs that do not fit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "scene_fixture.h"
#include "script/message_packs.h"
#include "script/npc_msgq.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "tools/kit/datakit.h"
#include "tools/kit/message_pack_files.h"

namespace {

// A failed ASSERT leaves this helper alone and marks the test as failed; the caller still goes on
// to its next line.
void WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

// The map hands over its texts in rising order of id, the order a halving look-up depends on.
void WritePack(const std::string& name, const std::map<int32_t, std::string>& texts) {
    WriteRaw(name, kit::MessagePackBytes(texts));
}

// The same texts as the quest pack and as party row 1's talk pack (race 5).
void OpenBoth(const std::map<int32_t, std::string>& texts) {
    WritePack("QUESTTEXT.PAK", texts);
    WritePack(kit::TalkPackName(5), texts);
    // The language and the race choose the file names, so each is set before the call that opens
    // its file.
    gLanguage = 'E';
    QuestText_Open();
    gPCData[1].race = 5;
    PCTalk_Load(1);
}

}  // namespace

TEST(MessagePacks, LookUpsFindTheHeadOrNothing) {
    struct Case {
        const char* what;
        std::map<int32_t, std::string> texts;
        // The wanted value is the byte place of the head in the head table. A head is three 32-bit
        // numbers, 12 bytes, so the ids 5, 9 and 12 are found at 0, 12 and 24; -1 means not found.
        int id, want;
    };
    const std::map<int32_t, std::string> three = {{5, "five"}, {9, "nine"}, {12, "twelve"}};
    const Case cases[] = {
        {"empty pack", {}, 0, -1},
        {"empty pack, another id", {}, 5, -1},
        {"the middle head", three, 9, 12},
        {"between two heads", three, 10, -1},
        {"the first head", three, 5, 0},
        {"the last head", three, 12, 24},
        {"below the first", three, 4, -1},
        {"above the last", three, 13, -1},
        {"one head, found", {{7, "seven"}}, 7, 0},
        {"one head, missed", {{7, "seven"}}, 8, -1},
        {"negative id", {{-3, "minus"}, {0, "zero"}}, -3, 0},
    };
    for (const Case& c : cases) {
        OpenBoth(c.texts);
        EXPECT_EQ(QuestText_Find(c.id), c.want) << c.what;
        EXPECT_EQ(PCTalk_Find(1, c.id), c.want) << c.what;
        // Both packs are let go after each case, because the next one writes new files under the
        // same names.
        QuestText_Close();
        PCTalk_Free(1);
    }
    // Every id of a larger pack is found at its head, every gap is missed.
    std::map<int32_t, std::string> even;
    // Fifty heads with the ids 0 to 98. Id 10 is the sixth head and is found at 5 * 12 = 60.
    for (int id = 0; id < 100; id += 2) even[id] = "text " + std::to_string(id);
    OpenBoth(even);
    // The loop begins one below the first id and ends past the last, so misses on both sides are
    // tried along with every gap.
    for (int id = -1; id <= 100; ++id) {
        const int want = id >= 0 && id < 100 && id % 2 == 0 ? id / 2 * 12 : -1;
        EXPECT_EQ(QuestText_Find(id), want) << id;
        EXPECT_EQ(PCTalk_Find(1, id), want) << id;
    }
    EXPECT_EQ(PCTalk_Find(-1, 0), -1) << "a row outside the party has no pack";
    EXPECT_EQ(PCTalk_Find(kPartySize, 0), -1);
}

TEST(MessagePacks, QuestTextsAreReadFromTheOpenPack) {
    OpenBoth({{3, "%The Ferry%@Three silver."}, {8, "The gate."}});
    EXPECT_EQ(gQuestTextOpen, 1);
    // The caller owns the returned text and has to free it.
    char* text = QuestText_Get(3);
    EXPECT_STREQ(text, "%The Ferry%@Three silver.");
    std::free(text);
    char small[6];
    // The 8 is the number of the text, not a size. No length is passed, so it comes from the array
    // type; a plain pointer would not carry it. Six bytes hold five letters and the ending zero.
    QuestText_Copy(small, 8);
    EXPECT_STREQ(small, "The g") << "a copy is cut to its buffer";
    EXPECT_FATAL_LINE(QuestText_Get(4), "VX5150:: TextMsg# 4 NOT FOUND");
    QuestText_Close();
    EXPECT_EQ(gQuestTextOpen, 0);
    // Text 3 was in the pack a moment ago. Once the pack is closed it gives the same fatal line as
    // a number that never existed.
    EXPECT_FATAL_LINE(QuestText_Get(3), "VX5150:: TextMsg# 3 NOT FOUND");
}

TEST(MessagePacks, TheQuestPackNameCarriesTheLanguageLetter) {
    WritePack("GQUESTTEXT.PAK", {{1, "Der Faehrmann."}});
    // The letter goes in front of the file name, except for 'E', whose pack has the bare name.
    gLanguage = 'G';
    QuestText_Open();
    char* text = QuestText_Get(1);
    EXPECT_STREQ(text, "Der Faehrmann.");
    std::free(text);
    QuestText_Close();
    gLanguage = 'E';
    std::remove("QUESTTEXT.PAK");  // another test of the suite writes the whole kit set
    EXPECT_FATAL_LINE(QuestText_Open(), "ZORN4: Open Error On QUESTTEXT.PAK");
    gLanguage = 'F';
    EXPECT_FATAL_LINE(QuestText_Open(), "ZORN4: Open Error On FQUESTTEXT.PAK");
}

TEST(MessagePacks, EachHeroHasThePackOfItsRace) {
    std::string error;
    ASSERT_TRUE(kit::WriteMessagePackFiles(".", &error)) << error;
    for (int race = 0; race < kit::kTalkPackRaces; ++race) {
        gPCData[race].race = static_cast<int16_t>(race);
        PCTalk_Load(race);
    }
    for (int race = 0; race < kit::kTalkPackRaces; ++race)
        EXPECT_EQ(PCTalk_GetText(race, 1), "(kind " + std::to_string(race) + ") Well met.");
    // Loading again replaces the pack; clearing a slot forgets it without freeing.
    gPCData[2].race = 6;
    PCTalk_Load(2);
    EXPECT_STREQ(PCTalk_GetText(2, 1), "(kind 6) Well met.");
    PCTalk_Free(2);
    EXPECT_EQ(PCTalk_Find(2, 1), -1);
    EXPECT_FATAL_LINE(PCTalk_GetText(2, 1), "ZORN4: PCTalkMsg# 1 NOT FOUND");
    EXPECT_FATAL_LINE(PCTalk_GetText(3, 77), "ZORN4: PCTalkMsg# 77 NOT FOUND");
    // No file was written for race 9. The fatal load runs in a forked child, so row 3 of this
    // process keeps the pack it had.
    gPCData[3].race = 9;
    EXPECT_FATAL_LINE(PCTalk_Load(3), "ZORN4: Open Error On pctalk/TALKPAK.009");
    // Row 2 was freed above already, so this also shows that freeing an empty slot is allowed.
    for (int race = 0; race < kit::kTalkPackRaces; ++race) PCTalk_Free(race);
}

TEST(MessagePacks, AWordTakesThePlaceOfTheFirstDollar) {
    // The cases keep bare pointers into this string, so it has to live as long as they do.
    const std::string longText(300, 'x');
    const struct {
        const char* text;
        const char* word;
        std::string want;
    } cases[] = {
        {"I found $.", "gold", "I found gold."},
        {"$ and $", "salt", "salt and $"},
        {"Nothing more to carry:", "rope", "Nothing more to carry:rope"},
        {"$", "", ""},
        {"", "alone", "alone"},
        {longText.c_str(), "tail", std::string(255, 'x')},
        {"$ at the front", longText.c_str(), std::string(255, 'x')},
    };
    for (const auto& c : cases) {
        // The result never exceeds 255 characters and a zero. A text of 300 fills the buffer
        // before its word can be added; a word of 300 fills it before the rest of the text.
        char out[kPCTalkTextBytes];
        PCTalk_FillWord(c.text, c.word, out);
        EXPECT_EQ(out, c.want) << c.text;
    }
}

TEST(MessagePacks, APCSaysItsLines) {
    OpenBoth({{2, "I found $."}, {3, "I need rest."}});
    NPCMsgQ_Reset();
    PCTalk_Say(1, 3);
    PCTalk_SayWith(1, 2, "a key");
    ASSERT_EQ(gNPCMsgQ.count, 2);
    // Only the end of a line is compared, because what stands before the colon is not fixed by
    // this test. A null text counts as empty.
    const auto endsWith = [](const char* text, const std::string& tail) {
        const std::string s = text ? text : "";
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The escape ends at the I, which is no hex digit. A text beginning with a letter from a to f
    // would be drawn into the escape and change the expected string.
    EXPECT_TRUE(endsWith(gNPCMsgQ.lines[0].text, ": \x03I need rest.")) << gNPCMsgQ.lines[0].text;
    EXPECT_TRUE(endsWith(gNPCMsgQ.lines[1].text, ": \x03I found a key.")) << gNPCMsgQ.lines[1].text;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gNPCMsgQ.lines[i].speaker, 1);
        EXPECT_EQ(gNPCMsgQ.lines[i].listener, 1) << "a PC's own words are said to itself";
        EXPECT_EQ(gNPCMsgQ.lines[i].kind, NPCMSG_SYSTEM);
    }
    NPCMsgQ_Reset();
    PCTalk_Free(1);
    QuestText_Close();
}

TEST(MessagePacks, PacksThatDoNotFitAreFatal) {
    // Builds a pack by hand, so that its count and heads can disagree with its size: the count,
    // then the heads of id, text offset and length, then zeros as text. With one head the texts
    // begin at byte 4 + 12 = 16.
    auto pack = [](int32_t count, std::vector<std::vector<int32_t>> heads, size_t textBytes) {
        ByteWriter w;
        w.i32(count);
        for (const auto& h : heads)
            for (int32_t v : h) w.i32(v);
        w.zeros(textBytes);
        return w.data();
    };
    // The sizes decide these cases. Three heads need 40 bytes where the file has 24; a text of 9
    // bytes from byte 16 ends at 25, one past the end; offset 2 lies within the count.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no count", {1, 0}},
        {"a negative count", pack(-1, {}, 0)},
        {"more heads than the file holds", pack(3, {{1, 40, 2}}, 8)},
        {"a text past the end", pack(1, {{1, 16, 9}}, 8)},
        {"a text inside the count", pack(1, {{1, 2, 2}}, 8)},
        {"a text without a byte", pack(1, {{1, 16, 0}}, 8)},
    };
    gLanguage = 'E';
    gPCData[0].race = 0;
    for (const auto& c : cases) {
        WriteRaw("QUESTTEXT.PAK", c.bytes);
        WriteRaw(kit::TalkPackName(0), c.bytes);
        SCOPED_TRACE(c.what);
        EXPECT_FATAL_LINE(QuestText_Open(), "ZORN4: Read Error On QUESTTEXT.PAK");
        EXPECT_FATAL_LINE(PCTalk_Load(0), "ZORN4: Read Error On pctalk/TALKPAK.000");
    }
    // A last text without its zero still ends inside the pack.
    std::vector<uint8_t> open = pack(1, {{1, 16, 4}}, 0);
    for (char ch : std::string("abcd")) open.push_back(static_cast<uint8_t>(ch));
    WriteRaw(kit::TalkPackName(0), open);
    WriteRaw("QUESTTEXT.PAK", open);
    PCTalk_Load(0);
    EXPECT_STREQ(PCTalk_GetText(0, 1), "abcd");
    QuestText_Open();
    char* text = QuestText_Get(1);
    EXPECT_STREQ(text, "abc");
    std::free(text);
    QuestText_Close();
    PCTalk_Free(0);
}
