// The class-based pages' button: a new button is disabled, its setup calls, texts and images
// (owned, loaded again by a copy), clicks and hovers, and the mouse field it registers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/image_load.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/virtual_screen.h"
#include "screens/zr_button.h"
#include "tests/support/game_run.h"
#include "tests/support/test_paths.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

// Counts its handler calls; its hover handler lights the button, as the pages' buttons do.
class CountingButton : public CZRButton {
public:
    int clicks = 0, hovers = 0;
    void OnClick() override { ++clicks; }
    void OnHover() override {
        ++hovers;
        // The base class does not change the state on a hover, so without this call the button
        // would stay in its normal look.
        SetState(kZRButtonHovered);
    }
};

// A keyed w x h picture under the working folder.
void WriteImage(const std::string& path, int w, int h) {
    std::string error;
    // One pixel differs from the rest, so the picture is not a single flat colour.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0x00FF00);
    pixels[0] = 0x804020;
    // The assertion returns from this helper only, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(kit::WriteFileBytes(".", path, kit::Bmp24Bytes(w, h, pixels), &error)) << error;
}

// Reads the log from the working folder each time it is called, so it also sees lines written by a
// child process that has since exited. A log with no lines gives an empty string.
std::string LastLogLine() {
    const std::vector<std::string> lines = vxtest::ReadLines("debug.log");
    return lines.empty() ? "" : lines.back();
}

TEST(ZRButton, ANewButtonIsADisabledSixteenPixelMenuButton) {
    CZRButton a, b;
    // Ids are handed out in order of construction, so two buttons made one after the other differ
    // by one.
    EXPECT_EQ(b.GetId(), a.GetId() + 1);
    EXPECT_EQ(a.GetState(), kZRButtonDisabled);
    EXPECT_EQ(a.GetType(), kZRButtonMenu);
    EXPECT_EQ(a.GetLayout(), 0);
    EXPECT_EQ(a.GetFont(), kZRButtonDefaultFont);
    EXPECT_EQ(a.GetX(), 0);
    EXPECT_EQ(a.GetY(), 0);
    EXPECT_EQ(a.GetW(), 16);
    EXPECT_EQ(a.GetH(), 16);
    EXPECT_EQ(a.IsCentred(), 0);
    // Only the low byte of the id enters the default field id: id 300 is 0x12C and gives 0xCA002C.
    EXPECT_EQ(a.GetFieldId(), 0xCA0000 | (a.GetId() & 0xFF));
    // Texts and image are null until set, but the image name is an empty string, so it can be read
    // without a null check.
    EXPECT_EQ(a.GetCaption(), nullptr);
    EXPECT_EQ(a.GetSubText(), nullptr);
    EXPECT_EQ(a.GetImage(), nullptr);
    EXPECT_STREQ(a.GetImageName(), "");
}

TEST(ZRButton, ADisabledButtonIgnoresEverythingUntilItIsEnabled) {
    // The screen size and the mouse field list are globals shared between tests, so both are set
    // here before fields are added and counted.
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    Mouse_ClearFields();
    CountingButton button;
    EXPECT_EQ(button.AddMouseField(9), 9) << "the next field number comes back unchanged";
    EXPECT_EQ(gMouseFieldCount, 0);
    // The disabled check wins even over a matching field: the result is 0, the handler is not run
    // and the state stays disabled.
    EXPECT_EQ(button.HandleClick(button.GetFieldId()), 0);
    EXPECT_EQ(button.HandleHover(button.GetFieldId()), 0);
    EXPECT_EQ(button.HandleClick(button.GetFieldId() + 1), 0);
    EXPECT_EQ(button.GetState(), kZRButtonDisabled);
    EXPECT_EQ(button.clicks + button.hovers, 0);

    button.SetState(kZRButtonNormal);
    // The result is the next free field number: the argument plus one when a field was registered,
    // the argument itself when none was.
    EXPECT_EQ(button.AddMouseField(9), 10);
    EXPECT_EQ(button.HandleClick(button.GetFieldId()), 1);
    EXPECT_EQ(button.clicks, 1);
}

