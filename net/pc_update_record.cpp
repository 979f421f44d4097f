/*
 * Packs a hero record into the flat update record and back, driven in both directions by the one
 * table kPCUpdateRanges. The owner id and the creation value stand outside the table and are
 * converted by hand. PCUpdate_Apply unpacks into a scratch copy, checks the whole hero and only
 * then replaces the real one, so a refused update changes nothing.
 */
#include "net/pc_update_record.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "creatures/creature_models.h"
#include "net/net_message.h"
#include "net/net_state.h"


namespace {

constexpr int kCreationFrom = 51;  // the hero record's int16 carried sign-extended
constexpr int kFirstModelFrom = 57;

// The ranges tile the record from the roster slot to its end, apart from the one 4-byte
// sign-extended value, and every source range lies inside the hero record.
constexpr bool RangesTile() {
    int32_t next = PCU_ROSTER_SLOT;
    for (const PCUpdateRange& r : kPCUpdateRanges) {
        // Steps over the hand-written 4 bytes, which no range may cover; any other gap or overlap
        // makes the next test fail.
        if (next == PCU_CREATION) next += 4;
        if (r.at != next || r.from + r.length > kPCRecordHeadSize) return false;
        next += r.length;
    }
    return next == kPCUpdateRecordSize;
}
static_assert(RangesTile());
// The numeric offsets are tied to the struct here, so moving a field breaks the build instead of
// the message.
static_assert(offsetof(PCRecord, creationValue) == kCreationFrom && offsetof(PCRecord, modelKind) == kFirstModelFrom);
static_assert(offsetof(PCRecord, inventory) == 2142 && offsetof(PCRecord, traits) == 777);

// Sex, race and the class bytes: a machine keeps its own hero's.
bool IsIdentityRange(const PCUpdateRange& r) { return r.at == PCU_SEX || r.at == PCU_RACE || r.at == PCU_CLASS; }

int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Lowest byte first, whatever the machine's byte order: 513 becomes 01 02 00 00.
void WriteI32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

void NetMsg_PackPCUpdate(PCUpdateRecord* rec, const PCRecord& pc, int32_t ownerId) {
    // Bytes that no later copy fills go out as 0 instead of old memory.
    std::memset(rec->bytes, 0, sizeof rec->bytes);
    const auto* src = reinterpret_cast<const uint8_t*>(&pc);
    WriteI32(rec->bytes + PCU_OWNER, ownerId);
    for (const PCUpdateRange& r : kPCUpdateRanges) std::memcpy(rec->bytes + r.at, src + r.from, r.length);
    // Widened with its sign: -2 is written as FE FF FF FF, and the cast in the unpacking gives -2
    // again.
    const int16_t creation = pc.creationValue;
    WriteI32(rec->bytes + PCU_CREATION, creation);
}

void NetMsg_UnpackPCUpdate(PCRecord* pc, const PCUpdateRecord& rec) {
    const bool ownHero = ReadI32(rec.bytes + PCU_OWNER) == gNetState.localPlayerId;
    auto* dst = reinterpret_cast<uint8_t*>(pc);
    for (const PCUpdateRange& r : kPCUpdateRanges) {
        if (ownHero && IsIdentityRange(r)) continue;
        std::memcpy(dst + r.from, rec.bytes + r.at, r.length);
    }
    pc->creationValue = static_cast<int16_t>(ReadI32(rec.bytes + PCU_CREATION));
    const int16_t model = pc->modelKind;
    // Runs after the ranges are copied, so it works on the model kind the update leaves in the
    // record.
    pc->modelKind = static_cast<int16_t>(PassMonsterKind(model));
    PCInv_MarkChanged(pc);
}

bool PCUpdate_Apply(PCRecord* pc, const PCUpdateRecord& rec, const char* what) {
    // Being static, it is shared by all calls, so this function must not run on two threads at
    // once.
    static PCRecord merged;  // 47 KB: kept off the stack
    // Starts from the present hero, so fields the update does not carry survive and are checked
    // together with the new ones.
    merged = *pc;
    NetMsg_UnpackPCUpdate(&merged, rec);
    std::string why;
    if (!PCRecord_Check(merged, &why)) {
        NetMsg_Refuse("%s: hero record refused: %s", what, why.c_str());
        return false;
    }
    *pc = merged;
    return true;
}
