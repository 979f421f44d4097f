// The session page on the host and on a joiner: its buttons, the two option labels and what
// a joiner's click on them does, the party table and the click on one's own hero, and the
// savegame table's free and taken entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "net/front_end_services.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_save_roster.h"
#include "net/net_state.h"
#include "net/player_table_messages.h"
#include "net/session_page.h"
#include "render/gui_page.h"
#include "render/gui_page_tables.h"
#include "render/string_files.h"
#include "tests/net/net_msg_build.h"
#include "tests/net/net_roles.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_strings.h"
#include "tests/support/test_paths.h"

namespace {

using namespace nettest;

// Drives a CNetworkSessionPage through its own calls and reads the outcome from its buttons and
// table cells, from the party, option and player globals, and from the captured network sends. A
// test picks a role with BuildAs, fills the party or roster globals, calls RefreshTables so the
// cells match them, then clicks by mouse-field id. The page acts on process-wide state, so a test
// that changes role midway must tear the page down and reset the globals it has altered before it
// builds again.
constexpr int kTextPvpOff = 5749, kTextDifficultyNormal = 5746;
constexpr int kMenuButtonGuiPage = 26;

// Counts captured messages that match both type and destination. The default destination 0 stands
// for everyone, so a message sent to the host alone is counted only when kHostId is passed.
int Sent(int32_t type, int32_t dest = 0) {
    int n = 0;
    for (const NetSentMessage& m : NetSend_Captured()) n += m.type == type && m.dest == dest;
    return n;
}

// Offsets are in bytes from the start of the captured message, and four bytes must exist from
// there on. The copy avoids a misaligned read.
int32_t Word(const NetSentMessage& m, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, m.bytes.data() + offset, sizeof v);
    return v;
}

// The mouse-field id of visible row `row` of `table`.
int32_t CellField(const CButtonTable& table, int row) { return table.GetTableId() << 16 | (row & 0xFF) << 8; }

// `row` is the index in gPCData, while the party list takes rows in call order, so the two orders
// can differ. Adding the same row twice would list the hero twice. The record is zeroed first so
// nothing of an earlier test's hero remains.
void PutHero(int row, int32_t owner, const char* name, int level, int race, int heroClass) {
    PCRecord& pc = gPCData[row];
    std::memset(&pc, 0, sizeof pc);
    pc.owner = owner;
    std::snprintf(pc.name, sizeof pc.name, "%s", name);
    pc.level = static_cast<int16_t>(level);
    pc.race = static_cast<int16_t>(race);
    pc.classBytes[0] = static_cast<uint8_t>(heroClass);
    gPartyList[gPartyCount++] = row;
}

class SessionPage : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a helper returns only from that helper; the wrapper makes it end
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        // The page's pictures from the demo tree: its own and the menu buttons'.
        std::filesystem::create_directories("interface_VX5150");
        for (int guiPage : {kSessionPageGuiPage, kMenuButtonGuiPage}) {
            const std::string file = std::string("interface_VX5150/") + gGUIPageDefs[guiPage].file;
            // Overwriting matters because SetUp runs before each test of the fixture, and a plain
            // copy would fail on the file left by the one before.
            std::filesystem::copy_file(std::filesystem::path(vxtest::kTestDataDir) / file, file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // These globals outlive a test, so the options, party and savegame roster start from zero
        // here.
        gPvpMode = 0;
        gGameDifficulty = 0;
        gPartyCount = 0;
        std::memset(&gNetSaveRoster, 0, sizeof gNetSaveRoster);
    }
    void TearDown() override { NetSend_StopCapture(); }

    // Builds a page as the front end does on entering the session: texts, build, captions.
    void BuildAs(bool host) {
        // The role has to be set before Build, since the page's set of buttons depends on it.
        TwoPlayers(host);
        std::strcpy(gNetPlayerTable.name[0], "Hostess");
        std::strcpy(gNetPlayerTable.name[1], "Jo");
        page.SetTexts("Hostess's game VX5150 1.60K", host ? "Hostess" : "Jo", "127.0.0.1", 2606);
        page.Build();
        page.UpdateOptionCaptions();
        // Capture begins after the build, so the sends a test counts come from its own actions.
        NetSend_StartCapture();
    }
    // Yields an empty string both for a button that does not exist and for one without a second
    // text, so a comparison fails cleanly instead of reading through null.
    std::string Caption(int32_t field) {
        const CZRButton* b = page.FindButton(field);
        return b && b->GetSubText() ? b->GetSubText() : "";
    }

    CNetworkSessionPage page;
};

