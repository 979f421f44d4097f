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
        {5553, "Only the host can start the game."},
        {5555, "Every player must bring a hero and be ready before the game starts."},
        {5557, "%s - level %d %s %s"},
        {5588, "%s's game"},
        {5604, "chat"},
        {5618, "address"},
        {5619, "port"},
        {5635, "player combat"},
        {5649, "difficulty"},
        {5651, "cancel"},
        {5656, "load character"},
        {5657, "start game"},
        {5665, "load saved game"},
        {5706, "Type the host's address and press Enter."},
        {5741, "--"},
        {5745, "easy"},
        {5746, "normal"},
        {5747, "hard"},
        {5749, "off"},
        {5750, "on"},
        {5751, "ping"},
        {5752, "ready"},
        {5753, "player"},
        {5754, "hero"},
        {5755, "savegame heroes"},
    };
    for (const auto& [id, text] : kSessionPage) texts[id] = text;
}

}  // namespace kit
