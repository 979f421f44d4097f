// Heroes brought into a session from the session page: Load Character runs the creation
// screen and hands the chosen roster hero to the host, owned by its player and without what
// it carried of another game's quests; Load Saved Game lets the host pick a savegame whose
// heroes the players then take as they were saved; and a host that takes its own hero out of
// the party cannot start until it brings one again. The creation and load screens run as the
// player meets them: the pointer is put on a button and the click comes through the input
// replay; what is sent is read through the capture seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/party_roster.h"
#include "characters/roster.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/msg_types.h"
#include "net/net_save_roster.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/party_messages.h"
#include "net/session_page.h"
#include "platform/sys/sys.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "render/string_files.h"
#include "shell/debug_log.h"
#include "tests/net/net_msg_build.h"
#include "tests/net/net_roles.h"
#include "tests/net/party_savegame.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_strings.h"
#include "tests/support/input_feed.h"
#include "tests/support/item_picks.h"
#include "tests/support/new_game.h"
#include "tests/support/stored_hero.h"
#include "tools/kit/gui_pages.h"

namespace {

using namespace nettest;

// GUI pages the two screens and the session page draw: the class and trait icons, the
// creation panel and its backdrop, the menu buttons, the load screen's backdrop and panel,
// the session page. The first three are resident in the game.
constexpr int kResidentPages[] = {10, 26, 27};
constexpr int kScreenPages[] = {10, 12, 25, 26, 27, 28, 35, 36};

// Where the screens' buttons lie (virtual pixels are screen pixels here): the creation
// screen's "use this hero", and the load screen's first savegame (virtual 343..778 x
// 343..399), which loads at the first click since the screen opens with it chosen.
constexpr int kFirstSaveX = 560, kFirstSaveY = 371;
constexpr int kKeyEscape = 1;

constexpr int kFreeSlot = 100;                   // a backpack slot the ready hero leaves empty
constexpr char kSaveName[] = "Save 1-Dojo.svg";  // the load screen lists the names of its prefix

using Events = std::vector<std::pair<int, std::string>>;

const std::pair<int, std::string> kPress = {2, "button 0 down"}, kRelease = {4, "button 0 up"};
std::pair<int, std::string> Escape(int pass) { return {pass, "key " + std::to_string(kKeyEscape) + " down"}; }
std::pair<int, std::string> EscapeUp(int pass) { return {pass, "key " + std::to_string(kKeyEscape) + " up"}; }

// Runs `open`, which opens a screen, with the player's input `events`. A late Escape ends a
// screen that a click missed (the test fails rather than waits); what is left of the input
// is dropped when the screen is gone.
template <class Open>
void WithInput(Events events, Open open) {
    events.push_back(Escape(60));
    events.push_back(EscapeUp(62));
    ASSERT_NO_FATAL_FAILURE(vxtest::ReplayFromNow(events));
    open();
    ASSERT_NO_FATAL_FAILURE(vxtest::ReplayFromNow({}));
}

// The player clicks at x, y on the screen that `open` opens.
template <class Open>
void ClickOn(int x, int y, Open open) {
    Cursor_SetPosition(x, y, true);
    WithInput({kPress, kRelease}, open);
    vxtest::FeedButton(0, false);  // let go, should the screen have ended on the press
}

// The player leaves the screen that `open` opens with Escape.
template <class Open>
void EscapeFrom(Open open) {
    WithInput({Escape(2), EscapeUp(4)}, open);
}

// A roster hero that still carries another game's quests: a quest item and quest flags.
PCRecord QuestCarryingHero(const char* name) {
    PCRecord hero = vxtest::ReadyHero();
    std::snprintf(hero.name, sizeof hero.name, "%s", name);
    Item_MakeInstance(&hero.inventory[kFreeSlot], vxtest::FirstItem(true), ITEMAMOUNT_NEW);
    hero.questFlags[3] = hero.questFlags[122] = 9;
    return hero;
}

bool CarriesQuests(const PCRecord& hero) {
    return hero.inventory[kFreeSlot].itemId == vxtest::FirstItem(true) && hero.questFlags[3] == 9 &&
           hero.questFlags[122] == 9;
}

bool CarriesNoQuests(const PCRecord& hero) {
    return hero.inventory[kFreeSlot].itemId == 0 && hero.questFlags[3] == 0 && hero.questFlags[122] == 0;
}

void PutInParty(int row, const char* name, int32_t owner) {
    gPCData[row] = vxtest::ReadyHero();
    std::snprintf(gPCData[row].name, sizeof gPCData[row].name, "%s", name);
    gPCData[row].owner = owner;
    Party_AppendRow(row);
}

void ClearParty() {
    gPartyCount = 0;
    for (int row = 0; row < kPartySize; ++row) {
        gPartyList[row] = 0;
        gPCData[row] = PCRecord{};
    }
    gPendingHeroes[0] = PCRecord{};
    gPendingCount = 0;
}

struct Sent {
    int32_t type, dest;
    bool operator==(const Sent& o) const { return type == o.type && dest == o.dest; }
};
std::ostream& operator<<(std::ostream& out, const Sent& s) { return out << s.type << "->" << s.dest; }

std::vector<Sent> SentSoFar() {
    std::vector<Sent> sent;
    for (const NetSentMessage& m : NetSend_Captured()) sent.push_back({m.type, m.dest});
    return sent;
}

// The mouse-field id of visible row `row` of `table`.
int32_t CellField(const CButtonTable& table, int row) { return table.GetTableId() << 16 | (row & 0xFF) << 8; }

class SessionHeroes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        vxtest::HeroTables();
        std::string error;
        for (int page : kScreenPages) ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
        ASSERT_TRUE(vxtest::StartInputDevices());
        for (int page : kResidentPages) VX5150_LoadGUIPage(page);
        vxtest::WriteRosterHero(".", QuestCarryingHero("Questor"));
        ClearParty();
        NetSaveRoster_Clear();
        DebugLog_Clear();
    }
    void TearDown() override { NetSend_StopCapture(); }

    // The session page as the front end builds it on entering the session.
    void BuildAs(bool host) {
        page.TearDown();
        TwoPlayers(host);
        page.SetTexts("Hostess's game VX5150 1.60K", host ? "Hostess" : "Jo", "127.0.0.1", 2606);
        page.Build();
        page.UpdateOptionCaptions();
    }

    CNetworkSessionPage page;
};

