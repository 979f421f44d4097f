// The modal screens drawn on the offscreen GL device at 1280 x 1024 with the data kit's fonts,
// strings and page art, one table row a screen: no two texts meet, no text lies on an icon or
// button, no text reads through art laid over it (a row under a prompt's box), everything the
// screen draws lies inside its frames (the panel, and the bands the screen gives its title and
// buttons), and a text typed into a field is drawn inside it.
// Each picture is kept under the test output.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "characters/char_create.h"
#include "characters/char_create_local.h"
#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/front_end_text_entry.h"
#include "net/net_session.h"
#include "platform/sys/files.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_page_tables.h"
#include "render/gui_text.h"
#include "render/image_load.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/video_texture.h"
#include "screens/lock_minigame.h"
#include "screens/save_load.h"
#include "screens/save_load_local.h"
#include "screens/screen_services.h"
#include "script/npc_data.h"
#include "script/npc_talk.h"
#include "shell/entry.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/hud_state.h"
#include "shell/keybind_page.h"
#include "shell/level_services.h"
#include "shell/options_page.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/talk_window.h"
#include "tests/render/card_fixture.h"
#include "tests/script/npc_fixture.h"
#include "tests/support/demo_strings.h"
#include "tests/support/input_feed.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/layout_overlaps.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"

namespace {

using vxtest::DrawnKind;
using vxtest::LayoutBox;

constexpr int kPages[] = {1, 2, 3, 6, 10, 12, 13, 16, 24, 25, 26, 27, 28, 30, 31, 32, 36};
constexpr int kHero = 0;
constexpr int kTalkNpc = 20;
constexpr int kLockpicks = 198;
constexpr int kKeyEnter = 28;

LayoutBox Box(int x, int y, int w, int h) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h)};
}

// What the player reads an image as: the screens' panels, plates, bars and frames are what
// things sit on; hover rings are laid over icons; everything else (icons, buttons, arrows,
// pin symbols, portraits) is read.
DrawnKind Classify(int page, int area, int, int) {
    static const std::vector<std::pair<int, int>> kPanels = {
        {25, 144},                        // the main menu's backdrop
        {36, 201},                        // the creation backdrop
        {12, 55}, {13, 62},               // the creation panel and its name box
        {24, 138}, {24, 142},             // the lock panel and its target frames
        {24, 141},                        // the force bar, which its percentage labels
        {28, 168}, {28, 169}, {28, 175}, {28, 176},  // the save panel, divider and entry boxes
        {30, 184}, {31, 190},             // the option tabs' frames
        {16, 92}, {16, 94},               // the talk panel and its side plate
    };
    if (page == 32 || page == 33 || page == 34) return DrawnKind::Panel;  // front-end backdrops
    for (const auto& [p, a] : kPanels)
        if (p == page && a == area) return DrawnKind::Panel;
    if (page == 6 && area == 27) return DrawnKind::Overlay;
    return DrawnKind::Icon;
}

// A box a text written on it must keep inside its rim (and, when centred, in its middle).
struct Holder {
    int page, area;
    bool centred;
    // The box is laid over a list at a place fixed apart from the list's rows, and may cut the
    // rows beneath it at its edges (the key prompt over the key rows: both places are the
    // game's own, and the box's 220 pixels are no whole number of the rows' 30).
    bool cutsRowsBeneath = false;
};

struct Screen {
    const char* name;
    std::function<void()> draw;  // draws the screen inside one frame
    std::pair<int, int> panel;     // the page and area of the screen's panel as drawn, {-1, -1} none
    std::vector<LayoutBox> frames;  // further boxes things may lie in (title and button bands)
    std::vector<Holder> holders;
    std::function<void(const vxtest::LayoutRecorder&)> more;  // the screen's own checks, may be empty
    std::function<std::vector<LayoutBox>()> marks;  // read marks the screen's art carries, may be empty
};

constexpr float kRim = 3.0f;        // a holder's edge that text keeps off
constexpr float kOffMiddle = 4.0f;  // how far a centred text's ink may lie off its holder's middle

