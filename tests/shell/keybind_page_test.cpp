// The key-binding page: cells filled from the binding list, a captured key rebinds and is
// saved to "default.kbd", defaults restored, and what the page refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "render/card_device.h"
#include "render/mouse_fields.h"
#include "shell/bindings.h"
#include "shell/input_devices.h"
#include "shell/keybind_page.h"
#include "tests/render/card_fixture.h"
#include "tests/support/input_feed.h"

namespace {

constexpr int kForward = 0;  // page rows
constexpr int kBack = 1;
constexpr int kLookUp = 6;
constexpr int kEquip = 17;
constexpr int kCenterView = 32;
constexpr int kW = 17, kS = 31, kUp = 200, kPgUp = 201, kF3 = 61, kF5 = 63, kEscape = 1;

std::string ReadText(const char* path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string Command(int key) {
    char text[kBindingTextBytes] = {};
    return Binding_GetCommand(key, text) ? text : "";
}

class KeysPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vxtest::StartInputDevices());
        gD3DCapable = 1;
        InitBindings();
        gKeyEdit = {};
    }
    static void Open() {
        Keys_LayoutActions(kKeysPageX, kKeysPageY);
        Keys_ReadBindings();
    }
    static const KeyPageRow& Row(int pageRow) { return gKeyPageRows[pageRow]; }
    // A key goes down, the keyboard is read and the page looks for a key; then it comes up.
    static void Tap(int code) {
        vxtest::FeedKey(code, true);
        DI_ReadKeyboard();
        Keys_CaptureKey();
        vxtest::FeedKey(code, false);
        DI_ReadKeyboard();
    }
};

}  // namespace

TEST(KeysTables, ActionsAndDisplayNames) {
    int used = 0;
    for (const KeyAction& a : gKeyActions) used += a.command[0] != 0;
    EXPECT_EQ(used, 29);
    EXPECT_STREQ(gKeyActions[25].command, "\"+cam_zoomin\"");
    EXPECT_EQ(gKeyActions[25].pageRow, 28);
    EXPECT_EQ(gKeyActions[25].nameOffset, 27);
    EXPECT_EQ(Keys_FindDisplayKey(15), 0);    // TAB
    EXPECT_EQ(Keys_FindDisplayKey(58), 83);   // CAPS
    EXPECT_EQ(Keys_FindDisplayKey(2), -1);    // the digit row cannot be shown
    EXPECT_EQ(Keys_FindDisplayKey(14), -1);   // nor Backspace
    EXPECT_EQ(Keys_FindDisplayKey(240), -1);  // nor a mouse button
    // Every default key is a key name of the console and has a display name.
    for (const KeyAction& a : gKeyActions)
        for (const char* key : a.keys)
            if (key[0]) {
                SCOPED_TRACE(key);
                const int code = KeyName_ToCode(key);
                ASSERT_NE(code, 0);
                EXPECT_GE(Keys_FindDisplayKey(code), 0);
            }
}

TEST_F(KeysPage, RestoringDefaultsBindsTheActionKeysAndSavesThem) {
    ConLex_Process("bind K_F9 fly");  // not an action of the page: dropped
    Keys_RestoreDefaults(kKeysPageX, kKeysPageY);
    EXPECT_EQ(Command(kW), "+forward");
    EXPECT_EQ(Command(kUp), "+forward");
    EXPECT_EQ(Command(kPgUp), "+lookup");
    EXPECT_EQ(Command(67), "");
    EXPECT_TRUE(Row(kForward).set[0] && Row(kForward).set[1]);
    EXPECT_EQ(Row(kForward).code[0], kUp);  // the newest binding comes first
    EXPECT_EQ(Row(kForward).code[1], kW);
    EXPECT_TRUE(Row(kLookUp).set[0]);
    EXPECT_EQ(Row(kLookUp).code[0], kPgUp);
    EXPECT_FALSE(Row(kLookUp).set[1]);
    // Actions without a row on the page keep their keys through the write.
    EXPECT_EQ(Command(41), "centerview");
    EXPECT_EQ(Command(76), "centerview");
    EXPECT_EQ(Row(kCenterView).code[0], 76);
    EXPECT_EQ(Row(kCenterView).code[1], 41);
    const std::string kbd = ReadText("default.kbd");
    EXPECT_NE(kbd.find("bind w \"+forward\"\n"), std::string::npos) << kbd;
    EXPECT_NE(kbd.find("bind K_UP \"+forward\"\n"), std::string::npos) << kbd;
    EXPECT_NE(kbd.find("bind K_DEL \"+cam_zoomin\"\n"), std::string::npos) << kbd;
    EXPECT_EQ(CountOf(kbd, "bind "), 37);
    EXPECT_EQ(kbd.find("fly"), std::string::npos);
    std::ifstream config("config.dat", std::ios::binary | std::ios::ate);
    EXPECT_EQ(config.tellg(), 100);
    // Writing the page again changes nothing.
    Keys_WriteKbd();
    EXPECT_EQ(ReadText("default.kbd"), kbd);
    EXPECT_EQ(Row(kForward).code[0], kUp);  // the newest binding comes first
    EXPECT_EQ(Row(kForward).code[1], kW);
}