TEST_F(SessionHeroes, LoadCharacterHandsTheChosenRosterHeroToTheHostOwnedAndWithoutItsQuests) {
    struct Case {
        const char* what;
        bool host, savedGame, useTheHero;
    };
    const Case cases[] = {
        {"the host", true, false, true},
        {"a joiner", false, false, true},
        {"a joiner of a session from a savegame", false, true, true},
        {"a joiner who backs out of the screen", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearParty();
        DebugLog_Clear();
        BuildAs(c.host);
        gNetState.netSave = c.savedGame ? 1 : 0;
        const int32_t me = c.host ? kHostId : kJoinerId;
        const int mySlot = c.host ? 0 : 1;
        PutInParty(3, "Former", me);  // the hero brought before: it goes first
        PutInParty(5, "Other", c.host ? kJoinerId : kHostId);
        gNetPlayerTable.ready[mySlot] = 1;
        NetSend_ClearCaptured();
        const auto loadCharacter = [this] { EXPECT_TRUE(page.HandleClick(kSessionFieldLoadCharacter)); };
        if (c.useTheHero)
            ClickOn(vxtest::kUseHeroX, vxtest::kUseHeroY, loadCharacter);
        else
            EscapeFrom(loadCharacter);

        const int mode = c.savedGame ? 2 : 0;
        EXPECT_EQ(LogLinesWith("CharCreate_Run( " + std::to_string(mode) + ", 1 )"), 1);
        EXPECT_EQ(LogLinesWith(std::string("CharCreate_Run(): result ") + (c.useTheHero ? "" : "-1")), 1);
        EXPECT_EQ(gNetPlayerTable.ready[mySlot], 0);
        EXPECT_EQ(gTextEntryActive, 0);
        std::vector<Sent> wanted;
        if (c.host) {
            // The host's own requests are handled at once: its former hero leaves, the chosen
            // one takes a row, and everyone hears of each.
            wanted = {{Z4sys_all_players_r, 0}, {Z4sys_pall, 0}, {Z4sys_ppc, 0}, {Z4sys_pall, 0}};
            ASSERT_EQ(gPartyCount, 2);
            EXPECT_EQ(gPartyList[0], 5);
            const PCRecord& brought = gPCData[gPartyList[1]];
            EXPECT_STREQ(brought.name, "Questor");
            EXPECT_EQ(brought.owner, kHostId);
            EXPECT_TRUE(CarriesNoQuests(brought));
            EXPECT_TRUE(SessionPage_PartyHasHeroOf(kHostId));
            // The host's row of the party table shows it at once.
            const std::string line = page.PlayerTable()->GetCellText(0, 0);
            EXPECT_EQ(line.rfind("Questor", 0), 0u) << line;
            EXPECT_EQ(page.PlayerTable()->GetCellValue(0, 0), gPartyList[1]);
        } else {
            wanted = {{Z4sys_player_ready, kHostId}, {Z4sys_delpc, kHostId}};
            if (c.useTheHero) wanted.push_back({Z4sys_addpc, kHostId});
            EXPECT_EQ(gPartyCount, 2) << "the host decides the party";
        }
        EXPECT_EQ(SentSoFar(), wanted);
        if (!c.host && c.useTheHero) {
            // The record the host receives: the roster hero, owned by this player, its quests
            // gone; what is not a quest's stays.
            const NetSentMessage& addpc = *LastSent(Z4sys_addpc);
            ASSERT_EQ(addpc.bytes.size(), 12u + kPCRecordHeadSize);
            PCRecord sent{};
            std::memcpy(&sent, addpc.bytes.data() + 12, kPCRecordHeadSize);
            EXPECT_STREQ(sent.name, "Questor");
            EXPECT_EQ(sent.owner, kJoinerId);
            EXPECT_TRUE(CarriesNoQuests(sent));
            EXPECT_EQ(std::memcmp(sent.inventory + 120, vxtest::ReadyHero().inventory + 120, 20 * sizeof(ItemInstance)),
                      0)
                << "the equipment stays";
        }
        if (c.useTheHero) {
            EXPECT_EQ(gPendingCount, 1);
            EXPECT_EQ(gPendingHeroes[0].owner, me);
            EXPECT_TRUE(CarriesNoQuests(gPendingHeroes[0])) << "the working hero is the one sent";
        }
    }
}

// The savegame of two heroes the host's load screen finds; the second carries its quests.
class SavedSession : public SessionHeroes {
protected:
    void SetUp() override {
        SessionHeroes::SetUp();
        PutInParty(0, "Ada", 1);
        gPCData[1] = QuestCarryingHero("Bran");
        gPCData[1].owner = 1;
        Party_AppendRow(1);
        ASSERT_NO_FATAL_FAILURE(WritePartySavegame(std::string("Save/") + kSaveName));
        ClearParty();
        BuildAs(true);
    }
};

TEST_F(SavedSession, BackingOutOfTheLoadScreenLeavesTheSessionAsItWas) {
    gNetPlayerTable.ready[0] = 1;
    NetSend_ClearCaptured();
    EscapeFrom([this] { EXPECT_TRUE(page.HandleClick(kSessionFieldLoadSavedGame)); });
    EXPECT_EQ(LogLinesWith("LOAD SCREEN: CLOSED (-1)"), 1);
    EXPECT_EQ(gNetState.netSave, 0);
    EXPECT_EQ(gNetState.rosterCount, 0);
    EXPECT_EQ(page.SavegameTable()->GetRowCount(), 0);
    EXPECT_NE(page.FindButton(kSessionFieldLoadSavedGame)->GetState(), kZRButtonDisabled) << "still offered";
    EXPECT_EQ(gNetPlayerTable.ready[0], 0);
    EXPECT_EQ(SentSoFar(), (std::vector<Sent>{{Z4sys_all_players_r, 0}}));
    EXPECT_EQ(gTextEntryActive, 0);
}

TEST_F(SavedSession, TheChosenSavegamesHeroesAreOfferedAndAPickedOneComesAsItWasSaved) {
    ClickOn(kFirstSaveX, kFirstSaveY, [this] { EXPECT_TRUE(page.HandleClick(kSessionFieldLoadSavedGame)); });

    // The roster of the save goes to everyone; the button has done its work.
    EXPECT_EQ(gNetState.netSave, 1);
    ASSERT_EQ(gNetState.rosterCount, 2);
    EXPECT_STREQ(gNetSaveRoster.fileName, kSaveName);
    EXPECT_EQ(SentSoFar(), (std::vector<Sent>{{Z4sys_saveinfo, 0}}));
    EXPECT_EQ(page.FindButton(kSessionFieldLoadSavedGame)->GetState(), kZRButtonDisabled);
    EXPECT_FALSE(page.HandleClick(kSessionFieldLoadSavedGame));
    const CLoadGamePlayerNameTable& saved = *page.SavegameTable();
    ASSERT_EQ(saved.GetRowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        char line[128];
        NetSaveRoster_FormatLine(i, line, sizeof line, 34, 240);
        EXPECT_STREQ(saved.GetCellText(i, 0), line) << i;
        EXPECT_EQ(saved.GetCellValue(i, 0), i);
    }

    // The host takes Bran: the hero comes from the save into the party with its quests, as
    // the saved game goes on from there; its entry is taken and offered no more.
    NetSend_ClearCaptured();
    EXPECT_TRUE(page.HandleClick(CellField(saved, 1)));
    ASSERT_EQ(gPartyCount, 1);
    const PCRecord& bran = gPCData[gPartyList[0]];
    EXPECT_STREQ(bran.name, "Bran");
    EXPECT_EQ(bran.owner, kHostId);
    EXPECT_TRUE(CarriesQuests(bran));
    EXPECT_STREQ(gPendingHeroes[0].name, "Bran");
    EXPECT_EQ(gNetSaveRoster.state[1], NETROSTER_TAKEN);
    EXPECT_EQ(gNetSaveRoster.taker[1], kHostId);
    EXPECT_STREQ(saved.GetCellText(1, 0), "");
    EXPECT_EQ(saved.GetCellValue(1, 0), -1);
    EXPECT_EQ(std::string(page.PlayerTable()->GetCellText(0, 0)).rfind("Bran", 0), 0u);
    const std::vector<Sent> sent = SentSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Sent{Z4sys_saveinfo, 0}), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Sent{Z4sys_ppc, 0}), 1);

    // A taken entry cannot be asked for again.
    NetSend_ClearCaptured();
    EXPECT_TRUE(page.HandleClick(CellField(saved, 1)));
    EXPECT_TRUE(NetSend_Captured().empty());
    EXPECT_EQ(gPartyCount, 1);
}