TEST_F(SessionPage, TheHostHasStartAndLoadSavedGameAJoinerNeither) {
    const struct {
        bool host;
        std::vector<int32_t> fields;
    } cases[] = {
        {true, {48, 49, 50, 51, 52, 53}},
        {false, {48, 49, 50, 52}},
    };
    for (const auto& c : cases) {
        // Build does nothing on an active page, so without this the joiner's pass would still find
        // the host's six buttons. On the first pass it runs on a page not yet built.
        page.TearDown();
        BuildAs(c.host);
        EXPECT_TRUE(page.IsActive());
        EXPECT_EQ(gNetSessionPage, &page);
        // Walks the whole range rather than the wanted list, so a button that should be absent is
        // caught too: 51 and 53 for a joiner.
        for (int32_t field = 48; field <= 53; ++field) {
            const bool wanted = std::find(c.fields.begin(), c.fields.end(), field) != c.fields.end();
            EXPECT_EQ(page.FindButton(field) != nullptr, wanted) << c.host << " " << field;
        }
        EXPECT_STREQ(page.FindButton(kSessionFieldCancel)->GetCaption(), SysString(5651));
        EXPECT_STREQ(page.FindButton(kSessionFieldLoadCharacter)->GetCaption(), SysString(5656));
        EXPECT_STREQ(page.FindButton(kSessionFieldPvpMode)->GetCaption(), SysString(5635));
        EXPECT_EQ(Caption(kSessionFieldPvpMode), SysString(kTextPvpOff));
        EXPECT_EQ(Caption(kSessionFieldDifficulty), SysString(kTextDifficultyNormal));
        // Registered mouse fields once the tables are filled: 8 cells of each and every button.
        page.RefreshTables();
        // The host's page gives 16 + 6 = 22 fields and a joiner's 16 + 4 = 20.
        EXPECT_EQ(page.AddMouseFields(0), 16 + static_cast<int32_t>(c.fields.size()));
    }
    page.Build();  // already active: nothing changes
    EXPECT_NE(page.PlayerTable(), nullptr);
}

