// The save and load screen's list, details pane, file names and safe replacing, the texts it
// formats from the string file, and the text entry box's limits. Each test runs in a scratch
// folder of its own with the demo system strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "platform/sys/files.h"
#include "render/string_files.h"
#include "screens/save_load.h"
#include "screens/save_load_local.h"
#include "screens/text_entry_box.h"
#include "screens/text_format.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

using saveload::gScreen;

// The fixture gives each test the system strings, an existing Save folder and cleared list,
// screen, tag and status line state. The world clock, the party and the character records are not
// reset here, so a test whose result depends on them sets them itself.
class SaveScreen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
        // The string file has to be on disk before this call, and the strings have to be loaded
        // before a test builds any text from them.
        LoadSTRINGS();
        plat::CreateFolder("Save");
        gScreen = saveload::Screen{};
        // These are list indices, and 0 is a real entry, so the zeroed Screen would point at the
        // newest save. -1 stands for none.
        gScreen.hover = gScreen.selected = gScreen.shown = -1;
        gSaveTag[0] = '\0';
        std::memset(&gStatusBottom, 0, sizeof gStatusBottom);
    }
    void TearDown() override {
        // The list is global and is built only while none exists, so one left behind would hide
        // the next test's files.
        SaveList_Free();
        SysString_Free();
    }
    // The three bytes are no readable savegame. That is enough for the list, which takes its lines
    // from the file name, and it serves as the unreadable file in the details test.
    static void Touch(const std::string& name) {
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes("Save", name, {1, 2, 3}, &error)) << error;
    }
    static bool Exists(const std::string& name) { return plat::FileExists(("Save/" + name).c_str()); }
    // Returns the names in list order, so a comparison checks the sorting as well as the contents.
    static std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (int i = 0; i < gSaveListCount; ++i) names.push_back(gSaveList[i].fileName);
        return names;
    }
};

}  // namespace

namespace {
std::string Fmt(const char* text, std::initializer_list<TextArg> args) {
    char out[64];
    Text_Format(out, sizeof out, text, args);
    return out;
}
}  // namespace

// The save screen's texts: names, dates and member lines (mismatched conversions are the
// formatter's own tests).
TEST(TextFormat, TheSaveScreensTextsTakeTheirValues) {
    const std::pair<std::string, std::string> cases[] = {
        {Fmt("Save %d-%s", {7, "day 1"}), "Save 7-day 1"},
        {Fmt("%s %d, %d  %d:%02d pm", {"May", 3, 2026, 4, 5}), "May 3, 2026  4:05 pm"},
        {Fmt("[%5d|%-4s|%03d]", {42, "ab", -7}), "[   42|ab  |-07]"},
        {Fmt("100%% sure", {}), "100% sure"},
        {Fmt("trailing %", {}), "trailing %"},
    };
    for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
    char small[6];
    // The result is the number of characters kept, not the length the full text would have had:
    // six bytes hold five characters and the terminator.
    EXPECT_EQ(Text_Format(small, sizeof small, "%s", {"longer than six"}), 5u);
    EXPECT_STREQ(small, "longe");
}

// The order comes from the number in the name, highest first, and not from file times: 12, 7, 3,
// then the unnumbered save, whose number is its scan place 2.
TEST_F(SaveScreen, TheListShowsPrefixedSavesNewestFirstInThreeLinesAndDropsLeftovers) {
    Touch("Save 3-day 2 4.05 pm - Aldric-level 5.svg");
    Touch("Save 12 quick-day 9 11.30 am - Brenna-level 14.svg");
    Touch("save 7-day 1 12.00 am - Cato-level 1.svg");  // the prefix in any case
    Touch("Save x-unnumbered.svg");                       // keeps its scan place as its number
    Touch("Notes-not-a-save.svg");                        // another prefix: not listed
    Touch("Save 13-day 9 11.40 am - Brenna-level 14.svg.new");  // a cut-short save's new file
    SaveList_Build();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Save 12 quick-day 9 11.30 am - Brenna-level 14.svg",
                                                  "save 7-day 1 12.00 am - Cato-level 1.svg",
                                                  "Save 3-day 2 4.05 pm - Aldric-level 5.svg",
                                                  "Save x-unnumbered.svg"}));
    // The next save takes the highest listed number plus one, 12 + 1. The leftover numbered 13 is
    // removed and does not count.
    EXPECT_EQ(gSaveNumber, 13);
    EXPECT_FALSE(Exists("Save 13-day 9 11.40 am - Brenna-level 14.svg.new")) << "the leftover is removed";
    EXPECT_TRUE(Exists("Notes-not-a-save.svg"));
    const SaveListEntry& e = gSaveList[0];
    EXPECT_STREQ(e.line1, "Save 12 quick");
    EXPECT_STREQ(e.line2, "day 9 11:30 am - Brenna");
    EXPECT_STREQ(e.line3, "level 14");
    EXPECT_EQ(gSaveList[3].saveNumber, 2) << "its place in the (sorted) scan";
    EXPECT_STREQ(gSaveList[3].line1, "Save x");
    EXPECT_STREQ(gSaveList[3].line2, "unnumbered");
    EXPECT_STREQ(gSaveList[3].line3, "");
    // Built only while none exists; the scroll step stays within the list.
    Touch("Save 20-later.svg");
    // Four entries have the indices 0 to 3, so a step of 10 stops at 3 and the step of -5 below
    // stops at 0. The count stays 4 although a fifth save is now on disk, because the existing
    // list is kept.
    EXPECT_EQ(SaveList_Refresh(10, 1), 3);
    EXPECT_EQ(gSaveListCount, 4);
    EXPECT_EQ(SaveList_Refresh(-5, 1), 0);
}

