// Writers of the NPC script archive and the NPC records, and the demo NPC.
#include "tools/kit/npc_files.h"

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"
#include "tools/kit/treasure_files.h"

namespace kit {
namespace {

constexpr int kNpcNumbers = 160;
constexpr size_t kDirectoryBytes = 3848;
constexpr size_t kRecordBytes = 36;

std::vector<uint8_t> TextTable(const std::vector<std::string>& texts, int entryBytes) {
    ByteWriter w;
    w.i32(static_cast<int32_t>(texts.size()));
    int32_t offset = 4 + static_cast<int32_t>(texts.size()) * entryBytes;
    for (const std::string& t : texts) {
        w.i32(offset);
        w.zeros(static_cast<size_t>(entryBytes - 4));
        offset += static_cast<int32_t>(t.size()) + 1;
    }
    for (const std::string& t : texts) {
        w.bytes(t.data(), t.size());
        w.u8(0);
    }
    return w.data();
}

}  // namespace

std::vector<uint8_t> NpcTextBlobBytes(const std::vector<std::string>& texts) { return TextTable(texts, 4); }

std::vector<uint8_t> NpcLexiconBytes(const std::vector<std::string>& words) { return TextTable(words, 5); }

std::vector<uint8_t> NpcPakFromBlobs(const std::vector<uint8_t>& keyBuff, const std::map<int, NpcBlobs>& blobs) {
    ByteWriter w;
    w.zeros(kDirectoryBytes);
    auto place = [&w](size_t entry, const std::vector<uint8_t>& blob) {
        if (blob.empty()) return;
        w.patchU32(entry, static_cast<uint32_t>(w.size()));
        w.patchU32(entry + 4, static_cast<uint32_t>(blob.size()));
        w.bytes(blob.data(), blob.size());
    };
    place(0, keyBuff);
    for (const auto& [npc, b] : blobs) {
        if (npc < 0 || npc >= kNpcNumbers) continue;
        const size_t n = static_cast<size_t>(npc) * 8;
        place(8 + n, b.code);
        place(8 + 1280 + n, b.strings);
        place(8 + 2560 + n, b.keys);
    }
    return w.data();
}

std::vector<uint8_t> NpcPakBytes(const std::vector<std::string>& lexicon, const std::map<int, NpcScript>& scripts) {
    std::map<int, NpcBlobs> blobs;
    for (const auto& [npc, s] : scripts)
        blobs[npc] = NpcBlobs{s.code, NpcTextBlobBytes(s.texts), NpcTextBlobBytes(s.keywords)};
    return NpcPakFromBlobs(NpcLexiconBytes(lexicon), blobs);
}

std::vector<uint8_t> NpcRecordFileBytes(const std::map<int, NpcRecord>& records) {
    ByteWriter w;
    for (int npc = 0; npc < kNpcNumbers; ++npc) {
        auto it = records.find(npc);
        if (it == records.end()) {
            w.zeros(kRecordBytes);
            continue;
        }
        const NpcRecord& r = it->second;
        w.fixedString(r.name, 24);
        w.i32(r.gold);
        w.i16(r.storeTableA);
        w.i16(r.storeSlots);
        w.zeros(2);
        w.i16(r.storeTableB);
    }
    return w.data();
}

// Ids 0 and 1 hold words no NPC lists: a keyword is marked new by its negated id, which
// cannot tell 0 apart and would make 1 read as the list's separator. "$BLANK$" is what an
// NPC hears when none of its keywords matched the words asked.
std::vector<std::string> DemoLexicon() {
    return {"$BLANK$", "bye",   "ferry", "river", "toll",     "name",  "work",
            "iron gate", "weather", "wares", "ring",  "training", "sword"};
}

// The storekeeper and the sword master share their shape. Their script also runs from its
// start as the NPC becomes active, when no hero is its partner yet: that run only sets the
// keyword entry, the greeting for a hero who clicks the NPC to talk (and the store). A hero
// coming near becomes a partner and is greeted: the talk opens and the greeting teaches the
// marked keywords. Asking a keyword runs the entry at "asked"; the last keyword, "$BLANK$",
// answers words none of the others matched.
const char* DemoMerchantSource() {
    return
                 " onact 9 @asked\n"
                 " onact 12 @greet\n"
                 " onact 6 @bought\n"
                 " allowtrade 1\n"
                 " if partneralive:-1 eq 0 @greet\n"
                 " end\n"
                 "greet:\n"
                 " talkmode 1\n"
                 " say 0\n"
                 " ask 1 2 3 4\n"
                 "reply:\n"
                 " onreply @store @quest @bye\n"
                 "store:\n"
                 " say 7\n"
                 " trade\n"
                 " end\n"
                 "quest:\n"
                 " if flag:0 eq 1 @newquest\n"
                 " say 6\n"
                 " end\n"
                 "newquest:\n"
                 " setflag 0 1\n"
                 " say 5\n"
                 " end\n"
                 "bye:\n"
                 " byeall\n"
                 " end\n"
                 "asked:\n"
                 " keyword 0 @notwares\n"
                 " goto @store\n"
                 "notwares:\n"
                 " keyword 1 @notring\n"
                 " goto @quest\n"
                 "notring:\n"
                 " keyword 2 @unknown\n"
                 " say 8\n"
                 " end\n"
                 "unknown:\n"
                 " keyword 3 @done\n"
                 " say 9\n"
                 "done:\n"
                 " end\n"
                 "bought:\n"
                 " if actarg eq -1 @done\n"
                 " say 10\n"
                 " end\n";
}

const char* DemoTrainerSource() {
    return
                 " onact 9 @asked\n"
                 " onact 12 @greet\n"
                 " if partneralive:-1 eq 0 @greet\n"
                 " end\n"
                 "greet:\n"
                 " talkmode 1\n"
                 " say 0\n"
                 " end\n"
                 "asked:\n"
                 " keyword 0 @notlesson\n"
                 " ask 1 2 3\n"
                 "reply:\n"
                 " onreply @train @later\n"
                 "train:\n"
                 " if gold:-1 lt 50 @pay\n"
                 " say 5\n"
                 " end\n"
                 "pay:\n"
                 " takegold 50\n"
                 " modify -1 9 0\n"
                 " say 4\n"
                 " end\n"
                 "later:\n"
                 " say 6\n"
                 " end\n"
                 "notlesson:\n"
                 " keyword 1 @notsword\n"
                 " say 7\n"
                 " end\n"
                 "notsword:\n"
                 " keyword 2 @unknown\n"
                 " say 8\n"
                 " end\n"
                 "unknown:\n"
                 " keyword 3 @done\n"
                 " say 9\n"
                 "done:\n"
                 " end\n";
}

namespace {

// The storekeeper: she greets and asks what the hero wants; her store opens on a reply or
// the keyword "wares", and the quest line sets her flag 0 when the hero takes it on. A
// purchase, identification or repair the hero cannot pay for (her store reports the item as
// -1) has her say so.
NpcScript MerchantScript() {
    NpcScript s;
    s.texts = {
        "Welcome, friend. Have a look at my ~wares~, or ask about the ~ring~ I lost.",  // 0 greeting
        "What brings you to my stall?",                                              // 1 question
        "Show me your wares.",                                                       // 2 reply
        "Tell me of the ring you lost.",                                             // 3 reply
        "Nothing, farewell.",                                                        // 4 reply: the way out
        "My mother's ring fell by the gate. Bring it back and I will pay you well.",  // 5 the quest
        "You are already looking for it. Mind the warden.",                          // 6
        "Good blades, sound helms and fair prices, all of it.",                      // 7
        "Haldis. This stall was my mother's before me.",                             // 8
        "I know nothing of that, friend.",                                           // 9
        "You cannot afford that.",                                                   // 10
    };
    s.keywords = {"wares", "ring", "name", "$BLANK$"};
    s.code = AssembleNpcScript(DemoMerchantSource()).code;
    return s;
}

// The sword master: asked for training, he offers a lesson for 50 gold, and the reply that
// takes it raises the hero's first skill by one level.
NpcScript TrainerScript() {
    NpcScript s;
    s.texts = {
        "Hold your ~sword~ higher. Do you seek ~training~?",               // 0 greeting
        "Fifty gold for a lesson. Will you learn?",                        // 1 question
        "Yes, teach me.",                                                  // 2 reply
        "Not now.",                                                        // 3 reply: the way out
        "Again! Feet apart... better. You have learnt something today.",   // 4
        "Come back when your purse is heavier.",                           // 5
        "As you wish. The yard is open at dawn.",                          // 6
        "A blade is only as good as the arm behind it.",                   // 7
        "Oswin, master of the yard.",                                      // 8
        "I teach the sword, nothing more.",                                // 9
    };
    s.keywords = {"training", "sword", "name", "$BLANK$"};
    s.code = AssembleNpcScript(DemoTrainerSource()).code;
    return s;
}

}  // namespace

std::map<int, NpcScript> DemoNpcScripts() {
    NpcScript s;
    s.texts = {
        "Well met, traveller. My ~ferry~ crosses whenever the ~river~ lies calm.",  // 0 greeting
        "Will you cross today? The ~toll~ is three silver.",                        // 1 question
        "Yes, take me across.",                                                     // 2 reply
        "Three silver? That is steep.",                                             // 3 reply
        "Not today.",                                                               // 4 reply: the way out
        "The ferry was my mother's boat, older than the ~iron_gate~ upstream.",     // 5
        "The river runs cold from the northern hills.",                             // 6
        "Three silver, paid on the far bank, and not a copper less.",               // 7
        "The iron gate has stood shut since the flood year.",                       // 8
        "Maret, keeper of this crossing.",                                          // 9
    };
    s.keywords = {"ferry", "river", "toll", "iron gate", "name"};
    s.code = AssembleNpcScript(
                 "say 0         ; the greeting\n"
                 "ask 1 2 3 4   ; will you cross? three replies\n"
                 "end\n")
                 .code;
    return {{kDemoNpcNumber, s}, {kDemoMerchantNpc, MerchantScript()}, {kDemoTrainerNpc, TrainerScript()}};
}

// Each record names its NPC as the NPC's own talk does; the NPC's creature record carries the
// same name, the one every screen shows.
std::map<int, NpcRecord> DemoNpcRecords() {
    return {{kDemoNpcNumber, NpcRecord{"Maret", 120, 0, 0, 0}},
            {kDemoMerchantNpc, NpcRecord{"Haldis", 500, kDemoMerchantStoreA, 12, kDemoMerchantStoreB}},
            {kDemoTrainerNpc, NpcRecord{"Oswin", 40, 0, 0, 0}}};
}

namespace {

bool WriteNpcFiles(const std::string& root, std::string* error) {
    return WriteFileBytes(root, "NPCDATA.PAK", NpcPakBytes(DemoLexicon(), DemoNpcScripts()), error) &&
           WriteFileBytes(root, "Z4NPC.DAT", NpcRecordFileBytes(DemoNpcRecords()), error);
}

}  // namespace
}  // namespace kit

VX_DEMO_STEP(npc_files, 50, kit::WriteNpcFiles);
