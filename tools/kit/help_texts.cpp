// The demo's help pages (system strings 6000 to 6108) and the welcome popup of a new game
// (6300 to 6308).
#include "tools/kit/text_files.h"

namespace kit {

namespace {

// Each page's lines, in the order the help screen reads them; the counts are the screen's.
const char* const kHelpPage0[12] = {"Moving about", "", "W, S       walk forward and back", "A, D       step aside",
                                    "PgUp, PgDn look up and down",  "Space      jump", "Caps Lock  run",
                                    "Right button held   look around", "", "Walk into a door to open it.",
                                    "Click a creature to make it your target.", "Page 1 of 10"};
// The declared size guards one direction only: a string too many fails to compile, but one too few
// leaves a null pointer at the end, and AddHelpTexts would build a std::string from it, which is
// undefined. Blank rows therefore have to stay as empty strings.
const char* const kHelpPage1[11] = {"Fighting", "", "Left click  strike your target", "Shift      block",
                                    "Ctrl       toggle the fighting stance", "", "R          revive a fallen companion",
                                    "Tab        swap weapons", "", "Creatures remember who hurt them.",
                                    "Page 2 of 10"};
const char* const kHelpPage2[10] = {"The action bar", "", "Click a slot to use what it holds.",
                                    "Drag an item or a spell onto a slot", "to keep it at hand.",
                                    "Right click a slot to take it off.", "", "A dial shows the time until a slot",
                                    "can be used again.", "Page 3 of 10"};
const char* const kHelpPage3[13] = {"The inventory", "", "I          the inventory menu",
                                    "Drag an item onto an equipment slot", "to wear or wield it.",
                                    "Right click a spell scroll to learn it.", "", "Open a loot bag by clicking a fallen",
                                    "creature; take one item or all of them.", "", "Heavy packs slow a hero down.", "",
                                    "Page 4 of 10"};
// The key letters are plain text, not read from the bindings. They agree with DefaultKeyBindings
// in key_bindings.cpp (c, b, v, l, m), so a changed default there needs the same change here.
const char* const kHelpPage4[11] = {"The cards", "", "C          the character sheet", "B          the spellbook",
                                    "V          skills and traits", "L          the quest log", "M          the map",
                                    "", "Only one card is open at a time.", "Escape closes the open card.",
                                    "Page 5 of 10"};
// The two blank lines before the page number take ids like any other line; removing one would move
// all later pages down by an id.
const char* const kHelpPage5[12] = {"Magic", "", "Every spell belongs to one of four schools.",
                                    "A spell costs mana and may need reagents.", "", "Learn a spell from its scroll, then",
                                    "drag it from the spellbook to the bar.", "", "Mana returns slowly, faster at rest.",
                                    "", "", "Page 6 of 10"};
const char* const kHelpPage6[10] = {"Talking and trading", "", "E          talk to a person or use a thing",
                                    "Choose a keyword or type your own.", "", "Merchants buy, sell, repair and",
                                    "identify; the price depends on", "your trading skill.", "", "Page 7 of 10"};
const char* const kHelpPage7[6] = {"Resting", "", "Rest at a campfire to recover.", "Monsters may interrupt you.", "",
                                   "Page 8 of 10"};
const char* const kHelpPage8[12] = {"Saving the game", "", "Escape with nothing open brings up",
                                    "the save and load screen.", "", "The game is saved each time the party",
                                    "travels to another land.", "", "Moonbridges carry the party between",
                                    "lands whose runes it knows.", "", "Page 9 of 10"};
const char* const kHelpPage9[9] = {"Playing together", "", "Enter      open the chat line",
                                   "Your words reach every other player.", "", "The host's world is the one you share.",
                                   "", "Escape closes this help.", "Page 10 of 10"};

// The pages differ in length, and a pointer to the first line does not carry the array's size, so
// the count travels beside it.
struct HelpPage {
    const char* const* lines;
    int count;
};
// The order of the rows is the order of the ids. Each count must equal its array's size: too small
// drops the page number line and shifts the pages after it, too large reads past the array.
const HelpPage kPages[] = {{kHelpPage0, 12}, {kHelpPage1, 11}, {kHelpPage2, 10}, {kHelpPage3, 13}, {kHelpPage4, 11},
                           {kHelpPage5, 12}, {kHelpPage6, 10}, {kHelpPage7, 6},  {kHelpPage8, 12}, {kHelpPage9, 9}};

const char* const kWelcome[9] = {"Welcome, traveller.",
                                 "",
                                 "The ferry below the hills has not crossed",
                                 "since the flood year. Maret, who keeps it,",
                                 "asks for anyone brave enough to find out why.",
                                 "Speak to her by the river.",
                                 "",
                                 "The help pages tell you more.",
                                 "Press [ESCAPE] To Continue"};

}  // namespace

// Assigns by id, so an entry already in the map under one of these ids is replaced. The first page
// fills 6002 to 6013, the second 6015 to 6025, and the rest follow without gaps until the tenth
// ends at 6108.
void AddHelpTexts(std::map<int32_t, std::string>& texts) {
    texts[6000] = "Help";
    texts[6001] = "";  // no second heading
    int id = 6002;
    for (const HelpPage& page : kPages) {
        for (int i = 0; i < page.count; ++i) texts[id++] = page.lines[i];
        // The test holds once, right after the twelve lines of the first page (6002 + 12 = 6014).
        // It depends on that page's length: with another count the blank id would not be written
        // and the second page would start elsewhere.
        if (id == 6014) texts[id++] = "";  // the id between the first two pages is not shown
    }
    // The bound repeats the size of kWelcome; the last line lands on 6308.
    for (int i = 0; i < 9; ++i) texts[6300 + i] = kWelcome[i];
}

}  // namespace kit
