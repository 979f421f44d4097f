// The fixed tables of the GUI pages: the 39 page files with their kinds, and the 216 areas
// (rectangles cut out of a page; the page is always given by the caller). Header-only so
// that the data kit lays its page art out by the very same rows the game draws from.
#pragma once

#include <cstdint>

constexpr int kGUIPages = 39;       // pages 0..38 in use
constexpr int kGUIPageSlots = 44;   // slots of the page image and texture arrays
constexpr int kGUIAreaCount = 216;  // area rows 0..215

// Page kinds, also the blend flag of a page draw (0 opaque, else alpha-blended).
constexpr int32_t kGUIPagePlain = 0;
constexpr int32_t kGUIPageKeyed = 1;  // pure green 0x00FF00 becomes transparent
constexpr int32_t kGUIPageAlpha = 2;  // 32-bit picture with its own alpha

struct GUIPageDef {
    const char* file;  // below "interface_VX5150/"
    int32_t kind;
};

inline constexpr GUIPageDef gGUIPageDefs[kGUIPages] = {
    {"ActionBAR_VX5150_GUI_V05_RM.bmp", 2},
    {"ICONS_VX5150_MASTER_V0_Page_1.bmp", 1},
    {"ICONS_VX5150_MASTER_V0_Page_2.bmp", 1},
    {"ICONS_VX5150_MASTER_V0_Page_3.bmp", 1},
    {"Inventory_VX5150_GUI_V04_RM.bmp", 2},
    {"ActionBAR_Buttons_VX5150_GUI_V05_RM.bmp", 2},
    {"CastTime_VX5150_GUI_V2.bmp", 2},
    {"CoolDown_VX5150_GUI_V0.bmp", 1},
    {"EquipPage_VX5150_GUI_V05_RM.bmp", 2},
    {"Spellbook_VX5150_GUI_V04_RM.bmp", 2},
    {"ClassSkill_VX5150_GUI_V08_RM.bmp", 2},
    {"VX5150_InfoFrame_GUI_V03_RM.bmp", 2},
    {"CreatePage_VX5150_GUI_V05_RM.bmp", 2},
    {"PopUp_VX5150_GUI_V01_RM.bmp", 2},
    {"CharMap_VX5150_GUI_V06_RM.bmp", 2},
    {"ShopPage_VX5150_GUI_V03_RM.bmp", 2},
    {"TalkLexicon_VX5150_GUI_V02_RM.bmp", 2},
    {"LootBag_VX5150_GUI_V03_RM.bmp", 2},
    {"Quantity_VX5150_GUI_V01_RM.bmp", 2},
    {"Minimap_VX5150_GUI_V03_RM.bmp", 2},
    {"VX5150_PCPointer_GUI_V0.bmp", 2},
    {"MapPage_VX5150_GUI_V04_RM.bmp", 2},
    {"QuestLog_VX5150_GUI_V04_RM.bmp", 2},
    {"QuestPopup_VX5150_GUI_V04_RM.bmp", 2},
    {"DisarmTrap_VX5150_GUI_V05_RM.bmp", 2},
    {"VX5150_MainMenu_1280x1024_03_RM.bmp", 0},
    {"VX5150_MainMenu_Button_RM_V06.bmp", 2},
    {"HERALDRY_VX5150_GUI_V01.bmp", 2},
    {"VX5150_LoadSave_1280x1024_RM_V02.bmp", 2},
    {"MoonBridge_VX5150_GUI_V05_RM.bmp", 2},
    {"VX5150_Config_1280x1024_RM_V01.bmp", 2},
    {"VX5150_Keyboard_1280x1024_RM_V01.bmp", 2},
    {"VX5150_LANCONNECT_08_RM.bmp", 0},
    {"VX5150_IPCONNECT_08_RM.bmp", 0},
    {"VX5150_GAMESPYLOBBY_08_RM.bmp", 0},
    {"VX5150_MULTIPLAYER_08_RM.bmp", 0},
    {"VX5150_CREATE_BACKDROP_V0.bmp", 0},
    {"VX5150_CREATE_BACKDROP_V0_W.bmp", 0},
    {"Outside_Dodurive_ns.bmp", 0},
};

