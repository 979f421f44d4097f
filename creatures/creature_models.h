// Creature model kinds: the content table that names each kind's base model, animation
// files by slot and draw scale the first time the kind is needed, the player animation
// sets with their race prefix and the weapon-style swaps of the combat animations.
#pragma once

#include <cstdint>

#include "render/model_manager.h"

constexpr int kCreatureKindLast = 161;            // kinds 0..161 have entries; others are generic
constexpr int kWeaponStyleCount = 7;              // styles 0..6 have animation sets; -1 = none
constexpr int32_t kModelDefinedAlt = 0x40000001;  // the defined word of an alternative model

// Per model-info index: 0 not yet defined, 1 defined, kModelDefinedAlt an alternative model.
extern int32_t gModelInfoDefined[MAX_MODELINFO];
// Set by character creation around its preview load: player kinds get their idle slot only.
extern int32_t gLoadingPreviewModel;
// Multiplied into every draw scale stored here.
extern float gModelScaleFactor;

// The model-info index of a monster kind (kind + 17; kinds outside 0..161 use kind 0's).
int CreatureModelIndex(int kind);
// Defines the index's record on first use, then makes an instance owned by `ownerTag`
// (null when the model manager fails). An index past the table is fatal.
ZEMModel* LoadMonsterModel(int index, int kind, int32_t ownerTag, int loadFlags);
// The alternative (helmet) model of a player body, made as a child of `parent`.
ZEMModel* LoadMonsterALTModel(int index, int kind, int32_t ownerTag, ZEMModel* parent, int loadFlags);
// Stores `fileName` in `slot` with its first four characters replaced by `prefix`; a prefix
// or name shorter than four characters is fatal.
void SetPCHMModelAnimInfo(ModelInfo* record, int slot, const char* fileName, const char* prefix);
// Writes the kind's four-letter race prefix and terminator into an 8-byte buffer.
void GetPCAnimRacePrefix(int kind, char* out);
void GetCreatureBaseModelName(int kind, ModelInfo* record);
void GetPCBaseModelName(int kind, ModelInfo* record);
// Drops the old style's combat animations and loads the new one's (-1: none).
int ChangePCWeaponStyleAnims(int index, int kind, int oldStyle, int newStyle);
// Stores and loads (load 1) or drops and frees (load 0) the style's slots; styles outside
// 0..6 do nothing.
int SetPCWeaponStyleAnims(int index, int kind, int style, int load);
// The initial weapon style of an NPC kind on the player skeleton, or -1.
int NPCInitialWeaponStyle(int kind);
// True for the nine player-model kinds.
bool IsPlayerModelKind(int kind);
int PassMonsterKind(int kind);