// Every text written on a holder (drawn after it, meeting it) lies inside its rim, and in its
// middle when it is centred; a text drawn before it, under it, lies wholly under it or clear of
// it, never cut by its edge (a row under a prompt's box).
void CheckHolders(const vxtest::LayoutRecorder& rec, const std::vector<Holder>& holders) {
    const std::vector<vxtest::Drawn>& things = rec.Things();
    for (size_t i = 0; i < things.size(); ++i)
        for (const Holder& kind : holders) {
            const vxtest::Drawn& h = things[i];
            if (h.kind == DrawnKind::Text || h.page != kind.page || h.area != kind.area) continue;
            const LayoutBox inner{h.box.x0 + kRim, h.box.y0 + kRim, h.box.x1 - kRim, h.box.y1 - kRim};
            for (size_t j = 0; j < things.size(); ++j) {
                const vxtest::Drawn& t = things[j];
                if (t.kind != DrawnKind::Text || !t.box.Meets(h.box)) continue;
                if (j < i) {
                    const bool cut = !h.box.Holds(t.box);
                    EXPECT_FALSE(cut && !kind.cutsRowsBeneath)
                        << vxtest::Describe(t) << " is cut by the edge of " << vxtest::Describe(h) << ", drawn over it";
                    continue;
                }
                EXPECT_TRUE(inner.Holds(t.box)) << vxtest::Describe(t) << " runs onto the edge of " << vxtest::Describe(h);
                if (!kind.centred) continue;
                const float off = (t.box.y0 + t.box.y1) / 2 - (h.box.y0 + h.box.y1) / 2;
                EXPECT_LE(off < 0 ? -off : off, kOffMiddle) << vxtest::Describe(t) << " off the middle of "
                                                            << vxtest::Describe(h);
            }
        }
}

class ScreenLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
        cardtest::SettleFrames();
        std::string error;
        for (const kit::DemoStep& s : kit::DemoSteps()) {
            const std::string step = s.name;
            if (step == "font_files" || step == "palette_files") {
                ASSERT_TRUE(s.write(".", &error)) << error;
            }
        }
        LoadFONTS();
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        for (int page : kPages) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
            VX5150_LoadGUIPage(page);
        }
        gHud = HudState{};
        gMouseFieldCount = 0;
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        std::strcpy(gPCData[kHero].name, "ALDRIC");
        gPCData[kHero].level = 3;
        gPartyCount = 1;
        gPartyList[0] = kHero;
        gSpokeNumber = 0;
        gWorldClock.seconds = 86400 + 13 * 3600 + 7 * 60;
    }
    void TearDown() override {
        for (int page : kPages) VX5150_ReleaseGUI(page);
        FreeFONTS();
        SysString_Free();
    }
};

// One frame drawn by `draw`, cleared to a dark grey first.
void DrawFrame(const std::function<void()>& draw) {
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0x30, 0x30, 0x30, 0.0f);
    gMouseFieldCount = 0;
    draw();
    Card_EndFrame();
}

// ---- The save and load screens: seven saves listed, the first few shown.
void MakeSaves() {
    plat::CreateFolder("Save");
    std::string error;
    const char* const kNames[] = {"Save 7-day 3 12.05 am - Aldric-level 12.svg",
                                  "Save 6 before the warden-day 3 11.40 am - Aldric-level 11.svg",
                                  "Save 5 quick-day 2 9.12 pm - Brenna Stonehollow-level 9.svg",
                                  "Save 4-day 2 1.07 pm - Aldric-level 8.svg",
                                  "Save 3-day 1 10.00 am - Aldric-level 2.svg",
                                  "Save 2-day 1 9.30 am - Aldric-level 1.svg",
                                  "Save 1-day 1 9.00 am - Aldric-level 1.svg"};
    for (const char* n : kNames) ASSERT_TRUE(kit::WriteFileBytes("Save", n, {1, 2, 3}, &error)) << error;
}

// The new save's picture: a texture of the captured size, drawn where the pane puts it.
VideoTexture* s_picture = nullptr;
void MakePicture() {
    std::vector<uint32_t> px(256 * 256, 0xFF406080u);
    Bmp8888 image{256, 256, px.data()};
    s_picture = CreateARGB8888(&image);
}