// Pages loaded with the card assets at start-up and kept: 0..11, 13..24 and 26..29.
constexpr bool GUIPage_IsResident(int page) {
    return (page >= 0 && page <= 11) || (page >= 13 && page <= 24) || (page >= 26 && page <= 29);
}

// One area: the offsets added to the drawing position, the source rectangle inside the
// page, and its size (page pixels, also the virtual size drawn).
struct GUIArea {
    int32_t xOffset, yOffset;
    int32_t srcX, srcY;
    int32_t width, height;
};
static_assert(sizeof(GUIArea) == 24);

inline constexpr GUIArea gGUIAreas[kGUIAreaCount] = {
    {0, 0, 2, 2, 1280, 70},         // 0: action bar (page 0)
    {0, 0, 2, 74, 52, 52},          // 1: action bar spare (page 0)
    {0, 0, 56, 74, 52, 52},         // 2: action bar spare (page 0)
    {0, 0, 110, 74, 52, 52},        // 3: action bar spare (page 0)
    {0, 0, 164, 74, 52, 52},        // 4: action bar spare (page 0)
    {0, 0, 218, 74, 52, 52},        // 5: action bar spare (page 0)
    {0, 0, 2, 2, 319, 268},         // 6: inventory tab (page 4)
    {0, 0, 2, 434, 319, 23},        // 7: gold strip (page 4)
    {292, 8, 272, 272, 17, 17},     // 8: inventory close lit (page 4)
    {0, 0, 2, 272, 52, 52},         // 9: inventory spare (page 4)
    {0, 0, 56, 272, 52, 52},        // 10: inventory spare (page 4)
    {0, 0, 110, 272, 52, 52},       // 11: inventory spare (page 4)
    {0, 0, 164, 272, 52, 52},       // 12: inventory spare (page 4)
    {0, 0, 218, 272, 52, 52},       // 13: inventory spare (page 4)
    {0, 0, 2, 326, 52, 52},         // 14: inventory spare (page 4)
    {0, 0, 56, 326, 52, 52},        // 15: inventory spare (page 4)
    {0, 0, 110, 326, 52, 52},       // 16: inventory spare (page 4)
    {0, 0, 164, 326, 52, 52},       // 17: inventory spare (page 4)
    {0, 0, 218, 326, 52, 52},       // 18: inventory spare (page 4)
    {0, 0, 2, 380, 52, 52},         // 19: inventory spare (page 4)
    {0, 0, 56, 380, 52, 52},        // 20: inventory spare (page 4)
    {0, 0, 110, 380, 52, 52},       // 21: inventory spare (page 4)
    {0, 0, 2, 2, 232, 28},          // 22: bar frame (page 6)
    {3, 3, 5, 36, 226, 22},         // 23: bar fill (page 6)
    {0, 0, 240, 2, 12, 28},         // 24: bar end mark (page 6)
    {4, 4, 2, 2, 44, 44},           // 25: cooldown dial cell (page 7)
    {0, 0, 2, 60, 50, 50},          // 26: icon selection overlay (page 6)
    {0, 0, 54, 60, 50, 50},         // 27: icon hover overlay (page 6)
    {0, 0, 2, 2, 500, 598},         // 28: character sheet (page 8)
    {470, 10, 2, 868, 17, 17},      // 29: character close lit (page 8)
    {0, 0, 2, 2, 612, 557},         // 30: spellbook (page 9)
    {585, 10, 270, 624, 17, 17},    // 31: spellbook close lit (page 9)
    {0, 0, 86, 624, 54, 54},        // 32: spell row cell (page 9)
    {0, 0, 2, 624, 40, 60},         // 33: spellbook tab (page 9)
    {60, 520, 142, 624, 30, 30},    // 34: page back (page 9)
    {520, 520, 174, 624, 30, 30},   // 35: page forward (page 9)
    {60, 520, 206, 624, 30, 30},    // 36: page back lit (page 9)
    {520, 520, 238, 624, 30, 30},   // 37: page forward lit (page 9)
    {0, 0, 44, 624, 40, 60},        // 38: spellbook tab selected (page 9)
    {0, 0, 2, 2, 562, 635},         // 39: class skills card (page 10)
    {530, 10, 580, 2, 17, 17},      // 40: skills close lit (page 10)
    {0, 0, 2, 640, 36, 36},         // 41: skill cell (page 10)
    {0, 0, 154, 640, 30, 6},        // 42: skill practice bar (page 10)
    {0, 0, 40, 640, 36, 36},        // 43: skills spare (page 10)
    {0, 0, 78, 640, 36, 36},        // 44: skills spare (page 10)
    {0, 0, 116, 640, 36, 36},       // 45: skills spare (page 10)
    {0, 0, 324, 2, 36, 36},         // 46: card button overlay (page 5)
    {0, 0, 234, 24, 13, 14},        // 47: frame corner top left (page 11)
    {0, 0, 234, 40, 13, 14},        // 48: frame corner top right (page 11)
    {0, 0, 2, 72, 13, 14},          // 49: frame corner bottom left (page 11)
    {0, 0, 17, 72, 13, 14},         // 50: frame corner bottom right (page 11)
    {0, 0, 32, 72, 64, 6},          // 51: frame top edge (page 11)
    {0, 0, 32, 80, 64, 6},          // 52: frame bottom edge (page 11)
    {0, 0, 206, 2, 6, 64},          // 53: frame left edge (page 11)
    {0, 0, 214, 2, 6, 64},          // 54: frame right edge (page 11)
    {0, 0, 2, 2, 460, 700},         // 55: creation panel (page 12)
    {0, 0, 2, 704, 460, 40},        // 56: creation title strip (page 12)
    {0, 0, 204, 746, 24, 19},       // 57: creation previous arrow (page 12)
    {0, 0, 230, 746, 24, 19},       // 58: creation next arrow (page 12)
    {0, 0, 256, 746, 24, 19},       // 59: creation minus (page 12)
    {0, 0, 282, 746, 24, 19},       // 60: creation plus (page 12)
    {0, 0, 2, 746, 200, 40},        // 61: creation button (page 12)
    {0, 0, 2, 2, 550, 220},         // 62: message box (page 13)
    {0, 0, 362, 2, 36, 36},         // 63: card button (page 5)
    {0, 0, 324, 40, 36, 36},        // 64: card button (page 5)
    {0, 0, 362, 40, 36, 36},        // 65: card button (page 5)
    {0, 0, 324, 78, 36, 36},        // 66: card button (page 5)
    {0, 0, 362, 78, 36, 36},        // 67: card button lit (page 5)
    {0, 0, 324, 116, 36, 36},       // 68: card button lit (page 5)
    {0, 0, 362, 116, 36, 36},       // 69: card button lit (page 5)
    {0, 0, 2, 146, 36, 36},         // 70: card button lit (page 5)
    {0, 0, 2, 2, 330, 136},         // 71: status frame (page 14)
    {100, 80, 70, 416, 200, 10},    // 72: health bar (page 14)
    {100, 94, 70, 428, 200, 10},    // 73: mana bar (page 14)
    {0, 0, 2, 140, 330, 136},       // 74: target frame monster (page 14)
    {0, 0, 2, 278, 330, 136},       // 75: target frame character (page 14)
    {100, 108, 70, 440, 200, 6},    // 76: experience bar (page 14)
    {0, 0, 2, 416, 32, 32},         // 77: status spare (page 14)
    {0, 0, 36, 416, 32, 32},        // 78: status spare (page 14)
    {0, 0, 40, 146, 52, 16},        // 79: slot label plate (page 5)
    {0, 0, 94, 146, 36, 12},        // 80: card key plate (page 5)
    {0, 0, 2, 2, 499, 636},         // 81: merchant page (page 15)
    {470, 10, 484, 640, 17, 17},    // 82: merchant close lit (page 15)
    {470, 10, 484, 659, 17, 17},    // 83: merchant close (page 15)
    {150, 573, 280, 674, 30, 30},   // 84: merchant page back (page 15)
    {320, 573, 312, 674, 30, 30},   // 85: merchant page forward (page 15)
    {150, 573, 344, 674, 30, 30},   // 86: merchant page back lit (page 15)
    {320, 573, 376, 674, 30, 30},   // 87: merchant page forward lit (page 15)
    {190, 570, 2, 640, 120, 36},    // 88: repair button (page 15)
    {0, 0, 246, 640, 32, 32},       // 89: merchant spare (page 15)
    {0, 0, 280, 640, 32, 32},       // 90: merchant spare (page 15)
    {0, 0, 314, 640, 32, 32},       // 91: merchant spare (page 15)
    {0, 0, 2, 2, 450, 300},         // 92: talk panel (page 16)
    {420, 10, 250, 304, 17, 17},    // 93: talk close lit (page 16)
    {0, 0, 2, 304, 24, 216},        // 94: talk side plate (page 16)
    {0, 0, 104, 304, 100, 30},      // 95: talk word plate (page 16)
    {334, 34, 206, 304, 24, 22},    // 96: talk arrow up lit (page 16)
    {334, 276, 232, 304, 24, 22},   // 97: talk arrow down lit (page 16)
    {20, 64, 2, 624, 464, 120},     // 98: attribute panel (page 8)
    {20, 64, 2, 746, 464, 120},     // 99: attribute panel with points (page 8)
    {0, 0, 2, 2, 247, 315},         // 100: loot bag (page 17)
    {220, 8, 46, 351, 17, 17},      // 101: loot close lit (page 17)
    {215, 60, 2, 351, 20, 20},      // 102: loot scroll up lit (page 17)
    {215, 250, 24, 351, 20, 20},    // 103: loot scroll down lit (page 17)
    {64, 276, 2, 319, 120, 30},     // 104: take all (page 17)
    {64, 276, 124, 319, 120, 30},   // 105: take all lit (page 17)
    {0, 0, 2, 2, 276, 128},         // 106: quantity popup (page 18)
    {70, 40, 226, 132, 24, 24},     // 107: quantity down lit (page 18)
    {182, 40, 252, 132, 24, 24},    // 108: quantity up lit (page 18)
    {0, 0, 2, 132, 110, 30},        // 109: quantity button (page 18)
    {0, 0, 114, 132, 110, 30},      // 110: quantity button lit (page 18)
    {0, 0, 226, 158, 24, 24},       // 111: quantity spare (page 18)
    {0, 0, 252, 158, 24, 24},       // 112: quantity spare (page 18)
    {0, 0, 21, 868, 17, 27},        // 113: attribute minus lit (page 8)
    {0, 0, 40, 868, 17, 27},        // 114: attribute plus lit (page 8)
    {0, 0, 2, 2, 166, 200},         // 115: minimap panel (page 19)
    {8, 170, 2, 204, 24, 24},       // 116: minimap zoom out lit (page 19)
    {36, 170, 28, 204, 24, 24},     // 117: minimap zoom in lit (page 19)
    {134, 170, 54, 204, 24, 24},    // 118: minimap open lit (page 19)
    {0, 0, 68, 1, 12, 12},          // 119: automap spare (page 20)
    {0, 0, 1, 1, 17, 17},           // 120: automap viewer (page 20)
    {0, 0, 52, 15, 12, 12},         // 121: automap revealed marker (page 20)
    {0, 0, 22, 1, 12, 12},          // 122: automap creature (page 20)
    {0, 0, 36, 1, 12, 12},          // 123: automap prop (page 20)
    {0, 0, 52, 1, 12, 12},          // 124: automap friendly NPC (page 20)
    {0, 0, 22, 15, 12, 12},         // 125: automap item (page 20)
    {0, 0, 36, 15, 12, 12},         // 126: automap party member (page 20)
    {0, 0, 2, 2, 562, 595},         // 127: map card frame (page 21)
    {535, 10, 2, 604, 17, 17},      // 128: map close lit (page 21)
    {0, 0, 2, 2, 612, 557},         // 129: quest log (page 22)
    {585, 10, 252, 624, 17, 17},    // 130: quest close lit (page 22)
    {340, 515, 124, 624, 30, 30},   // 131: quest page back (page 22)
    {520, 515, 156, 624, 30, 30},   // 132: quest page forward (page 22)
    {340, 515, 188, 624, 30, 30},   // 133: quest page back lit (page 22)
    {520, 515, 220, 624, 30, 30},   // 134: quest page forward lit (page 22)
    {380, 515, 2, 624, 120, 30},    // 135: quest page counter (page 22)
    {0, 0, 2, 2, 319, 323},         // 136: quest popup (page 23)
    {290, 10, 2, 327, 17, 17},      // 137: quest popup close lit (page 23)
    {0, 0, 2, 2, 380, 433},         // 138: disarm panel (page 24)
    {0, 0, 2, 440, 17, 17},         // 139: disarm close (page 24)
    {0, 0, 24, 440, 106, 24},       // 140: disarm button lit (page 24)
    {0, 0, 602, 196, 155, 13},      // 141: force bar (page 24)
    {0, 0, 134, 440, 52, 52},       // 142: disarm target frame (page 24)
    {0, 0, 188, 440, 36, 36},       // 143: disarm symbol (page 24)
    {0, 0, 0, 0, 1280, 1024},       // 144: main menu backdrop (page 25)
    {0, 0, 2, 2, 231, 420},         // 145: main menu panel (page 26)
    {31, 44, 256, 43, 169, 52},     // 146: menu button (page 26)
    {31, 100, 256, 43, 169, 52},    // 147: menu button (page 26)
    {31, 156, 256, 43, 169, 52},    // 148: menu button (page 26)
    {31, 212, 256, 43, 169, 52},    // 149: menu button (page 26)
    {31, 268, 256, 43, 169, 52},    // 150: menu button (page 26)
    {31, 324, 256, 43, 169, 52},    // 151: menu button (page 26)
    {31, 44, 436, 43, 169, 52},     // 152: menu button lit (page 26)
    {31, 100, 436, 43, 169, 52},    // 153: menu button lit (page 26)
    {31, 156, 436, 43, 169, 52},    // 154: menu button lit (page 26)
    {31, 212, 436, 43, 169, 52},    // 155: menu button lit (page 26)
    {31, 268, 436, 43, 169, 52},    // 156: menu button lit (page 26)
    {31, 324, 436, 43, 169, 52},    // 157: menu button lit (page 26)
    {190, 570, 124, 640, 120, 36},  // 158: repair button lit (page 15)
    {0, 0, 348, 640, 32, 32},       // 159: merchant spare (page 15)
    {0, 0, 382, 640, 32, 32},       // 160: merchant spare (page 15)
    {0, 0, 416, 640, 32, 32},       // 161: merchant spare (page 15)
    {0, 0, 450, 640, 32, 32},       // 162: repair pointer (page 15)
    {0, 0, 246, 674, 32, 32},       // 163: identify pointer (page 15)
    {0, 0, 2, 2, 67, 68},           // 164: frame end piece left (page 11)
    {0, 0, 71, 2, 67, 68},          // 165: frame end piece right (page 11)
    {0, 0, 140, 68, 114, 20},       // 166: frame ornament (page 11)
    {0, 0, 140, 2, 64, 64},         // 167: info spare (page 11)
    {0, 0, 2, 2, 618, 574},         // 168: load save panel (page 28)
    {0, 0, 34, 732, 440, 12},       // 169: load save divider (page 28)
    {0, 0, 439, 604, 30, 30},       // 170: load save button (page 28)
    {0, 0, 439, 636, 30, 30},       // 171: load save button (page 28)
    {0, 0, 439, 668, 30, 30},       // 172: load save button (page 28)
    {0, 0, 439, 700, 30, 30},       // 173: load save button (page 28)
    {0, 0, 2, 720, 30, 30},         // 174: load save button (page 28)
    {0, 0, 2, 604, 435, 56},        // 175: save entry selected (page 28)
    {0, 0, 2, 662, 435, 56},        // 176: save entry frame (page 28)
    {0, 0, 2, 2, 500, 500},         // 177: moon bridge panel (page 29)
    {0, 0, 2, 606, 120, 30},        // 178: moon bridge button lit (page 29)
    {0, 0, 402, 504, 52, 52},       // 179: rune slot (page 29)
    {0, 0, 456, 504, 30, 30},       // 180: moon bridge highlight (page 29)
    {0, 0, 456, 536, 30, 30},       // 181: moon bridge highlight (page 29)
    {0, 0, 402, 558, 30, 30},       // 182: moon bridge highlight (page 29)
    {0, 0, 434, 568, 30, 30},       // 183: moon bridge highlight (page 29)
    {0, 0, 0, 0, 1280, 760},        // 184: settings tab frame (page 30)
    {0, 0, 2, 762, 180, 40},        // 185: tab caption (page 30)
    {0, 0, 184, 762, 180, 40},      // 186: tab caption lit (page 30)
    {0, 0, 399, 762, 26, 19},       // 187: pressed left arrow (page 30)
    {0, 0, 427, 762, 26, 19},       // 188: pressed right arrow (page 30)
    {0, 0, 366, 762, 31, 28},       // 189: slider knob (page 30)
    {0, 0, 0, 0, 600, 760},         // 190: keys tab frame (page 31)
    {0, 0, 2, 762, 60, 30},         // 191: key cell (page 31)
    {0, 0, 64, 762, 60, 30},        // 192: key cell (page 31)
    {0, 0, 126, 762, 60, 30},       // 193: key cell (page 31)
    {0, 0, 188, 762, 60, 30},       // 194: key cell (page 31)
    {0, 0, 250, 762, 60, 30},       // 195: key cell (page 31)
    {0, 0, 312, 762, 60, 30},       // 196: key cell (page 31)
    {0, 0, 374, 762, 60, 30},       // 197: key cell (page 31)
    {0, 0, 436, 762, 60, 30},       // 198: key cell (page 31)
    {0, 0, 235, 2, 22, 21},         // 199: image button pressed (page 26)
    {0, 0, 259, 2, 22, 21},         // 200: image button (page 26)
    {0, 0, 0, 0, 1280, 1024},       // 201: creation backdrop (page 36)
    {0, 0, 2, 2, 320, 70},          // 202: action bar left side (page 5)
    {0, 0, 2, 74, 320, 70},         // 203: action bar right side (page 5)
    {0, 0, 2, 184, 426, 31},        // 204: chat strip (page 5)
    {0, 0, 222, 2, 10, 20},         // 205: small corner top left (page 11)
    {0, 0, 234, 2, 10, 20},         // 206: small corner top right (page 11)
    {0, 0, 246, 2, 10, 20},         // 207: small corner bottom left (page 11)
    {0, 0, 222, 24, 10, 20},        // 208: small corner bottom right (page 11)
    {0, 0, 0, 0, 1920, 1080},       // 209: creation backdrop wide (page 37)
    {0, 0, 0, 0, 1280, 1024},       // 210: multiplayer backdrop (page 35)
    {0, 0, 0, 0, 1280, 1024},       // 211: loading picture (page 38)
    {0, 0, 0, 0, 1920, 1080},       // 212: loading picture wide (page 38)
    {0, 0, 2, 424, 520, 140},       // 213: menu title (page 26)
    {0, 0, 274, 416, 16, 16},       // 214: marker status 1 (page 14)
    {0, 0, 292, 416, 16, 16},       // 215: marker poison (page 14)
};

// Icon pages: icon id i lies on page 1 + i / 252 in 54-pixel cells, 18 to a row; the icon
// is the 52 x 52 square 2 pixels inside its cell.
constexpr int kGUIIconFirstPage = 1;
constexpr int kGUIIconPages = 3;
constexpr int kGUIIconsPerPage = 252;
constexpr int kGUIIconColumns = 18;
constexpr int kGUIIconCell = 54;
constexpr int kGUIIconSize = 52;
constexpr int kGUIIconCount = kGUIIconPages * kGUIIconsPerPage;  // ids 0..755

// The cooldown dial: 172 frames on page 7 in 46-pixel cells, 22 to a row.
constexpr int kGUICooldownPage = 7;
constexpr int kGUICooldownFrames = 172;
constexpr int kGUICooldownColumns = 22;
constexpr int kGUICooldownCell = 46;
