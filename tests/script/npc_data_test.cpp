// The NPC script archive and records: the demo NPC loads; damaged files end with the
// loader's fatal text.
#include <cstring>

#include "npc_fixture.h"
#include "scene_fixture.h"
#include "shell/entry.h"

namespace {

using namespace npctest;

// The row number is also spelled out in the last text that DamagedFilesEndWithTheLoadersText
// expects ("NPC# 20"), so the two change together.
constexpr int kRow = 20;

// Callers put "ferry" in the lexicon as well, so the script's one keyword is a known word. The
// keyword limit test swaps in its own keyword list and keeps the code and the text.
kit::NpcScript OneTextScript() {
    kit::NpcScript s;
    s.code = {1};
    s.texts = {"hello"};
    s.keywords = {"ferry"};
    return s;
}

// A failing ASSERT_TRUE returns from this helper only: the calling test is marked as failed but
// carries on with its next line.
void WriteRaw(const char* name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

}  // namespace

TEST(NpcData, DemoNpcLoadsItsRecordScriptAndKeywords) {
    WriteDemoNpcFiles();
    NPC_InitLevel();
    ASSERT_EQ(gNPCKeyCount, static_cast<int>(kit::DemoLexicon().size()));
    // A word's id is its position in the lexicon, which is why DemoId can work it out from the
    // kit's list. Ids run from 0 to gNPCKeyCount - 1, and the first id past either end gives null.
    EXPECT_STREQ(Lexicon_Word(DemoId("iron gate")), "iron gate");
    EXPECT_EQ(Lexicon_Word(gNPCKeyCount), nullptr);
    EXPECT_EQ(Lexicon_Word(-1), nullptr);
    // The lookup ignores case but needs the whole word: the prefix "rive" finds nothing and gives
    // -1.
    EXPECT_EQ(Lexicon_FindKey("RiVeR"), DemoId("river"));
    EXPECT_EQ(Lexicon_FindKey("rive"), -1);

    MakeNpc(kRow, kit::kDemoNpcNumber);
    const NPCDialogRec* rec = Monster[kRow].npc;
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->name, "Maret");
    EXPECT_EQ(rec->gold, 120);
    EXPECT_EQ(rec->row, kRow);
    EXPECT_EQ(rec->npcNum, kit::kDemoNpcNumber);
    EXPECT_EQ(rec->hostileTo, -1);
    EXPECT_EQ(rec->buyPercent, 100);
    EXPECT_EQ(rec->sellPercent, 25);
    EXPECT_EQ(rec->greetRadius, 4096);
    EXPECT_EQ(rec->faceHeading, -1);
    const kit::NpcScript demo = kit::DemoNpcScripts().at(kit::kDemoNpcNumber);
    ASSERT_EQ(NPCText_Count(rec->strBuff), static_cast<int>(demo.texts.size()));
    EXPECT_EQ(NPCText_Get(rec->strBuff, 2), demo.texts[2]);
    EXPECT_EQ(NPCText_Get(rec->strBuff, -1), nullptr);
    EXPECT_EQ(NPCText_Get(rec->strBuff, NPCText_Count(rec->strBuff)), nullptr);
    ASSERT_EQ(NPCText_Count(rec->rspBuff), static_cast<int>(demo.keywords.size()));
    for (int k = 0; k < NPCText_Count(rec->rspBuff); ++k)
        EXPECT_GE(Lexicon_FindKey(NPCText_Get(rec->rspBuff, k)), 0) << "every keyword is a lexicon word";
    // Only the first demo.code.size() bytes are compared, so anything behind them in the buffer
    // would go unnoticed.
    EXPECT_EQ(std::memcmp(rec->codeBuff, demo.code.data(), demo.code.size()), 0);

    // rec is not read after this call, which empties the row's pointer. The lexicon belongs to the
    // level and not to the row, so it has its own release below.
    DoneNPC(kRow);
    EXPECT_EQ(Monster[kRow].npc, nullptr);
    NPCData_FreeKeyBuff();
    EXPECT_EQ(gNPCKeyCount, 0);
    EXPECT_EQ(Lexicon_Word(0), nullptr);
}

