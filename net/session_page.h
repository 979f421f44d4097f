// The session page of the multiplayer front end: once a session is hosted or joined, every
// player brings a hero into the shared party (or, in a session started from a savegame, picks
// one of its heroes), the host sets the two game options, and the players get ready. The page
// holds two name tables (the party by player, the savegame's heroes) and its six buttons; the
// connection page builds it, draws it, registers its mouse fields and routes clicks and hovers
// to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/button_table.h"
#include "screens/zr_button.h"

class CNetworkSessionPage;

// Points at the session page while it exists, else null.
extern CNetworkSessionPage* gNetSessionPage;

// The page's mouse-field ids.
constexpr int32_t kSessionFieldPvpMode = 48;
constexpr int32_t kSessionFieldDifficulty = 49;
constexpr int32_t kSessionFieldCancel = 50;
constexpr int32_t kSessionFieldStartGame = 51;
constexpr int32_t kSessionFieldLoadCharacter = 52;
constexpr int32_t kSessionFieldLoadSavedGame = 53;

constexpr int kSessionPageGuiPage = 35;
constexpr int kSessionPortTextBytes = 64;
constexpr int kSessionPlayerRows = 8;  // one row per player slot

// The host sends both options to every player (Z4sys_multiops); the receivers store them and
// refresh the page's option captions. Nothing is sent outside a session.
void Multi_SendOptions(int32_t pvpMode, int32_t difficulty);
// The local player's ready flag becomes 0; when it was set, that is sent (Z4sys_player_ready).
void SessionPage_ClearLocalReady();
// 1 when the party holds a hero of player `playerId`.
bool SessionPage_PartyHasHeroOf(int32_t playerId);

// The party by player: one row per player slot showing the slot's hero (the last in party
// order when a player has several); the row's value is the hero's party row, -1 for none. A
// click on the local player's own hero takes the player's heroes out of the party.
class CPlayerNameTable : public CButtonTable {
public:
    void Build() override;
    void Fill() override;
    void OnCellClicked(int32_t visibleRow, int32_t column, int32_t value) override;
};

// The heroes of the savegame the session starts from: one row per roster entry, a line (and
// the entry's index as value) only for a free entry; a click asks the host for that hero.
class CLoadGamePlayerNameTable : public CButtonTable {
public:
    void Build() override;
    void Fill() override;
    void OnCellClicked(int32_t visibleRow, int32_t column, int32_t value) override;
};

class CNetworkSessionPage {
public:
    // Takes the next page number and registers the page in gNetSessionPage; inactive.
    CNetworkSessionPage();
    CNetworkSessionPage(const CNetworkSessionPage&) = delete;
    CNetworkSessionPage& operator=(const CNetworkSessionPage&) = delete;
    // Tears the page down and clears gNetSessionPage when it points here.
    virtual ~CNetworkSessionPage();

    // Nothing while active. Else: tears down, loads the page's picture, becomes active with no
    // tooltip, builds both tables, and makes the buttons: Cancel, Load Character and, when this
    // machine hosts, Start and Load Saved Game, then the two option labels.
    virtual void Build();
    // Inactive; the tables go.
    virtual void TearDown();
    // Refills both tables.
    virtual void RefreshTables();
    // Offers the click to every table and every button; true when one took it.
    virtual bool HandleClick(int32_t fieldId);
    // Clears the tooltip mark, offers the hover to every button; true when one took it.
    virtual bool HandleHover(int32_t fieldId);
    // Every hovered button back to normal.
    virtual void ClearHovers();
    // True, once, when the tooltip mark is set (the help was asked for or has just gone).
    virtual bool TakeChanged();
    // Registers the tables' cells (moved up by 18) and the buttons from mouse button `next` on;
    // returns the next free number.
    virtual int32_t AddMouseFields(int32_t next);
    // Per frame while active: the picture, names, headings, labels, tables, buttons, the
    // players with their latency, and the Load Character help when it was asked for.
    virtual void Draw();
    // The option labels' values from gPvpMode and gGameDifficulty.
    virtual void UpdateOptionCaptions();

    // The front end's session name, player name and address texts (kept as pointers) and the
    // session port, handed over before Build.
    void SetTexts(const char* sessionName, const char* playerName, const char* addressText, int32_t port);
    // Every button of the page disabled (the game is starting).
    void DisableButtons();
    // Asks for the Load Character help on the next draw.
    void ShowCharacterHelp() { m_TooltipMark = 1; }

    bool IsActive() const { return m_Active != 0; }
    int32_t GetPageNumber() const { return m_PageNumber; }
    int32_t GetTooltipMark() const { return m_TooltipMark; }
    int32_t GetPort() const { return m_Port; }
    // The button with field id `fieldId`, null when the page has none.
    CZRButton* FindButton(int32_t fieldId);
    CPlayerNameTable* PlayerTable() { return m_PlayerTable; }
    CLoadGamePlayerNameTable* SavegameTable() { return m_SavegameTable; }

private:
    int32_t m_TooltipMark = 0;  // 0 nothing, 1 show the Load Character help on the next draw, -1 shown
    const char* m_SessionName = nullptr;
    const char* m_PlayerName = nullptr;
    const char* m_AddressText = nullptr;
    char m_PortText[kSessionPortTextBytes] = {};
    int32_t m_Port = 0;
    int32_t m_PageNumber;
    std::vector<std::unique_ptr<CButtonTable>> m_Tables;
    std::vector<std::unique_ptr<CZRButton>> m_Buttons;
    CPlayerNameTable* m_PlayerTable = nullptr;  // in m_Tables
    CLoadGamePlayerNameTable* m_SavegameTable = nullptr;
    int32_t m_Active = 0;

    static int32_t s_nextPageNumber;
};

// The page's buttons. Each hover handler shows the button hovered unless it says otherwise.
class CGamePage_CancelButton : public CZRButton {
public:
    void OnClick() override;  // leaves the session through the connection page
    void OnHover() override;
};

class CGamePage_LoadCharacterButton : public CZRButton {
public:
    explicit CGamePage_LoadCharacterButton(CNetworkSessionPage* page) : m_page(page) {}
    void OnClick() override;  // brings a hero from the roster screen into the party
    void OnHover() override;  // also asks for the Load Character help

private:
    CNetworkSessionPage* m_page;
};

class CGamePage_StartGameButton : public CZRButton {
public:
    explicit CGamePage_StartGameButton(CNetworkSessionPage* page) : m_page(page) {}
    void OnClick() override;  // the host starts the game; on success the page's buttons go off
    void OnHover() override;

private:
    CNetworkSessionPage* m_page;
};

class CGamePage_LoadSavedGameButton : public CZRButton {
public:
    void OnClick() override;  // the host picks a network savegame; once one is picked, off
    void OnHover() override;
};

class CGamePage_PVPModeGameButton : public CZRButton {
public:
    void OnClick() override;  // the host toggles gPvpMode
    void OnHover() override {}
};

class CGamePage_GameDifficultyButton : public CZRButton {
public:
    void OnClick() override;  // the host steps gGameDifficulty -1, 0, 1, -1 ...
    void OnHover() override {}
};
