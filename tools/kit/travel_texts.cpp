// The demo tree's texts of the lock and trap minigame and of the moonbridge travel page.
#include <utility>

#include "tools/kit/text_files.h"

namespace kit {

// Fills the map by plain assignment, so an id that already has a text gets the one given here. The
// tables hold pointers to literals; the map makes its own strings from them.
void AddLockAndMoonbridgeTexts(std::map<int32_t, std::string>& texts) {
    static const std::pair<int, const char*> kLock[] = {
        {5075, "pick the lock"},
        {5076, "disarm the trap"},
        {5077, "jammed"},
        {5078, "locked"},
        {5079, "pick"},
        {5080, "disarm"},
        {5081, "force"},
        {5083, "leave"},
        {5084, "one pin to match:"},
        {5085, "click it when it lights up"},
        {5111, "trap"},
        {5112, "level"},
        {5113, "chance"},
        {5228, "force"},
        {5229, "good"},
        {5230, "fair"},
        {5231, "poor"},
        {5232, "hopeless"},
        {5233, "choose a tool, then begin"},
        {5234, "tools"},
        {5235, "get ready"},
        {5236, "match the pins"},
        {5237, "now"},
        {5238, "lock"},
    };
    for (const auto& [id, text] : kLock) texts[id] = text;
    // The trap kinds by number (0 is the lock).
    static const char* const kTraps[14] = {"lock",       "needle trap", "poison trap", "fire trap",  "acid trap",
                                           "spark trap", "frost trap",  "gas trap",    "blade trap", "alarm trap",
                                           "curse trap", "blast trap",  "sleep trap",  "drain trap"};
    // The id is 9800 plus the kind's number, so the order of the names matters: kind 3, bit 3 of a
    // trap record's kindSet, reads "fire trap" at 9803. The loop's 14 must match the array's
    // length, or names go missing or the read runs past its end.
    for (int k = 0; k < 14; ++k) texts[9800 + k] = kTraps[k];
    // Text 5068 is a format with a single %s; a changed wording must keep exactly that one, since
    // the name is filled in later.
    static const std::pair<int, const char*> kMoonbridge[] = {
        {5066, "moonbridge"},
        {5068, "The moonbridge carries you to %s."},
        {5069, "You do not know where these runes lead."},
        {5070, "The moonbridge of these runes is closed."},
        {5263, "travel"},
        {5264, "clear"},
        {5265, "close"},
        // The status texts of a refused moonbridge request.
        {8800, "Another party is crossing the moonbridge."},
        {8810, "The whole party must stand at the moonbridge."},
        // The destinations.
        {8900, "the sunken hall"},
        {8901, "the western gate"},
        {8902, "the moor gate"},
        {8903, "the northern gate"},
        {8904, "the eastern gate"},
        {8905, "the hidden gate"},
    };
    for (const auto& [id, text] : kMoonbridge) texts[id] = text;
}

}  // namespace kit
