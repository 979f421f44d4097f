// The session page: building, drawing and the clicks of its tables and buttons.
#include "net/session_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "characters/party_roster.h"
#include "characters/pc_levels.h"
#include "net/front_end_services.h"
#include "net/net_message.h"
#include "net/net_save_roster.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/party_messages.h"
#include "net/pc_quest_transfer.h"
#include "net/player_table_messages.h"
#include "net/qo_peer.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"

// Lets the players of a session choose heroes, set options and start the game. Build creates the
// tables and buttons, AddMouseFields registers their click areas, and HandleClick offers a clicked
// field id to each of them. The click handlers mostly send network messages or call the connection
// page. Build adds neither rows nor option values: RefreshTables fills the rows from the party
// list, player table and savegame roster, and UpdateOptionCaptions writes the options.
CNetworkSessionPage* gNetSessionPage = nullptr;
// Counts pages constructed, not pages alive; destruction does not lower it, so a number is not
// handed out again.
int32_t CNetworkSessionPage::s_nextPageNumber = 0;

namespace {

// Texts.
constexpr int kTextCancel = 5651;
constexpr int kTextLoadCharacter = 5656;
constexpr int kTextStartGame = 5657;
constexpr int kTextLoadSavedGame = 5665;
constexpr int kTextPvpHeading = 5635;
constexpr int kTextPvpValues = 5749;         // + gPvpMode
constexpr int kTextDifficultyHeading = 5649;
// Difficulty runs from -1 to 1, so the texts used are 5745 to 5747, starting one below this base.
constexpr int kTextDifficultyValues = 5746;  // + gGameDifficulty
constexpr int kTextPartyLine = 5557;         // name, level, race, class
constexpr int kTextRaceNames = 1300;
constexpr int kTextClassNames = 1400;
constexpr int kTextChatHeading = 5604;
constexpr int kTextAddressLabel = 5618;
constexpr int kTextPortLabel = 5619;
constexpr int kTextNoLatency = 5741;
constexpr int kTextHeadings[5] = {5751, 5752, 5753, 5754, 5755};
constexpr int kClassCount = 5;  // class 0 (none) to 4

// Layout.
constexpr int kMenuButtonX = 1035;
constexpr int kMenuButtonW = 171, kMenuButtonH = 52;
constexpr int kCancelY = 938, kLoadCharacterY = 272, kStartY = 686, kLoadSavedGameY = 345;
constexpr int kOptionX = 380, kPvpY = 85, kDifficultyY = 141, kOptionW = 188, kOptionH = 35;
constexpr int kNarrowLabel = 1, kWideLabel = 0;
constexpr int kTableFieldDy = -18;
constexpr int kPlayerTableX = 475, kSavegameTableX = 750, kTableY = 288;
constexpr int kNameColumnWidth = 228;
constexpr int kSavegameLineWidth = 240;
constexpr int kRowPitch = 26;
constexpr int kNameFont = 32, kSessionFont = 34, kHeadingFont = 33, kRowFont = 34;
constexpr int kHelpDx = 92, kHelpDy = -65;

// The host of the session decides the options and may start the game or pick a savegame.
bool ThisMachineHosts() { return gNetState.isHost != 0; }

// The connection page drawn again, when it exists.
void RedrawFrontEnd() {
    if (gNetConnectionPage) gNetConnectionPage->Refresh();
}

// A click that opens a screen of its own or changes the party: the front end takes no other
// click meanwhile (gTextEntryActive), and the page shows the state before and after.
class ModalClick {
public:
    // The flag goes up before the mouse fields are cleared and the page redrawn, so the front end
    // is already closed to other clicks when the caller's screen opens.
    ModalClick() {
        gTextEntryActive = 1;
        Mouse_ClearFields();
        RedrawFrontEnd();
    }
    ModalClick(const ModalClick&) = delete;
    ModalClick& operator=(const ModalClick&) = delete;
    // Runs on every way out of a click handler, early returns included. The flag drops last, after
    // the tables show the new party. The page pointer is tested because the page may have gone
    // during the click.
    ~ModalClick() {
        if (gNetSessionPage) gNetSessionPage->RefreshTables();
        RedrawFrontEnd();
        gTextEntryActive = 0;
    }
};

// An id outside the range gives an empty word rather than some unrelated text. Class 3 with base
// 1400 reads text 1403; class 5 is past the five classes and gives "".
const char* TextOrEmpty(int id, int first, int count, int base) {
    return id >= first && id < first + count ? SysString(base + id) : "";
}

// The party line of the hero in party row `row`.
void PartyLine(int row, char* out, int outBytes) {
    const PCRecord& pc = gPCData[row];
    // One byte longer than the record's field, because a name that fills the field has no
    // terminator of its own.
    char name[sizeof pc.name + 1];
    std::memcpy(name, pc.name, sizeof pc.name);
    name[sizeof pc.name] = '\0';
    const int level = pc.level;
    const int race = pc.race;
    const int heroClass = pc.classBytes[0];
    const char* words[3] = {name, TextOrEmpty(race, 0, kNumRaces, kTextRaceNames),
                            TextOrEmpty(heroClass, 0, kClassCount, kTextClassNames)};
    Character_FormatTextWords(SysString(kTextPartyLine), level, words, 3, out, outBytes);
}

// True when `value` names a party row in the party list.
bool InParty(int32_t row) {
    // The count is clamped so that the search stays inside the list whatever gPartyCount holds.
    const int count = std::clamp(gPartyCount, 0, kMaxPartyRows);
    return std::find(gPartyList, gPartyList + count, row) != gPartyList + count;
}

}  // namespace