// With 'G' the letter goes in front of the archive name; with 'E' the plain name is opened. The
// second half therefore relies on no NPCDATA.PAK standing in the working directory.
TEST(NpcData, LanguageLetterNamesTheArchive) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "GNPCDATA.PAK", kit::NpcPakBytes({"wort"}, {}), &error)) << error;
    gLanguage = 'G';
    NPC_InitLevel();
    EXPECT_STREQ(Lexicon_Word(0), "wort");
    gLanguage = 'E';
    EXPECT_FATAL_LINE(NPC_InitLevel(), "KORVEX: Open Error On NPCDATA.PAK");
}

TEST(NpcData, PriceFactorsAndStoreSlotsByRecord) {
    struct Case {
        int npc, slots, buy, sell, storeCount;
    };
    // The four records differ only in their slots field, so the price factors must follow from the
    // NPC number. The store size is the slots field held within limits: -3 gives 0, 500 gives 405,
    // 7 stays 7. With 0 slots no item array exists.
    const Case cases[] = {{92, -3, 90, 15, 0}, {93, 500, 100, 25, 405}, {142, 7, 150, 25, 7}, {56, 0, 125, 30, 0}};
    std::map<int, kit::NpcScript> scripts;
    std::map<int, kit::NpcRecord> records;
    for (const Case& c : cases) {
        scripts[c.npc] = OneTextScript();
        records[c.npc] = kit::NpcRecord{"TRADER", 10, 0, static_cast<int16_t>(c.slots), 0};
    }
    WriteNpcFiles({"ferry"}, scripts, records);
    NPC_InitLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.npc);
        MakeNpc(kRow, c.npc);
        const NPCDialogRec* rec = Monster[kRow].npc;
        EXPECT_EQ(rec->buyPercent, c.buy);
        EXPECT_EQ(rec->sellPercent, c.sell);
        EXPECT_EQ(rec->storeCount, c.storeCount);
        EXPECT_EQ(rec->storeItems != nullptr, c.storeCount > 0);
        DoneNPC(kRow);
    }
}

TEST(NpcData, SeventyNineKeywordsLoadAndEightyAreFatal) {
    // Repeated words count one by one: 79 times "ferry" makes 79 keywords.
    std::vector<std::string> keys(79, "ferry");
    kit::NpcScript s = OneTextScript();
    s.keywords = keys;
    // The map takes a copy of s, so NPC 3 keeps 79 keywords when the next line adds the 80th for
    // NPC 4.
    std::map<int, kit::NpcScript> scripts{{3, s}};
    s.keywords.push_back("ferry");
    scripts[4] = s;
    WriteNpcFiles({"ferry"}, scripts, {{3, {"A"}}, {4, {"B"}}});
    NPC_InitLevel();
    MakeNpc(kRow, 3);
    EXPECT_EQ(NPCText_Count(Monster[kRow].npc->rspBuff), 79);
    DoneNPC(kRow);
    EXPECT_FATAL_LINE(MakeNpc(kRow, 4), "NPC:4 NUMKEYS:80 EXCEEDS MAX_LEXIKEYS!");
}

