// "default.kbd" and other ".kbd" console scripts: "bind <key name> "<command>"" lines.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct KeyBindingLine {
    std::string key;      // a key name of the game's table ("w", "K_ESCAPE", "MOUSE1")
    std::string command;  // the bound command text ("+forward", "quest_log")
};

// The default key set: the options page's default keys, first key before second, in the
// order of its actions, and the left mouse button on the action button.
const std::vector<KeyBindingLine>& DefaultKeyBindings();

// A ".kbd" script with the header the game writes and one bind line per binding.
std::string KbdScriptText(const std::vector<KeyBindingLine>& bindings);

}  // namespace kit