void Multi_SendOptions(int32_t pvpMode, int32_t difficulty) { NetMsg_MULTIOPS(0, pvpMode, difficulty); }

void SessionPage_ClearLocalReady() {
    const int slot = Multi_GetPlayerIndex(gNetState.localPlayerId);
    // Sends nothing when the player is unknown or not ready, so handlers can call this on any
    // click without extra traffic.
    if (slot < 0 || !gNetPlayerTable.ready[slot]) return;
    gNetPlayerTable.ready[slot] = 0;
    NetMsg_PLAYER_READY(0);
}

bool SessionPage_PartyHasHeroOf(int32_t playerId) {
    const int count = std::clamp(gPartyCount, 0, kMaxPartyRows);
    for (int i = 0; i < count; ++i) {
        const int row = gPartyList[i];
        if (row >= 0 && row < kPartySize && gPCData[row].owner == playerId) return true;
    }
    return false;
}

// ---- the name tables

void CPlayerNameTable::Build() {
    RemoveAll();
    SetPos(kPlayerTableX, kTableY);
    SetVisibleRowCount(kSessionPlayerRows);
    AddColumn("Hero Character", kNameColumnWidth, 0, -1);
}

void CPlayerNameTable::Fill() {
    SaveSelection(0);
    Clear();
    // One blank row per player slot comes first, so a hero can be placed at its owner's slot and
    // stand level with the name that Draw prints there. The value -1 marks a row without a hero,
    // which OnCellClicked ignores.
    for (int slot = 0; slot < kSessionPlayerRows; ++slot) AddRow("", -1);
    const int count = std::clamp(gPartyCount, 0, kMaxPartyRows);
    for (int i = 0; i < count; ++i) {
        const int row = gPartyList[i];
        if (row < 0 || row >= kPartySize) continue;
        const int32_t owner = gPCData[row].owner;
        // Owner 0 means nobody, and must not be looked up since empty slots of the player table
        // hold id 0 as well.
        const int slot = owner != 0 ? Multi_GetPlayerIndex(owner) : -1;
        if (slot < 0) continue;
        char line[256];
        PartyLine(row, line, sizeof line);
        SetCell(slot, 0, line, row);
    }
    RestoreSelection(0);
}

void CPlayerNameTable::OnCellClicked(int32_t, int32_t, int32_t value) {
    if (value < 0 || value >= kPartySize || !InParty(value)) return;
    // NetMsg_DELPC takes no row, so without this test a click on another player's hero would send
    // the removal too.
    if (gPCData[value].owner != gNetState.localPlayerId) return;
    ModalClick click;
    SessionPage_ClearLocalReady();
    NetMsg_DELPC();
}

void CLoadGamePlayerNameTable::Build() {
    RemoveAll();
    SetPos(kSavegameTableX, kTableY);
    SetVisibleRowCount(kSessionPlayerRows);
    AddColumn("Savegame Hero Roster", kNameColumnWidth, 0, -1);
}

