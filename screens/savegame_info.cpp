// What the save list and the start-up read of a savegame: the description block and the
// picture (checked as the loaders check them), the renaming of files of another version,
// the legacy slot headers, the time text, the picture capture and the load path.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "characters/pc_levels.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"
#include "render/image_load.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/video_texture.h"
#include "screens/savegame_file.h"
#include "screens/world_archive.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/game_data.h"
#include "shell/status_message.h"
#include "shell/str_helpers.h"

SaveSlotInfo gSaveSlots[kSaveSlots];
int32_t gSaveRenameOldVersions = 0;

namespace {

// The header and description of a file of bytes, `r` left on the picture block: 1 read, 0
// refused, -version for a file of another version.
int ReadHead(ByteReader& r, SaveDescription* d) {
    int32_t header[kSaveHeaderWords];
    for (int32_t& v : header) v = r.i32();
    if (!r.ok()) return 0;
    if (header[SAVE_VERSION] != kSaveVersion) return header[SAVE_VERSION] > 0 ? -header[SAVE_VERSION] : 0;
    if (header[SAVE_DESC_OFFSET] != kSaveDescriptionOffset) return 0;
    r.seek(kSaveDescriptionOffset);
    std::string why;
    return SaveDescription_Take(r, d, &why) ? 1 : 0;
}

// The stored size of a picture block against the expected one (logged when they differ).
bool PictureSizeFits(ByteReader& r, int width, int height) {
    const int32_t storedWidth = r.i32(), storedHeight = r.i32();
    if (!r.ok()) return false;
    if (storedWidth == width && storedHeight == height) return true;
    DebugLog("SAVEGAME THUMBNAIL[%d][%d] DIMENSION ERROR = [%d][%d]", storedWidth, storedHeight, width, height);
    return false;
}

template <class Entry>
void FillMembers(const SaveDescription& d, Entry* e) {
    e->multiplayer = d.multiplayer;
    std::memcpy(e->description, d.description, sizeof e->description);
    std::memcpy(e->timeText, d.timeText, sizeof e->timeText);
    e->memberCount = d.memberCount;
    for (int i = 0; i < kSaveRows; ++i) {
        SaveInfoMember& m = e->members[i];
        m = {};
        if (i >= d.memberCount) continue;
        m.present = 1;
        m.row = d.members[i].row;
        m.level = d.members[i].level;
        m.race = d.members[i].race;
        m.sex = d.members[i].sex;
        m.state = d.members[i].state;
        std::memcpy(m.name, d.members[i].name, sizeof m.name);
    }
}

// Reads a save-list or slot entry's file: 1 read, 0 not. `readPicture` takes the picture
// block from the reader and says whether it was sound.
template <class Entry, class ReadPicture>
int ReadEntry(const char* name, Entry* entry, ReadPicture readPicture) {
    if (!plat::FileExists(name)) return 0;
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(name, &bytes)) {
        char text[512];
        Character_FormatText(SysString(3001), 0, name, text, sizeof text);
        ShowStatusMessage(text, 0);
        return 0;
    }
    SaveDescription d;
    ByteReader r(bytes);
    const int result = ReadHead(r, &d);
    if (result < 0) {
        if (gSaveRenameOldVersions) SaveGame_RenameOldVersion(name, -result);
        return 0;
    }
    if (result == 0 || !readPicture(r)) {
        DebugLog("SAVEGAME: %s left out of the list: damaged", name);
        return 0;
    }
    FillMembers(d, entry);
    return 1;
}

}  // namespace

VideoTexture* SaveGame_ReadThumbnail(std::vector<uint32_t>* pixels, int width, int height, ByteReader& r) {
    pixels->clear();
    if (width <= 0 || height <= 0 || !PictureSizeFits(r, width, height)) return nullptr;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (r.remaining() < count * 4) return nullptr;
    pixels->resize(count);
    for (uint32_t& p : *pixels) p = r.u32();
    if (!plat::Gfx_CurrentDevice()) return nullptr;
    Bmp8888 image{width, height, pixels->data()};
    return CreateARGB8888(&image);
}

int SaveGame_ReadInfo(const char* name, SaveInfo* info) {
    VideoTexture* texture = nullptr;
    std::vector<uint32_t> pixels;
    const int result = ReadEntry(name, info, [&](ByteReader& r) {
        texture = SaveGame_ReadThumbnail(&pixels, kThumbSide, kThumbSide, r);
        return !pixels.empty();
    });
    if (!result) return 0;
    info->thumbPixels = std::move(pixels);
    info->thumbTexture = texture;
    return 1;
}