TEST_F(SessionPage, OnlyTheHostChangesTheOptionsAndEveryJoinersCaptionFollows) {
    // The joiner's clicks change nothing and send nothing.
    BuildAs(false);
    // True means the click landed on a live button, not that it had an effect; the unchanged
    // globals below show that it had none.
    EXPECT_TRUE(page.HandleClick(kSessionFieldPvpMode));
    EXPECT_TRUE(page.HandleClick(kSessionFieldDifficulty));
    EXPECT_EQ(gPvpMode, 0);
    EXPECT_EQ(gGameDifficulty, 0);
    EXPECT_TRUE(NetSend_Captured().empty());
    // The host's options reach the joiner's page.
    ProcMsg_Dispatch(kHostId, Z4sys_multiops, MsgBuilder(Z4sys_multiops, 1).i32(-1).data());
    // A caption's text id is its base plus the option's value: mode 1 gives 5749 + 1 = 5750, and
    // difficulty -1 gives 5746 - 1 = 5745.
    EXPECT_EQ(Caption(kSessionFieldPvpMode), SysString(kTextPvpOff + 1));
    EXPECT_EQ(Caption(kSessionFieldDifficulty), SysString(kTextDifficultyNormal - 1));

    // The host: the difficulty steps 0, 1, -1 and back to 0; the mode toggles; each click sends
    // both options to everyone.
    page.TearDown();
    // The dispatched message left mode 1 and difficulty -1 behind. The click table below counts
    // from 0 and 0, so both go back before the captions are built.
    gPvpMode = 0;
    gGameDifficulty = 0;
    BuildAs(true);
    // The rows are cumulative: each holds the state after its click, starting from the row before,
    // so they cannot be reordered on their own.
    const struct {
        int32_t field;
        int32_t pvp, difficulty;
    } clicks[] = {
        {kSessionFieldDifficulty, 0, 1},
        {kSessionFieldDifficulty, 0, -1},
        {kSessionFieldDifficulty, 0, 0},
        {kSessionFieldPvpMode, 1, 0},
        {kSessionFieldPvpMode, 0, 0},
    };
    int sends = 0;
    for (const auto& c : clicks) {
        EXPECT_TRUE(page.HandleClick(c.field));
        EXPECT_EQ(gPvpMode, c.pvp);
        EXPECT_EQ(gGameDifficulty, c.difficulty);
        EXPECT_EQ(Caption(kSessionFieldPvpMode), SysString(kTextPvpOff + c.pvp));
        EXPECT_EQ(Caption(kSessionFieldDifficulty), SysString(kTextDifficultyNormal + c.difficulty));
        // Requires exactly one more message per click, and stops the test before LastSent is
        // dereferenced if none was sent.
        ASSERT_EQ(Sent(Z4sys_multiops), ++sends);
        const NetSentMessage* sent = LastSent(Z4sys_multiops);
        // The message carries the mode at byte 4 and the difficulty at byte 8.
        EXPECT_EQ(Word(*sent, 4), c.pvp);
        EXPECT_EQ(Word(*sent, 8), c.difficulty);
    }
}

TEST_F(SessionPage, ThePartyTableShowsEachPlayersLastHeroInItsPlayersRow) {
    BuildAs(true);
    // The party list becomes 2, 0, 5, 6. The joiner owns 2 and 5, and the later entry wins, so its
    // line shows hero 5; the host's line comes first although its hero was added second.
    PutHero(2, kJoinerId, "Jory", 4, 1, 2);
    PutHero(0, kHostId, "Bryn", 3, 0, 1);
    PutHero(5, kJoinerId, "Jory the second", 7, 2, 4);
    PutHero(6, 0x999, "Stranger", 1, 0, 1);  // owned by no player of the table
    page.RefreshTables();
    const CPlayerNameTable& table = *page.PlayerTable();
    ASSERT_EQ(table.GetRowCount(), kSessionPlayerRows);
    EXPECT_STREQ(table.GetCellText(0, 0), "Bryn - level 3 human warrior");
    // A cell's value is the hero's row in gPCData, with -1 for an empty line, because 0 is a valid
    // row.
    EXPECT_EQ(table.GetCellValue(0, 0), 0);
    EXPECT_STREQ(table.GetCellText(1, 0), "Jory the second - level 7 dwarf mage");
    EXPECT_EQ(table.GetCellValue(1, 0), 5);
    for (int row = 2; row < kSessionPlayerRows; ++row) {
        EXPECT_STREQ(table.GetCellText(row, 0), "") << row;
        EXPECT_EQ(table.GetCellValue(row, 0), -1) << row;
    }
}

