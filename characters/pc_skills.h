// A hero's skills: the practice cost curve, training by use and the creation skill list that
// decides which skills the hero's classes open.
#pragma once

#include <array>
#include <cstdint>

struct PCRecord;

constexpr int kSkillListRows = 57;  // skills 0..56 are in use

// Runtime flags of a gSkillList row.
enum SkillListFlag : int16_t {
    SKILLF_KNOWN = 1,      // the hero has the skill
    SKILLF_LEARNABLE = 2,  // may be learned now
    SKILLF_RAISABLE = 4,   // may be raised now
    SKILLF_OFFERED = 8,    // one of the hero's classes opens it
};

struct SkillListRow {
    int16_t skill;
    int16_t text;        // text number (the skill number)
    int16_t flags;       // SkillListFlag bits, rebuilt by CharCreate_UpdateSkillList
    int16_t restricted;  // 1 opened by a class only, 0 open to every hero
    int16_t group;       // -1: the row no rule uses
    int16_t classIndex;  // which class byte opened the skill (runtime)
};

struct ClassSkill {
    int16_t cls;  // class byte value; 0 ends the table
    int16_t skill;
};

struct SkillPrereq {
    int32_t skill;    // prerequisite skill
    int32_t minimum;  // its minimum level; 0 for none
    float factor;
};

extern std::array<SkillListRow, kSkillListRows> gSkillList;
extern const ClassSkill gClassSkills[];
extern const std::array<SkillPrereq, kSkillListRows> gSkillPrereq;

// Practice points of a level's step: level x 100, or 50 below level 1.
int Skill_BaseCost(int level);
// Practice points the record needs for its next level of `skill`, less up to 20 percent by
// attribute 1.
int PC_SkillCost(const PCRecord& pc, int skill);
// Practice from use for party row `row`: only for a skill the hero has, below `levelCap`;
// raises the level by at most one a call and sends the skill.
void PC_AddSkillPractice(int row, int skill, int points, int levelCap);

// Recomputes the runtime flags and class indexes of gSkillList for the record.
void CharCreate_UpdateSkillList(const PCRecord& pc);
// Level 1 and no practice in every skill the list opens to the hero.
void CharCreate_GrantListSkills(PCRecord* pc);
// Clears every row's flags and class index and the creation screen's skill selection.
void CharCreate_ClearSkillFlags();
// The creation screen's 24-byte skill selection area.
extern uint8_t gCreateSkillSelection[24];
