// The begin of a modal frame: nothing the world asked for before the screen opened acts in it.
#include <gtest/gtest.h>

#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "shell/input_devices.h"
#include "shell/player_input.h"
#include "shell/world_to_screen.h"

TEST(ModalFrame, BeginClearsTheRequestsKeysButtonsFieldsAndHoverTarget) {
    gReqObjectAction = 1;
    gReqGameMenu = 1;
    gReqMouseMenu = 1;
    gMenuKeys[0] = 3;
    gMouseFlags = 3;
    gMouseOverTag = 0x20000009;
    Mouse_AddField(7, 0, 0, 10, 10);
    ASSERT_GT(gMouseFieldCount, 0);
    ModalFrame_Begin(0);
    EXPECT_EQ(gReqObjectAction, 0);
    EXPECT_EQ(gReqGameMenu, 0);
    EXPECT_EQ(gReqMouseMenu, 0);
    EXPECT_EQ(gMenuKeys[0], 0);
    EXPECT_EQ(gMouseFlags & 3, 0);
    EXPECT_EQ(gMouseOverTag, 0);
    EXPECT_EQ(gMouseFieldCount, 0);
    EXPECT_EQ(gModalFrameMode, 0) << "only a world frame behind a screen sets the AI mode word";
}
