#include "net/pc_action_request.h"

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"

PCActionRequest gPCActionRequests[kPCRequestRows] = {
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
};
int32_t gPCRequestPending[kPCRequestRows];
int32_t gPCUseTimer[kPCRequestRows];
float gPCAimAngles[kPCRequestRows][3];
float gPCAimOffset[kPCRequestRows][3];

bool PCRequest_Store(int row, int kind, int subCode, int target, int value) {
    const bool slotKind = kind == PCREQ_SPELL || kind == PCREQ_USEITEM || kind == PCREQ_STAFF;
    if (row < 0 || row >= kPCRequestRows || kind < PCREQ_FIGHT || kind > PCREQ_POWERATTACK ||
        (slotKind && (value < 0 || value >= kInventorySlots))) {
        DebugLog("PCRequest_Store: request %d of row %d refused (value %d)", kind, row, value);
        return false;
    }
    if (target < 0 || target >= MAX_MONSTER || !Monster[target].inUse) target = -1;
    if (kind == PCREQ_BLOCK) target = -1;
    gPCActionRequests[row] = {static_cast<int16_t>(kind), static_cast<int16_t>(subCode), target, value};
    if (kind == PCREQ_FIGHT || kind == PCREQ_SPELL || kind == PCREQ_POWERATTACK) Monster[row].targetRow = target;
    return true;
}

void PCRequest_WriteAim(ByteWriter& w, int row) {
    for (float v : gPCAimOffset[row]) w.f32(v);
    for (float v : gPCAimAngles[row]) w.f32(v);
}

void PCRequest_ReadAim(ByteReader& r, int row) {
    for (float& v : gPCAimOffset[row]) v = r.f32();
    for (float& v : gPCAimAngles[row]) v = r.f32();
}

void PCRequest_ClearAll() {
    for (int row = 0; row < kPCRequestRows; ++row) {
        gPCActionRequests[row] = {PCREQ_NONE, 0, -1, 0};
        gPCRequestPending[row] = 0;
    }
}