TEST_F(SaveScreen, AnEmptyFolderGivesAnEmptyListAndSaveNumberOne) {
    plat::DeleteFile("Save");
    SaveList_Build();
    EXPECT_EQ(gSaveListCount, 0);
    EXPECT_EQ(gSaveNumber, 1);
    EXPECT_EQ(SaveList_Refresh(1, 0), 0);
    saveload::Pane pane;
    gScreen.saveFlag = 0;  // a load screen shows no entry and no new save
    saveload::BuildPane(&pane);
    EXPECT_EQ(pane.count, 0);
    EXPECT_EQ(pane.picture, nullptr);
}

TEST_F(SaveScreen, LinesOverlongOrPaddedAreTrimmedAndCut) {
    SaveListEntry e{};
    const std::string longName = "  Save 1   -" + std::string(100, 'a') + "-b-c  -  x.y.svg";
    saveload::SplitName(longName.c_str(), &e);
    EXPECT_STREQ(e.line1, "Save 1");
    EXPECT_EQ(std::strlen(e.line2), 63u);
    EXPECT_STREQ(e.line3, "c  -  x.y");
}

TEST_F(SaveScreen, TheDetailsShowTheEntrysDescriptionTimePartyAndPicture) {
    Touch("Save 4-day 3 9.15 pm - Aldric-level 5.svg");
    Touch("Save 2-day 1 8.00 am - Aldric-level 2.svg");
    SaveList_Build();
    // What the savegame reader fills for entry 0.
    auto* info = new SaveInfo{};
    std::snprintf(info->description, sizeof info->description, "%s", "The Warden's Hall");
    info->memberCount = 2;
    std::snprintf(info->members[0].name, sizeof info->members[0].name, "%s", "ALDRIC");
    info->members[0].level = 5;
    std::snprintf(info->members[1].name, sizeof info->members[1].name, "%s", "BRENNA");
    info->members[1].level = 4;
    VideoTexture* picture = reinterpret_cast<VideoTexture*>(info);  // stands for its texture
    info->thumbTexture = picture;
    // With shown and hover both 0, the details held are those of the entry pointed at, so the pane
    // uses them. Entry 0 is Save 4, as the list runs from the highest number down.
    gScreen.details = info;
    gScreen.shown = 0;
    gScreen.hover = 0;
    saveload::Pane pane;
    saveload::BuildPane(&pane);
    info->thumbTexture = nullptr;  // not a real texture: nothing to free
    EXPECT_EQ(pane.picture, picture);
    std::vector<std::string> texts;
    for (int i = 0; i < pane.count; ++i) texts.push_back(pane.lines[i].text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Save 4", "day 3 9:15 pm - Aldric", "The Warden's Hall", "ALDRIC, level 5",
                                               "BRENNA, level 4"}));
    EXPECT_EQ(pane.lines[4].y - pane.lines[3].y, 15) << "stored members 15 pixels apart";
    // An entry whose file cannot be read shows only the lines of its name.
    gScreen.hover = 1;
    saveload::BuildPane(&pane);
    EXPECT_EQ(pane.count, 2);
    EXPECT_EQ(pane.picture, nullptr);
}