TEST_F(KeysPage, ACapturedKeyMovesToItsNewActionAndIsSaved) {
    Keys_RestoreDefaults(kKeysPageX, kKeysPageY);
    Open();
    Keys_StartEdit(kKeyFieldCell + kKeyFieldSecond + kBack);  // the second key of +back
    ASSERT_EQ(gKeyEdit.editing, 1);
    Tap(kUp);
    EXPECT_EQ(gKeyEdit.editing, 0);
    EXPECT_EQ(Command(kUp), "+back");
    EXPECT_EQ(Command(kS), "+back");
    EXPECT_EQ(Command(kW), "+forward");
    EXPECT_EQ(Row(kBack).code[1], kUp);
    EXPECT_EQ(Row(kForward).code[0], kW);
    EXPECT_FALSE(Row(kForward).set[1]);
    const std::string kbd = ReadText("default.kbd");
    EXPECT_EQ(CountOf(kbd, "bind K_UP "), 1) << kbd;
    EXPECT_NE(kbd.find("bind K_UP \"+back\""), std::string::npos) << kbd;
    // Escape is a key like any other here.
    Keys_StartEdit(kKeyFieldCell + kKeyFieldFirst + kEquip);
    Tap(kEscape);
    EXPECT_EQ(Command(kEscape), "equip_page");
    EXPECT_EQ(Row(20).set[0], 0);  // game_menu lost its only key
}

TEST_F(KeysPage, WhatThePageRefuses) {
    Keys_RestoreDefaults(kKeysPageX, kKeysPageY);
    Open();
    const std::string before = ReadText("default.kbd");
    // Backspace alone ends the edit without a change.
    Keys_StartEdit(kKeyFieldCell + kKeyFieldFirst + kForward);
    Tap(kKeyBackspace);
    EXPECT_EQ(gKeyEdit.editing, 0);
    EXPECT_EQ(Command(kW), "+forward");
    // A digit-row key is no display key: editing goes on, nothing is bound.
    Keys_StartEdit(kKeyFieldCell + kKeyFieldFirst + kForward);
    Tap(3);
    EXPECT_EQ(gKeyEdit.editing, 1);
    EXPECT_EQ(Command(3), "");
    Keys_SetKey(kForward, kKeyBackspace);  // Backspace through the setter only ends editing
    EXPECT_EQ(gKeyEdit.editing, 0);
    EXPECT_EQ(ReadText("default.kbd"), before);
    // A field of no page row, or of a row without an action, starts nothing.
    Keys_StartEdit(kKeyFieldCell + kKeyFieldFirst + 0xFF);
    Keys_StartEdit(kKeyFieldCell + kKeyFieldFirst + 4);
    EXPECT_EQ(gKeyEdit.editing, 0);
}

TEST_F(KeysPage, ReadingTheBindingsForThePage) {
    ConLex_Process("bind K_F3 equip_page;quest_log");
    ConLex_Process("bind MOUSE1 +forward");  // mouse bindings are not shown
    ConLex_Process("bind 1 +forward");       // nor keys without a display name
    ConLex_Process("bind w +forward");
    ConLex_Process("bind K_UP +forward");
    ConLex_Process("bind K_F5 +forward");  // a third key for +forward
    Open();
    // List order is newest first: F5, then K_UP, then w takes the second cell.
    EXPECT_EQ(Row(kForward).code[0], kF5);
    EXPECT_EQ(Row(kForward).code[1], kW);
    EXPECT_EQ(Row(kEquip).code[0], kF3);
    Keys_WriteKbd();
    EXPECT_EQ(Command(kF3), "equip_page");  // the quest_log part is dropped
    EXPECT_EQ(Command(kUp), "");
    EXPECT_EQ(Command(kKeyMouse1), "");
    EXPECT_EQ(Command(2), "");
}

TEST_F(KeysPage, CellFieldsOfTheVisibleRows) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    Mouse_ClearFields();
    Keys_RegisterFields(kKeysPageX, kKeysPageY);
    ASSERT_EQ(gMouseFieldCount, 2 * kKeyVisibleActions);
    EXPECT_EQ(MouseButton_Id(1), 0x8000200 + kForward);
    EXPECT_EQ(MouseButton_Id(2), 0x8000100 + kForward);
    EXPECT_EQ(MouseButton_Id(15), 0x8000200 + 16);  // action row 7, combat_mode
    // Row 0's first cell: 94 x 26 from (340 + 317, 108 + 74).
    EXPECT_EQ(MouseField_Find(657, 182), 1);
    EXPECT_EQ(MouseField_Find(753, 182), 2);
    EXPECT_EQ(MouseField_Find(657, 182 + 30), 3);
}