void CLoadGamePlayerNameTable::Fill() {
    SaveSelection(0);
    Clear();
    const int count = std::clamp(gNetState.rosterCount, 0, kNetSaveRosterEntries);
    for (int i = 0; i < count; ++i) {
        // The row is added even when the entry is not free, which keeps table row and roster index
        // equal; such a row stays blank with value -1.
        AddRow("", -1);
        if (gNetSaveRoster.state[i] != NETROSTER_FREE) continue;
        char line[128];
        NetSaveRoster_FormatLine(i, line, sizeof line, kRowFont, kSavegameLineWidth);
        SetCell(i, 0, line, i);
    }
    RestoreSelection(0);
}

void CLoadGamePlayerNameTable::OnCellClicked(int32_t, int32_t, int32_t value) {
    const int count = std::clamp(gNetState.rosterCount, 0, kNetSaveRosterEntries);
    // Checked again at the click, since another player may have taken the entry after the table
    // was last filled.
    if (value < 0 || value >= count || gNetSaveRoster.state[value] != NETROSTER_FREE) return;
    ModalClick click;
    NetMsg_REQUESTPC(value);
    SessionPage_ClearLocalReady();
}

// ---- the buttons

void CGamePage_CancelButton::OnClick() {
    if (gNetConnectionPage) gNetConnectionPage->LeaveSession();
}
void CGamePage_CancelButton::OnHover() { SetState(kZRButtonHovered); }

void CGamePage_LoadCharacterButton::OnClick() {
    ModalClick click;
    SessionPage_ClearLocalReady();
    // Sent before the creation screen opens. Leaving that screen with -1 therefore ends the
    // handler with the removal already requested.
    NetMsg_DELPC();
    const int slot = CharCreate_Run(gNetState.netSave ? 2 : 0, 1);
    if (slot == -1) return;
    Roster_LoadHero(slot);
    if (gPendingCount <= 0) return;
    // A reference, so the owner and the quest clean-up are written into the pending hero itself
    // before it is sent to the session.
    PCRecord& hero = gPendingHeroes[0];
    hero.owner = gNetState.localPlayerId;
    PCRec_ClearQuestData(&hero);
    PCRec_DropQuestItems(&hero);
    NetMsg_ADDPC(hero);
}
void CGamePage_LoadCharacterButton::OnHover() {
    m_page->ShowCharacterHelp();
    SetState(kZRButtonHovered);
}

void CGamePage_StartGameButton::OnClick() {
    // The buttons are disabled only when the start is accepted; otherwise the page stays usable
    // for another try.
    if (gNetConnectionPage && gNetConnectionPage->StartGame()) m_page->DisableButtons();
}
void CGamePage_StartGameButton::OnHover() { SetState(kZRButtonHovered); }

void CGamePage_LoadSavedGameButton::OnClick() {
    // Declared outside the block so the choice outlives the ModalClick. The block ends first,
    // which refills the tables and lifts the click lock before this button is disabled.
    int chosen = 0;
    {
        ModalClick click;
        SessionPage_ClearLocalReady();
        chosen = NetSaveRoster_Choose();
    }
    if (chosen) SetState(kZRButtonDisabled);
}
void CGamePage_LoadSavedGameButton::OnHover() { SetState(kZRButtonHovered); }

void CGamePage_PVPModeGameButton::OnClick() {
    // The option buttons are built on joiners too, to show the values; only the host's click
    // changes them.
    if (!ThisMachineHosts()) return;
    gPvpMode = (gPvpMode + 1) % 2;
    if (gNetSessionPage) gNetSessionPage->UpdateOptionCaptions();
    Multi_SendOptions(gPvpMode, gGameDifficulty);
}

void CGamePage_GameDifficultyButton::OnClick() {
    if (!ThisMachineHosts()) return;
    // Steps through -1, 0, 1 and back: from -1, (1 % 3) - 1 is 0; from 0, (2 % 3) - 1 is 1; from
    // 1, (3 % 3) - 1 is -1.
    gGameDifficulty = (gGameDifficulty + 2) % 3 - 1;
    if (gNetSessionPage) gNetSessionPage->UpdateOptionCaptions();
    Multi_SendOptions(gPvpMode, gGameDifficulty);
}

// ---- the page

CNetworkSessionPage::CNetworkSessionPage() : m_PageNumber(s_nextPageNumber++) { gNetSessionPage = this; }

CNetworkSessionPage::~CNetworkSessionPage() {
    TearDown();
    // A page constructed later has already put itself here, and the old page's end must not clear
    // it.
    if (gNetSessionPage == this) gNetSessionPage = nullptr;
}