TEST(ZRButton, AClickIsTheButtonsOnlyOnItsOwnField) {
    constexpr int32_t kOwn = 0x1234, kOther = 0x1235;
    struct Case {
        int32_t state, field;
        int32_t result, stateAfter, clicks;
    };
    // A click elsewhere returns a pressed or hovered button to normal without running its handler,
    // but leaves a disabled one disabled. For example, a pressed button given 0x1235 returns 0 and
    // ends normal with no clicks. A click on its own field presses it from any enabled state, and
    // a button already pressed counts the click again.
    const Case kCases[] = {
        {kZRButtonDisabled, kOwn, 0, kZRButtonDisabled, 0}, {kZRButtonDisabled, kOther, 0, kZRButtonDisabled, 0},
        {kZRButtonNormal, kOther, 0, kZRButtonNormal, 0},   {kZRButtonPressed, kOther, 0, kZRButtonNormal, 0},
        {kZRButtonHovered, kOther, 0, kZRButtonNormal, 0},  {kZRButtonNormal, kOwn, 1, kZRButtonPressed, 1},
        {kZRButtonHovered, kOwn, 1, kZRButtonPressed, 1},   {kZRButtonPressed, kOwn, 1, kZRButtonPressed, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " field " + std::to_string(c.field));
        // A new button for each case keeps the counters at zero and the state free of the case
        // before.
        CountingButton button;
        button.SetFieldId(kOwn);
        button.SetState(c.state);
        EXPECT_EQ(button.HandleClick(c.field), c.result);
        EXPECT_EQ(button.GetState(), c.stateAfter);
        EXPECT_EQ(button.clicks, c.clicks);
        EXPECT_EQ(button.hovers, 0);
    }
}

TEST(ZRButton, AHoverLastsUntilTheNextClearHover) {
    CountingButton button;
    // Setup also enables the button. Left disabled, it would ignore the hover below.
    button.Setup(100, 200, 169, 52, kZRButtonMenu, "host", 0x77);
    // One frame: clear, then the hover pass with the field under the mouse.
    button.ClearHover();
    EXPECT_EQ(button.HandleHover(0x77), 1);
    EXPECT_EQ(button.GetState(), kZRButtonHovered);
    // The next frame the mouse is elsewhere.
    button.ClearHover();
    // ClearHover has already ended the hover. This call only shows that a foreign field neither
    // lights the button nor runs the handler, so the count stays at 1.
    EXPECT_EQ(button.HandleHover(0x78), 0);
    EXPECT_EQ(button.GetState(), kZRButtonNormal);
    EXPECT_EQ(button.hovers, 1);
    // ClearHover leaves the other states alone.
    for (int32_t state : {kZRButtonDisabled, kZRButtonNormal, kZRButtonPressed}) {
        button.SetState(state);
        button.ClearHover();
        EXPECT_EQ(button.GetState(), state);
    }
    // The base class leaves the state to its handler.
    CZRButton plain;
    plain.Setup(0, 0, 10, 10, kZRButtonText, "x", 0x55);
    // The result 1 says that the field matched and the handler ran, not that the look changed.
    EXPECT_EQ(plain.HandleHover(0x55), 1);
    EXPECT_EQ(plain.GetState(), kZRButtonNormal);
}

TEST(ZRButton, SetupCallsPlaceAndEnableTheButton) {
    CZRButton button;
    button.Setup(40, 60, 200, 30, kZRButtonText, "Join", 0x99);
    // Setup writes the position twice, as the origin and as the current place, and the two are
    // equal until something moves the button.
    EXPECT_EQ(button.GetOriginX(), 40);
    EXPECT_EQ(button.GetOriginY(), 60);
    EXPECT_EQ(button.GetX(), 40);
    EXPECT_EQ(button.GetY(), 60);
    EXPECT_EQ(button.GetW(), 200);
    EXPECT_EQ(button.GetH(), 30);
    EXPECT_EQ(button.IsCentred(), 1);
    // The offset is half the width given to Setup: 200 / 2 = 100.
    EXPECT_EQ(button.GetCentreOffset(), 100);
    EXPECT_EQ(button.GetState(), kZRButtonNormal);
    EXPECT_EQ(button.GetFieldId(), 0x99);
    EXPECT_EQ(button.GetType(), kZRButtonText);
    EXPECT_STREQ(button.GetCaption(), "Join");
    // Only the caption is optional here; the rest of the setup takes the new values.
    button.Setup(1, 2, 3, 4, kZRButtonImage, nullptr, 0x9A);
    EXPECT_STREQ(button.GetCaption(), "Join") << "a null caption keeps the old one";

    CZRButton label;
    // The first text becomes the sub text and the second the caption, which is easy to swap by
    // mistake because both are plain strings.
    label.SetupLabel(1, 500, 600, 268, 52, "Lobby", "network game", 0x42);
    EXPECT_EQ(label.GetType(), kZRButtonLabel);
    EXPECT_EQ(label.GetLayout(), 1);
    EXPECT_STREQ(label.GetCaption(), "network game");
    EXPECT_STREQ(label.GetSubText(), "Lobby");
    // A null sub text keeps the old one, just as a null caption does, while the layout still
    // changes from 1 to 0.
    label.SetupLabel(0, 500, 600, 268, 52, nullptr, "other", 0x42);
    EXPECT_STREQ(label.GetSubText(), "Lobby");
    EXPECT_EQ(label.GetLayout(), 0);
}

