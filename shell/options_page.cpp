/*
 * Keeps the widgets of a settings page in step with gConfig, from layout through mouse handling to
 * drawing. Layout has to run first: it sets the choice counts and track positions that loading
 * from the record, field registration and drawing all rely on. Arrow clicks and the end of a drag
 * go through Config_ApplyOptions, while drawing a slider can itself write a volume or the
 * brightness to gConfig. The shared gOptDrag carries a drag from the grab to its release and
 * remembers which volume slider still owes a test sound.
 */
#include "shell/options_page.h"

#include <cmath>
#include <cstdio>

#include "render/card_device.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "shell/audio.h"
#include "shell/config.h"
#include "shell/input_devices.h"
#include "shell/sound_table.h"
#include "shell/str_helpers.h"

OptSelector gOptSelectors[kOptSelectors];
OptSlider gOptSliders[kOptSliders];
// The last member, lastVolume, starts at -1 so that the first draw plays no test sound.
OptDragState gOptDrag = {0, 0, 0, 0, -1};

namespace {

constexpr int kClickSoundRow = 23;
constexpr int kVolumeSliders = 5;  // sliders 0..4 set the volumes
constexpr int kCaptionAbove = 12;  // selector captions above the row
constexpr int kSliderCaptionAbove = 5;
constexpr int kSliderCaptionRight = 96;
constexpr int kTextBelow = 12;  // selector text below the row
constexpr int kTextLeft = 2;
constexpr int kKnobDown = 4;
constexpr int kValueRight = 13;
constexpr int kValueDown = 21;
constexpr int kTextBytes = 128;

// The test sound of a volume slider: sound-table row and emitter kind (row -1: none).
struct TestSound {
    int row, kind;
};
// Indexed by slider number, so the order must match sliders 0..4 of kOptSliderDefs.
constexpr TestSound kTestSounds[kVolumeSliders] = {{431, 0}, {-1, 0}, {698, 7}, {431, 2}, {503, 9}};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The mode list of the card layer (may be empty before the device exists).
int ModeCount() { return API.modes ? API.modeCount : 0; }

// A selector's current text, title-cased, into out.
void SelectorText(int i, char* out, size_t size) {
    const OptSelector& s = gOptSelectors[i];
    if (i == kOptModeSelector) {
        if (s.index >= 0 && s.index < ModeCount()) {
            const plat::DisplayMode& m = API.modes[s.index];
            std::snprintf(out, size, "%dx%d %dHz", m.width, m.height, m.refresh);
        } else {
            // With index -1 the configured mode is shown, so a mode missing from the card's list
            // still appears as it is stored. Both mode texts return before the title-casing below.
            std::snprintf(out, size, "%dx%d %dHz", gConfig.v[CFG_WIDTH], gConfig.v[CFG_HEIGHT], gConfig.v[CFG_REFRESH]);
        }
        return;
    }
    std::snprintf(out, size, "%s", s.index >= 0 && s.index < s.count ? s.texts[s.index] : "");
    Str_TitleCase(out);
}

void PlayTestSound(int slider) {
    const TestSound& t = kTestSounds[slider];
    if (t.row < 0) return;
    // The load comes first because the handle is read from the same row straight afterwards.
    SFX_LoadIndex(t.row);
    Sound_PlayKind(gMonSound.handle[t.row], t.kind);
}

}  // namespace

// Rounds to the nearest unit: value 50 on a 163 wide track is 81.5, so the knob sits 82 right of
// trackX.
int Options_KnobForValue(const OptSlider& s, int value) {
    return s.trackX + static_cast<int>(std::lround(value * static_cast<double>(s.width) / 100.0));
}

// Undoes Options_KnobForValue: 82 units are 50.3 percent, so 50. One unit is about 0.61 percent,
// so the half unit lost to rounding there is too little to change the value, and 0..100 all
// survive the round trip. A much narrower track would break this; a width of 0 would divide by
// zero.
int Options_ValueForKnob(const OptSlider& s, int knobX) {
    return static_cast<int>(std::lround((knobX - s.trackX) * 100.0 / s.width));
}

