// Writers of the text and image files: the palette "zorn4.pal" and ".P16" shade tables,
// bitmap fonts and GUI fonts (rasterised from a free font), the indexed string files,
// BMP images and animated textures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

// ---- palette and shade tables
// The demo palette's 256 RGB triples.
std::vector<uint8_t> DemoPaletteRgb();
// "zorn4.pal": the triples and a 32 x 256 colour map.
std::vector<uint8_t> PaletteFileBytes(const std::vector<uint8_t>& rgb);
// A ".P16": 32 rows of 256 RGB565 colours, row r at (r + 1) / 32 brightness.
std::vector<uint8_t> ShadeTableBytes(const std::vector<uint8_t>& rgb);

// ---- bitmap fonts (".FNT" of the software text)
struct BitmapFontSpec {
    int height = 8;        // glyph rows
    int planeMode = 0;     // 0 ink/outline bytes, 1 palette-colour bytes (ramp shades)
    int spacing = 1;       // pixels after every glyph
    bool outline = false;  // a 255 border around the ink (plane mode 0)
};
// Rasterises the free font; empty with `error` set when the font cannot be read.
std::vector<uint8_t> BitmapFontBytes(const BitmapFontSpec& spec, std::string* error);
// A font of solid blocks: every printable code is `width` x `height` of ink (tests).
std::vector<uint8_t> BlockFontBytes(int width, int height, int spacing, int planeMode = 0, uint8_t ink = 1);

// A line of text rasterised from the free font: coverage 0..255, `height` rows of
// `*width` columns (empty with `error` set when the font cannot be read).
std::vector<uint8_t> TextCoverage(const std::string& text, int height, int* width, std::string* error);

// ---- GUI fonts ("Fonts\QRTZ_FontNN.FNT")
struct GuiFontSpec {
    int pixelSize = 16;
    int letterSpacing = -2;  // the spacing the game applies (cells are padded by its size)
    bool condensed = false;    // the narrow cut of the face
    uint32_t colour = 0xFFFFFF;  // the glyphs' ink, 0xRRGGBB (the game draws GUI text in white)
};
std::vector<uint8_t> GuiFontBytes(const GuiFontSpec& spec, std::string* error);
// A GUI font whose printable glyphs are solid white blocks of w x h with no padding.
std::vector<uint8_t> BlockGuiFontBytes(int w, int h);

// ---- string files
std::vector<uint8_t> StringFileBytes(const std::map<int32_t, std::string>& texts);
// Every system string id of "Z4STRING.DAT" with its demo text.
std::map<int32_t, std::string> DemoSystemStrings();
// Adds the item, tooltip, price, trait and creation-help strings (tools/kit/item_texts.cpp).
void AddItemTexts(std::map<int32_t, std::string>& texts);
// The help pages (6000 to 6108) and the welcome popup's lines (6300 to 6308).
void AddHelpTexts(std::map<int32_t, std::string>& texts);
// The words of the item pages: tab names, the gold word, captions (tools/kit/item_page_texts.cpp).
void AddItemPageTexts(std::map<int32_t, std::string>& texts);
// The texts of the lock and trap minigame and of the moonbridge travel page
// (tools/kit/travel_texts.cpp); the travel line 5068 takes the destination's name ("%s").
void AddLockAndMoonbridgeTexts(std::map<int32_t, std::string>& texts);
// The cards' labels, tab names, line labels and titles.
void AddCardTexts(std::map<int32_t, std::string>& texts);
// The multiplayer session page's texts, its status and chat lines and its text entries
// (tools/kit/session_page_texts.cpp); 5557 takes a hero's name, level, race and class, 5588
// the player's name.
void AddSessionPageTexts(std::map<int32_t, std::string>& texts);

// The spell names (9001 to 9145) and a spell's name by id, from the spell table's schools
// (tools/kit/spell_names.cpp).
void AddSpellNames(std::map<int32_t, std::string>& texts);
std::string DemoSpellName(int spellId);
// The reagent and charged-tool name slots (9200 to 9229, 9250 to 9259), and the item names
// of "INAME.DAT" composed from the item table (tools/kit/item_names.cpp).
void AddItemSlotTexts(std::map<int32_t, std::string>& texts);
std::map<int32_t, std::string> DemoItemNames();
// Skills, races, classes, traits, spoke and exit names, the filled general messages and the
// address lookup's lines (tools/kit/world_texts.cpp).
void AddWorldTexts(std::map<int32_t, std::string>& texts);
// A plain word for every group id still without a text.
void AddPlainWords(std::map<int32_t, std::string>& texts);
// The monster names of "MNAME.DAT" and the prop names of "PNAME.DAT" from the kit's records
// (tools/kit/record_names.cpp).
std::map<int32_t, std::string> DemoMonsterNames();
std::map<int32_t, std::string> DemoPropNameTexts();

// ---- images
// A 24-bit BMP of w x h from 0x00RRGGBB pixels (rows top-down).
std::vector<uint8_t> Bmp24Bytes(int w, int h, const std::vector<uint32_t>& pixels);
std::vector<uint8_t> Bmp8Bytes(int w, int h, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> Bmp32Bytes(int w, int h, const std::vector<uint32_t>& argb);
// An animated texture: tag " 4LA" (16-bit frames) or " 8LA" (32-bit frames).
std::vector<uint8_t> AnimTexBytes(bool wide, int w, int h, const std::vector<std::vector<uint8_t>>& frames);

// The size of the requester window picture and of a requester button picture.
constexpr int kDemoMsgReqWidth = 384, kDemoMsgReqHeight = 100;
constexpr int kDemoMsgButtonWidth = 84, kDemoMsgButtonHeight = 30;
// The multiplayer front end's image buttons ("MULTIGFX/..."), keyed on pure green.
constexpr int kDemoMultiButtonWidth = 169, kDemoMultiButtonHeight = 52;

}  // namespace kit
