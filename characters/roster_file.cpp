// Reading and writing "ROSTER.DAT".
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "characters/roster_local.h"
#include "platform/sys/files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"

// Decoded copy of the file's header. A change made here reaches the file only when
// Roster_WriteHeader encodes it back into the bytes, and the values outlive Roster_Close until the
// next read.
RosterHeader gRosterHeader;
// The first gRosterListCount entries are the usable slots in ascending order; the rest are -1
// after a read.
int32_t gRosterList[kRosterSlots];
int32_t gRosterListCount = 0;
int32_t gRosterSlotMarks[kRosterMarkedSlots];
RosterOpenFile gRosterOpen;

namespace {

bool SlotInRange(int slot) { return slot >= 0 && slot < kRosterSlots; }

// Reads at most a whole roster's bytes (a longer file has nothing of the roster after
// them): 0, or the system error of the failing call (ENOENT: there is no roster).
int ReadRosterBytes(std::vector<uint8_t>* out) {
    FILE* f = plat::OpenFile(kRosterFileName, "rb");
    // A failed open that leaves errno at 0 must still return an error, since 0 means success to
    // OpenRoster.
    if (!f) return errno ? errno : EIO;
    const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return EIO;
    }
    out->assign(std::min(static_cast<size_t>(size), kRosterMaxBytes), 0);
    // An empty file is not an error: it yields no bytes, and the list decoder then treats the
    // header as zeros.
    const size_t n = out->empty() ? 0 : std::fread(out->data(), 1, out->size(), f);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    // fread may deliver less than the measured size, so the vector is cut to what really arrived.
    // The slot checks rely on its size.
    out->resize(n);
    return ok ? 0 : EIO;
}

// Roster_OpenExisting with the reason of a failure.
int OpenRoster() {
    // Closing first means a failed read leaves the roster marked closed, with no slot usable from
    // an earlier open.
    Roster_Close();
    const int error = ReadRosterBytes(&gRosterOpen.bytes);
    if (error) return error;
    // Must be set before the list is read, because Roster_ReadList returns 0 at once for a closed
    // roster.
    gRosterOpen.open = true;
    Roster_ReadList();
    return 0;
}

// Replaces the whole file with the given bytes. A failure is logged with its reason and returned
// as false; telling the player is left to the callers.
bool WriteRosterBytes(const std::vector<uint8_t>& bytes) {
    std::string why;
    if (plat::WriteFileReplacing(kRosterFileName, bytes.data(), bytes.size(), &why)) return true;
    DebugLog("ROSTER: %s", why.c_str());
    return false;
}

// Encodes the offsets and then the statuses, the same order in which Roster_ReadList decodes them.
// The resize gives the copy room when the file read was shorter than a header.
void StoreHeader() {
    if (gRosterOpen.bytes.size() < static_cast<size_t>(kRosterHeaderSize))
        gRosterOpen.bytes.resize(kRosterHeaderSize, 0);
    ByteWriter w;
    for (int32_t v : gRosterHeader.offsets) w.i32(v);
    for (int32_t v : gRosterHeader.status) w.i32(v);
    std::memcpy(gRosterOpen.bytes.data(), w.data().data(), kRosterHeaderSize);
}

}  // namespace

int Roster_ReadList() {
    gRosterListCount = 0;
    if (!gRosterOpen.open) return 0;
    const std::vector<uint8_t>& bytes = gRosterOpen.bytes;
    if (bytes.size() < static_cast<size_t>(kRosterHeaderSize))
        DebugLog("ROSTER: ROSTER.DAT holds %zu bytes, short of its header: the rest read as empty", bytes.size());
    // A short header reads as zeros where it ends.
    uint8_t raw[kRosterHeaderSize] = {};
    if (!bytes.empty()) std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof raw));
    ByteReader r(raw, sizeof raw);
    for (int32_t& v : gRosterHeader.offsets) v = r.i32();
    for (int32_t& v : gRosterHeader.status) v = r.i32();

    for (int slot = 0; slot < kRosterSlots; ++slot) {
        // The count never exceeds the slot number, so this reset cannot wipe an entry already
        // listed. With slots 0 and 2 usable the list becomes 0, 2, -1 and so on.
        gRosterList[slot] = -1;
        gRosterOpen.usable[slot] = false;
        const int32_t offset = gRosterHeader.offsets[slot];
        // Offset 0 means an empty slot, which is skipped without a log line.
        if (offset == 0) continue;
        // One past the record's last byte, so a record ending exactly at the end of the file still
        // counts as whole.
        const size_t end = static_cast<size_t>(Roster_SlotOffset(slot)) + kPCRecordSize;
        if (offset != Roster_SlotOffset(slot) || end > bytes.size()) {
            DebugLog("ROSTER: slot %d damaged (offset %d, file of %zu bytes): read as empty", slot, offset,
                     bytes.size());
            continue;
        }
        gRosterOpen.usable[slot] = true;
        gRosterList[gRosterListCount++] = slot;
    }
    return gRosterListCount;
}

bool Roster_OpenExisting() { return OpenRoster() == 0; }

