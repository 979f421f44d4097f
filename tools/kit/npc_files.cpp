// Writers of the NPC script archive and the NPC records, and the demo NPC.
#include "tools/kit/npc_files.h"

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"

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
// cannot tell 0 apart and would make 1 read as the list's separator.
std::vector<std::string> DemoLexicon() {
    return {"$BLANK$", "bye", "ferry", "river", "toll", "name", "work", "iron gate", "weather"};
}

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
    return {{kDemoNpcNumber, s}};
}

std::map<int, NpcRecord> DemoNpcRecords() { return {{kDemoNpcNumber, NpcRecord{"MARET", 120, 0, 0, 0}}}; }

namespace {

bool WriteNpcFiles(const std::string& root, std::string* error) {
    return WriteFileBytes(root, "NPCDATA.PAK", NpcPakBytes(DemoLexicon(), DemoNpcScripts()), error) &&
           WriteFileBytes(root, "Z4NPC.DAT", NpcRecordFileBytes(DemoNpcRecords()), error);
}

}  // namespace
}  // namespace kit

VX_DEMO_STEP(npc_files, 50, kit::WriteNpcFiles);
