// The system strings of the multiplayer session page, its status and chat boxes and its text
// entries; the party line (5557) takes the hero's name, level, race and class, the session
// name (5588) the player's name.
#include <map>
#include <string>

#include "tools/kit/text_files.h"

namespace kit {

void AddSessionPageTexts(std::map<int32_t, std::string>& texts) {
    static const std::pair<int, const char*> kSessionPage[] = {
        {5520, "Type your player name and press Enter."},
        {5557, "%s - level %d %s %s"},
        {5588, "%s's game"},
        {5635, "player combat"},
        {5649, "difficulty"},
        {5656, "load character"},
        {5657, "start game"},
        {5665, "load saved game"},
        {5706, "Type the host's address and press Enter."},
        {5745, "easy"},
        {5746, "normal"},
        {5747, "hard"},
        {5749, "off"},
        {5750, "on"},
    };
    for (const auto& [id, text] : kSessionPage) texts[id] = text;
}

}  // namespace kit
