// The default key bindings script.
#include "tools/kit/key_bindings.h"

#include "tools/kit/datakit.h"

namespace kit {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Several keys can share a command, as "w" and K_UP do, but no key appears twice.
const std::vector<KeyBindingLine>& DefaultKeyBindings() {
    static const std::vector<KeyBindingLine> kDefaults = {
        {"w", "+forward"},
        {"K_UP", "+forward"},
        {"s", "+back"},
        {"K_DOWN", "+back"},
        {"d", "+moveright"},
        {"K_RIGHT", "+moveright"},
        {"a", "+moveleft"},
        {"K_LEFT", "+moveleft"},
        {"K_PGUP", "+lookup"},
        {"K_PGDN", "+lookdown"},
        {"K_SPACE", "jump"},
        {"K_NUMPAD0", "jump"},
        {"K_LCONTROL", "combat_mode"},
        {"K_RCONTROL", "combat_mode"},
        {"K_NUMPAD1", "+actionbutton"},
        {"K_LSHIFT", "+blockbutton"},
        {"K_RSHIFT", "+blockbutton"},
        {"K_CAPSLOCK", "run_lock"},
        {"e", "object_action"},
        {"K_TAB", "swap_weapon"},
        {"r", "pc_revive"},
        {"c", "equip_page"},
        {"b", "magic_display"},
        {"v", "pcstat_page"},
        {"l", "quest_log"},
        {"m", "automap_display"},
        {"K_ESCAPE", "game_menu"},
        {"i", "mouse_menu"},
        {"K_RETURN", "chat_mode"},
        {"K_TILDE", "centerview"},
        {"K_NUMPAD5", "centerview"},
        {"K_SUBTRACT", "+map_zoomin"},
        {"K_ADD", "+map_zoomout"},
        {"K_DEL", "+cam_zoomin"},
        {"K_END", "+cam_zoomout"},
        {"K_DIVIDE", "+cam_viewdistin"},
        {"K_MULTIPLY", "+cam_viewdistout"},
        {"MOUSE1", "+actionbutton"},
    };
    return kDefaults;
}

std::string KbdScriptText(const std::vector<KeyBindingLine>& bindings) {
    std::string text = "#\n# Default Config File\n#\n\n";
    // One line per binding in list order, such as: bind w "+forward". The command is quoted but
    // nothing is escaped, so neither a key nor a command may contain a quote or a line break.
    for (const KeyBindingLine& b : bindings) text += "bind " + b.key + " \"" + b.command + "\"\n";
    return text + "\n\n";
}

namespace {
// Passes on the result of WriteFileText and hands it the caller's error pointer unchanged.
bool WriteDefaultKbdFile(const std::string& root, std::string* error) {
    return WriteFileText(root, "default.kbd", KbdScriptText(DefaultKeyBindings()), error);
}
}  // namespace

}  // namespace kit

// Stands outside the namespace, hence the qualified name; the function has internal linkage, so it
// can be named like this only within this source file.
VX_DEMO_STEP(default_kbd, 5, kit::WriteDefaultKbdFile);
