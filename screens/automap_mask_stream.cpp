// The mask stream of the world archive.
#include "screens/automap_mask_stream.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/sys/files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "shell/status_message.h"

namespace {

constexpr char kMaskFolder[] = "maps";

struct MaskFile {
    char name[kMaskNameBytes];
    const uint8_t* bytes;
    int32_t size;
};

// Reads the count, sizes and names of a stream; false with the reason on the first fault. Two
// files of one name (the letter case aside, as paths are found) would be written over each
// other while unpacking: such a stream is refused as well.
bool ParseStream(ByteReader& r, std::vector<MaskFile>* files, std::string* why) {
    const int32_t count = r.i32();
    if (!r.ok()) return *why = "mask count missing", false;
    if (count < 0 || count > kMaskStreamMaxFiles) return *why = "mask count " + std::to_string(count), false;
    std::vector<int32_t> sizes(static_cast<size_t>(count));
    for (int32_t& size : sizes) size = r.i32();
    if (!r.ok()) return *why = "mask sizes cut short", false;
    std::vector<MaskFile> seen;
    for (int32_t size : sizes) {
        MaskFile file{};
        if (!r.bytes(file.name, sizeof file.name)) return *why = "mask name cut short", false;
        if (!MaskName_Acceptable(file.name)) return *why = "mask name not a plain .map name", false;
        for (const MaskFile& earlier : seen)
            if (strcasecmp(earlier.name, file.name) == 0)
                return *why = "mask name " + std::string(file.name) + " twice", false;
        if (size < 0 || static_cast<size_t>(size) > r.remaining())
            return *why = "mask size " + std::to_string(size) + " past the stream", false;
        file.size = size;
        file.bytes = r.view(static_cast<size_t>(size));
        seen.push_back(file);
    }
    if (files) *files = std::move(seen);
    return true;
}

// The game builds the names of its mask files in lower case.
bool GameSpelling(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// One of the game's own masks: "spoke", the map number of a spoke the game plays in exactly
// three digits, ".map" (as the automap names them).
bool GameMask(const std::string& name) {
    constexpr size_t kPrefix = 5, kDigits = 3;
    if (name.size() != kPrefix + kDigits + 4 || name.compare(0, kPrefix, "spoke") != 0 ||
        name.compare(kPrefix + kDigits, std::string::npos, ".map") != 0)
        return false;
    int number = 0;
    for (size_t i = kPrefix; i < kPrefix + kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + (name[i] - '0');
    }
    return number <= kMaxSpoke;
}

// The listed names that go into the stream: only names the reader takes, and of the
// spellings of one name (the letter case aside) only one, the game's own, or the first listed
// when none is. The game's own masks come first, the others after them, each in the listing's
// order, so that names of other origins never push the game's masks past the stream's count.
// Every name left out is logged.
std::vector<std::string> NamesToPack(const std::vector<std::string>& listed) {
    std::vector<std::string> kept;
    for (const std::string& name : listed) {
        if (name.size() >= static_cast<size_t>(kMaskNameBytes)) {
            DebugLog("MASK FILE %s/%s NOT SAVED: A NAME OF %d CHARACTERS OR MORE", kMaskFolder, name.c_str(),
                     kMaskNameBytes);
            continue;
        }
        char field[kMaskNameBytes] = {};
        std::memcpy(field, name.data(), name.size());
        if (!MaskName_Acceptable(field)) {
            DebugLog("MASK FILE %s/%s NOT SAVED: NOT A PLAIN .map NAME", kMaskFolder, name.c_str());
            continue;
        }
        const auto twin = std::find_if(kept.begin(), kept.end(), [&name](const std::string& other) {
            return strcasecmp(other.c_str(), name.c_str()) == 0;
        });
        if (twin == kept.end()) {
            kept.push_back(name);
            continue;
        }
        std::string left = name;
        if (GameSpelling(name) && !GameSpelling(*twin)) std::swap(left, *twin);
        DebugLog("MASK FILE %s/%s NOT SAVED: ANOTHER SPELLING OF %s/%s", kMaskFolder, left.c_str(), kMaskFolder,
                 twin->c_str());
    }
    std::stable_partition(kept.begin(), kept.end(), GameMask);
    return kept;
}

}  // namespace

bool MaskName_Acceptable(const char name[kMaskNameBytes]) {
    size_t length = 0;
    while (length < kMaskNameBytes && name[length] != '\0') ++length;
    if (length == kMaskNameBytes || length <= 4) return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == '/' || c == '\\' || (c == '.' && i + 1 < length && name[i + 1] == '.')) return false;
    }
    return name[length - 4] == '.' && name[length - 3] == 'm' && name[length - 2] == 'a' && name[length - 1] == 'p';
}

namespace GAMEMAP {

void WriteMaskBits(ByteWriter& stream) {
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> contents;
    for (const std::string& name : NamesToPack(plat::FindFiles(kMaskFolder, "*.map"))) {
        const std::string path = std::string(kMaskFolder) + "/" + name;
        if (names.size() >= static_cast<size_t>(kMaskStreamMaxFiles)) {
            DebugLog("MASK FILE %s NOT SAVED: PAST THE %d FILES A SAVE HOLDS", path.c_str(), kMaskStreamMaxFiles);
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(path.c_str(), &bytes)) {
            char text[96];
            std::snprintf(text, sizeof text, "Open File Error on %s", path.c_str());
            ShowStatusMessage(text, 0);
            continue;
        }
        names.push_back(name);
        contents.push_back(std::move(bytes));
    }
    stream.i32(static_cast<int32_t>(names.size()));
    for (const std::vector<uint8_t>& bytes : contents) stream.i32(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        stream.fixedString(names[i], kMaskNameBytes);
        stream.bytes(contents[i].data(), contents[i].size());
    }
}

bool CheckMaskBits(ByteReader& stream, std::string* why) { return ParseStream(stream, nullptr, why); }

int ReadMaskBits(ByteReader& stream, std::vector<WorkFileBytes>* out) {
    std::vector<MaskFile> files;
    std::string why;
    if (!ParseStream(stream, &files, &why)) return -1;
    if (!files.empty()) plat::CreateFolder(kMaskFolder);
    for (const MaskFile& file : files) out->push_back({std::string(kMaskFolder) + "/" + file.name, file.bytes, file.size});
    return 0;
}

}  // namespace GAMEMAP
