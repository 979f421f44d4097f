// The message packs: the quest texts "QUESTTEXT.PAK" and the PC talk packs
// "pctalk/TALKPAK.%03d" (one per PC race value). A pack is int32 count, count 12-byte heads
// {int32 id, int32 offset from the file start, int32 length with the zero}, sorted by id,
// then the zero-terminated texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "characters/pc_record.h"

namespace kit {

constexpr int kTalkPackRaces = kNumRaces;  // race values a hero record may carry

// A pack of the texts by id (a map, so the heads come out sorted).
std::vector<uint8_t> MessagePackBytes(const std::map<int32_t, std::string>& texts);
// The file name of the PC talk pack of `race` ("pctalk/TALKPAK.000" ...).
std::string TalkPackName(int race);

// The demo: a few quest texts, and each race's spoken lines (a "$" takes a word).
std::map<int32_t, std::string> DemoQuestTexts();
std::map<int32_t, std::string> DemoTalkTexts(int race);
// Writes the demo's quest text pack and every race's talk pack below `root`.
bool WriteMessagePackFiles(const std::string& root, std::string* error);

}  // namespace kit
