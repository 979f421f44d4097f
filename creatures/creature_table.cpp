// The creature table and the small operations on a row.
#include <algorithm>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/neighbour_services.h"
#include "net/creature_messages.h"
#include "shell/game_math.h"
#include "shell/random.h"

MonsterData Monster[MAX_MONSTER];
int32_t gMonsterCount = kPartyRows;

int32_t gMonsterAlertRow[kMaxMonsterAlerts];
float gMonsterAlertRadius[kMaxMonsterAlerts];
int32_t gMonsterAlertCount;
float gDifficultyScale = 1.0f;

int GetMonsterLevel(int row) {
    if (row < 0 || row >= MAX_MONSTER) return 0;
    if (row < kPartyRows) return gPCData[row].level;
    const MonRec* rec = Monster[row].rec;
    return rec ? rec->data.level : 0;
}

bool CanMonsterMove(int row) {
    const MonsterData& m = Monster[row];
    return (m.bodyState == BODY_NORMAL || m.bodyState == BODY_MOVING || m.bodyState == BODY_RESTING) &&
           m.bodyTimer == 0;
}

bool CanMonsterAct(int row) {
    const MonsterData& m = Monster[row];
    if ((m.bodyState == BODY_NORMAL || m.bodyState == BODY_MOVING) && m.actionTimer == 0) return true;
    return m.bodyState == BODY_RESTING && m.actionState == ACTION_FREE;
}

void ClearMonsterAlerts() { gMonsterAlertCount = 0; }

void AddMonsterAlert(int row, float radius) {
    if (gMonsterAlertCount >= kMaxMonsterAlerts - 1) {
        // The entry past the usable ones is written but never counted.
        gMonsterAlertRow[kMaxMonsterAlerts - 1] = row;
        gMonsterAlertRadius[kMaxMonsterAlerts - 1] = radius;
        return;
    }
    gMonsterAlertRow[gMonsterAlertCount] = row;
    gMonsterAlertRadius[gMonsterAlertCount] = radius;
    ++gMonsterAlertCount;
}

void RemoveMonsterAlerts(int row) {
    int kept = 0;
    for (int i = 0; i < gMonsterAlertCount; ++i) {
        if (gMonsterAlertRow[i] == row) continue;
        gMonsterAlertRow[kept] = gMonsterAlertRow[i];
        gMonsterAlertRadius[kept] = gMonsterAlertRadius[i];
        ++kept;
    }
    gMonsterAlertCount = kept;
}

int GetActionRecovery(int row) {
    MonsterData& m = Monster[row];
    int delay = m.actionDelay;
    int spread = row < kPartyRows ? delay / 4 : delay / 2;
    int result = delay + (spread > 0 ? static_cast<int>(Rand_Below(static_cast<uint32_t>(spread))) : 0);
    if (m.extraDelay > 0) result += m.extraDelay;
    m.extraDelay = 0;
    return std::max(result, 500);
}

void UpdateMonsterMatrix(int row) {
    MonsterData& m = Monster[row];
    Mat3_Identity(m.matrix);
    Mat3_RotateY(m.matrix, m.angles[1]);
    Mat3_RotateZ(m.matrix, m.angles[2]);
    Mat3_RotateX(m.matrix, m.angles[0]);
}

void SetMonsterTint(int row, int8_t direction, uint8_t level, uint8_t limit, int unused) {
    MonsterData& m = Monster[row];
    m.tintDirection = direction;
    m.tintLevel = level;
    m.tintLimit = limit;
    m.tintClock = 0;
    m.tintStart = 1;
    NetMsg_MONFADE(row);
}

void UpdateMonsterTint(int row) {
    MonsterData& m = Monster[row];
    if (m.tintDirection == 0 || !m.inUse || !m.obj) return;
    if (m.tintStart) {
        m.tintStart = 0;
        return;
    }
    m.tintClock = static_cast<int16_t>(m.tintClock + gFrameMs);
    int level = m.tintLevel;
    if (m.tintDirection > 0) {
        double step = ((m.flags & MONF_FLEEING) && m.npcNumber == 0) ? 7.8125 : 15.625;
        int n = static_cast<int>(m.tintClock / step);
        if (n >= 1) {
            m.tintClock = static_cast<int16_t>(m.tintClock - static_cast<int>(n * step));
            level += n;
            if (level >= 255) {
                level = 255;
                m.tintDirection = 0;
            }
        }
        level = std::min(level, static_cast<int>(m.tintLimit));
    } else {
        int n = static_cast<int>(m.tintClock * 0.128);
        if (n >= 1) {
            m.tintClock = static_cast<int16_t>(m.tintClock - static_cast<int>(n * 7.8125));
            level -= n;
            if (level <= 0) {
                level = 0;
                m.tintDirection = 0;
            }
        }
        level = std::max(level, static_cast<int>(m.tintLimit));
    }
    m.tintLevel = static_cast<uint8_t>(level);
}
