// Skill costs, practice from use and the creation skill list.
#include "characters/pc_skills.h"

#include <algorithm>
#include <cstring>

#include "characters/pc_record.h"
#include "net/character_messages.h"

namespace {

// Group and openness of each skill 0..56: which group a rule reads it under, and whether
// every hero may have it without a class opening it.
constexpr int16_t kOpenSkills[] = {17, 32, 33, 34, 35, 36};

// Group -1 marks row 0 as unused, and both the update and the grant pass below skip it. Groups 0
// to 4 are near-contiguous ranges; the strays fall through to 5.
constexpr int16_t SkillGroup(int skill) {
    if (skill == 0) return -1;
    if (skill <= 7 || skill == 9 || skill == 10) return 0;
    if (skill >= 11 && skill <= 17) return 1;
    if ((skill >= 18 && skill <= 22) || skill == 26) return 2;
    if (skill >= 27 && skill <= 31) return 3;
    if (skill >= 32 && skill <= 36) return 4;
    return 5;  // 8, 23, 24, 25, 37..56
}

constexpr bool SkillOpen(int skill) {
    for (int16_t s : kOpenSkills)
        if (s == skill) return true;
    return false;
}

// Row k describes skill k, so the row index, the skill number and the index into gSkillPrereq
// agree. Skills 17 and 32 to 36 come out unrestricted, the rest need a class.
constexpr std::array<SkillListRow, kSkillListRows> MakeSkillList() {
    std::array<SkillListRow, kSkillListRows> rows{};
    for (int k = 0; k < kSkillListRows; ++k)
        rows[k] = {static_cast<int16_t>(k),
                   static_cast<int16_t>(k),
                   0,
                   static_cast<int16_t>(SkillOpen(k) ? 0 : 1),
                   SkillGroup(k),
                   0};
    return rows;
}

// No skill of this game waits for another; the rule stays for data that sets one.
constexpr std::array<SkillPrereq, kSkillListRows> MakePrereqs() {
    std::array<SkillPrereq, kSkillListRows> rows{};
    // A minimum of 0 switches the prerequisite off in CharCreate_UpdateSkillList.
    for (SkillPrereq& p : rows) p = {0, 0, 1.0f};
    return rows;
}

constexpr double kCostDiscountPerPoint = 0.2;  // percent of cost saved per point of attribute 1
constexpr double kCostDiscountCap = 20.0;

// The scan stops at class 0, so the table must keep its {0, 0} end row, and class 0 itself opens
// nothing.
bool ClassOpensSkill(int cls, int skill) {
    for (const ClassSkill* c = gClassSkills; c->cls != 0; ++c)
        if (c->cls == cls && c->skill == skill) return true;
    return false;
}

}  // namespace

// One list serves every hero: its flags describe the record last passed to
// CharCreate_UpdateSkillList.
std::array<SkillListRow, kSkillListRows> gSkillList = MakeSkillList();
const std::array<SkillPrereq, kSkillListRows> gSkillPrereq = MakePrereqs();
uint8_t gCreateSkillSelection[24];

// The skills each class byte value opens, as (class, skill) pairs ending with class 0.
const ClassSkill gClassSkills[] = {
    {1, 1},   {1, 2},   {1, 3},   {1, 4},   {1, 7},   {1, 9},   {1, 11},  {1, 12},  {1, 13},  {1, 16},  {1, 21},
    {2, 1},   {2, 5},   {2, 7},   {2, 11},  {2, 18},  {2, 20},  {2, 22},  {2, 25},  {3, 3},   {3, 5},   {3, 7},
    {3, 11},  {3, 12},  {3, 16},  {3, 19},  {3, 21},  {3, 25},  {4, 1},   {4, 2},   {4, 4},   {4, 8},   {4, 9},
    {4, 10},  {4, 11},  {4, 12},  {4, 20},  {4, 27},  {4, 28},  {4, 29},  {4, 30},  {4, 31},  {5, 6},   {5, 8},
    {5, 14},  {5, 15},  {7, 24},  {7, 26},  {9, 24},  {9, 26},  {23, 24}, {23, 26}, {35, 24}, {35, 26}, {8, 6},
    {8, 14},  {8, 15},  {10, 14}, {10, 15}, {11, 6},  {12, 37}, {12, 8},  {13, 8},  {13, 10}, {13, 14}, {15, 46},
    {15, 24}, {15, 26}, {16, 46}, {16, 24}, {16, 26}, {17, 46}, {17, 37}, {18, 1},  {18, 2},  {18, 3},  {18, 4},
    {18, 7},  {18, 6},  {18, 11}, {18, 12}, {18, 13}, {18, 14}, {18, 15}, {18, 16}, {18, 19}, {18, 21}, {18, 25},
    {18, 24}, {19, 53}, {20, 49}, {21, 47}, {22, 44}, {24, 43}, {25, 39}, {26, 42}, {27, 55}, {28, 40}, {30, 50},
    {31, 51}, {32, 56}, {33, 54}, {34, 45}, {36, 37}, {37, 1},  {37, 5},  {37, 7},  {37, 11}, {37, 18}, {37, 19},
    {37, 20}, {37, 21}, {37, 22}, {37, 25}, {38, 1},  {38, 2},  {38, 4},  {38, 8},  {38, 9},  {38, 10}, {38, 12},
    {38, 18}, {38, 20}, {38, 22}, {38, 25}, {39, 41}, {40, 48}, {41, 38}, {42, 52}, {0, 0},
};