TEST(NpcData, DamagedFilesEndWithTheLoadersText) {
    const std::vector<uint8_t> lexicon = kit::NpcLexiconBytes({"ferry"});
    const std::vector<uint8_t> texts = kit::NpcTextBlobBytes({"one", "two"});
    // Builds an archive in which only NPC 5's text blob varies; its code, its keywords and the
    // lexicon stay sound, so a failure can only come from the texts.
    auto pak = [&](const std::vector<uint8_t>& strings) {
        return kit::NpcPakFromBlobs(lexicon, {{5, kit::NpcBlobs{{1}, strings, kit::NpcTextBlobBytes({"ferry"})}}});
    };
    // A text blob starts with a 4-byte count, followed by one 4-byte offset per text, measured
    // from the start of the blob. The second offset is therefore at byte 8, and with two texts the
    // table ends at byte 12, so an offset of 4 points back into it.
    auto withOffset = [&](int32_t offset) {  // the second text's offset replaced
        std::vector<uint8_t> b = texts;
        std::memcpy(&b[8], &offset, 4);
        return b;
    };
    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> b = texts;
        std::memcpy(&b[0], &count, 4);
        return b;
    };
    WriteRaw("Z4NPC.DAT", kit::NpcRecordFileBytes({{5, {"FIVE"}}}));
    const std::string pakError = "ZORN4: Read Error On NPCDATA.PAK";
    struct Case {
        const char* what;
        std::vector<uint8_t> strings;
        std::string line;
    };
    const Case cases[] = {
        {"empty text blob", {}, "KORVEX: Malloc Error StringBuff (0 Bytes)"},
        {"offset past the blob", withOffset(static_cast<int32_t>(texts.size())), pakError},
        {"offset inside the offset table", withOffset(4), pakError},
        {"negative offset", withOffset(-20), pakError},
        {"count past the blob", withCount(1000), pakError},
        {"negative count", withCount(-1), pakError},
    };
    // NPC_InitLevel has to run again for each rewritten archive. It accepts all of them: a bad
    // text blob shows up only when the NPC's record is loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("NPCDATA.PAK", pak(c.strings));
        NPC_InitLevel();
        EXPECT_FATAL_LINE(MakeNpc(kRow, 5), c.line);
    }

    // The directory: a blob beyond the end of the archive, an archive shorter than its directory.
    std::vector<uint8_t> bytes = pak(texts);
    const int32_t huge = 1 << 30;
    // The write lands at byte 8 + 1280 + 40 + 4 = 1332, the second half of an 8-byte directory
    // entry for NPC 5. Here the fatal text already comes from NPC_InitLevel, before any NPC is
    // made.
    std::memcpy(&bytes[8 + 1280 + 5 * 8 + 4], &huge, 4);
    WriteRaw("NPCDATA.PAK", bytes);
    EXPECT_FATAL_LINE(NPC_InitLevel(), pakError);
    WriteRaw("NPCDATA.PAK", std::vector<uint8_t>(100, 0));
    EXPECT_FATAL_LINE(NPC_InitLevel(), pakError);
    WriteRaw("NPCDATA.PAK", kit::NpcPakFromBlobs({}, {}));
    EXPECT_FATAL_LINE(NPC_InitLevel(), "KORVEX: Malloc Error keyBuff (0 Bytes)");
    WriteRaw("NPCDATA.PAK", kit::NpcPakBytes(std::vector<std::string>(80, "w"), {}));
    EXPECT_FATAL_LINE(NPC_InitLevel(), "NPC:LEXICON NUMKEYS:80 EXCEEDS MAX_LEXIKEYS!");

    // The records: missing, shorter than the NPC's record, an NPC number outside 0..159.
    WriteRaw("NPCDATA.PAK", pak(texts));
    NPC_InitLevel();
    // Records take 36 bytes, so this 180-byte file ends exactly where record 5 would begin.
    WriteRaw("Z4NPC.DAT", std::vector<uint8_t>(5 * 36, 0));
    EXPECT_FATAL_LINE(MakeNpc(kRow, 5), "ZORN4: Read Error On Z4NPC.DAT");
    // The file holds no record 160 either, yet the range text appears and not the read error: the
    // number is checked before the read.
    EXPECT_FATAL_LINE(MakeNpc(kRow, 160), "ZORN4: NPC# 160 OUT OF RANGE");
    std::remove("Z4NPC.DAT");
    EXPECT_FATAL_LINE(MakeNpc(kRow, 5), "ZORN4: Error! Can't Open Z4NPC.DAT");
    EXPECT_FATAL_LINE(DoneNPC(kRow), "ZORN4: ERROR DONE NPC# 20 IS NULL!");
}