// The front end in the session as the host: it starts only while every player is ready with a
// hero, and taking one's own hero out takes the ready flag with it.
class HostsStart : public SessionHeroes {
protected:
    void SetUp() override {
        SessionHeroes::SetUp();
        std::string error;
        for (int guiPage = 32; guiPage <= 34; ++guiPage) ASSERT_TRUE(kit::WriteGuiPage(".", guiPage, &error)) << error;
        connection = std::make_unique<CNetworkConnectionPage>();
        gNetConnectionPage = connection.get();  // as the front end's set-up registers it
        page.TearDown();
        TwoPlayers(true);
        gFrontEndActive = 1;
        gNetSessionRole = kRoleLocalHost;
        connection->m_Result = 1;
        connection->SetPageState(kPageSession);
        ASSERT_TRUE(connection->SessionPage().IsActive());
        // The joiner has brought its hero and is ready.
        PutInParty(4, "Jory", kJoinerId);
        gNetPlayerTable.ready[1] = 1;
    }
    void TearDown() override {
        connection.reset();
        gNetConnectionPage = nullptr;
        gFrontEndActive = 0;
        SessionHeroes::TearDown();
    }
    // One pass's input step: the local ready flag follows the party.
    void Pass() { connection->CheckInput(); }
    bool Start() {
        NetSend_ClearCaptured();
        connection->HandleButton(kSessionFieldStartGame);
        return connection->m_Done != 0;
    }
    void BringTheHero() {
        ClickOn(vxtest::kUseHeroX, vxtest::kUseHeroY, [this] { connection->HandleButton(kSessionFieldLoadCharacter); });
        Pass();
    }
    int32_t OwnRow() { return CellField(*connection->SessionPage().PlayerTable(), 0); }

