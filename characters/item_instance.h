// ItemInstance: one concrete item (in an inventory slot, on a creature, in the world or in a
// message), 48 bytes stored unchanged in hero records, savegames and item messages.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "stored records are little-endian");

// Instance flag bits.
enum : uint16_t {
    INST_EQUIPPED = 0x0001,
    INST_STORE_CLEARED = 0x0002,  // cleared with INST_EQUIPPED whenever stored into a slot
    INST_KNOWN = 0x0004,
    INST_UNUSABLE = 0x0400,
};

// Byte-packed (alignment 1) so that it can sit at any offset inside a stored record and be
// referenced there safely.
struct __attribute__((packed)) ItemInstance {
    int16_t itemId;  // 1..955; 0 = empty
    uint16_t flags;
    int32_t condition;
    int32_t count;
    float rechargeTime;     // seconds toward the next charge
    int32_t cooldownTotal;  // ms
    int32_t cooldownLeft;   // ms
    int16_t magicTier;
    int16_t magicLevel;
    int16_t propertyCode[5];
    int16_t propertyValue[5];
};
static_assert(sizeof(ItemInstance) == 48);
static_assert(alignof(ItemInstance) == 1);
static_assert(offsetof(ItemInstance, flags) == 2 && offsetof(ItemInstance, condition) == 4 &&
              offsetof(ItemInstance, count) == 8 && offsetof(ItemInstance, rechargeTime) == 12 &&
              offsetof(ItemInstance, cooldownTotal) == 16 && offsetof(ItemInstance, cooldownLeft) == 20 &&
              offsetof(ItemInstance, magicTier) == 24 && offsetof(ItemInstance, magicLevel) == 26 &&
              offsetof(ItemInstance, propertyCode) == 28 && offsetof(ItemInstance, propertyValue) == 38);

// Modes of Item_GetAmount and Item_MakeInstance.
enum : int {
    ITEMAMOUNT_NEW = 0,       // a new item, money rolled between its amounts
    ITEMAMOUNT_DEFINED = 1,   // the definition's amount
    ITEMAMOUNT_INSTANCE = 2,  // a ready instance given by the caller
    ITEMAMOUNT_ONE = 3,       // one item
};

// A fresh instance of the definition. Draws the random generator once for money whose
// largest amount is above its smallest.
void Item_InitInstance(int itemId, ItemInstance* out);
int Item_GetAmount(int itemId, int mode, const ItemInstance* instance);
int Item_IsKnown(int itemId);
// Mode 2 leaves `out` untouched; other modes make an identified instance with the count of
// that mode.
void Item_MakeInstance(ItemInstance* out, int itemId, int mode);
// Rolls the magic of a tier-6 instance at level `level` (clamped to 1..10).
void Item_RollMagic(ItemInstance* instance, int level);