void CNetworkSessionPage::SetTexts(const char* sessionName, const char* playerName, const char* addressText,
                                   int32_t port) {
    m_SessionName = sessionName;
    m_PlayerName = playerName;
    m_AddressText = addressText;
    m_Port = port;
    // Draw prints this prepared text, so a changed port shows only after another SetTexts call.
    std::snprintf(m_PortText, sizeof m_PortText, "%d", port);
}

void CNetworkSessionPage::Build() {
    // A page already built is left alone; TearDown has to run before a rebuild can take effect.
    if (m_Active) return;
    TearDown();
    VX5150_LoadGUIPage(kSessionPageGuiPage);
    m_Active = 1;
    m_TooltipMark = 0;
    auto players = std::make_unique<CPlayerNameTable>();
    auto savegame = std::make_unique<CLoadGamePlayerNameTable>();
    // Plain pointers into objects that m_Tables owns after the moves below; TearDown nulls them
    // together with that list.
    m_PlayerTable = players.get();
    m_SavegameTable = savegame.get();
    m_Tables.push_back(std::move(players));
    m_Tables.push_back(std::move(savegame));
    for (auto& table : m_Tables) table->Build();

    m_Buttons.clear();
    auto menuButton = [this](std::unique_ptr<CZRButton> button, int y, int text, int32_t fieldId) {
        button->Setup(kMenuButtonX, y, kMenuButtonW, kMenuButtonH, kZRButtonMenu, SysString(text), fieldId);
        m_Buttons.push_back(std::move(button));
    };
    menuButton(std::make_unique<CGamePage_CancelButton>(), kCancelY, kTextCancel, kSessionFieldCancel);
    menuButton(std::make_unique<CGamePage_LoadCharacterButton>(this), kLoadCharacterY, kTextLoadCharacter,
               kSessionFieldLoadCharacter);
    // Decided once, at build time: a machine that becomes host later gets these two buttons only
    // from a new Build.
    if (ThisMachineHosts()) {
        menuButton(std::make_unique<CGamePage_StartGameButton>(this), kStartY, kTextStartGame,
                   kSessionFieldStartGame);
        menuButton(std::make_unique<CGamePage_LoadSavedGameButton>(), kLoadSavedGameY, kTextLoadSavedGame,
                   kSessionFieldLoadSavedGame);
    }
    auto pvp = std::make_unique<CGamePage_PVPModeGameButton>();
    pvp->SetupLabel(kNarrowLabel, kOptionX, kPvpY, kOptionW, kOptionH, nullptr, SysString(kTextPvpHeading),
                    kSessionFieldPvpMode);
    m_Buttons.push_back(std::move(pvp));
    auto difficulty = std::make_unique<CGamePage_GameDifficultyButton>();
    difficulty->SetupLabel(kNarrowLabel, kOptionX, kDifficultyY, kOptionW, kOptionH, nullptr,
                           SysString(kTextDifficultyHeading), kSessionFieldDifficulty);
    m_Buttons.push_back(std::move(difficulty));
}

// Leaves m_Buttons alone until the next Build. The cancel button's click can end up here through
// LeaveSession, and clearing the list would destroy the button whose handler is still running.
void CNetworkSessionPage::TearDown() {
    m_Active = 0;
    m_PlayerTable = nullptr;
    m_SavegameTable = nullptr;
    m_Tables.clear();
}

void CNetworkSessionPage::RefreshTables() {
    for (size_t i = 0; i < m_Tables.size(); ++i) m_Tables[i]->Fill();
}

bool CNetworkSessionPage::HandleClick(int32_t fieldId) {
    // A click may leave the session, which tears the tables down: index, do not iterate.
    bool taken = false;
    // The call stands before the "or", so every table sees the click; the other way round, the
    // first taker would stop the rest.
    for (size_t i = 0; i < m_Tables.size(); ++i) taken = m_Tables[i]->HandleClick(fieldId) || taken;
    for (size_t i = 0; i < m_Buttons.size(); ++i) taken = m_Buttons[i]->HandleClick(fieldId) != 0 || taken;
    return taken;
}

bool CNetworkSessionPage::HandleHover(int32_t fieldId) {
    // Cleared before the buttons see the hover, so a help mark from an earlier field does not
    // outlast the move to a new one.
    m_TooltipMark = 0;
    bool taken = false;
    for (auto& button : m_Buttons) taken = button->HandleHover(fieldId) != 0 || taken;
    return taken;
}

void CNetworkSessionPage::ClearHovers() {
    for (auto& button : m_Buttons) button->ClearHover();
}