TEST_F(SaveScreen, WithNothingPointedAtTheSaveScreenShowsTheNewSave) {
    // Building from a folder without saves sets the next save number to 1, which is the number the
    // pane shows below.
    SaveList_Build();
    gScreen.saveFlag = 1;
    gSpokeNumber = 0;
    gWorldClock.seconds = 86400 + 13 * 3600 + 7 * 60;  // day 2, 1:07 pm
    gPartyCount = 1;
    gPartyList[0] = 0;
    std::snprintf(gPCData[0].name, sizeof gPCData[0].name, "%s", "ALDRIC");
    gPCData[0].level = 3;
    std::snprintf(gSaveTag, sizeof gSaveTag, "%s", "before boss");
    saveload::Pane pane;
    saveload::BuildPane(&pane);
    std::vector<std::string> texts;
    for (int i = 0; i < pane.count; ++i) texts.push_back(pane.lines[i].text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Save 1 before boss", "day 2 1:07 pm", "The Green Vale",
                                               "ALDRIC, level 3"}));
    // The new save is named as the list will name it once it is written, tagged or not.
    for (const char* tag : {"before boss", ""}) {
        std::snprintf(gSaveTag, sizeof gSaveTag, "%s", tag);
        saveload::BuildPane(&pane);
        char name[kSaveNameBytes];
        ASSERT_TRUE(SaveGame_MakeFileName(0, name, sizeof name));
        SaveListEntry e{};
        saveload::SplitName(name, &e);
        // Only the first line is compared, because the others differ by design: the pane shows the
        // time alone, while the file name adds the hero after it. The empty tag checks that no
        // blank is left behind "Save 1".
        EXPECT_STREQ(pane.lines[0].text, e.line1) << name;
    }
}

TEST_F(SaveScreen, DeletingAnEntryRemovesOnlyItsFile) {
    const std::vector<std::string> names = {"Save 3-c.svg", "Save 2-b.svg", "Save 1-a.svg"};
    for (const std::string& n : names) Touch(n);
    SaveList_Build();
    // Index 1 is Save 2-b, the middle one of the descending list.
    gScreen.selected = 1;
    saveload::DeleteEntry(1);
    EXPECT_TRUE(Exists("Save 3-c.svg"));
    EXPECT_FALSE(Exists("Save 2-b.svg"));
    EXPECT_TRUE(Exists("Save 1-a.svg"));
    // The choice is dropped because the index would mean another save once the list is rebuilt.
    // DeleteEntry only asks for that rebuild through the flag, so the test frees and builds the
    // list itself.
    EXPECT_EQ(gScreen.selected, -1);
    EXPECT_EQ(gScreen.rebuild, 1);
    SaveList_Free();
    SaveList_Build();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Save 3-c.svg", "Save 1-a.svg"}));
}

namespace {
// Writers standing for SaveGame_WriteNamed: one that completes the new file, one that fails
// before anything is on disk.
int WriteComplete(int row) {
    std::string error;
    return kit::WriteFileBytes("Save", "Save 4-new.svg", {9}, &error) ? 0 : -1;
}
int WriteFails(int row) { return -1; }
}  // namespace