TEST_F(SessionPage, AClickOnOnesOwnHeroTakesItOutAndTheReadyFlagWithIt) {
    BuildAs(true);
    PutHero(0, kHostId, "Bryn", 3, 0, 1);
    PutHero(1, kJoinerId, "Jory", 4, 1, 2);
    gNetPlayerTable.ready[0] = gNetPlayerTable.ready[1] = 1;
    page.RefreshTables();
    const int32_t hostRow = CellField(*page.PlayerTable(), 0), joinerRow = CellField(*page.PlayerTable(), 1);

    // Another player's hero: nothing.
    EXPECT_TRUE(page.HandleClick(joinerRow));
    // The click is accepted, but the hero belongs to the other player, so the party and the flags
    // stay as they were.
    EXPECT_EQ(gPartyCount, 2);
    EXPECT_EQ(gNetPlayerTable.ready[0], 1);

    // One's own: the hero leaves the party, the ready flag goes and everyone hears of both.
    EXPECT_TRUE(page.HandleClick(hostRow));
    EXPECT_EQ(gPartyCount, 1);
    // The list closes up over the removed entry: 0, 1 becomes just 1, so the joiner's hero moves
    // to the front.
    EXPECT_EQ(gPartyList[0], 1);
    EXPECT_EQ(gNetPlayerTable.ready[0], 0);
    EXPECT_EQ(gNetPlayerTable.ready[1], 1);
    EXPECT_EQ(Sent(Z4sys_all_players_r), 1);
    EXPECT_EQ(Sent(Z4sys_pall), 1);
    EXPECT_EQ(gTextEntryActive, 0);
    EXPECT_FALSE(SessionPage_PartyHasHeroOf(kHostId));
    EXPECT_STREQ(page.PlayerTable()->GetCellText(0, 0), "") << "the table was refilled";

    // A joiner asks the host for both.
    page.TearDown();
    BuildAs(false);
    // The joiner's hero is still listed from the first half; without this PutHero would enter row
    // 1 a second time.
    gPartyCount = 0;
    PutHero(1, kJoinerId, "Jory", 4, 1, 2);
    gNetPlayerTable.ready[1] = 1;
    page.RefreshTables();
    EXPECT_TRUE(page.HandleClick(CellField(*page.PlayerTable(), 1)));
    // The joiner's own flag drops at once, without waiting for the host's answer. Both requests
    // below go to the host alone, not to everyone.
    EXPECT_EQ(gNetPlayerTable.ready[1], 0);
    EXPECT_EQ(Sent(Z4sys_player_ready, kHostId), 1);
    EXPECT_EQ(Sent(Z4sys_delpc, kHostId), 1);
}

TEST_F(SessionPage, ATakenSavegameHeroShowsNoLineAndCannotBeAskedFor) {
    BuildAs(false);
    // This count decides how many rows the savegame table gets, so it is set before the refresh.
    gNetState.rosterCount = 3;
    const char* names[3] = {"Ayla", "Brand", "Cora"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(gNetSaveRoster.name[i], sizeof gNetSaveRoster.name[i], "%s", names[i]);
        gNetSaveRoster.level[i] = 2 + i;
        gNetSaveRoster.state[i] = i == 1 ? NETROSTER_TAKEN : NETROSTER_FREE;
    }
    page.RefreshTables();
    const CLoadGamePlayerNameTable& table = *page.SavegameTable();
    ASSERT_EQ(table.GetRowCount(), 3);
    const struct {
        int row;
        bool shown;
    } rows[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& r : rows) {
        char line[128];
        // The expected line comes from the same formatter the roster uses, so this checks which
        // rows are filled and not the wording.
        NetSaveRoster_FormatLine(r.row, line, sizeof line, 34, 240);
        EXPECT_STREQ(table.GetCellText(r.row, 0), r.shown ? line : "") << r.row;
        // A taken entry keeps its row, blank and with value -1, so later rows still match their
        // roster index: entry 2 stays in row 2.
        EXPECT_EQ(table.GetCellValue(r.row, 0), r.shown ? r.row : -1) << r.row;
    }
    EXPECT_TRUE(page.HandleClick(CellField(table, 1)));
    EXPECT_EQ(Sent(Z4sys_reqpc, kHostId), 0) << "a taken entry";
    // Row 5 lies past the three entries; the click is still accepted but requests nothing.
    EXPECT_TRUE(page.HandleClick(CellField(table, 5)));
    EXPECT_EQ(Sent(Z4sys_reqpc, kHostId), 0) << "no entry";
    EXPECT_TRUE(page.HandleClick(CellField(table, 2)));
    ASSERT_EQ(Sent(Z4sys_reqpc, kHostId), 1);
    // The word at byte 8 is the roster index asked for, here 2 for Cora.
    EXPECT_EQ(Word(*LastSent(Z4sys_reqpc), 8), 2);
}

