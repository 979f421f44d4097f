// The binding list, the per-step dispatcher and the "default.kbd" writer.
#include "shell/bindings.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/files.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/input_devices.h"

KeyBinding gBindingPool[kBindingPoolSize] = {};
KeyBinding* gBindingList = nullptr;
int32_t gPageHotkeys[kPageHotkeys] = {};
int32_t gSlotKeyCapture = 0;
int32_t gSlotKeyChar = 0;
int32_t gInputContext = kInputPlay;

namespace {

// Holds 127 characters and a terminator, the longest text Binding_Set accepts.
constexpr int kDispatchCopyBytes = 128;

// Splits a binding's text at ';' into at most kBindingMaxCommands commands (in place).
int SplitCommands(char* text, char* commands[kBindingMaxCommands]) {
    // Each ';' is overwritten with a terminator, so the pointers stay valid as long as the
    // caller's buffer does. "a;b" gives "a" and "b", "a;" gives "a" and an empty command, and an
    // empty text still gives one empty command.
    int count = 0;
    char* p = text;
    while (count < kBindingMaxCommands) {
        commands[count++] = p;
        p = std::strchr(p, ';');
        if (!p) break;
        *p++ = 0;
    }
    return count;
}

int CountCommands(const char* text) {
    // Counts as SplitCommands splits, empty commands included: "a;" is 2.
    int count = 1;
    for (const char* p = text; *p; ++p)
        if (*p == ';') ++count;
    return count;
}

// A zero first text byte is what marks a pool slot as free. The next link is cleared too, so a
// node must be unlinked before it comes here.
void FreeNode(KeyBinding* node) { std::memset(node, 0, sizeof *node); }

// True for the keys whose bindings keep running during text entry. Everything else falls to the
// default and is left to the typed text.
bool TakesPartWhileTyping(int code) {
    switch (code) {
        case 200:
        case 203:
        case 205:
        case 208:  // arrows
        case 199:
        case 207:
        case 201:
        case 209:  // home, end, page up, page down
        case 210:
        case 211:  // insert, delete
        case 71:
        case 72:
        case 73:
        case 75:
        case 76:
        case 77:
        case 79:
        case 80:
        case 81:
        case 82:
        case 55:
        case 78:
        case 83:
        case 181:
        case 156:  // * + . / and numeric-pad Enter
        case 179:  // numeric-pad comma
            return true;
        case 74:
            return gLanguage != 'F';  // numeric-pad minus types '-' in French
        default:
            return false;
    }
}

bool TakesPart(int code) {
    // Mouse buttons are tested first, so text entry never holds them back.
    if (code >= kKeyMouse1) return true;
    if (gTextEntryMode) return TakesPartWhileTyping(code);
    return !((code >= 2 && code <= 13) || code == 61);  // the digit row and F3 belong to slot keys
}

void CaptureSlotKey() {
    struct SlotKey {
        int code;
        char c;
    };
    // Table order decides when several keys are down: with codes 2 and 3 both held the result is
    // '1'. Codes 61, 13 and 144 all give '='.
    static const SlotKey kSlotKeys[] = {{2, '1'}, {3, '2'},  {4, '3'},  {5, '4'},  {6, '5'},  {7, '6'},  {8, '7'},
                                        {9, '8'}, {10, '9'}, {11, '0'}, {12, '-'}, {61, '='}, {13, '='}, {144, '='}};
    for (const SlotKey& key : kSlotKeys) {
        if (DI_KeyPressed(key.code) & 1) {
            gSlotKeyChar = key.c;
            return;
        }
    }
}

}  // namespace

void InitBindings() {
    // Zeroing the texts frees every slot at once. The down flags go as well, so a key held at this
    // moment gets no release call.
    std::memset(gBindingPool, 0, sizeof gBindingPool);
    gBindingList = nullptr;
}

void Bindings_Clear() { InitBindings(); }

void Binding_Set(int key, const char* text, int release) {
    // Keys 1 to 255 fit the node's 8-bit field. An empty text is refused because it would make a
    // listed node look like a free slot.
    if (!text || !text[0] || key <= 0 || key > 255) return;
    if (std::strlen(text) > static_cast<size_t>(kBindingTextMaxChars)) {
        DebugLog("Binding_Set(): command text over %d characters, key %d not bound", kBindingTextMaxChars, key);
        return;
    }
    // SplitCommands stops at the same limit, so further commands would be dropped without notice
    // at dispatch.
    if (CountCommands(text) > kBindingMaxCommands) {
        DebugLog("Binding_Set(): over %d commands, key %d not bound", kBindingMaxCommands, key);
        return;
    }
    // Rebinding leaves the down flag alone: if the key is held, letting go runs the release of the
    // new text, not the old one.
    for (KeyBinding* node = gBindingList; node; node = node->next) {
        if (node->key != key) continue;
        std::snprintf(node->text, sizeof node->text, "%s", text);
        node->release = release ? 1 : 0;
        return;
    }
    for (KeyBinding& node : gBindingPool) {
        if (node.text[0]) continue;
        node.key = static_cast<uint8_t>(key);
        // A key already held when it is bound counts as newly pressed at the next dispatch it
        // takes part in.
        node.down = 0;
        node.release = release ? 1 : 0;
        std::snprintf(node.text, sizeof node.text, "%s", text);
        node.next = gBindingList;
        gBindingList = &node;
        return;
    }
}