// The failing write is the case that proves the order: if the old save were deleted first, Save
// 2-b would be missing afterwards. The writer is passed in as a function, so a failure can be
// staged without a real savegame.
TEST_F(SaveScreen, ASaveOverAChosenEntryDeletesItOnlyOnceTheNewFileIsComplete) {
    struct Case {
        const char* what;
        int chosen;
        int (*write)(int);
        int result;
        std::vector<std::string> after;  // the files of Save/, sorted
    } cases[] = {
        {"a new save", -1, WriteComplete, 0, {"Save 1-a.svg", "Save 2-b.svg", "Save 3-c.svg", "Save 4-new.svg"}},
        {"over entry 1", 1, WriteComplete, 0, {"Save 1-a.svg", "Save 3-c.svg", "Save 4-new.svg"}},
        {"over entry 1, the write fails", 1, WriteFails, -1, {"Save 1-a.svg", "Save 2-b.svg", "Save 3-c.svg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves other files behind, so the folder is emptied and refilled, and the list
        // is freed before it is built, or the indices would refer to the files of the case before.
        for (const std::string& n : plat::FindFiles("Save", "*")) plat::DeleteFile(("Save/" + n).c_str());
        for (const char* n : {"Save 3-c.svg", "Save 2-b.svg", "Save 1-a.svg"}) Touch(n);
        SaveList_Free();
        SaveList_Build();
        EXPECT_EQ(saveload::SaveOver(0, c.chosen, c.write), c.result);
        EXPECT_EQ(plat::FindFiles("Save", "*"), c.after);
    }
    // The report: the status line on success, an alert on failure.
    saveload::ReportSave(0);
    saveload::ReportSave(-1);
    // The count also shows that SaveOver reported nothing itself in the three cases above: both
    // lines come from the two ReportSave calls.
    ASSERT_EQ(gStatusBottom.count, 2);
    EXPECT_STREQ(gStatusBottom.lines[0].text, "Game saved.");
    EXPECT_STREQ(gStatusBottom.lines[1].text, "The game could not be saved.");
    EXPECT_NE(gStatusBottom.lines[0].font, gStatusBottom.lines[1].font);
}

// The hero's name is made fit for a file name: each word gets a capital and small letters, leading
// dots are dropped and slashes of both kinds become underscores. So "../up/and\away" gives
// "_Up_And_Away" and cannot lead out of the Save folder.
TEST_F(SaveScreen, FileNamesCarryNumberTagWorldTimeHeroAndLevelAndSplitBack) {
    gWorldClock.seconds = 2 * 86400 + 0 * 3600 + 5 * 60;  // day 3, 12:05 am
    gSaveNumber = 7;
    gPCData[0] = PCRecord{};
    gPCData[0].level = 12;
    struct Case {
        const char* hero;
        const char* tag;
        const char* expected;
    } cases[] = {
        {"aldric", "", "Save 7-day 3 12.05 am - Aldric-level 12.svg"},
        {"BRENNA", "before boss", "Save 7 before boss-day 3 12.05 am - Brenna-level 12.svg"},
        {"../up/and\\away", "", "Save 7-day 3 12.05 am - _Up_And_Away-level 12.svg"},
        {".hidden", "", "Save 7-day 3 12.05 am - Hidden-level 12.svg"},
    };
    for (const Case& c : cases) {
        std::memset(gPCData[0].name, 0, sizeof gPCData[0].name);
        std::snprintf(gPCData[0].name, sizeof gPCData[0].name, "%s", c.hero);
        std::snprintf(gSaveTag, sizeof gSaveTag, "%s", c.tag);
        char name[kSaveListNameBytes];
        ASSERT_TRUE(SaveGame_MakeFileName(0, name, sizeof name)) << c.hero;
        EXPECT_STREQ(name, c.expected);
    }
    SaveListEntry e{};
    saveload::SplitName(cases[1].expected, &e);
    EXPECT_STREQ(e.line1, "Save 7 before boss");
    EXPECT_STREQ(e.line2, "day 3 12:05 am - Brenna");
    EXPECT_STREQ(e.line3, "level 12");
    char small[16];
    // The full name has over 40 characters. It is refused rather than cut, since a cut name would
    // lose its level and extension.
    EXPECT_FALSE(SaveGame_MakeFileName(0, small, sizeof small)) << "a name that does not fit is refused";
    EXPECT_FALSE(SaveGame_MakeFileName(8, small, sizeof small));
}

// Days count from 1, hours 0 and 12 both read as 12, and seconds are dropped without rounding:
// 11:59:59 is still 11:59 am.
TEST_F(SaveScreen, TheWorldTimeTextCountsDaysAndTwelveHourClocks) {
    struct Case {
        uint32_t seconds;
        const char* expected;
    } cases[] = {
        {0, "day 1 12:00 am"},
        {11 * 3600 + 59 * 60 + 59, "day 1 11:59 am"},
        {12 * 3600, "day 1 12:00 pm"},
        {23 * 3600 + 1 * 60, "day 1 11:01 pm"},
        {5 * 86400 + 7 * 3600 + 30 * 60, "day 6 7:30 am"},
    };
    for (const Case& c : cases) {
        gWorldClock.seconds = c.seconds;
        char text[64];
        SaveGame_WorldTimeText(text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.seconds;
    }
}

TEST_F(SaveScreen, OldVersionsMoveAsideWithoutReplacingAFile) {
    Touch("Save 1-old.svg");
    Touch("Save 2-older.svg");
    Touch("Save 3-oldest.svg");
    Touch("Save 3-oldest.V13");  // already there: never replaced
    SaveGame_RenameOldVersion("Save/Save 1-old.svg", 130);
    SaveGame_RenameOldVersion("Save/Save 2-older.svg", 560);
    SaveGame_RenameOldVersion("Save/Save 3-oldest.svg", 130);
    // Save 3 keeps its .svg name because its target name is taken. The new extension is not simply
    // the version divided by ten: 130 gives V13, but 560 gives V10.
    EXPECT_EQ(plat::FindFiles("Save", "*"),
              (std::vector<std::string>{"Save 1-old.V13", "Save 2-older.V10", "Save 3-oldest.V13", "Save 3-oldest.svg"}));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(plat::ReadWholeFile("Save/Save 3-oldest.V13", &bytes));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 2, 3}));
}

