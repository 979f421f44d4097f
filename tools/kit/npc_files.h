// The NPC data files: the script archive "NPCDATA.PAK" (directory, keyword lexicon and per
// NPC number the code, text and keyword blobs) and the NPC records "Z4NPC.DAT" (36 bytes,
// record n at n x 36); with the demo NPC and its conversation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

constexpr int kDemoNpcNumber = 1;
constexpr int kDemoMerchantNpc = 2;  // the storekeeper by spoke 0's entry
constexpr int kDemoTrainerNpc = 3;   // the sword master by spoke 0's entry

// The three blobs of one NPC number, as stored.
struct NpcBlobs {
    std::vector<uint8_t> code, strings, keys;
};

// One NPC's script: its byte code, its texts (StringBuff) and its keywords (rspBuff).
struct NpcScript {
    std::vector<uint8_t> code;
    std::vector<std::string> texts;
    std::vector<std::string> keywords;
};

struct NpcRecord {
    std::string name;  // up to 23 characters
    int32_t gold = 0;
    int16_t storeTableA = 0;
    int16_t storeSlots = 0;
    int16_t storeTableB = 0;
};

// An assembled NPC script: its byte code and labels, or the first error ("line N: why").
struct NpcAssembly {
    std::vector<uint8_t> code;
    std::map<std::string, int32_t> labels;
    std::string error;
};
// Assembles the readable form of an NPC script (tools/kit/npc_assembler.cpp describes it).
NpcAssembly AssembleNpcScript(const std::string& script);

// The readable scripts of the storekeeper and the sword master by spoke 0's entry; their
// labels name where a reply or a keyword resumes them.
const char* DemoMerchantSource();
const char* DemoTrainerSource();

// A text blob: int32 count, int32 offsets, the zero-terminated texts.
std::vector<uint8_t> NpcTextBlobBytes(const std::vector<std::string>& texts);
// The lexicon blob: int32 count, 5-byte entries {int32 offset, unread byte}, the texts.
std::vector<uint8_t> NpcLexiconBytes(const std::vector<std::string>& words);
// The archive from raw blobs (NPC numbers without blobs get empty entries).
std::vector<uint8_t> NpcPakFromBlobs(const std::vector<uint8_t>& keyBuff, const std::map<int, NpcBlobs>& blobs);
std::vector<uint8_t> NpcPakBytes(const std::vector<std::string>& lexicon, const std::map<int, NpcScript>& scripts);
// "Z4NPC.DAT" with a record for every NPC number 0..159 (zeros where none is given).
std::vector<uint8_t> NpcRecordFileBytes(const std::map<int, NpcRecord>& records);

// The demo: a ferrywoman who greets, asks whether the party will cross, and answers
// about the ferry, the river, the toll and the iron gate.
std::vector<std::string> DemoLexicon();
std::map<int, NpcScript> DemoNpcScripts();
std::map<int, NpcRecord> DemoNpcRecords();

}  // namespace kit