void Binding_Remove(int key) {
    // Walking the links rather than the nodes lets the head and an inner node be unlinked by the
    // same assignment.
    for (KeyBinding** link = &gBindingList; *link; link = &(*link)->next) {
        KeyBinding* node = *link;
        if (node->key != key) continue;
        *link = node->next;
        FreeNode(node);
        return;
    }
}

int Binding_GetCommand(int key, char* out) {
    for (KeyBinding* node = gBindingList; node; node = node->next) {
        if (node->key != key) continue;
        std::snprintf(out, kBindingTextBytes, "%s", node->text);
        return 1;
    }
    return 0;
}

void Bindings_Update(int context) {
    // Set before any command runs, so handlers see the context of this dispatch.
    gInputContext = context;
    // Cleared on every pass, so a captured character does not linger into the next step.
    gSlotKeyChar = 0;
    if (gSlotKeyCapture) CaptureSlotKey();
    for (KeyBinding* node = gBindingList; node; node = node->next) {
        // A skipped key keeps its down flag. If text entry starts while a letter is held and the
        // letter is let go meanwhile, its release runs on the first pass after text entry ends.
        if (!node->text[0] || !TakesPart(node->key)) continue;
        bool active =
            node->key < kKeyMouse1 ? DI_KeyPressed(node->key) != 0 : gMouseButtons[node->key - kKeyMouse1] != 0;
        // Commands run on a change of state: a held key has active true and down 1, and is passed
        // over.
        if (active == static_cast<bool>(node->down)) continue;
        // The commands may change the bindings: they run on a copy of the text.
        char copy[kDispatchCopyBytes];
        std::memcpy(copy, node->text, sizeof copy - 1);
        copy[sizeof copy - 1] = 0;
        char* commands[kBindingMaxCommands];
        int count = SplitCommands(copy, commands);
        if (active) {
            for (int i = 0; i < count; ++i) ConLex_Process(commands[i], 0);
            if (node->text[0]) node->down = 1;  // unless the commands unbound it
        } else {
            // The release goes to the first command alone: "+forward;automap_display" releases
            // "+forward" and nothing else. The down flag is cleared even when there is no release
            // to run.
            if (node->release) ConLex_Process(commands[0], 1);
            node->down = 0;
        }
    }
}

void WriteDefaultKbd() {
    FILE* f = plat::OpenFile("default.kbd", "wt");
    // This return comes before the reset below, so the page hotkeys keep their earlier values when
    // the file cannot be opened.
    if (!f) {
        DebugLog("WriteDefaultKbd(): cannot write default.kbd");
        return;
    }
    // The order is the page index used in gPageHotkeys.
    static const char* const kPageCommands[kPageHotkeys] = {"equip_page", "magic_display",   "pcstat_page",
                                                            "quest_log",  "automap_display", "game_menu"};
    static const char* const kUnsaved[] = {"fly", "debug", "genenc", "mon_freeze"};
    for (int32_t& hotkey : gPageHotkeys) hotkey = 0;
    std::fputs("#\n# Default Config File\n#\n\n", f);
    for (KeyBinding* node = gBindingList; node; node = node->next) {
        bool unsaved = false;
        // The whole text must match: "fly" is left out of the file, but "fly;debug" is written.
        for (const char* word : kUnsaved) unsaved |= std::strcmp(node->text, word) == 0;
        if (unsaved) continue;
        char keyText[kKeyNameBytes];
        KeyCode_ToText(node->key, keyText);
        char name[kKeyNameBytes];
        // A key without a table name gets no page hotkey, though its bind line is still written
        // from keyText.
        if (KeyCode_ToName(node->key, name)) {
            // A one-character name is shown as itself and a longer one, such as K_F2, as '*'. When
            // several keys open the same page, the one furthest down the list, the oldest made,
            // wins.
            int32_t hotkey = name[1] ? '*' : static_cast<unsigned char>(name[0]);
            for (int page = 0; page < kPageHotkeys; ++page)
                if (std::strcmp(node->text, kPageCommands[page]) == 0) gPageHotkeys[page] = hotkey;
        }
        std::fprintf(f, "bind %s \"%s\"\n", keyText, node->text);
    }
    std::fputs("\n\n", f);
    std::fclose(f);
}