TEST(ZRButton, TextsAreOwnedCopies) {
    CZRButton button;
    char text[] = "Cancel";
    // The result counts the terminating zero: "Cancel" has six letters and gives 7. A null text
    // gives 0 and changes nothing.
    EXPECT_EQ(button.SetCaption(text), 7);
    // Changing the caller's buffer must not reach the button, which shows that it keeps its own
    // copy and the caller may reuse the memory.
    text[0] = 'X';
    EXPECT_STREQ(button.GetCaption(), "Cancel");
    EXPECT_EQ(button.SetCaption(nullptr), 0);
    EXPECT_STREQ(button.GetCaption(), "Cancel");
    EXPECT_EQ(button.SetCaption(""), 1);
    EXPECT_STREQ(button.GetCaption(), "");
    EXPECT_EQ(button.SetSubText("second"), 7);
    EXPECT_EQ(button.SetSubText(nullptr), 0);
    EXPECT_STREQ(button.GetSubText(), "second");
    // Release is what takes the texts back to null; passing null to the setters does not.
    button.Release();
    EXPECT_EQ(button.GetCaption(), nullptr);
    EXPECT_EQ(button.GetSubText(), nullptr);
}

TEST(ZRButton, FieldIdsOfButtons256ApartAreEqualByDefault) {
    CZRButton first;
    // Pointers keep each button in place while the vector grows. Held by value, the buttons could
    // be copied on growth, and each copy would take a new id and upset the count.
    std::vector<std::unique_ptr<CZRButton>> between;
    for (int i = 0; i < 255; ++i) between.push_back(std::make_unique<CZRButton>());
    CZRButton second;
    // The 255 buttons between plus the second one itself make the ids 256 apart, the smallest
    // distance at which the low byte repeats.
    ASSERT_EQ(second.GetId(), first.GetId() + 256);
    // Two enabled buttons this far apart would answer the same clicks, so a page that uses both
    // has to give at least one a field id of its own.
    EXPECT_EQ(second.GetFieldId(), first.GetFieldId());
    EXPECT_NE(between[0]->GetFieldId(), first.GetFieldId());
}

TEST(ZRButton, ImagesLoadFromTheMultiplayerFolder) {
    ASSERT_NO_FATAL_FAILURE(WriteImage("MULTIGFX/UP.BMP", 22, 21));
    // The two pictures differ in size, so the button's width and height show which of them it was
    // sized from.
    ASSERT_NO_FATAL_FAILURE(WriteImage("MULTIGFX/UPLIT.BMP", 30, 40));
    struct Case {
        const char* name;
        const char* second;
        const char* path;        // the first image's name after the call
        const char* secondPath;  // the second's
        int w, h;
        bool image, secondImage;
    };
    // Each case runs on the button as the one before left it.
    const Case kCases[] = {
        {"UP.BMP", "UPLIT.BMP", "MULTIGFX/UP.BMP", "MULTIGFX/UPLIT.BMP", 22, 21, true, true},
        {"MULTIGFX/UPLIT.BMP", nullptr, "MULTIGFX/UPLIT.BMP", "", 30, 40, true, false},  // not prefixed again
        {nullptr, "UP.BMP", "MULTIGFX/UPLIT.BMP", "MULTIGFX/UP.BMP", 30, 40, true, true},  // the first stays
        {"", "", "MULTIGFX/UPLIT.BMP", "", 30, 40, true, false},
    };
    CZRButton button;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + ", " + (c.second ? c.second : "(null)"));
        button.LoadImages(c.name, c.second);
        EXPECT_STREQ(button.GetImageName(), c.path);
        EXPECT_STREQ(button.GetSecondImageName(), c.secondPath);
        // The size follows the first image only: the first row gives 22 x 21 although its second
        // image is 30 x 40.
        EXPECT_EQ(button.GetW(), c.w);
        EXPECT_EQ(button.GetH(), c.h);
        EXPECT_EQ(button.GetImage() != nullptr, c.image);
        EXPECT_EQ(button.GetSecondImage() != nullptr, c.secondImage);
        if (c.image) {
            EXPECT_EQ(button.GetImage()->width, c.w);
        }
    }
    button.Release();
    EXPECT_EQ(button.GetImage(), nullptr);
    EXPECT_STREQ(button.GetImageName(), "");
}

