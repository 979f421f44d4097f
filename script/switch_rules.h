// The scene rules of a spoke: the per-frame checks that fire triggers (a watched switch that
// changed, creatures standing in a bound area, a special condition met) and the switch
// operations players cause by using props and BSP entities (keys, chains, poses, sounds).
// All of it runs in single player or on the host; a joining machine gets the results as
// messages.
#pragma once

#include <cstdint>

// Switch reference of a BSP entity: bit 31, the piece in bits 16-23, the entity in bits 0-15.
constexpr uint32_t kSwitchRefEntity = 0x80000000u;

// Switch record flags.
constexpr uint8_t SWF_ANIMATE = 0x01;
constexpr uint8_t SWF_CONSUME_KEY = 0x02;
constexpr uint8_t SWF_RETURN_KEY = 0x04;
constexpr uint8_t SWF_SHOW_KEY = 0x08;  // on the prop's "GemBase" bone
constexpr uint8_t SWF_KEEP_KEY = 0x10;  // the key stays in place (and the model stays)
constexpr uint8_t SWF_KEY_BOTH_WAYS = 0x20;
constexpr uint8_t SWF_KEY_FREE_OK = 0x40;  // the caller may waive the key

// The frame's scene rules in their order: bound areas, specials, switch watchers. Does
// nothing without authority over the world. Cost: one pass over each record table, and for
// each active area one over the creature rows it watches.
void SceneRules_Update();
void BoundArea_Check();
void Special_Check();
void Trigger_CheckSwitches();

// The player slot 0..7 of a PC row's owner; -1 for another row or an owner not in the table.
int Trigger_PlayerSlot(int row);
// The bits of `active` that apply to `row` in `repeat` mode (mode 2: the row's player bit).
uint8_t Trigger_ActiveFor(int row, uint8_t active, int repeat);
// The active byte of a trigger or area after creature `row` fired it in `repeat` mode.
uint8_t Trigger_AfterFire(int row, int repeat, uint8_t active);
// Every armed trigger that watches switch number `number` sees a change on its next check.
void Trigger_RearmWatchers(int number);

// Sets switch record `index` (1..count) and its chain to `state`; callers pass start = -1.
// A chain is followed until it ends, returns to its start or reaches a switch it visited.
void Switch_Set(int start, int index, int state);
// The same after a spoke change: poses are shown at once, nothing animates, and the watchers
// of the first switch's number are re-armed.
void Switch_SetQuiet(int start, int index, int state);
// Shows switch `index`'s on or off pose without animating or sounding (after a state load).
void Switch_ShowPose(int index);
// PC `row` uses the switched thing `target` (an object tag, or a BSP entity reference).
// `keyFree` waives the key of switches that allow it. Returns the inventory slot of the key
// used, -1 when none was (or the key was missing: nothing changed). Host or single player.
int Switch_Use(int row, int32_t target, int keyFree);
// Whether the first switch of `target` needs a key: 1 when `row` carries it (its slot in
// *slot), -1 when it does not, 0 when no key is needed or no switch matches.
int Switch_HasKey(int row, int32_t target, int* slot = nullptr);

// Sends joining player `playerId` the poses of the switched props (on or off) and of the
// trapped containers already opened, as one or more switch packs. Host only.
void Scene_SendPropStates(int playerId);
// Clears the memory of bad record indexes already logged (a scene load starts afresh).
void SceneRules_ResetReports();
