// Creature lifecycle services the creature messages call: making and removing a row's body,
// initialising a row from its monster record, equipment marks and visuals and the hero-record
// copy. Least forms until the creature lifecycle lands: each notes its call
// and does only what its callers rely on (a body is a bare object without a model).
#pragma once

#include <cstdint>

struct MonRec;

// The revival-item rule word: nonzero while a downed hero may be revived with an item.
extern int32_t gReviveItemRule;

// The model kind of the row's monster record (0 without one).
int GetMonRecKind(int row);
// The appearance byte a monster record gives its creatures (the record's byte 320).
uint8_t MonRec_AppearanceByte(const MonRec* rec);
// Makes the row's body object (tag 0x20000000 + row, not linked) and marks the row in use
// with animation speeds 1.0.
void CreateMonsterModel(int row, int kind);
// Fills the row from its monster record at the place and pose given.
void InitMonsterFromMonRec(int row, const float* position, const float* angles, int monster, int variant);
// Removes the row with its body; the host announces it.
void RemoveMonster(int row);
// Takes the creature out of the world (inactive, body unlinked); the host announces it.
void DeactivateMonster(int row);
// Marks the first carried item with that id equipped or not; the host announces it.
void EquipMonsterItem(int row, int itemId);
void UnequipMonsterItem(int row, int itemId);
void SetMonsterEquipmentVisuals(int row);
// Copies a party row's attributes and pools back to its hero record.
void StorePCAttributes(int row);
// Copies a hero record's pools, attributes, resistances and derived values into its row.
void LoadPCAttributes(int row);