TEST(ZRButton, TheDemoTreeHoldsTheErrorPagesCancelButton) {
    CZRButton button;
    // A path holding the folder's name is taken as it is.
    button.LoadImages((std::string(vxtest::kTestDataDir) + "/MULTIGFX/MPBUTT_CANCEL.BMP").c_str(), nullptr);
    ASSERT_NE(button.GetImage(), nullptr);
    // The button takes its size from the loaded picture, so this compares the picture in the test
    // data with the kit's constants.
    EXPECT_EQ(button.GetW(), kit::kDemoMultiButtonWidth);
    EXPECT_EQ(button.GetH(), kit::kDemoMultiButtonHeight);
}

TEST(ZRButton, AMissingImageIsFatal) {
    CZRButton button;
    // An old log could already end with the expected line, so it is removed before the failing
    // load.
    std::remove("debug.log");
    // The load ends the process, so gtest runs it in a child. Any normal exit with a code other
    // than zero passes, while death by a signal does not.
    EXPECT_EXIT(button.LoadImages("MPBUTT_NONE.BMP", nullptr),
                [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
    // The child's log file outlives it and is read here by the parent. The message names the path
    // with the folder already added, not the name passed in.
    EXPECT_EQ(LastLogLine(), "KORVEX ERROR: ZORN4: Bmp16_MaskLoad Error On MULTIGFX/MPBUTT_NONE.BMP");
}

TEST(ZRButton, ACopyTakesANewIdKeepsTheFieldAndLoadsItsOwnImages) {
    ASSERT_NO_FATAL_FAILURE(WriteImage("MULTIGFX/BACK.BMP", 40, 20));
    ASSERT_NO_FATAL_FAILURE(WriteImage("MULTIGFX/BACKLIT.BMP", 40, 20));
    CountingButton source;
    // The label is set up at 100 x 50 and the images are 40 x 20, so the checks on the copy can
    // tell the size set here from the size taken from the image.
    source.SetupLabel(1, 10, 20, 100, 50, "below", "above", 0x321);
    source.SetFont(33);
    source.LoadImages("BACK.BMP", "BACKLIT.BMP");
    // Moves the origin along with the current position: the copy below reports 15 for x and 25 for
    // the origin's y.
    source.SetPos(15, 25);

    // The copy is a plain CZRButton, so it has no counters and its clicks run the base class's
    // handler.
    CZRButton copy(source);
    EXPECT_NE(copy.GetId(), source.GetId());
    // The field id is carried over as it is, not derived again from the copy's new id.
    EXPECT_EQ(copy.GetFieldId(), 0x321);
    EXPECT_EQ(copy.GetType(), kZRButtonLabel);
    EXPECT_EQ(copy.GetLayout(), 1);
    EXPECT_EQ(copy.GetFont(), 33);
    EXPECT_EQ(copy.GetX(), 15);
    EXPECT_EQ(copy.GetOriginY(), 25);
    EXPECT_EQ(copy.GetW(), 40) << "the size of the first image";
    EXPECT_EQ(copy.GetH(), 20);
    EXPECT_EQ(copy.GetState(), kZRButtonNormal);
    EXPECT_EQ(copy.IsCentred(), 1);
    // The offset still comes from the label's width, 100 / 2 = 50. Loading the 40-pixel image
    // changed the width but not the offset, and the copy keeps that value.
    EXPECT_EQ(copy.GetCentreOffset(), 50);
    ASSERT_NE(copy.GetCaption(), nullptr);
    EXPECT_NE(copy.GetCaption(), source.GetCaption()) << "a copy of its own";
    EXPECT_STREQ(copy.GetCaption(), "above");
    EXPECT_STREQ(copy.GetSubText(), "below");
    ASSERT_NE(copy.GetImage(), nullptr);
    // Each button holds its own loaded image, so releasing one does not take the picture away from
    // the other.
    EXPECT_NE(copy.GetImage(), source.GetImage());
    EXPECT_NE(copy.GetSecondImage(), source.GetSecondImage());
    EXPECT_STREQ(copy.GetSecondImageName(), "MULTIGFX/BACKLIT.BMP");

    // Both answer the same field until one is given its own.
    EXPECT_EQ(copy.HandleClick(0x321), 1);
    EXPECT_EQ(source.HandleClick(0x321), 1);
    copy.SetFieldId(0x322);
    // The copy's new field id must not reach the source, which still answers only to 0x321.
    EXPECT_EQ(source.HandleClick(0x322), 0);

    // Assigning replaces the texts and the second image; self-assignment changes nothing.
    CZRButton target;
    target.SetCaption("old");
    target.SetSubText("old second");
    target = source;
    EXPECT_STREQ(target.GetCaption(), "above");
    EXPECT_STREQ(target.GetSubText(), "below");
    CZRButton bare;
    // Assignment copies the absence of a text or second image too: the target ends with null,
    // unlike SetCaption with null, which keeps the old text.
    target = bare;
    EXPECT_EQ(target.GetCaption(), nullptr);
    EXPECT_EQ(target.GetSecondImage(), nullptr);
    EXPECT_STREQ(target.GetSecondImageName(), "");
    CZRButton& alias = copy;
    // The alias names the same object. Assignment that freed the old texts and images before
    // reading the source would lose them here.
    copy = alias;
    EXPECT_STREQ(copy.GetCaption(), "above");
    EXPECT_NE(copy.GetImage(), nullptr);
}

TEST(ZRButton, TheMouseFieldIsTheRectangleMappedToTheScreen) {
    struct Case {
        int screenW, screenH;
    };
    // At 1280 x 1024 screen and virtual pixels agree, so the other two sizes are the ones that
    // test the scaling.
    const Case kCases[] = {{1280, 1024}, {800, 600}, {1920, 1080}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.screenW) + " x " + std::to_string(c.screenH));
        gScreenWidth = c.screenW;
        gScreenHeight = c.screenH;
        GUI_SetHorzAnchor(0);
        Mouse_ClearFields();
        CZRButton button;
        button.Setup(300, 301, 169, 25, kZRButtonText, "x", 0xABC);
        // Vertical values scale by the screen height over 1024 and round half up: 301 at height
        // 600 is 176.37 and gives 176, and 25 is 14.65 and gives 15.
        const auto rounded = [&](int v) { return static_cast<int>(std::floor(c.screenH * v / 1024.0 + 0.5)); };
        EXPECT_EQ(button.AddMouseField(4), 5);
        EXPECT_EQ(button.AddMouseFieldAt(5, 12, -7), 6);
        ASSERT_EQ(gMouseFieldCount, 2);
        // Two index ranges are in play: the button slots use the number passed in, 4 and 5, while
        // the field rectangles are numbered from 0 in the order they were added.
        EXPECT_EQ(gMouseButtonSlots[4].id, 0xABC);
        EXPECT_EQ(gMouseButtonSlots[4].x, GUI_ScaleX(300));
        EXPECT_EQ(gMouseButtonSlots[4].y, rounded(301));
        EXPECT_EQ(gMouseFieldX1[0] - gMouseFieldX0[0], GUI_ScaleW(169));
        EXPECT_EQ(gMouseFieldY1[0] - gMouseFieldY0[0], rounded(25));
        // The offset is added in virtual pixels before scaling: 300 + 12 = 312 and 301 - 7 = 294.
        EXPECT_EQ(gMouseButtonSlots[5].x, GUI_ScaleX(312));
        EXPECT_EQ(gMouseButtonSlots[5].y, rounded(294));
        EXPECT_EQ(gMouseFieldY1[1] - gMouseFieldY0[1], rounded(25)) << "the offset moves, the size stays";
    }
}

}  // namespace
