// The roster file writer and the roster screen's hero picture.
#include "tools/kit/roster_files.h"

#include <algorithm>
#include <cstring>

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {
// Two int32 tables of 15 slots, 2 x 15 x 4 = 120, so this must change together with
// kRosterFileSlots.
constexpr size_t kHeaderBytes = 120;
constexpr int kPictureW = 60, kPictureH = 66;

size_t SlotOffset(int slot) { return kHeaderBytes + static_cast<size_t>(slot) * kRosterHeroBytes; }
}  // namespace

std::vector<uint8_t> RosterFileBytes(const std::map<int, RosterSlot>& slots) {
    ByteWriter header;
    // Walks every slot number rather than the map's entries, so the header keeps its full size
    // even for an empty roster.
    for (int slot = 0; slot < kRosterFileSlots; ++slot)
        header.i32(slots.count(slot) ? static_cast<int32_t>(SlotOffset(slot)) : 0);
    for (int slot = 0; slot < kRosterFileSlots; ++slot) header.i32(slots.count(slot) ? slots.at(slot).status : 0);
    std::vector<uint8_t> file = header.data();
    for (const auto& [slot, entry] : slots) {
        // A negative slot would wrap to a huge size_t offset; such keys have no header entry
        // either.
        if (slot < 0 || slot >= kRosterFileSlots) continue;
        const size_t offset = SlotOffset(slot);
        // Grows the file before data() is taken, zero-filling skipped slots: slot 2 alone gives
        // 120 + 3 x 47,806 = 143,538 bytes.
        if (file.size() < offset + kRosterHeroBytes) file.resize(offset + kRosterHeroBytes, 0);
        // A short record keeps the zeros from the resize as its tail.
        std::memcpy(file.data() + offset, entry.record.data(),
                    std::min(entry.record.size(), static_cast<size_t>(kRosterHeroBytes)));
    }
    return file;
}

// A grey tombstone on dusk red, the stone's face a shade lighter at its top.
bool WriteRosterArt(const std::string& root, std::string* error) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kPictureW) * kPictureH, 0x401010);
    for (int y = 8; y < kPictureH - 6; ++y)
        for (int x = 12; x < kPictureW - 12; ++x) {
            const int dx = x - kPictureW / 2, dy = y - 24;
            // Full width from row 24 down; above it a round cap of radius 18: at y = 8, dy = -16
            // leaves |dx| <= 8, columns 22 to 38.
            if (y >= 24 || dx * dx + dy * dy <= 18 * 18)
                pixels[static_cast<size_t>(y) * kPictureW + static_cast<size_t>(x)] = y < 30 ? 0xA0A0A0 : 0x808080;
        }
    return WriteFileBytes(root, "INTERFACE/FALLENHERO.BMP", Bmp24Bytes(kPictureW, kPictureH, pixels), error);
}

}  // namespace kit

VX_DEMO_STEP(roster_art, 10, kit::WriteRosterArt);