void Options_LayoutSelectors(int x, int y) {
    for (int i = 0; i < kOptSelectors; ++i) {
        const OptSelectorDef& d = kOptSelectorDefs[i];
        OptSelector& s = gOptSelectors[i];
        const int choices = i == kOptModeSelector ? 3 : d.choices;  // the mode list has the wide arrows
        s.centreX = x + d.centreX;
        s.y = y + d.y;
        s.leftX = s.centreX + OptArrowLeftOffset(choices);
        s.rightX = s.centreX + OptArrowRightOffset(choices);
        // Stays 0 for the mode list, whose length comes from ModeCount instead. The index is left
        // alone, so a new layout keeps the current choice.
        s.count = d.choices;
        for (int c = 0; c < kOptMaxChoices; ++c) {
            // Each choice's value is its own index, and unused entries are blanked. The test on
            // d.choices also guards choiceText, which has three entries, so a definition must not
            // claim more than three choices.
            s.values[c] = c < d.choices ? c : 0;
            std::snprintf(s.texts[c], kOptChoiceBytes, "%s", c < d.choices ? SysString(d.choiceText[c]) : "");
        }
    }
}

void Options_LayoutSliders(int x, int y) {
    for (int i = 0; i < kOptSliders; ++i) {
        const OptSliderDef& d = kOptSliderDefs[i];
        OptSlider& s = gOptSliders[i];
        s.trackX = x + d.trackX;
        s.width = kOptSliderWidth;
        s.knobY = y + d.y;
        s.captionCentreX = s.trackX + kSliderCaptionRight;
        s.captionLeftX = s.trackX;
        s.captionRightX = s.trackX + s.width;
        s.captionY = s.knobY - kSliderCaptionAbove;
        // Derived from the stored value, so laying the page out again at another origin moves the
        // knob along with its track.
        s.knobX = Options_KnobForValue(s, s.value);
    }
    Options_LayoutSelectors(x, y);
}

void Options_ConfigToWidgets() {
    for (int i = 0; i < kOptSelectors; ++i) {
        OptSelector& s = gOptSelectors[i];
        if (i == kOptModeSelector) {
            // A configured mode the card does not offer stays as configured (index -1)
            // rather than becoming the list's first mode.
            const int w = gConfig.v[CFG_WIDTH], h = gConfig.v[CFG_HEIGHT], r = gConfig.v[CFG_REFRESH];
            // The lookup may return a mode other than the one asked for, hence the field by field
            // comparison that follows.
            s.index = ModeCount() > 0 ? CC_FindDisplayMode(&API, w, h, r) : -1;
            if (s.index >= 0 && s.index < ModeCount()) {
                const plat::DisplayMode& m = API.modes[s.index];
                if (m.width != w || m.height != h || m.refresh != r) s.index = -1;
            }
            continue;
        }
        const int value = gConfig.v[kOptSelectorDefs[i].field];
        // A value outside the choices is one the rules already treat as choice 1 (normal,
        // or on); the index never leaves the choice table.
        s.index = value >= 0 && value < s.count ? value : 1;
    }
    for (int i = 0; i < kOptSliders; ++i) {
        OptSlider& s = gOptSliders[i];
        // The clamped value is what Options_WidgetsToConfig later writes back, so a stored 130
        // becomes 100 at the next apply.
        s.value = Clamp(gConfig.v[kOptSliderDefs[i].field], 0, 100);
        s.knobX = Options_KnobForValue(s, s.value);
    }
}

void Options_WidgetsToConfig() {
    for (int i = 0; i < kOptSelectors; ++i) {
        const OptSelector& s = gOptSelectors[i];
        if (i == kOptModeSelector) {
            // An index of -1 leaves width, height and refresh untouched, so applying some other
            // option does not replace a configured mode that the card does not list.
            if (s.index >= 0 && s.index < ModeCount()) {
                const plat::DisplayMode& m = API.modes[s.index];
                gConfig.v[CFG_WIDTH] = m.width;
                gConfig.v[CFG_HEIGHT] = m.height;
                gConfig.v[CFG_REFRESH] = m.refresh;
            }
            continue;
        }
        if (s.index >= 0 && s.index < s.count) gConfig.v[kOptSelectorDefs[i].field] = s.values[s.index];
    }
    for (int i = 0; i < kOptSliders; ++i) gConfig.v[kOptSliderDefs[i].field] = gOptSliders[i].value;
}