void SaveScreen(int saveFlag) {
    saveload::gScreen = saveload::Screen{};
    saveload::gScreen.open = 1;
    saveload::gScreen.saveFlag = saveFlag;
    saveload::gScreen.selected = saveFlag ? -1 : 0;
    saveload::gScreen.hover = saveload::gScreen.shown = -1;
    saveload::gScreen.pictureTexture = saveFlag ? s_picture : nullptr;
    gSaveTag[0] = '\0';
    SaveList_Build();
    SaveLoad_Draw();
}

// The title above the panel and the button row under it.
std::vector<LayoutBox> SaveFrames() {
    using namespace saveload;
    return {Box(kPanelX, kPanelY - 60, kPanelW, 60), Box(0, kPanelY + kPanelH, 1280, 80)};
}

// ---- The lock minigame: a lock of level 1 (one pin, so the hint shows), half forced, the
// FORCE button under the pointer, lockpicks in the first tool place.
void LockScreen() {
    gPCData[kHero].inventory[0].itemId = kLockpicks;
    const int tools[kLockTools] = {0, -1, -1};
    gRandSeed = 7;
    const int targets = LockPick_SetupPins(0, 1);
    gHud.highlight = kLockLightButton | 1;
    LockPick_Draw(kHero, 0, 1, 50, 60, 40, 0, targets, 60.0f, 0, 0, 30, tools, -1);
}

// ---- The creation screen while a new hero is made.
void CreationScreen() {
    CharCreate_Begin(0, 0);
    CharCreate_HandleField(CCFIELD_BUTTON + CCBUTTON_NEW, true);
    CharCreate_Draw(&CharCreate_Working(), gCharCreate.step, 1);
}

// ---- The options screen's two tabs, from the main menu, the display mode set to a wide one.
void OptionsScreen(int tab) {
    gConfig.v[CFG_WIDTH] = 1280;
    gConfig.v[CFG_HEIGHT] = 1024;
    gConfig.v[CFG_REFRESH] = 60;
    Options_LayOutTab(tab);
    Options_Draw(tab, 0, 0);
}

// The keys tab asking for the key of a row halfway down the page: its prompt's box lies over
// the rows around it.
void KeyPromptScreen() {
    gKeyEdit = KeyEditState{1, gKeyActions[kKeyVisibleActions / 2].pageRow, 0};
    OptionsScreen(1);
    gKeyEdit = KeyEditState{};
}

// The selectors' arrows, painted into the settings frame: no value may run over them.
std::vector<LayoutBox> SelectorArrows() {
    std::vector<LayoutBox> arrows;
    const GUIArea& arrow = gGUIAreas[kOptAreaArrowLeft];
    for (const OptSelector& s : gOptSelectors) {
        arrows.push_back(Box(s.leftX, s.y, arrow.width, arrow.height));
        arrows.push_back(Box(s.rightX, s.y, arrow.width, arrow.height));
    }
    return arrows;
}

// The save screen's picture of the new save, drawn as a texture rather than page art.
std::vector<LayoutBox> SavePicture() {
    return {Box(saveload::kPictureX, saveload::kPictureY, saveload::kPictureSide, saveload::kPictureSide)};
}

std::vector<LayoutBox> OptionsFrames() {
    return {Box(0, 0, 1280, kOptPageY), Box(0, kOptPageY, 1280, gGUIAreas[184].height),
            Box(0, kOptPageY + gGUIAreas[184].height, 1280, 1024 - kOptPageY - gGUIAreas[184].height)};
}

