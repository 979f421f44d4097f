// Palette, shade-table, string-file and image writers, and the demo tree's palette,
// strings and interface pictures.
#include "tools/kit/text_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/string_files.h"
#include "shell/byte_io.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "tools/kit/object_files.h"

namespace kit {

namespace {

// Keeps the top 5, 6 and 5 bits of red, green and blue, with red highest. Arguments must lie in
// 0..255: nothing is masked, so a larger value would spill into the neighbouring channel. Example:
// (200, 40, 40) becomes 25, 10 and 5, packed as 0xC945.
uint16_t Pack565(int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

// Writes the 54 bytes that open a BMP: a 14-byte file header, then the 40-byte info header. The
// caller must then append exactly dataOffset - 54 bytes of colour table and imageBytes of pixels,
// since both sizes are fixed here before any of that data exists.
void PutBmpHeader(ByteWriter& w, int width, int height, int bits, uint32_t dataOffset, uint32_t imageBytes) {
    w.u8('B');
    w.u8('M');
    // The size of the whole file. A 16 x 16 picture at 24 bits gives 54 + 768 = 822.
    w.u32(dataOffset + imageBytes);
    w.u32(0);
    w.u32(dataOffset);
    w.u32(40);
    w.i32(width);
    // A positive height tells BMP readers that the bottom row is stored first, so the three image
    // writers below walk y downwards. Changing either side alone turns the pictures upside down.
    w.i32(height);
    w.u16(1);
    w.u16(static_cast<uint16_t>(bits));
    // Compression 0 means plain uncompressed pixels, so the image size that follows has to count
    // the row padding too.
    w.u32(0);
    w.u32(imageBytes);
    // The horizontal and vertical resolution in pixels per metre; 2834 is about 72 per inch. It
    // does not affect the pixel data.
    w.u32(2834);
    w.u32(2834);
    // The number of colour table entries. Only the 8-bit form has a table, and 256 matches the
    // 1024 bytes Bmp8Bytes writes between header and pixels.
    w.u32(bits == 8 ? 256 : 0);
    w.u32(0);
}

}  // namespace

// Builds 256 colours as 768 bytes, three per colour in the order red, green, blue. Entries 0 to 15
// are the fixed colours, 16 to 255 are fifteen ramps of sixteen steps (16 + 15 * 16 = 256), and
// four entries are then replaced by exact interface colours.
std::vector<uint8_t> DemoPaletteRgb() {
    static const uint8_t kBase[16][3] = {
        {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
        {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
        {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
    };
    static const uint8_t kHues[15][3] = {
        {255, 64, 64},  {255, 128, 64}, {255, 200, 64},  {220, 255, 64},  {128, 255, 64},
        {64, 255, 128}, {64, 255, 220}, {64, 200, 255},  {64, 128, 255},  {128, 64, 255},
        {200, 64, 255}, {255, 64, 200}, {200, 170, 130}, {160, 160, 170}, {120, 100, 80},
    };
    std::vector<uint8_t> rgb(768);
    for (int n = 0; n < 16; ++n)
        for (int c = 0; c < 3; ++c) rgb[static_cast<size_t>(n * 3 + c)] = kBase[n][c];
    // Each ramp climbs from a sixteenth of its hue to the full hue, so no step is quite black
    // unless the hue is. Entry 37 is ramp 1, step 5: {255, 128, 64} * 6 / 16 gives 95, 48, 24,
    // rounded down.
    for (int ramp = 0; ramp < 15; ++ramp)
        for (int s = 0; s < 16; ++s)
            for (int c = 0; c < 3; ++c)
                rgb[static_cast<size_t>((16 + ramp * 16 + s) * 3 + c)] =
                    static_cast<uint8_t>(kHues[ramp][c] * (s + 1) / 16);
    // Replaces one whole entry; n must be 0 to 255, as the index is not checked. The calls have to
    // follow the ramp loop, which would otherwise overwrite them: all four entries lie inside
    // ramps, and each leaves a step that no longer fits its neighbours.
    auto set = [&rgb](int n, int r, int g, int b) {
        rgb[static_cast<size_t>(n * 3)] = static_cast<uint8_t>(r);
        rgb[static_cast<size_t>(n * 3 + 1)] = static_cast<uint8_t>(g);
        rgb[static_cast<size_t>(n * 3 + 2)] = static_cast<uint8_t>(b);
    };
    set(37, 200, 40, 40);     // the fatal box frame
    set(75, 212, 176, 56);    // the status box frame
    set(191, 24, 32, 72);     // the status box fill
    set(235, 252, 240, 200);  // the message requester's text
    return rgb;
}

// Lays out the 768 colour bytes followed by 32 rows of 256 index bytes, 8960 bytes in all. rgb
// must hold at least 768 bytes, because that range is copied without a check; anything beyond it
// is ignored.
std::vector<uint8_t> PaletteFileBytes(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> bytes(rgb.begin(), rgb.begin() + 768);
    // Every row maps each index to itself, so a lookup here returns the same colour whatever the
    // row. The darkening by row is found only in the tables of ShadeTableBytes.
    for (int r = 0; r < 32; ++r)
        for (int n = 0; n < 256; ++n) bytes.push_back(static_cast<uint8_t>(n));
    return bytes;
}

// Produces 32 brightness rows of 256 packed 16-bit colours, 16384 bytes, where the entry for
// colour n in row r is word r * 256 + n. Row 31 holds the full colours and row 0 a thirty-second
// of them. rgb needs the same 768 bytes as in PaletteFileBytes.
std::vector<uint8_t> ShadeTableBytes(const std::vector<uint8_t>& rgb) {
    ByteWriter w;
    for (int r = 0; r < 32; ++r)
        for (int n = 0; n < 256; ++n) {
            const size_t i = static_cast<size_t>(n) * 3;
            // The multiplication must come before the division: (r + 1) / 32 alone would be 0 in
            // every row but the last. White in row 15 gives 255 * 16 / 32 = 127 per channel,
            // packed as 0x7BEF.
            w.u16(Pack565(rgb[i] * (r + 1) / 32, rgb[i + 1] * (r + 1) / 32, rgb[i + 2] * (r + 1) / 32));
        }
    return w.data();
}

// Writes a count, then one 8-byte record of id and offset per text, then the texts with a zero
// byte after each. Offsets count from the start of the file. With "ab" under id 5 and "c" under id
// 9 they are 4 + 16 = 20 and 23, and the file ends at 25. An empty map gives just the count 0.
std::vector<uint8_t> StringFileBytes(const std::map<int32_t, std::string>& texts) {
    ByteWriter w;
    w.i32(static_cast<int32_t>(texts.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(texts.size());
    // The map iterates by ascending id, so the records come out sorted whatever order the texts
    // were added in.
    for (const auto& [id, text] : texts) {
        w.i32(id);
        w.u32(offset);
        // The extra 1 is the terminating zero byte. Without it each offset after the first would
        // point too early, by one more byte per text passed.
        offset += static_cast<uint32_t>(text.size()) + 1;
    }
    // This pass must visit the texts in the same order as the one above, since the offsets were
    // computed for that order.
    for (const auto& entry : texts) {
        for (char c : entry.second) w.u8(static_cast<uint8_t>(c));
        w.u8(0);
    }
    return w.data();
}

// Collects the texts in one map by id. Assignment through operator[] replaces what is there, so
// when two blocks or helpers set the same id, the one that runs later decides the text. Moving a
// block can therefore change the result without any error.
std::map<int32_t, std::string> DemoSystemStrings() {
    // Words by group; apart from the audio failure, level-up, NPC, saved-game, network
    // session and lobby texts below, the item and tooltip texts of AddItemTexts and the
    // messages of AddWorldTexts, no text carries a format code. Ids no screen reads end as a
    // plain word (AddPlainWords).
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    static const char* const kMainMenu[12] = {"New Game", "Load Game", "Multiplayer", "Options", "Credits", "Exit",
                                              "Continue", "Back",      "Accept",      "Cancel",  "Yes",     "No"};
    std::map<int32_t, std::string> texts;
    texts[3000] = "Creature";  // the name of a creature without one
    // These five helpers run before the tables below, so a table entry with the same id replaces
    // the helper's text.
    AddItemTexts(texts);
    AddItemSlotTexts(texts);
    AddSpellNames(texts);
    AddWorldTexts(texts);
    AddHelpTexts(texts);
    // The number is zero-based: January is 1000 and December 1011. The array order is the
    // numbering, so a name inserted in the middle would shift all that follow.
    for (int i = 0; i < 12; ++i) texts[1000 + i] = kMonths[i];
    for (int i = 0; i < 12; ++i) texts[2000 + i] = kMainMenu[i];
    // The main menu's button labels, by button id.
    static const char* const kMenuButtons[11] = {"multiplayer", "options",       "exit",           "new game",
                                                 "load game",   "local network", "direct address", "internet lobby",
                                                 "back",        "credits",       "tutorial"};
    // These ids start at 1, not 0: "multiplayer" is text 1 and "tutorial" text 11.
    for (int i = 0; i < 11; ++i) texts[1 + i] = kMenuButtons[i];
    // The failed audio start: the one text that takes the caller's number.
    texts[5273] = "Unable to start the sound system (error %d).";
    // The level-up lines and the class spell a new level brings.
    texts[5222] = "You have reached level %d!";
    texts[5223] = "%d skill points to spend.";
    texts[5224] = "%d attribute points to spend.";
    texts[5245] = "You learn %s.";
    // The experience award and the texts of a blow that does not hurt.
    texts[5005] = "You gain %d experience.";
    // What a hero is handed: gold, an item by its name, an item without room in the bag.
    texts[5002] = "You receive %d gold.";
    // Takes a name where 5002 takes a number. Format codes are part of the contract with the
    // calling code, so a rewording has to keep their kind, number and order.
    texts[5003] = "You receive %s.";
    texts[5004] = "Your pack is full: it falls to the ground.";
    // What NPCs give, take, teach and train: item lines follow the item's name; the others
    // take the gold, the attribute, skill or trait name and the new value.
    texts[5086] = " is handed to you.";
    // The leading space belongs to the text: it separates the sentence from the item's name put in
    // front of it.
    texts[5087] = " is taken from you.";
    texts[5088] = "You receive %d gold.";
    texts[5089] = "You pay %d gold.";
    // Name first, then value. Format arguments are matched by position, so a wording that puts the
    // number before the name would read the wrong argument for each code.
    texts[5090] = "Your %s rises to %d.";
    texts[5091] = "Your skill in %s rises to level %d.";
    texts[5092] = "You gain the trait %s.";
    texts[5096] = "Your %s rises to %d.";
    texts[5097] = "Your %s falls to %d.";
    texts[5098] = "You gain the trait %s.";
    texts[5099] = "You lose the trait %s.";
    texts[5100] = "Your skill in %s rises to level %d.";
    texts[5191] = "You gain %d experience.";
    texts[5217] = "Miss";
    texts[5218] = "Parried";
    texts[5219] = "Blocked";
    texts[5255] = "Absorbed";
    // The save and load screen and the savegame file: failures, the four local time formats,
    // titles, buttons, the half-day suffixes, reports, the world time, the file names (split
    // into the list's three lines at their '-' signs; the first word is the list's prefix),
    // the pane's lines and the quick save's tag.
    static const std::pair<int, const char*> kSaveTexts[] = {
        {3001, "Unable to open the saved game %s."},
        {3002, "This saved game is damaged or of another version and cannot be loaded."},
        {3003, "Unable to create the saved game %s."},
        {3004, "%s %d, %d  12:%02d am"},
        {3005, "%s %d, %d  %d:%02d pm"},
        {3006, "%s %d, %d  %d:%02d pm"},
        {3007, "%s %d, %d  %d:%02d am"},
        {3028, "save game"},
        {3029, "load game"},
        {3030, "save"},
        {3031, "quit"},
        {3032, "back"},
        {3033, "tag"},
        {3034, "exit"},
        {3035, "load"},
        {3036, "quit"},
        {3037, "back"},
        {3038, "tag"},
        {3039, "exit"},
        {3040, "am"},
        {3041, "pm"},
        {3042, "Game saved."},
        {3043, "The game could not be saved."},
        {3044, "day %d %d:%02d %s"},
        {3045, "Save %d-%s - %s-level %d"},
        {3046, "%s, level %d"},
        {3047, "Save %d"},
        {3048, "Save %d %s"},
        {3049, "Save %d %s-%s - %s-level %d"},
        {3050, "quick"},
        {5267, "choose an entry to replace or save anew"},
        {5268, "click a saved game to choose it, click the chosen one to load it"},
        {1700, "the green vale"},
        {1700 + kDemoBuildingSpoke, "the warden's hall"},
    };
    // Among the time formats 3004 spells out the hour 12 and so takes four arguments, while 3005
    // to 3007 take five. Pairs are applied from top to bottom, so kDemoBuildingSpoke must not be
    // 0, or the hall's name would replace the vale's at 1700.
    for (const auto& [id, text] : kSaveTexts) texts[id] = text;
    // The creation screen: attributes, races, classes and sexes by number, its titles,
    // appearance rows, buttons and the network pages' help box.
    static const char* const kAttributes[6] = {"strength", "intellect", "wisdom", "agility", "endurance", "presence"};
    // The attribute's number is its place in the array: strength is 1100 and presence 1105.
    for (int i = 0; i < 6; ++i) texts[1100 + i] = kAttributes[i];
    static const char* const kRaces[8] = {"human",   "elf",       "dwarf",     "wolfkin",
                                          "ogrekin", "marshfolk", "drakeling", "half-elf"};
    // Race numbers count from 0, so human is 1300 and half-elf 1307.
    for (int i = 0; i < 8; ++i) texts[1300 + i] = kRaces[i];
    static const char* const kClasses[5] = {"none", "warrior", "rogue", "priest", "mage"};
    // Class 0 is "none", which puts the first real class, warrior, at 1401. Dropping that entry
    // would move every class name down by one.
    for (int i = 0; i < 5; ++i) texts[1400 + i] = kClasses[i];
    texts[1500] = "male";
    texts[1501] = "female";
    static const std::pair<int, const char*> kCreation[] = {
        {5123, "hand"},
        {5124, "skin"},
        {5125, "hair"},
        {5126, "hair colour"},
        {5160, "Click to choose."},
        {5161, "Points go to the attribute."},
        {5162, "Points come back to the pool."},
        {5171, "right"},
        {5172, "left"},
        {5181, "Make a hero or take the one you have."},
        {5182, "The hero goes with you into the world"},
        {5183, "and comes back with you when you leave."},
        {5184, "Choose a race and a class,"},
        {5185, "spend the extra attribute points,"},
        {5186, "pick a trait and the hero's looks,"},
        {5187, "then press next and type a name."},
        {5188, "Enter keeps the name."},
        {5189, "Back leaves without a new hero."},
        {5190, "Heroes are kept between games."},
        {5194, "level"},
        {5208, "skin"},
        {5209, "style"},
        {5210, "colour"},
        {5211, "points to spend"},
        {5212, "chosen"},
        {5213, "a new hero"},
        {5214, "choose race, class and looks"},
        {5215, "name your hero"},
        {5269, "new hero"},
        {5270, "next"},
        {5271, "back"},
        {5272, "use this hero"},
    };
    // Some sentences run across several ids: 5182 and 5183 form one, 5184 to 5187 another. A
    // changed line must still read on into the next.
    for (const auto& [id, text] : kCreation) texts[id] = text;
    // The network session's status lines: a join's outcome, players arriving and leaving, a
    // host migration. The game fills the first %d with a player id and the first %s with a
    // name (or the transport's text); the lines show players by name only, the id being the
    // session's own bookkeeping. 5561 is the host's greeting to a new player.
    static const std::pair<int, const char*> kSessionTexts[] = {
        {5170, "That session belongs to another version of the game."},
        {5558, "Connected to the session."},
        {5559, "Unable to join the session."},
        {5560, "The session did not answer the join."},
        {5561, "Welcome to the session, %s!"},
        {5562, "%s has joined the session."},
        {5563, "This machine is now the host (%s); the session ends."},
        {5564, "Another player is now the host (%s); the session ends."},
        {5565, "The session changed hosts and ends."},
        {5566, "The host has left the session."},
        {5567, "%s has left the session."},
        {5568, "%s left: the session was closed."},
        {5569, "%s lost the connection."},
        {5570, "You have been removed from the session."},
        {5571, "%s is gone from the session."},
        {5572, "A player left the session."},
    };
    // None of these texts contains %d, so the player id never shows. Where a line has %s, it is
    // the only code in that line.
    for (const auto& [id, text] : kSessionTexts) texts[id] = text;
    // The lobby's status and chat lines. The nick and chat lines put a nick in front of 5715,
    // 5716, 5719 and 5724 to 5726 (5726 goes between the old and the new nick); 5723 is the part
    // of the service's reason that means the player was removed; 5741 stands for a latency not
    // measured yet. 5734 takes the port, 5736 the session's name.
    static const std::pair<int, const char*> kLobbyTexts[] = {
        {5696, "You are in the lobby room."},
        {5697, "Unable to enter the lobby room; trying again."},
        {5703, "The lobby did not answer within 10 seconds."},
        {5704, "Logged in; entering the lobby room."},
        {5711, "The lobby is available; logging in."},
        {5712, "Unable to reach the lobby."},
        {5713, "Already connected to the lobby: leaving its rooms."},
        {5714, "The lobby is not available."},
        {5715, "is not a name the lobby accepts."},
        {5716, "is already in use at the lobby."},
        {5717, "The lobby refused the log-in."},
        {5718, "Connected to the lobby."},
        {5719, "is in the lobby room."},
        {5720, "Nobody else is in the lobby room."},
        {5723, "removed"},
        {5724, " has entered the lobby room."},
        {5725, " has left the lobby room."},
        {5726, " is now known as "},
        {5731, "The game is starting."},
        {5733, "Hosting a game through the lobby."},
        {5734, "A session already answers on port %d of this network."},
        {5735, "Choose another port to host through the lobby."},
        {5736, "Chosen session: %s"},
        {5737, "Choose a game from the list first."},
        {5738, "Connect to the lobby first."},
        {5741, "--"},
    };
    // 5724 to 5726 carry their own leading space, and 5726 a trailing one as well because it
    // stands between two nicks. 5715, 5716 and 5719 begin without one, so the gap after the nick
    // is not part of those texts.
    for (const auto& [id, text] : kLobbyTexts) texts[id] = text;
    // The multiplayer front end's connection page: its status lines, buttons, label headings
    // and list headings (the lobby's lines are with the lobby's texts). The game fills %d and
    // %s through its text formatter: 5582 and 5585 the seconds waited, 5705 a session's name.
    static const std::pair<int, const char*> kConnectionPageTexts[] = {
        {5516, "This machine's address:"},
        {5517, "(tell it to the players who join you)."},
        {5518, "Type the host's address and press join,"},
        {5519, "or press host and tell the others your address."},
        {5521, "Starting the network..."},
        {5522, "Looking for sessions on the local network."},
        {5523, "The session has ended."},
        {5525, "Hosting a session at this machine's address."},
        {5526, "Looking for the host..."},
        {5527, "The network could not be started."},
        {5529, "Type the host's address first."},
        {5530, "Stopped looking for the host."},
        {5533, "Please wait: the lobby is busy."},
        {5536, "That game is no longer listed."},
        {5537, "Joining the game..."},
        {5538, "Asking the game's host..."},
        {5540, "Please wait: the lobby is busy connecting."},
        {5545, "Asking for this machine's public address..."},
        {5546, "Choose a session first."},
        {5547, "Joined the session."},
        {5548, "The session could not be joined."},
        {5549, "It may be full or closed."},
        {5550, "Still looking for sessions."},
        {5551, "Hosting the session."},
        {5552, "The session could not be hosted."},
        {5553, "Only the host starts the game."},
        {5554, "The game is starting..."},
        {5555, "Every player must bring a hero and be ready."},
        {5574, "Back in the lobby."},
        {5582, "Waiting for the host: %d"},
        {5583, "No answer yet: asking the local network too."},
        {5584, "The host did not answer."},
        {5585, "Still waiting: %d"},
        {5587, "The session could not be hosted through the resolver."},
        {5604, "chat"},
        {5606, "player name"},
        {5608, "password"},
        {5618, "address"},
        {5619, "port"},
        {5651, "cancel"},
        {5652, "connect"},
        {5653, "host"},
        {5654, "join"},
        {5659, "my address"},
        {5673, "Stopped looking for sessions."},
        {5674, "Joining..."},
        {5675, "Not connected to the lobby."},
        {5676, "The join did not succeed."},
        {5677, "The session gave no way to join it."},
        {5678, "Type your name first."},
        {5679, "Reporting the game to the lobby..."},
        {5681, "The game's address is unknown."},
        {5682, "Already connected to the lobby."},
        {5683, "Connecting to the lobby..."},
        {5705, "Found %s: joining."},
        {5721, "Hosting through the address resolver..."},
        {5744, "You have left the session."},
        {5751, "ping"},
        {5752, "ready"},
        {5753, "player"},
        {5754, "hero"},
        {5755, "saved heroes"},
        {5756, "ping"},
        {5757, "game session"},
        {5758, "players"},
        {5759, "players in the lobby"},
    };
    // Equal words under different ids, such as "ping" at 5751 and 5756, are separate entries:
    // changing one leaves the other as it was.
    for (const auto& [id, text] : kConnectionPageTexts) texts[id] = text;
    // The options screen: buttons, tabs, captions and choices.
    static const std::pair<int, const char*> kOptions[] = {
        {4000, "settings"},
        {4001, "keys"},
        {4002, "easy"},
        {4003, "normal"},
        {4004, "hard"},
        {4005, "rare"},
        {4006, "normal"},
        {4007, "frequent"},
        {4008, "off"},
        {4009, "on"},
        {4010, "game settings"},
        {4011, "key bindings"},
        {4012, "defaults"},
        {4013, "defaults"},  // the options screen's restore-defaults button
        {4014, "close"},     // and its close button
        {4015, "press a new key"},
        {4016, "for this action"},
        {4017, "backspace cancels"},
        {4018, "difficulty"},
        {4019, "encounters"},
        {4020, "mouse speed x"},
        {4021, "mouse speed y"},
        {4022, "invert mouse x"},
        {4023, "invert mouse y"},
        {4025, "screen mode"},
        {4026, "brightness"},
        {4027, "shadows"},
        {4028, "detail"},
        {4029, "master volume"},
        {4030, "effects volume"},
        {4031, "music volume"},
        {4032, "voice volume"},
        {4033, "ambient volume"},
        {4040, "view range"},
        {4044, "key bindings"},
        {4045, "game settings"},
        {4062, "target marker"},
        {4063, "combat mode"},
        {4064, "camera follow"},
        {4065, "blocking"},
        {4066, "action"},
        {4067, "keys"},
    };
    // The ids have gaps, for example 4024 and 4034 to 4039, so id and text are paired here.
    // Counting up from 4000 as the month loop does from 1000 would put texts under the wrong ids.
    for (const auto& [id, text] : kOptions) texts[id] = text;
    // The actions of the key-binding page.
    static const std::pair<int, const char*> kActions[] = {
        {4200, "move forward"},
        {4201, "move back"},
        {4202, "step right"},
        {4203, "step left"},
        {4206, "look up"},
        {4207, "look down"},
        {4208, "jump"},
        {4209, "attack"},
        {4210, "block"},
        {4211, "run lock"},
        {4212, "use object"},
        {4213, "swap weapon"},
        {4214, "magic"},
        {4215, "revive"},
        {4216, "combat mode"},
        {4217, "equipment"},
        {4218, "statistics"},
        {4219, "quest log"},
        {4220, "game menu"},
        {4221, "inventory"},
        {4223, "automap"},
        {4224, "map zoom in"},
        {4225, "map zoom out"},
        {4226, "chat"},
        {4227, "camera zoom in"},
        {4228, "camera zoom out"},
        {4229, "view distance in"},
        {4230, "view distance out"},
        {4232, "centre view"},
    };
    // 4204, 4205, 4222 and 4231 get no text from this table. Numbering the actions without these
    // gaps would shift the labels that follow.
    for (const auto& [id, text] : kActions) texts[id] = text;
    // The helpers from here on run after the tables, so unlike the five at the top they can see
    // and replace texts set above.
    AddLockAndMoonbridgeTexts(texts);
    AddItemPageTexts(texts);
    AddCardTexts(texts);
    AddSessionPageTexts(texts);
    // Has to stay last: it receives the map with all the other texts in place, and nothing after
    // it can replace a word it sets.
    AddPlainWords(texts);
    return texts;
}

// Turns 0xRRGGBB pixels, given row by row from the top left, into a 24-bit BMP. pixels must hold
// at least w * h values; the top byte of each is dropped.
std::vector<uint8_t> Bmp24Bytes(int w, int h, const std::vector<uint32_t>& pixels) {
    // BMP rows must fill a multiple of four bytes. At three bytes per pixel the missing amount
    // happens to equal w mod 4: a width of 5 needs 15 + 1 = 16 bytes, a width of 7 needs 21 + 3 =
    // 24.
    const size_t row = static_cast<size_t>(w) * 3 + static_cast<size_t>(w & 3);
    ByteWriter out;
    PutBmpHeader(out, w, h, 24, 54, static_cast<uint32_t>(row * static_cast<size_t>(h)));
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // BMP stores blue first, so 0xE0D0A0 is written as A0, D0, E0.
            out.u8(static_cast<uint8_t>(p));
            out.u8(static_cast<uint8_t>(p >> 8));
            out.u8(static_cast<uint8_t>(p >> 16));
        }
        // Must add the same number of bytes that row counted, or every later row starts at the
        // wrong place and the sizes in the header no longer match.
        for (int i = 0; i < (w & 3); ++i) out.u8(0);
    }
    return out.data();
}

// Writes one byte per pixel with a grey colour table, so a pixel value shows as a brightness and
// not as a colour of DemoPaletteRgb. Input runs from the top row down, as in Bmp24Bytes, and must
// hold w * h bytes.
std::vector<uint8_t> Bmp8Bytes(int w, int h, const std::vector<uint8_t>& pixels) {
    // Rounds the width up to a multiple of four: 5 becomes 8, while 8 stays 8.
    const size_t row = (static_cast<size_t>(w) + 3) & ~static_cast<size_t>(3);
    ByteWriter out;
    // The pixels begin after the header and 256 table entries of four bytes, at 1078.
    PutBmpHeader(out, w, h, 8, 54 + 1024, static_cast<uint32_t>(row * static_cast<size_t>(h)));
    // The multiplication repeats i in the three colour bytes and leaves the fourth 0: 128 gives
    // 0x00808080. With equal channels their order does not matter.
    for (int i = 0; i < 256; ++i) out.u32(static_cast<uint32_t>(i * 0x010101));
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            out.u8(pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
        for (size_t i = static_cast<size_t>(w); i < row; ++i) out.u8(0);
    }
    return out.data();
}

// Writes each value whole, including its top byte, which Bmp24Bytes drops. Four-byte pixels
// already end every row on a multiple of four, so no padding is needed.
std::vector<uint8_t> Bmp32Bytes(int w, int h, const std::vector<uint32_t>& argb) {
    ByteWriter out;
    // The product is formed in int before the cast, so w * h * 4 has to fit one.
    PutBmpHeader(out, w, h, 32, 54, static_cast<uint32_t>(w * h * 4));
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            out.u32(argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
    return out.data();
}

// Packs frames behind a 16-byte header (tag, frame count, width, height) and a table with one
// offset per frame. The frame bytes are copied as given and not compared with w, h or wide, so the
// caller must supply the right amount; wide changes nothing but the tag.
std::vector<uint8_t> AnimTexBytes(bool wide, int w, int h, const std::vector<std::vector<uint8_t>>& frames) {
    ByteWriter out;
    for (char c : std::string(wide ? " 8LA" : " 4LA")) out.u8(static_cast<uint8_t>(c));
    out.i32(static_cast<int32_t>(frames.size()));
    out.i32(w);
    out.i32(h);
    // The first frame starts right after the offset table, and each next one where the frame
    // before it ends. Four frames of 512 bytes start at 32, 544, 1056 and 1568.
    uint32_t offset = 16 + 4 * static_cast<uint32_t>(frames.size());
    for (const auto& f : frames) {
        out.u32(offset);
        offset += static_cast<uint32_t>(f.size());
    }
    for (const auto& f : frames)
        for (uint8_t b : f) out.u8(b);
    return out.data();
}

namespace {

// Writes the palette file and the shade tables from one set of colours, so the 8-bit and 16-bit
// forms agree. It stops at the first write that fails; files written before that are not removed.
bool WritePalettes(const std::string& root, std::string* error) {
    const std::vector<uint8_t> rgb = DemoPaletteRgb();
    if (!WriteFileBytes(root, "zorn4.pal", PaletteFileBytes(rgb), error)) return false;
    static const char* const kTables[] = {
        "ZEMFNT17.P16", "ZEMFNT01.P16", "ZEMFNT21.P16", "ZEMFNT19.P16", "ZEMFNT18.P16", "ZEMFNT13.P16", "ZEMFNT14.P16",
        "ZEMFNT15.P16", "ZEMFNT11.P16", "ZEMFNT12.P16", "ZEMFNT09.P16", "ZEMFNT10.P16", "ZEMFNT08.P16"};
    // Built once, as all the listed files get identical bytes.
    const std::vector<uint8_t> table = ShadeTableBytes(rgb);
    for (const char* name : kTables)
        if (!WriteFileBytes(root, name, table, error)) return false;
    return true;
}

// Writes four files in the same layout but from separate maps, so an id in one file is independent
// of the same id in another. The && chain stops at the first failure, leaving the remaining files
// unwritten.
bool WriteStrings(const std::string& root, std::string* error) {
    if (!WriteFileBytes(root, "Z4STRING.DAT", StringFileBytes(DemoSystemStrings()), error)) return false;
    return WriteFileBytes(root, "INAME.DAT", StringFileBytes(DemoItemNames()), error) &&
           WriteFileBytes(root, "MNAME.DAT", StringFileBytes(DemoMonsterNames()), error) &&
           WriteFileBytes(root, "PNAME.DAT", StringFileBytes(DemoPropNameTexts()), error);
}

// A bevelled panel of w x h in `face`, with the key colour (pure green) in its corners
// when `keyed`.
std::vector<uint32_t> Panel(int w, int h, uint32_t face, bool keyed) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * static_cast<size_t>(h), face);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& px = p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // The light edge is tested first, so it wins where the two meet: the pixel at x = w -
            // 1, y = 0 is light, not dark.
            if (x < 2 || y < 2)
                px = 0xE0D0A0;
            else if (x >= w - 2 || y >= h - 2)
                px = 0x403020;
            // Comes after the bevel so that the key colour covers it. Each sum is the distance in
            // steps from one corner; below 4 it selects a small triangle of 4 + 3 + 2 + 1 = 10
            // pixels.
            if (keyed && (x + y < 4 || (w - 1 - x) + y < 4 || x + (h - 1 - y) < 4 || (w - 1 - x) + (h - 1 - y) < 4))
                px = 0x00FF00;
        }
    return p;
}

// Draws each listed picture as a plain panel, then adds one animated texture. The first failed
// write ends the step, so a failing picture also keeps the animation from being written.
bool WriteInterfaceImages(const std::string& root, std::string* error) {
    // One row of the table below. The rows are filled by position, so reordering the fields means
    // reordering every row.
    struct Picture {
        // The path below the root, including the folder where there is one.
        const char* name;
        int w, h;
        // The fill colour as 0xRRGGBB, the form Bmp24Bytes takes apart. It should not be 0x00FF00
        // in a keyed picture, where that value marks the corners.
        uint32_t face;
        bool keyed;
    };
    static const Picture kPictures[] = {
        {"INTERFACE/MSGREQ00.BMP", kDemoMsgReqWidth, kDemoMsgReqHeight, 0x302818, true},
        {"INTERFACE/MSGBUTTYES.BMP", kDemoMsgButtonWidth, kDemoMsgButtonHeight, 0x206020, true},
        {"INTERFACE/MSGBUTTNO.BMP", kDemoMsgButtonWidth, kDemoMsgButtonHeight, 0x802020, true},
        {"INTERFACE/MSGBUTTOK.BMP", kDemoMsgButtonWidth, kDemoMsgButtonHeight, 0x205080, true},
        {"INTERFACE/INVSCROLLUP.BMP", 16, 16, 0x605040, false},
        {"INTERFACE/INVSCROLLDOWN.BMP", 16, 16, 0x605040, false},
        {"INTERFACE/INVSCROLLSKULL.BMP", 16, 16, 0xA09070, false},
        {"INTERFACE/INVENTORYTABBUTTONSILVER.BMP", 64, 24, 0xA0A0A8, true},
        {"INTERFACE/INVENTORYTABBUTTONGOLD.BMP", 64, 24, 0xC8A040, true},
        {"INTERFACE/SCROLLBAR_V3.BMP", 16, 128, 0x403828, false},
        {"INTERFACE/TALKUP.BMP", 16, 16, 0x605040, false},
        {"INTERFACE/TALKDOWN.BMP", 16, 16, 0x605040, false},
        {"INTERFACE/TALKSKULL.BMP", 16, 16, 0xA09070, false},
        {"INTERFACE/HSLIDERLEFT.BMP", 16, 16, 0x605040, false},
        {"INTERFACE/HSLIDERRIGHT.BMP", 16, 16, 0x605040, false},
        {"INTERFACE/HSLIDERSKULL.BMP", 16, 16, 0xA09070, false},
        {"INTERFACE/REDXGLOW.BMP", 24, 24, 0xF04030, true},
        {"INTERFACE/REDXCLASS.BMP", 24, 24, 0xC02020, true},
        {"INTERFACE/REDXBUTTON.BMP", 24, 24, 0xB01818, true},
        {"INTERFACE/REDXBUTTON_GLOW.BMP", 24, 24, 0xFF5040, true},
        {"INTERFACE/CAMP02.BMP", 64, 64, 0x604828, true},
        // The text boxes' frame: the title plate, corners, edges and the close button.
        {"INTERFACE/TEXTWIN_TITLE.BMP", 160, 28, 0x705830, true},
        {"INTERFACE/TEXTWIN_TL.BMP", 16, 16, 0x806838, false},
        {"INTERFACE/TEXTWIN_TR.BMP", 16, 16, 0x806838, false},
        {"INTERFACE/TEXTWIN_BR.BMP", 16, 16, 0x806838, false},
        {"INTERFACE/TEXTWIN_BL.BMP", 16, 16, 0x806838, false},
        {"INTERFACE/TEXTWIN_T.BMP", 32, 8, 0x604828, false},
        {"INTERFACE/TEXTWIN_R.BMP", 8, 32, 0x604828, false},
        {"INTERFACE/TEXTWIN_B.BMP", 32, 8, 0x604828, false},
        {"INTERFACE/TEXTWIN_L.BMP", 8, 32, 0x604828, false},
        {"INTERFACE/TEXTWIN_CLOSE.BMP", 24, 24, 0xB01818, true},
        {"INTERFACE/TEXTWIN_CLOSE_LIT.BMP", 24, 24, 0xFF5040, true},
        {"HELLBACK.BMP", 440, 420, 0x381810, false},  // the roster screen's backdrop
        // The multiplayer front end's error page button.
        {"MULTIGFX/MPBUTT_CANCEL.BMP", kDemoMultiButtonWidth, kDemoMultiButtonHeight, 0x802020, true},
    };
    for (const Picture& p : kPictures)
        if (!WriteFileBytes(root, p.name, Bmp24Bytes(p.w, p.h, Panel(p.w, p.h, p.face, p.keyed)), error)) return false;
    // A small animated texture of four 16-bit frames, for the loaders.
    std::vector<std::vector<uint8_t>> frames;
    // Frame f begins its count 16 higher, which is one row of the 16 x 16 picture, so the pattern
    // moves up by a row from frame to frame.
    for (int f = 0; f < 4; ++f) {
        std::vector<uint8_t> frame;
        for (int i = 0; i < 16 * 16; ++i) {
            // The top four bits are set in every pixel and the low twelve hold the count. Its
            // highest value is 255 + 48 = 303, so the mask cuts nothing at this size. Frame 1
            // starts with 0xF010.
            uint16_t p = static_cast<uint16_t>(0xF000 | ((i + f * 16) & 0xFFF));
            // Low byte first: 0xF010 is stored as 10, F0. Two bytes for each of 256 pixels make a
            // frame of 512 bytes.
            frame.push_back(static_cast<uint8_t>(p));
            frame.push_back(static_cast<uint8_t>(p >> 8));
        }
        frames.push_back(frame);
    }
    // The 16 x 16 given here must match the size used in the loop above, as AnimTexBytes does not
    // check it. The file comes to 32 + 4 * 512 = 2080 bytes.
    return WriteFileBytes(root, "INTERFACE/DEMOANIM.A44", AnimTexBytes(false, 16, 16, frames), error);
}

}  // namespace

}  // namespace kit

// The three functions sit in an unnamed namespace, so they can be named only within this source
// file and these lines have to stay in it. They stand outside namespace kit, hence the kit::
// prefix.
VX_DEMO_STEP(palette_files, 10, kit::WritePalettes);
VX_DEMO_STEP(string_files, 10, kit::WriteStrings);
VX_DEMO_STEP(interface_images, 10, kit::WriteInterfaceImages);
