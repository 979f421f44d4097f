// Writers of the message packs and the demo's quest texts and PC lines.
#include "tools/kit/message_pack_files.h"

#include <cstdio>

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"

namespace kit {

std::vector<uint8_t> MessagePackBytes(const std::map<int32_t, std::string>& texts) {
    constexpr int32_t kHeadBytes = 12;
    ByteWriter w;
    w.i32(static_cast<int32_t>(texts.size()));
    int32_t offset = 4 + static_cast<int32_t>(texts.size()) * kHeadBytes;
    for (const auto& [id, text] : texts) {
        const int32_t length = static_cast<int32_t>(text.size()) + 1;
        w.i32(id);
        w.i32(offset);
        w.i32(length);
        offset += length;
    }
    for (const auto& entry : texts) {
        w.bytes(entry.second.data(), entry.second.size());
        w.u8(0);
    }
    return w.data();
}

std::string TalkPackName(int race) {
    char name[32];
    std::snprintf(name, sizeof name, "pctalk/TALKPAK.%03d", race);
    return name;
}

std::map<int32_t, std::string> DemoQuestTexts() {
    return {
        {1, "%The Ferry%@Maret keeps the crossing below the hills. She will take the party over for three silver."},
        {2, "%The Iron Gate%@The gate beyond the river has stood shut since the flood year."},
        {10, "]A new entry is written in the quest log."},
        // The quest log: quest q's title is 10q + 10000, its text 10q + 10002.
        {10010, "The Ferry Crossing"},
        {10012, "%The Ferry%@Maret keeps the crossing below the hills.@She will take the party over for three silver."},
        {10030, "The Warden's Hall"},
        {10032, "The warden waits in his hall beyond the river.]Ask him about the gate."},
        {10040, "The Flood Year"},
        {10042, "Old folk still speak of the flood year."},
        // Every new hero carries quest 82 (its flag is 1 from creation).
        {10820, "The Road Ahead"},
        {10822, "%The Road Ahead%@Seek out the folk of the vale and hear what troubles them."},
    };
}

std::map<int32_t, std::string> DemoTalkTexts(int race) {
    // The same lines for every race, each pack naming its own kind so a wrong pack shows.
    char kind[48];
    std::snprintf(kind, sizeof kind, "(kind %d) ", race);
    return {
        {1, std::string(kind) + "Well met."},
        {2, "I found $."},
        {3, "I need rest."},
        {4, "Where is the $? Someone must know."},
        {5, "Nothing more to carry: "},
    };
}

bool WriteMessagePackFiles(const std::string& root, std::string* error) {
    if (!WriteFileBytes(root, "QUESTTEXT.PAK", MessagePackBytes(DemoQuestTexts()), error)) return false;
    for (int race = 0; race < kTalkPackRaces; ++race)
        if (!WriteFileBytes(root, TalkPackName(race), MessagePackBytes(DemoTalkTexts(race)), error)) return false;
    return true;
}

}  // namespace kit

VX_DEMO_STEP(message_packs, 50, kit::WriteMessagePackFiles);