// ---- The talk window with every keyword of the demo lexicon learnt for the NPC.
void TalkScreen() {
    // The demo lexicon with more words behind it, some long, so that the topics fill the list.
    std::vector<std::string> lexicon = kit::DemoLexicon();
    for (const char* w : {"lighthouse", "smugglers' cove", "the drowned king's crown", "harbour master"})
        lexicon.push_back(w);
    npctest::WriteNpcFiles(lexicon, kit::DemoNpcScripts(), kit::DemoNpcRecords());
    NPC_InitLevel();
    npctest::MakeNpc(kTalkNpc, kit::kDemoNpcNumber);
    static MonRec npc{};
    std::strcpy(npc.data.name, "MARET THE FERRYWOMAN");
    Monster[kTalkNpc].rec = &npc;
    Monster[kHero].inUse = 1;
    // Every word of the lexicon offered as a topic, more than the list shows.
    NPCDialogRec& rec = *Monster[kTalkNpc].npc;
    const int words = static_cast<int>(lexicon.size());
    for (rec.lexiOpCount = 0; rec.lexiOpCount + 1 < words && rec.lexiOpCount < kMaxNpcLexiOps; ++rec.lexiOpCount) {
        rec.lexiOpKey[rec.lexiOpCount] = rec.lexiOpCount + 1;  // from 1: word 0 is the blank entry
        rec.lexiOpMask[rec.lexiOpCount] = 0xFFFF;
    }
    NPC_BuildReplyWords(kHero, kTalkNpc);
    gPCTalkState[kHero].selection = 0;
    gPCTalkState[kHero].line = 0;
    gHud.highlight = 0x100001;  // the pointer on the down arrow
    TalkWindow_DrawPanel(kHero, kTalkNpc, 0, 0, 0);
}

LayoutBox TalkPanel() {
    const GUIArea& a = gGUIAreas[92];
    return Box(1264 - a.width, 928 - a.height, a.width, a.height);
}

// The list's lines lie left of its scroll arrows and between them, top to bottom.
void TalkListBetweenItsArrows(const vxtest::LayoutRecorder& rec) {
    constexpr int kListFont = 35;
    const LayoutBox panel = TalkPanel();
    const GUIArea& up = gGUIAreas[96];
    const GUIArea& down = gGUIAreas[97];
    const LayoutBox span{panel.x0, panel.y0 + static_cast<float>(up.yOffset), panel.x0 + static_cast<float>(up.xOffset),
                         panel.y0 + static_cast<float>(down.yOffset + down.height)};
    int lines = 0;
    for (const vxtest::Drawn& t : rec.Things()) {
        if (t.kind != DrawnKind::Text || t.font != kListFont) continue;
        ++lines;
        EXPECT_TRUE(span.Holds(t.box)) << vxtest::Describe(t) << " runs past the list's arrows";
    }
    EXPECT_EQ(lines, kTalkLines) << "a full page of words";
}

}  // namespace

