// Item definitions: the item table gItemData, one ItemDef per item id 1..955.
//
// Built once at start-up by MakeITEMS and read-only afterwards (except the names, which
// the item-name file may replace). ItemDef lives only in memory; its layout is free.
#pragma once

#include <cstdint>

constexpr int kMaxItemId = 955;                 // highest item id of the table
constexpr int kItemTableRows = kMaxItemId + 1;  // row 0 stays empty
constexpr int kItemNameLen = 32;                // name field, NUL included

// Item classes (itemClass).
enum : int16_t {
    ITEMCLASS_SPECIAL = 0,
    ITEMCLASS_WEAPON = 1,
    ITEMCLASS_WEAPON2 = 2,
    ITEMCLASS_ARROW = 3,
    ITEMCLASS_ARMOUR = 4,
    ITEMCLASS_SHIELD = 5,
    ITEMCLASS_KEY = 6,
    ITEMCLASS_SPELL0 = 7,
    ITEMCLASS_POTION = 8,
    ITEMCLASS_SCROLL = 9,
    ITEMCLASS_REAGENT = 10,
    ITEMCLASS_CHARGED = 11,
    ITEMCLASS_CRYSTAL = 12,
    ITEMCLASS_USABLE13 = 13,
    ITEMCLASS_MONEY = 14,
    ITEMCLASS_DOCUMENT = 15,
    ITEMCLASS_USABLE16 = 16,
    ITEMCLASS_JEWEL = 17,
    ITEMCLASS_NOKIT = 18,
    ITEMCLASS_COUNTED = 19,
    ITEMCLASS_TOOL = 20,
    ITEMCLASS_SPELL2 = 21,
    ITEMCLASS_SPELL3 = 22,
    ITEMCLASS_SPELL4 = 23,
};

// Flag bits (flags).
enum : uint32_t {
    ITEM_QUEST = 0x00000001,
    ITEM_ALWAYS_KNOWN = 0x00000002,
    ITEM_STACKS = 0x00000010,
    ITEM_OFF_HAND = 0x00000020,
    ITEM_TWO_HANDED = 0x00000040,
    ITEM_VISIBLE = 0x00000200,
    ITEM_SINGLE = 0x00000400,
    ITEM_NOT_LISTED = 0x00000800,
    ITEM_HIT_ELEMENT = 0x00010000,
    ITEM_STAFF_MELEE = 0x00020000,
    ITEM_NO_DROP = 0x00040000,
    ITEM_HAIR = 0x00080000,
    ITEM_SPECIAL_PICKUP = 0x00100000,
    ITEM_INDESTRUCTIBLE = 0x00400000,
    ITEM_BLOCKS_MISSILES = 0x00800000,
    ITEM_MISSILE = 0x01000000,
    ITEM_FEMALE_ONLY = 0x02000000,
    ITEM_STOCK = 0x04000000,
};

struct ItemHitEffect {
    int16_t kind;    // 1..15, 0 = empty entry
    int16_t chance;  // percent
    int16_t strength;
};

struct ItemDef {
    char name[kItemNameLen];
    int16_t itemClass;
    int16_t subtype;
    int16_t gripStyle;
    int16_t iconId;
    int16_t modelId;
    int16_t textureId;
    int32_t useKind;
    int16_t spellId;
    int16_t conditionMax;
    int32_t value;
    int32_t documentNumber;
    int16_t genericNameIndex;
    int16_t useRule;
    int16_t requiredSkill;
    uint32_t flags;
    int32_t reach;
    int32_t missileRange;
    int32_t castTime;
    int32_t reuseDelay;
    int16_t hitElement;
    int16_t chargeLabel;
    int16_t damageKind;
    int32_t amount;
    int32_t rechargeDivisor;
    int16_t armourValue;
    int16_t chargeMode;
    int16_t ammoItemId;
    int16_t hitModifier;
    int32_t damageCount;
    int32_t damageSides;
    int32_t damageBonus;
    int32_t attackFlags;
    ItemHitEffect hitEffects[4];
    int16_t weaponGroup;
    int16_t toolLevel;
    int16_t bonus[6];
    uint8_t resistance[6];
    float regenFactor;
    float rechargePeriod;
    int16_t pickupTrigger;
    int16_t attackKind;
    int16_t magicTier;
    int16_t magicLevel;
    int16_t propertyCode[5];
    int16_t propertyValue[5];
    int16_t manaCost;
    int16_t bonus7;
    int16_t bonus8;
    int16_t storeFlag;      // nonzero: a merchant may stock the item
    int16_t identifyGrade;  // what a merchant's identification costs (0 and 1: nothing)
};

extern ItemDef gItemData[kItemTableRows];
extern int32_t gNumItems;

// Fills gItemData (after InitSpells and the spell names) and returns 955. Cannot fail.
int MakeITEMS();

// The definition of an item id; ids outside 1..955 (the breath items, damaged data) give
// an all-zero definition, never a read past the table.
const ItemDef& Item_Def(int itemId);
// True for ids 1..955.
inline bool Item_IdInTable(int itemId) { return itemId >= 1 && itemId <= kMaxItemId; }