// Loads the roster and returns the number of usable slots, creating the file first when it does
// not exist.
int Roster_Open() {
    const int error = OpenRoster();
    if (error) {
        // Only a roster that is not there is made anew; one that cannot be read is never
        // replaced by an empty one.
        if (error != ENOENT) FatalError("ZORN4: Can't Open ROSTER.DAT");
        // A new roster is just a header of zeros, which makes every slot empty. Room for records
        // is added later by Roster_PutHero.
        const std::vector<uint8_t> empty(kRosterHeaderSize, 0);
        if (!WriteRosterBytes(empty)) FatalError("ZORN4: Can't Create ROSTER.DAT");
        if (OpenRoster() != 0) FatalError("ZORN4: Can't Open ROSTER.DAT");
    }
    return gRosterListCount;
}

// Drops the bytes without writing them, so changes not yet passed to Roster_WriteHeader are lost.
// The decoded header and the list keep their last values.
void Roster_Close() {
    gRosterOpen.open = false;
    for (bool& usable : gRosterOpen.usable) usable = false;
    gRosterOpen.bytes.clear();
    gRosterOpen.bytes.shrink_to_fit();
}

// Writes the whole roster, records included, after refreshing the header bytes. Returns 0, or -1
// when the roster is closed or the write fails.
int Roster_WriteHeader() {
    if (!gRosterOpen.open) return -1;
    StoreHeader();
    if (WriteRosterBytes(gRosterOpen.bytes)) return 0;
    ShowStatusMessage("ZORN4: Write Error On ROSTER.DAT");
    return -1;
}

int Roster_ReadHeroAt(int slot, PCRecord* out) {
    // The usable flag also guards the read below: it is set only for a slot whose record lies
    // wholly inside the bytes.
    if (!gRosterOpen.open || !SlotInRange(slot) || !gRosterOpen.usable[slot]) return -1;
    // Decoded into a local first, so a record that PCRecord_Accept rejects never reaches the
    // caller's copy.
    PCRecord hero;
    PCRecord_FromBytes(gRosterOpen.bytes.data() + Roster_SlotOffset(slot), kPCRecordSize, &hero);
    char source[32];
    std::snprintf(source, sizeof source, "ROSTER.DAT slot %d", slot);
    if (!PCRecord_Accept(hero, source)) return -1;
    *out = hero;
    return 0;
}

// Stores the record and its header entries in memory, then writes the file. gRosterList and its
// count are not updated here; they follow at the next open.
int Roster_PutHero(int slot, const PCRecord& hero, int status) {
    if (!gRosterOpen.open || !SlotInRange(slot)) return -1;
    const size_t offset = static_cast<size_t>(Roster_SlotOffset(slot));
    // Growing fills any skipped slots with zeros. Their header offsets stay as they were, so an
    // empty slot in between remains empty.
    if (gRosterOpen.bytes.size() < offset + kPCRecordSize) gRosterOpen.bytes.resize(offset + kPCRecordSize, 0);
    std::vector<uint8_t> record;
    PCRecord_ToBytes(hero, &record);
    std::memcpy(gRosterOpen.bytes.data() + offset, record.data(), kPCRecordSize);
    gRosterHeader.offsets[slot] = Roster_SlotOffset(slot);
    gRosterHeader.status[slot] = status;
    gRosterOpen.usable[slot] = true;
    return Roster_WriteHeader();
}

// Opens, writes and closes in one go. A roster the caller already held open is reloaded from disk
// and ends up closed.
int Roster_WriteHero(int slot, const PCRecord& hero, int status) {
    Roster_Open();
    const int result = Roster_PutHero(slot, hero, status);
    Roster_Close();
    return result;
}

// Returns the slot number itself on success, not 0 as Roster_ReadHeroAt does, and -1 on failure.
int Roster_ReadHero(PCRecord* out, int slot) {
    Roster_Open();
    const int result = Roster_ReadHeroAt(slot, out) == 0 ? slot : -1;
    Roster_Close();
    return result;
}

// Goes through Roster_Open, so merely counting creates a missing roster.
int Roster_Count() {
    const int count = Roster_Open();
    Roster_Close();
    return count;
}

// Marks 0 for a slot without a usable hero, 2 for the usable slot whose number equals mode, and 1
// for the other usable ones.
void Roster_MarkSlots(int mode) {
    Roster_Open();
    for (int slot = 0; slot < kRosterMarkedSlots; ++slot)
        gRosterSlotMarks[slot] = !gRosterOpen.usable[slot] ? 0 : slot == mode ? 2 : 1;
    Roster_Close();
}

void Roster_ClearSlotMarks() {
    for (int32_t& mark : gRosterSlotMarks) mark = 0;
}

// Uses the open that creates nothing, so a missing roster stays missing.
void Roster_ClearStatuses() {
    if (!Roster_OpenExisting()) return;
    for (int32_t& status : gRosterHeader.status) status = ROSTER_FREE;
    Roster_WriteHeader();
    Roster_Close();
}

void Roster_StartupCheck() {
    if (!Roster_OpenExisting()) return;
    const bool archive = plat::FileExists("Z4ARCHIV.DAT");
    // Without the archive file every status is freed; with it only heroes marked in game are freed
    // and other statuses are kept.
    for (int32_t& status : gRosterHeader.status)
        if (!archive || status == ROSTER_IN_GAME) status = ROSTER_FREE;
    Roster_WriteHeader();
    Roster_Close();
}