// Reports a nonzero mark once and resets it, so a second call without a new mark returns false.
bool CNetworkSessionPage::TakeChanged() {
    if (m_TooltipMark == 0) return false;
    m_TooltipMark = 0;
    return true;
}

// The field index is threaded through: each table and button starts at the index the previous one
// returned, and the caller gets the next one to use.
int32_t CNetworkSessionPage::AddMouseFields(int32_t next) {
    for (auto& table : m_Tables) next = table->AddMouseFields(next, 0, kTableFieldDy);
    for (auto& button : m_Buttons) next = button->AddMouseField(next);
    return next;
}

void CNetworkSessionPage::Draw() {
    if (!m_Active) return;
    QRTZ_GUI_Draw(kSessionPageGuiPage, 0, 0);
    GUIText_DrawWhite(kNameFont, m_PlayerName, 133, 34);
    GUIText_DrawWhite(kSessionFont, m_SessionName, 133, 50);
    GUIText_DrawCentred(kHeadingFont, SysString(kTextHeadings[0]), 68, 254, 50);
    GUIText_DrawCentred(kHeadingFont, SysString(kTextHeadings[1]), 136, 254, 20);
    GUIText_DrawWhite(kHeadingFont, SysString(kTextHeadings[2]), 200, 254);
    GUIText_DrawWhite(kHeadingFont, SysString(kTextHeadings[3]), 475, 254);
    GUIText_DrawWhite(kHeadingFont, SysString(kTextHeadings[4]), 750, 254);
    GUIText_DrawCentred(kHeadingFont, SysString(kTextChatHeading), 48, 890, 70);
    GUIText_DrawButtonLabel(kWideLabel, 82, 85, SysString(kTextAddressLabel), m_AddressText);
    GUIText_DrawButtonLabel(kWideLabel, 82, 141, SysString(kTextPortLabel), m_PortText);
    for (auto& table : m_Tables) table->Draw();
    for (auto& button : m_Buttons) button->Draw();
    for (int slot = 0; slot < kMaxNetPlayers; ++slot) {
        const int32_t id = gNetPlayerTable.playerId[slot];
        if (id == 0) continue;
        // Uses the same top and the slot number as the player table's rows, so slot 2 is drawn at
        // 288 + 52 = 340.
        const int y = kTableY + kRowPitch * slot;
        const std::string name = qoPeer_GetPlayerName(static_cast<uint32_t>(id));
        // A lookup with find adds no entry for an unknown name. Both a missing entry and a ping of
        // 0 count as not measured and show the text instead of a number.
        const auto ping = gPingByName.find(name);
        char latency[16];
        if (ping == gPingByName.end() || ping->second == 0)
            std::snprintf(latency, sizeof latency, "%s", SysString(kTextNoLatency));
        else
            std::snprintf(latency, sizeof latency, "%d", ping->second);
        GUIText_DrawCentred(kRowFont, latency, 68, y, 50);
        GUIText_DrawWhite(kRowFont, name.c_str(), 200, y);
    }
    // Mark 1 draws the help once and becomes -1, which TakeChanged still reports as a change. If
    // it is not taken by then, the next Draw settles it to 0.
    if (m_TooltipMark == 1) {
        CharHelp_ShowTooltip(kHelpDx, kHelpDy);
        m_TooltipMark = -1;
    } else if (m_TooltipMark <= 0) {
        m_TooltipMark = 0;
    }
}

void CNetworkSessionPage::UpdateOptionCaptions() {
    // The clamps keep the text ids within their groups without altering the options themselves. A
    // button that does not exist yet is skipped.
    const int pvp = std::clamp(gPvpMode, 0, 1);
    const int difficulty = std::clamp(gGameDifficulty, -1, 1);
    if (CZRButton* b = FindButton(kSessionFieldPvpMode)) b->SetSubText(SysString(kTextPvpValues + pvp));
    if (CZRButton* b = FindButton(kSessionFieldDifficulty))
        b->SetSubText(SysString(kTextDifficultyValues + difficulty));
}

void CNetworkSessionPage::DisableButtons() {
    // Lasts until a button's state is set again or Build makes new ones.
    for (auto& button : m_Buttons) button->SetState(kZRButtonDisabled);
}

CZRButton* CNetworkSessionPage::FindButton(int32_t fieldId) {
    for (auto& button : m_Buttons)
        if (button->GetFieldId() == fieldId) return button.get();
    // Null before the first Build, and also for the host-only ids on a joiner, so callers must
    // test the result.
    return nullptr;
}
