// A creature row's body and what it shows: the game object and model instance of the row,
// the items hung on its skeleton, the armour and head textures painted on player-style
// bodies, the weapon-style animation set of a hero and the row's weapon-hand and armour
// indexes, all rebuilt from the equipped items.
#pragma once

#include <cstdint>

#include "creatures/monster_data.h"

struct ZEMModel;

// Attach codes used on creatures.
constexpr int kAttachMainHand = 0;
constexpr int kAttachOffHand = 1;
constexpr int kAttachHelmet = 10;
constexpr int kAttachSamuraiRight = 18;
constexpr int kAttachSamuraiLeft = 19;
constexpr int kAttachQuestItem = 20;
constexpr int kAttachHair = 23;

// Per party row: the main and the alternative model instance (null unless the hero's model
// kind is 1), the model kind the row was created with, the weapon style whose animation set
// is loaded (-1 none) and the armour set last painted on each body part.
extern ZEMModel* gPCModels[kPartyRows][2];
extern int32_t gPCModelKind[kPartyRows];
extern int32_t gPCWeaponStyle[kPartyRows];
extern int32_t gPCArmourTextureSet[kPartyRows][5];

// Makes the row's body object and model instance and marks the row in use; a body the row
// already has is freed first.
void CreateMonsterModel(int row, int kind);
// Frees the row's body object with its model (and a hero's alternative model).
void UnloadMonsterModel(int row);
// Rebuilds what a monster or NPC shows from its equipped carried items.
void SetMonsterEquipmentVisuals(int row);
// Rebuilds what a hero shows from its equipment slots.
void SetPCEquipmentVisuals(int row);
// Equips the first carried item with that id (or a new one in the first empty carried slot)
// and rebuilds; the host tells the peers.
void EquipMonsterItem(int row, int itemId);
// Takes off the first equipped carried item with that id and rebuilds; the host tells the
// peers. Nothing when no such item is worn.
void UnequipMonsterItem(int row, int itemId);
// Frees every attachment of a row in use (and a hero's animated attachment models).
void DetachCreatureAttachments(int row);
// The hand the row's monster record gives a weapon: 0 main, 1 off, 2 kept unattached.
int GetMonRecWeaponHand(int row, int itemId);
// The shoulder attach code of a kind: 16/17 on player-style skeletons, else 11/12.
int GetShoulderAttachCode(int kind, int right);
// Shows face frame `frame` of the row; nothing without a face slot.
void SetMonsterFaceFrame(int row, int frame);