void Options_SelectorClicked(int selector, int step) {
    if (selector < 0 || selector >= kOptSelectors) return;
    OptSelector& s = gOptSelectors[selector];
    if (selector == kOptModeSelector) {
        // Walks past modes that are too small, for example 1024x576 because of its height, and
        // stops at either end without wrapping; if nothing fits, the index stays. From -1, a step
        // of +1 begins at mode 0 while -1 finds nothing. A step of 0 could loop forever.
        for (int i = s.index + step; i >= 0 && i < ModeCount(); i += step) {
            const plat::DisplayMode& m = API.modes[i];
            if (m.width < kOptMinModeWidth || m.height < kOptMinModeHeight) continue;
            s.index = i;
            break;
        }
    } else if (s.count > 0) {
        // Fixed choices wrap round: with three of them, index 2 plus 1 becomes 3 and then 0, and
        // index 0 minus 1 becomes 2.
        s.index += step;
        if (s.index < 0) s.index = s.count - 1;
        if (s.index >= s.count) s.index = 0;
    }
    Config_ApplyOptions();
    Sound_Play(gMonSound.handle[kClickSoundRow], 0);
}

void Options_SliderGrab(int slider) {
    if (slider < 0 || slider >= kOptSliders) return;
    const OptSlider& s = gOptSliders[slider];
    gOptDrag.slider = slider;
    gOptDrag.dragging = 1;
    // Remembers where on the knob the mouse took hold, so the knob does not jump to the pointer.
    // Knob 1100 and mouse 1106 give -6; moving the mouse to 1120 puts the knob at 1114.
    gOptDrag.grabDX = s.knobX - GUI_UnscaleX(gMouse.x);
    const int mouseY = gScreenHeight > 0 ? gMouse.y * kVirtualHeight / gScreenHeight : gMouse.y;
    gOptDrag.grabDY = s.knobY - mouseY;
}

void Options_SliderDrag() {
    const bool down = DI_MouseButton(0) != 0;
    if (!gOptDrag.dragging) return;
    if (down) {
        // The slider number needs no check here because Options_SliderGrab sets dragging only
        // after checking its range.
        OptSlider& s = gOptSliders[gOptDrag.slider];
        s.knobX = Clamp(GUI_UnscaleX(gMouse.x) + gOptDrag.grabDX, s.trackX, s.trackX + s.width);
        s.value = static_cast<int>((s.knobX - s.trackX) * 100.0 / s.width);
        return;
    }
    // Cleared on the first pass with the button up, so one drag applies the options once. It also
    // lets Options_DrawSlider play a waiting test sound.
    gOptDrag.dragging = 0;
    Config_ApplyOptions();
}

void Options_PollWidgets() {
    const GUIArea& arrow = gGUIAreas[kOptAreaArrowLeft];
    for (int i = 0; i < kOptSelectors; ++i) {
        const OptSelector& s = gOptSelectors[i];
        // The selector number sits in the low byte, below the side bits: the right arrow of
        // selector 3 is 0x8000103. Both sides use the left arrow's art for their size.
        Mouse_AddField(kOptFieldArrow + kOptFieldLeft + i, s.leftX, s.y, arrow.width, arrow.height);
        Mouse_AddField(kOptFieldArrow + kOptFieldRight + i, s.rightX, s.y, arrow.width, arrow.height);
    }
    const GUIArea& knob = gGUIAreas[kOptAreaKnob];
    for (int i : kOptSliderOrder) {
        const OptSlider& s = gOptSliders[i];
        // Uses the same kKnobDown offset as the drawing, so the field that takes the grab lies
        // exactly over the visible knob.
        Mouse_AddField(kOptFieldKnob + i, s.knobX, s.knobY + kKnobDown, knob.width, knob.height);
    }
}