// The tag becomes part of the file name, where a dash would shift the places at which SplitName
// cuts and a slash would name a folder. A refused text leaves the earlier tag as it was, which the
// "keep" set before each case shows.
TEST_F(SaveScreen, ATagIsLettersDigitsAndBlanksOrItIsRefused) {
    struct Case {
        const char* typed;
        bool taken;
        const char* tag;
    } cases[] = {
        {"Before Boss 2", true, "Before Boss 2"},
        {"", true, ""},                  // empty clears the tag
        {"no-dash", false, "keep"},
        {"../x", false, "keep"},
        {"100%", false, "keep"},
    };
    for (const Case& c : cases) {
        std::snprintf(gSaveTag, sizeof gSaveTag, "%s", "keep");
        EXPECT_EQ(saveload::TakeTag(c.typed), c.taken) << c.typed;
        EXPECT_STREQ(gSaveTag, c.tag) << c.typed;
    }
}

TEST(TextEntryBox, TypedCharactersKeepToTheLimitsAndTheKeysEndIt) {
    constexpr int kMax = 18, kFont = 35, kWidth = 240;
    char text[kMax + 1] = "";
    // The characters past the eighteenth are ignored without ending the entry, so the result stays
    // kTextEntryOn for all 25.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(TextEntry_TypeChar(text, 'a' + i % 26, kFont, kWidth, kMax), kTextEntryOn);
    EXPECT_EQ(std::strlen(text), 18u) << "no character past the maximum length";
    EXPECT_EQ(TextEntry_TypeChar(text, 8, kFont, kWidth, kMax), kTextEntryOn);
    EXPECT_EQ(std::strlen(text), 17u);
    EXPECT_EQ(TextEntry_TypeChar(text, 0, kFont, kWidth, kMax), kTextEntryOn);
    EXPECT_EQ(TextEntry_TypeChar(text, 7, kFont, kWidth, kMax), kTextEntryOn);  // a control code is no character
    EXPECT_EQ(std::strlen(text), 17u);
    // Code 12 empties the whole text at once, where code 8 removes one character. Below, 13 ends
    // the entry with 1 and 27 ends it with 0.
    EXPECT_EQ(TextEntry_TypeChar(text, 12, kFont, kWidth, kMax), kTextEntryOn);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(TextEntry_TypeChar(text, 8, kFont, kWidth, kMax), kTextEntryOn);  // nothing to delete
    EXPECT_STREQ(text, "");
    EXPECT_EQ(TextEntry_TypeChar(text, 13, kFont, kWidth, kMax), 1);
    EXPECT_EQ(TextEntry_TypeChar(text, 27, kFont, kWidth, kMax), 0);
}

TEST_F(SaveScreen, TheLoadScreenLoadsOnTheSecondClickAndTheSaveScreenTogglesItsChoice) {
    Touch("Save 2-b.svg");
    Touch("Save 1-a.svg");
    SaveList_Build();
    gSaveGameName[0] = '\0';
    // A save screen: a click chooses the entry to save over, a second click drops the choice.
    gScreen.open = 1;
    gScreen.saveFlag = 1;
    saveload::ClickEntry(1);
    EXPECT_EQ(gScreen.selected, 1);
    saveload::ClickEntry(1);
    EXPECT_EQ(gScreen.selected, -1);
    EXPECT_EQ(gScreen.open, 1);
    // A load screen: the first click on an entry only selects it, the second loads it.
    gScreen.saveFlag = 0;
    // Another entry is selected beforehand, so the click on 1 is a first click: only a click on
    // the entry already selected loads.
    gScreen.selected = 0;
    // A successful load sets the result to 0, so it starts at -1 to make the change visible.
    gScreen.result = -1;
    saveload::ClickEntry(1);
    EXPECT_EQ(gScreen.selected, 1);
    EXPECT_EQ(gScreen.open, 1);
    EXPECT_STREQ(gSaveGameName, "");
    saveload::ClickEntry(1);
    EXPECT_EQ(gScreen.open, 0);
    EXPECT_EQ(gScreen.result, 0);
    // The name handed on carries the folder, unlike the bare file names in the list.
    EXPECT_STREQ(gSaveGameName, "Save/Save 1-a.svg");
}