// The holders' check on drawn things made up for it: a row under a prompt's box lies wholly
// under it or clear of it, and a text on the box keeps inside its rim.
TEST(ScreenLayoutHolders, ARowUnderAHolderCutByItsEdgeOrATextOnItsRimIsReported) {
    const Holder prompt{13, 62, false};
    const vxtest::Drawn box{DrawnKind::Panel, Box(400, 400, 400, 100), "", -1, 13, 62, 0, 0};
    const auto text = [](int x, int y, int w) {
        return vxtest::Drawn{DrawnKind::Text, Box(x, y, w, 14), "Move forward", 33, -1, -1, 0, 0};
    };
    const struct {
        const char* what;
        bool before;  // drawn before the box
        vxtest::Drawn row;
        const char* fault;  // nullptr: nothing to report
    } cases[] = {
        {"a row wholly under the box", true, text(420, 430, 200), nullptr},
        {"a row clear of the box", true, text(420, 300, 200), nullptr},
        {"a row cut by the box's left edge", true, text(300, 430, 200), "is cut by the edge of"},
        {"a row cut by the box's bottom edge", true, text(420, 492, 200), "is cut by the edge of"},
        {"a text inside the box's rim", false, text(420, 430, 200), nullptr},
        {"a text on the box's rim", false, text(401, 430, 200), "runs onto the edge of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vxtest::LayoutRecorder rec(Classify);
        if (c.before) rec.Record(c.row);
        rec.Record(box);
        if (!c.before) rec.Record(c.row);
        if (c.fault)
            EXPECT_NONFATAL_FAILURE(CheckHolders(rec, {prompt}), c.fault);
        else
            CheckHolders(rec, {prompt});
    }
}

TEST_F(ScreenLayout, EveryScreenKeepsItsTextsApartAndInsideItsFrames) {
    MakeSaves();
    MakePicture();
    const std::vector<Holder> saveEntries = {{28, 176, false}};
    const std::vector<Holder> tabCaptions = {{30, 185, true}, {30, 186, true}};
    const std::pair<int, int> none = {-1, -1};
    const Screen screens[] = {
        {"save_screen", [] { SaveScreen(1); }, {28, 168}, SaveFrames(), saveEntries, {}, SavePicture},
        {"load_screen", [] { SaveScreen(0); }, {28, 168}, SaveFrames(), saveEntries, {}, {}},
        {"lock_minigame", LockScreen, {24, 138}, {}, {{24, 140, true}}, {}, {}},
        {"creation_screen", CreationScreen, none, {Box(0, 0, 1280, 1024)}, {}, {}, {}},
        {"options_settings", [] { OptionsScreen(0); }, none, OptionsFrames(), tabCaptions, {}, SelectorArrows},
        {"options_keys", [] { OptionsScreen(1); }, none, OptionsFrames(), tabCaptions, {}, {}},
        {"options_key_prompt", KeyPromptScreen, none, OptionsFrames(), {{13, 62, false, true}}, {}, {}},
        {"talk_window", TalkScreen, {16, 92}, {}, {}, TalkListBetweenItsArrows, {}},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        vxtest::LayoutRecorder rec(Classify);
        DrawFrame(s.draw);
        if (s.marks)
            for (const LayoutBox& b : s.marks()) rec.Record(vxtest::Drawn{DrawnKind::Icon, b, "", -1, -1, -1, 0, 0});
        EXPECT_TRUE(vxtest::KeepPicture(std::string("layout_") + s.name, vxtest::PresentedFrame()));
        for (const std::string& o : rec.TextOverlaps()) ADD_FAILURE() << o;
        for (const std::string& o : rec.TextsOverIcons()) ADD_FAILURE() << o;
        for (const std::string& o : rec.TextsSeenThrough()) ADD_FAILURE() << o;
        CheckHolders(rec, s.holders);
        if (s.more) s.more(rec);
        std::vector<LayoutBox> frames = s.frames;
        for (const vxtest::Drawn& d : rec.Things())
            if (d.page == s.panel.first && d.area == s.panel.second) frames.push_back(d.box);
        ASSERT_GT(frames.size(), 0u) << "the panel is drawn";
        for (const vxtest::Drawn& d : rec.Things()) {
            if (d.kind == DrawnKind::Panel || d.kind == DrawnKind::Overlay) continue;
            bool inside = false;
            for (const LayoutBox& f : frames) inside = inside || f.Holds(d.box);
            EXPECT_TRUE(inside) << vxtest::Describe(d) << " lies outside the screen's frames";
        }
    }
    SaveList_Free();
    CC_FreeVideoTexture(s_picture);
}

TEST_F(ScreenLayout, ThePlayersNameIsTypedInsideItsField) {
    // The direct-address page asks for the name; the name and Enter come within one pass,
    // so the entry's last frame shows the whole name.
    ASSERT_TRUE(vxtest::StartInputDevices());
    std::string error;
    ASSERT_TRUE(kit::WriteGuiPage(".", kPageGuiDirect, &error)) << error;
    CNetworkConnectionPage& page = gNetworkConnectionPage;
    gFrontEndActive = 1;
    FrontEnd_ClearStatusBox();
    page.m_Result = -2;
    std::ofstream(kPlayerNameFile) << "Bryn\n";
    ASSERT_EQ(page.ActivatePage(kConnDirect), 0);
    std::remove(kPlayerNameFile);  // asked with nothing remembered: the entry starts empty
    gNetPlayerName[0] = '\0';
    const CZRButton& label = page.m_DirectNameLabel;
    const LayoutBox field = Box(label.GetX(), label.GetY(), label.GetW(), label.GetH());
    std::vector<vxtest::Drawn> lastFrame;
    {
        vxtest::LayoutRecorder rec(Classify);
        ASSERT_NO_FATAL_FAILURE(vxtest::TypeFromNow({{2, "text Brenna"}, {2, "key " + std::to_string(kKeyEnter) + " down"}}));
        page.AskPlayerName(label.GetX(), label.GetY(), label.GetW(), label.GetH(), kPageDirect, true);
        for (const vxtest::Drawn& d : rec.Things()) {
            if (d.kind == DrawnKind::Panel && d.page == kPageGuiDirect) lastFrame.clear();  // a frame's backdrop
            lastFrame.push_back(d);
        }
    }
    EXPECT_STREQ(gNetPlayerName, "Brenna");
    EXPECT_TRUE(vxtest::KeepPicture("layout_front_end_name", vxtest::PresentedFrame()));
    int typed = 0;
    for (const vxtest::Drawn& d : lastFrame) {
        if (d.kind != DrawnKind::Text || (d.text != "Brenna" && d.text != "_")) continue;
        ++typed;
        EXPECT_TRUE(field.Holds(d.box)) << vxtest::Describe(d) << " is typed outside the name field";
    }
    EXPECT_GE(typed, 1) << "the typed name is drawn";
    vxtest::LayoutRecorder again(Classify);
    for (const vxtest::Drawn& d : lastFrame) again.Record(d);
    for (const std::string& o : again.TextOverlaps()) ADD_FAILURE() << o;
    gFrontEndActive = 0;
    std::remove(kPlayerNameFile);
}

TEST_F(ScreenLayout, TheStatusLineAndTitleFontsSetWordsOneBlankApart) {
    // "Game saved." in the status line reads as two words, not "Game   saved.": the game's
    // blank in these fonts is no wider than a letter of the kit's face.
    for (int font : {27, 28, 29, 30, 41}) {
        SCOPED_TRACE(font);
        EXPECT_LE(GUIText_Width(font, " "), GUIText_Width(font, "n"));
    }
}

TEST_F(ScreenLayout, TheHerosNameIsTypedInsideItsBox) {
    // The creation screen's name step: the typed name stands inside the name box, apart from
    // the box's title.
    ASSERT_TRUE(vxtest::StartInputDevices());
    CharCreate_Begin(0, 0);
    CharCreate_HandleField(CCFIELD_BUTTON + CCBUTTON_NEW, true);
    constexpr int kBoxFont = 35, kBoxX = 640, kBoxY = 512, kBoxWidth = 240;
    char name[kCharCreateNameBytes] = "";
    std::vector<vxtest::Drawn> lastFrame;
    {
        vxtest::LayoutRecorder rec(Classify);
        ASSERT_NO_FATAL_FAILURE(
            vxtest::TypeFromNow({{2, "text Brenna"}, {6, "key " + std::to_string(kKeyEnter) + " down"}}));
        CharCreate_NameEntry(&CharCreate_Working(), name, kBoxFont, kBoxX, kBoxY, kBoxWidth, kCharCreateNameBytes, 0);
        for (const vxtest::Drawn& d : rec.Things()) {
            if (d.page == 36 && d.area == 201) lastFrame.clear();  // a frame begins with the backdrop
            lastFrame.push_back(d);
        }
    }
    EXPECT_STREQ(name, "Brenna");
    EXPECT_TRUE(vxtest::KeepPicture("layout_creation_name", vxtest::PresentedFrame()));
    vxtest::LayoutRecorder again(Classify);
    LayoutBox box;
    int typed = 0;
    for (const vxtest::Drawn& d : lastFrame) {
        again.Record(d);
        if (d.page == 13 && d.area == 62) box = d.box;
    }
    for (const vxtest::Drawn& d : lastFrame) {
        if (d.kind != DrawnKind::Text || d.text != "Brenna") continue;
        ++typed;
        EXPECT_TRUE(box.Holds(d.box)) << vxtest::Describe(d) << " is typed outside the name box";
    }
    EXPECT_EQ(typed, 1) << "the typed name is drawn";
    for (const std::string& o : again.TextOverlaps()) ADD_FAILURE() << o;
}