void SaveInfo_Free(SaveInfo* info) {
    if (info->thumbTexture) CC_FreeVideoTexture(info->thumbTexture);
    info->thumbTexture = nullptr;
    info->thumbPixels.clear();
}

int SaveSlot_ReadInfo(const char* name, SaveSlotInfo* slot) {
    // The legacy slots keep a 64 x 64 picture of 16-bit pixels and make no texture of it.
    return ReadEntry(name, slot, [](ByteReader& r) {
        return PictureSizeFits(r, kSlotThumbSide, kSlotThumbSide) && r.skip(kSlotThumbSide * kSlotThumbSide * 2);
    });
}

void LoadGMDATA() {
    gSaveRenameOldVersions = 1;
    char name[32];
    for (int n = 0; n < kSaveSlots; ++n) {
        std::snprintf(name, sizeof name, "save/game%02d.sav", n);
        gSaveSlots[n] = {};
        gSaveSlots[n].valid = SaveSlot_ReadInfo(name, &gSaveSlots[n]);
    }
}

void SaveGame_RenameOldVersion(const char* name, int version) {
    char base[kSaveNameBytes];
    std::snprintf(base, sizeof base, "%s", name);
    Str_StripExtension(base);
    const int number = version == 560 ? 100 : version;
    char renamed[kSaveNameBytes + 16];
    std::snprintf(renamed, sizeof renamed, "%s.V%02d", base, number / 10);
    // Another file of that name is never replaced.
    plat::RenameFileKeeping(name, renamed);
}

void SaveGame_TimeText(char* out, int outBytes) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int month = local.tm_mon + 1, day = local.tm_mday, year = local.tm_year + 1900;
    const int hour = local.tm_hour, minute = local.tm_min;
    const char* monthName = SysString(1000 + month - 1);
    int id = 3007, shownHour = hour;
    if (hour == 0 || hour == 24) id = 3004;
    else if (hour == 12) id = 3005;
    else if (hour > 12) id = 3006, shownHour = hour - 12;
    // The texts come from the string file: each conversion is filled in turn from the
    // arguments of its text, never handed to printf as a format.
    const int numbers[4] = {day, year, id == 3004 ? minute : shownHour, minute};
    const int count = id == 3004 ? 3 : 4;
    int next = 0, n = 0;
    bool nameUsed = false;
    const char* text = SysString(id);
    for (const char* c = text; *c && n < outBytes - 1; ++c) {
        if (c[0] == '%' && c[1] != '\0') {
            char piece[16] = "";
            const char* put = piece;
            const char* spec = c + 1;
            while (*spec == '0' || (*spec >= '1' && *spec <= '9')) ++spec;
            if (*spec == 's' && !nameUsed) {
                put = monthName;
                nameUsed = true;
            } else if (*spec == 'd' && next < count) {
                std::snprintf(piece, sizeof piece, spec - c > 1 && c[1] == '0' ? "%02d" : "%d", numbers[next++]);
            } else if (*spec == '%') {
                piece[0] = '%';
                piece[1] = '\0';
            } else {
                out[n++] = *c;
                continue;
            }
            for (; *put && n < outBytes - 1; ++put) out[n++] = *put;
            c = spec;
            continue;
        }
        out[n++] = *c;
    }
    out[n] = '\0';
}

Bmp8888* SaveGame_CaptureThumbnail() {
    auto* image = static_cast<Bmp8888*>(std::malloc(sizeof(Bmp8888)));
    if (!image) return nullptr;
    image->width = image->height = kThumbSide;
    image->pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(kThumbSide) * kThumbSide, 4));
    if (!image->pixels) {
        std::free(image);
        return nullptr;
    }
    int32_t pitch = 0;
    const auto* back = static_cast<const uint8_t*>(Card_LockBackBuffer(&pitch, true));
    if (!back) return image;  // black when the back buffer cannot be locked
    for (int r = 0; r < kThumbSide; ++r) {
        const auto* row = reinterpret_cast<const uint32_t*>(back + static_cast<int64_t>(r * gScreenHeight / kThumbSide) * pitch);
        for (int c = 0; c < kThumbSide; ++c) image->pixels[r * kThumbSide + c] = row[c * gScreenWidth / kThumbSide];
    }
    Card_UnlockBackBuffer();
    return image;
}

bool SaveGame_SetLoadPath(const char* path) {
    if (!path || std::strlen(path) >= sizeof gSaveGameName) {
        DebugLog("SAVEGAME: load path refused: longer than %zu bytes", sizeof gSaveGameName - 1);
        return false;
    }
    std::snprintf(gSaveGameName, sizeof gSaveGameName, "%s", path);
    return true;
}
