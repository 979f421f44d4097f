// The settings page of the options screen: nine selectors (arrows stepping through a few
// choices, or the display modes) and eleven sliders (0..100) that edit the configuration
// record. Every change is applied and saved at once (Config_ApplyOptions); the backup record
// holds the values as last applied. Positions are virtual 1280 x 1024 units; the layout
// table is header-only so that the data kit paints the page art under the very same widgets.
#pragma once

#include <cstdint>

constexpr int kOptPageX = 0;  // origin of the settings page on the options screen
constexpr int kOptPageY = 108;
constexpr int kOptSelectors = 9;
constexpr int kOptSliders = 11;
constexpr int kOptMaxChoices = 8;        // choices a fixed selector holds
constexpr int kOptChoiceBytes = 64;      // one choice text
constexpr int kOptSliderWidth = 163;     // track width of every slider
constexpr int kOptModeSelector = 7;      // the selector over the card layer's display modes
constexpr int kOptBrightnessSlider = 5;  // shows the gamma value instead of the percentage
constexpr int kOptMinModeWidth = 800;    // the mode selector skips smaller modes
constexpr int kOptMinModeHeight = 600;

// Mouse field identifiers of the page.
constexpr int32_t kOptFieldArrow = 0x8000000;  // + 0x200 left / 0x100 right + selector
constexpr int32_t kOptFieldLeft = 0x200;
constexpr int32_t kOptFieldRight = 0x100;
constexpr int32_t kOptFieldKnob = 0x40000;  // + slider

// GUI art of the page (page 30).
constexpr int kOptPage = 30;
constexpr int kOptAreaArrowLeft = 187;   // pressed left arrow, also the arrow field's size
constexpr int kOptAreaArrowRight = 188;  // pressed right arrow
constexpr int kOptAreaKnob = 189;        // slider knob, also the knob field's size

constexpr int kOptFontText = 34;     // choice texts and slider values
constexpr int kOptFontCaption = 33;  // captions

struct OptSelectorDef {
    int32_t field;    // configuration field (the mode selector: the width field)
    int32_t choices;  // fixed choices (0 for the mode list)
    int32_t caption;  // system string
    int32_t choiceText[3];
    int32_t centreX, y;  // relative to the page origin
};
inline constexpr OptSelectorDef kOptSelectorDefs[kOptSelectors] = {
    {0, 3, 4018, {4002, 4003, 4004}, 500, 56}, {1, 3, 4019, {4005, 4006, 4007}, 780, 56},
    {13, 2, 4063, {4008, 4009, 0}, 500, 126},  {14, 2, 4065, {4008, 4009, 0}, 640, 126},
    {2, 2, 4062, {4008, 4009, 0}, 780, 126},   {6, 2, 4022, {4008, 4009, 0}, 570, 336},
    {7, 2, 4023, {4008, 4009, 0}, 710, 336},   {10, 0, 4025, {0, 0, 0}, 157, 126},
    {16, 2, 4027, {4008, 4009, 0}, 157, 406},
};

struct OptSliderDef {
    int32_t field;
    int32_t caption;
    int32_t trackX, y;  // relative to the page origin
};
inline constexpr OptSliderDef kOptSliderDefs[kOptSliders] = {
    {20, 4029, 1028, 118}, {21, 4031, 1028, 258}, {22, 4032, 1028, 328}, {23, 4030, 1028, 188},
    {24, 4033, 1028, 398}, {15, 4026, 61, 188},   {18, 4028, 61, 258},   {4, 4020, 544, 188},
    {5, 4021, 544, 258},   {9, 4064, 544, 398},   {19, 4040, 61, 328},
};
// The order in which the sliders are drawn and their fields registered.
inline constexpr int kOptSliderOrder[kOptSliders] = {7, 8, 9, 5, 6, 10, 0, 3, 1, 2, 4};

// Left and right arrow offsets from a selector's centre.
constexpr int OptArrowLeftOffset(int choices) { return choices == 2 ? -53 : -83; }
constexpr int OptArrowRightOffset(int choices) { return choices == 2 ? 27 : 57; }

struct OptSelector {
    int32_t leftX, rightX, y, centreX;
    int32_t index;  // current choice (the mode selector: index into the card layer's list)
    int32_t count;
    int32_t values[kOptMaxChoices];
    char texts[kOptMaxChoices][kOptChoiceBytes];
};

struct OptSlider {
    int32_t captionLeftX, captionRightX, captionCentreX, captionY;
    int32_t knobX, knobY;
    int32_t trackX, width;
    int32_t value;  // 0..100
};

struct OptDragState {
    int32_t dragging;
    int32_t slider;
    int32_t grabDX, grabDY;  // knob minus mouse, virtual units
    int32_t lastVolume;      // the volume slider last changed, -1 none
};

extern OptSelector gOptSelectors[kOptSelectors];
extern OptSlider gOptSliders[kOptSliders];
extern OptDragState gOptDrag;

// Places the sliders and the selectors at page origin (x, y).
void Options_LayoutSliders(int x, int y);
// Places the selectors and copies their choice texts from the system strings.
void Options_LayoutSelectors(int x, int y);
// Record to widgets. A fixed selector whose field lies outside its choices shows choice 1
// (the value the rules apply for it); slider values are held in 0..100.
void Options_ConfigToWidgets();
// Widgets to record (the first half of Config_ApplyOptions).
void Options_WidgetsToConfig();
// Arrow click: step -1 or +1, applied and saved, with the click sound.
void Options_SelectorClicked(int selector, int step);
void Options_SliderGrab(int slider);
// Per frame: a running drag follows the mouse while the left button is down; its release
// applies and saves.
void Options_SliderDrag();
// Registers the arrow and knob fields (the field list is the frame's mouse field table).
void Options_PollWidgets();
void Options_DrawAll();
void Options_DrawSlider(int slider);
void Options_DrawSelector(int selector, int side, int area);
void Options_SetCaptions();
// Drops what was changed since the last apply: record = backup, widgets and the live
// volumes and brightness follow.
void Options_RevertToBackup();
// The knob position of a value on a slider's track, and back (rounded to the nearest).
int Options_KnobForValue(const OptSlider& s, int value);
int Options_ValueForKnob(const OptSlider& s, int knobX);