int Skill_BaseCost(int level) { return level < 1 ? 50 : level * 100; }

int PC_SkillCost(const PCRecord& pc, int skill) {
    if (skill < 0 || skill >= kPCSkills) return Skill_BaseCost(0);
    // The discount reaches its cap at 100 points of the attribute.
    const double f = std::min(pc.attributes[1][0] * kCostDiscountPerPoint, kCostDiscountCap);
    const int base = Skill_BaseCost(pc.skills[skill].level);
    // The saving is truncated, so fractions stay in the cost. Level 3 with attribute 40 saves 8
    // percent of 300, giving 276; level 0 with attribute 15 saves 1.5 of 50, cut to 1, giving 49.
    return base - static_cast<int>(base * f * 0.01);
}

void PC_AddSkillPractice(int row, int skill, int points, int levelCap) {
    if (row < 0 || row >= kPartySize || skill < 0 || skill >= kPCSkills || points <= 0) return;
    PCRecord& pc = gPCData[row];
    PCSkill& s = pc.skills[skill];
    // Level 0 is turned away, so use alone cannot teach a new skill.
    if (s.level <= 0 || s.level >= levelCap) return;
    s.practice += points;
    // The cost belongs to the level before the raise, so it is taken before the increment and the
    // same amount is then subtracted.
    const int cost = PC_SkillCost(pc, skill);
    if (s.practice >= cost) {
        ++s.level;
        // Surplus practice carries over: at level 2 with attribute 0, 190 points plus 25 make 215,
        // which buys level 3 for 200 and leaves 15.
        s.practice -= cost;
    }
    // Sent after both fields are final, and also when only the practice changed.
    NetMsg_PCSTAT(row, PCSTAT_SKILL, skill);
}

void CharCreate_UpdateSkillList(const PCRecord& pc) {
    for (SkillListRow& row : gSkillList) {
        if (row.group == -1) continue;
        const int k = row.skill;
        const SkillPrereq& pre = gSkillPrereq[k];
        // The clamp keeps the index inside the skill array whatever number the prerequisite row
        // holds.
        const int preLevel = pc.skills[std::clamp(pre.skill, 0, kPCSkills - 1)].level;
        row.flags = 0;
        bool classFound = false;
        // Open skills skip the class search, so an open skill the hero lacks ends with flags 0;
        // CharCreate_GrantListSkills therefore tests the restricted field as well.
        if (row.restricted) {
            // The first class byte that opens the skill wins, and its position is recorded.
            for (int i = 0; i < 5 && !classFound; ++i) {
                const int c = pc.classBytes[i];
                if (c > 0 && ClassOpensSkill(c, k)) {
                    classFound = true;
                    row.classIndex = static_cast<int16_t>(i);
                }
            }
        }
        int result = 0;
        // Known is tested before the class result, so a skill the hero has is not marked as
        // offered as well.
        if (pc.skills[k].level > 0) {
            row.flags |= SKILLF_KNOWN;
            // With an active prerequisite, a skill may be raised only while its level is below the
            // prerequisite's level.
            result = (pre.minimum > 0 && pc.skills[k].level >= preLevel) ? 0 : SKILLF_RAISABLE;
        } else if (classFound) {
            // An offered skill can still be unlearnable: with a minimum of 2 and the prerequisite
            // at level 1, only the offered flag is set.
            const bool counts = !(pre.minimum > 0 && preLevel < pre.minimum);
            row.flags |= SKILLF_OFFERED;
            result = counts ? SKILLF_LEARNABLE : 0;
        }
        // The known and offered flags are set in any life state, but the learnable and raisable
        // ones only for a living hero.
        if (pc.lifeState == 0) row.flags = static_cast<int16_t>(row.flags | result);
    }
}

void CharCreate_GrantListSkills(PCRecord* pc) {
    // The flags must be rebuilt from this record's classes first, since the loop below decides by
    // them.
    CharCreate_UpdateSkillList(*pc);
    for (const SkillListRow& row : gSkillList) {
        // Any flag lets a restricted row through, including the known one, so skills already above
        // level 1 are set back to 1. A record whose only class byte is 7 gets 24 and 26 plus the
        // six open skills.
        if (row.group == -1 || (row.restricted && row.flags == 0)) continue;
        pc->skills[row.skill].level = 1;
        pc->skills[row.skill].practice = 0;
    }
}

void CharCreate_ClearSkillFlags() {
    for (SkillListRow& row : gSkillList) {
        row.flags = 0;
        row.classIndex = 0;
    }
    std::memset(gCreateSkillSelection, 0, sizeof gCreateSkillSelection);
}