    std::unique_ptr<CNetworkConnectionPage> connection;
};

TEST_F(HostsStart, AHostThatTookItsOwnHeroOutIsRefusedUntilItBringsOneAgain) {
    BringTheHero();
    EXPECT_EQ(gNetPlayerTable.ready[0], 1);

    // A click on its own row: the hero goes, and the ready flag with it.
    connection->HandleButton(OwnRow());
    Pass();
    EXPECT_EQ(gPartyCount, 1);
    EXPECT_EQ(gNetPlayerTable.ready[0], 0);
    DebugLog_Clear();
    EXPECT_FALSE(Start());
    EXPECT_EQ(LogLinesWith(SysString(kTextNotReady)), 1);
    EXPECT_STREQ(gStatusBoxLines[kStatusBoxLines - 1], SysString(kTextNotReady));
    EXPECT_TRUE(NetSend_Captured().empty()) << "no start goes out";
    EXPECT_EQ(gFrontEndClosing, 0);
    EXPECT_NE(connection->SessionPage().FindButton(kSessionFieldStartGame)->GetState(), kZRButtonDisabled);

    // Brought again: the host is ready and the game starts.
    BringTheHero();
    EXPECT_EQ(gPartyCount, 2);
    EXPECT_EQ(gNetPlayerTable.ready[0], 1);
    EXPECT_TRUE(Start());
    EXPECT_EQ(SentSoFar(), (std::vector<Sent>{{Z4sys_startgame, 0}}));
    EXPECT_EQ(connection->SessionPage().FindButton(kSessionFieldStartGame)->GetState(), kZRButtonDisabled);
}

}  // namespace