// Has side effects beyond drawing: the value is recomputed from the knob position, and a
// difference from the stored one is passed on to the volumes or the brightness. Code that sets a
// value must therefore move knobX too, or the next draw overwrites it.
void Options_DrawSlider(int slider) {
    OptSlider& s = gOptSliders[slider];
    const int value = Options_ValueForKnob(s, s.knobX);
    const bool changed = value != s.value;
    s.value = value;
    QRTZ_GUI_DrawAreaId(kOptPage, kOptAreaKnob, s.knobX, s.knobY + kKnobDown);
    char text[32];
    if (slider == kOptBrightnessSlider)
        std::snprintf(text, sizeof text, "%.2f", Config_GammaFor(s.value));
    else
        std::snprintf(text, sizeof text, "%d", s.value);
    GUIText_DrawCentred(kOptFontText, text, s.knobX + kValueRight, s.knobY + kValueDown, 0);
    if (slider < kVolumeSliders) {
        if (changed) {
            gConfig.v[kOptSliderDefs[slider].field] = s.value;
            Config_ApplyVolumes();
            gOptDrag.lastVolume = slider;
        }
        // The test sound waits until no drag is running, and clearing lastVolume first makes it
        // play once rather than on every frame.
        if (!gOptDrag.dragging && gOptDrag.lastVolume == slider) {
            gOptDrag.lastVolume = -1;
            PlayTestSound(slider);
        }
    } else if (slider == kOptBrightnessSlider && changed) {
        gConfig.v[CFG_BRIGHTNESS] = s.value;
        Config_ApplyBrightness();
    }
}

void Options_DrawAll() {
    char text[kTextBytes];
    for (int i = 0; i < kOptSelectors; ++i) {
        SelectorText(i, text, sizeof text);
        const OptSelector& s = gOptSelectors[i];
        GUIText_DrawCentred(kOptFontText, text, s.centreX - kTextLeft, s.y + kTextBelow, 0);
    }
    for (int i : kOptSliderOrder) Options_DrawSlider(i);
}

// A side of 0 means the left arrow and anything else the right; the caller picks the art through
// area.
void Options_DrawSelector(int selector, int side, int area) {
    if (selector < 0 || selector >= kOptSelectors) return;
    const OptSelector& s = gOptSelectors[selector];
    QRTZ_GUI_DrawAreaId(kOptPage, area, side ? s.rightX : s.leftX, s.y);
}

void Options_SetCaptions() {
    char text[kTextBytes];
    for (int i = 0; i < kOptSelectors; ++i) {
        // Title-cased in a local copy, so the shared system string keeps its own case.
        std::snprintf(text, sizeof text, "%s", SysString(kOptSelectorDefs[i].caption));
        Str_TitleCase(text);
        GUIText_DrawCentred(kOptFontCaption, text, gOptSelectors[i].centreX, gOptSelectors[i].y - kCaptionAbove, 0);
    }
    for (int i = 0; i < kOptSliders; ++i) {
        std::snprintf(text, sizeof text, "%s", SysString(kOptSliderDefs[i].caption));
        Str_TitleCase(text);
        GUIText_DrawCentred(kOptFontCaption, text, gOptSliders[i].captionCentreX, gOptSliders[i].captionY, 0);
    }
}

void Options_RevertToBackup() {
    // Ending the drag here keeps a later button release from applying the options again, and
    // clearing lastVolume drops a test sound still waiting.
    gOptDrag.dragging = 0;
    gOptDrag.lastVolume = -1;
    // Read before the record is overwritten, so that the gamma is set again only when the
    // brightness really differs.
    const int32_t brightness = gConfig.v[CFG_BRIGHTNESS];
    gConfig = gConfigBackup;
    Options_ConfigToWidgets();
    Config_ApplyVolumes();
    if (brightness != gConfig.v[CFG_BRIGHTNESS]) Card_SetGamma(Config_GammaFor(gConfig.v[CFG_BRIGHTNESS]));
}