TEST_F(SessionPage, TheLoadCharacterHoverAsksForTheHelpUntilTheMouseLeaves) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));  // the page is drawn
    VX5150_LoadGUIPage(kMenuButtonGuiPage);
    BuildAs(true);
    EXPECT_FALSE(page.TakeChanged());
    EXPECT_TRUE(page.HandleHover(kSessionFieldLoadCharacter));
    // The mark is 1 when help is asked for, -1 once a draw has shown it, and 0 when there is none.
    // It outlasts ClearHovers, which resets only the button's look, until the next draw.
    EXPECT_EQ(page.GetTooltipMark(), 1);
    EXPECT_EQ(page.FindButton(kSessionFieldLoadCharacter)->GetState(), kZRButtonHovered);
    page.ClearHovers();
    EXPECT_EQ(page.FindButton(kSessionFieldLoadCharacter)->GetState(), kZRButtonNormal);
    // The draw shows the help once and marks it shown: one change is reported, then none.
    page.RefreshTables();
    page.Draw();
    EXPECT_EQ(page.GetTooltipMark(), -1);
    EXPECT_TRUE(page.TakeChanged());
    // Reading the change also clears it, so a second read reports nothing.
    EXPECT_FALSE(page.TakeChanged());
    // No hover came since the last draw, so this one takes the mark from -1 to 0.
    page.Draw();
    EXPECT_EQ(page.GetTooltipMark(), 0);
    EXPECT_TRUE(page.HandleHover(kSessionFieldLoadCharacter));
    EXPECT_TRUE(page.HandleHover(kSessionFieldCancel));
    EXPECT_EQ(page.GetTooltipMark(), 0) << "another button's hover clears the mark";
    EXPECT_TRUE(page.HandleHover(kSessionFieldPvpMode));
    EXPECT_EQ(page.FindButton(kSessionFieldPvpMode)->GetState(), kZRButtonNormal) << "the labels show no hover";
}

TEST_F(SessionPage, TheStartGoesOffWithEveryOtherButton) {
    // The host's page is used because it has all six buttons; on a joiner's, FindButton would
    // return null for two of them.
    BuildAs(true);
    page.DisableButtons();
    for (int32_t field : {48, 49, 50, 51, 52, 53}) {
        EXPECT_EQ(page.FindButton(field)->GetState(), kZRButtonDisabled) << field;
        // A disabled button refuses the click with false, unlike a joiner's click on an option,
        // which returns true and changes nothing.
        EXPECT_FALSE(page.HandleClick(field)) << field;
    }
    EXPECT_EQ(gPvpMode, 0);
}

TEST(SessionOptions, OnlyTheHostSendsThem) {
    // No capture is started here, so the counts rely on TwoPlayers leaving a fresh, empty one. The
    // second call must also drop the host's message for the joiner's check to hold.
    TwoPlayers(true);
    Multi_SendOptions(1, -1);
    ASSERT_EQ(Sent(Z4sys_multiops), 1);
    EXPECT_EQ(Word(*LastSent(Z4sys_multiops), 4), 1);
    EXPECT_EQ(Word(*LastSent(Z4sys_multiops), 8), -1);
    TwoPlayers(false);
    Multi_SendOptions(1, -1);
    EXPECT_TRUE(NetSend_Captured().empty());
    // This test has no fixture to stop the capture, so it does so itself.
    NetSend_StopCapture();
}

}  // namespace
