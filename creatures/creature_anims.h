// Animation selection: logical action codes and body-state codes mapped onto the animation
// slots of a creature's model, on the full body, the upper body (layer 1) or the looping
// layer 2, with blend times, follow-ups and footstep cues; the same on animated attachments;
// and the animation codes of props.
#pragma once

#include <cstdint>

struct ZEMModel;

// Set by the network handlers while they rebuild party rows: the idle choice gives 0.
extern int32_t gMonsterAnimSuppress;

// Start an action or a state animation; either ends the controlled PC's rest (screens/pc_rest.h).
// Every starter here with `broadcast` set in a network game also queues its record in the
// animation pack (net/anim_pack_messages.h), which replays it on the other machines.
void SetMonsterActionAnim(int row, int code, float extra, int broadcast, float speed);
void SetMonsterStateAnim(int row, int code, int broadcast, float speed);
// Lays a dead row down as a loaded one lies: body and action states dead, the two state
// words after them and both timers 0, hit points 0, life state 3, and death pose 167 or 168
// by one roll below 2 (a nonzero roll gives 167).
void Monster_LieDead(int row);
// The idle pose of the row: plain, combat, bow, hover, swim or a kind's own.
int ChooseIdleAnimSlot(int row);
// Repeats an animation operation (0 base, 1 append, 2 layer 1, 3 layer 2, 4 free, 5 end
// layer 1, 6 end layer 2, 7 update) on every animated attachment of the row's body.
void AnimateMonsterAttachments(int row, int slot, int operation, int a, float b, float c);
// Eases out the layer-1 (A) or layer-2 (B) action of the row and its attachments.
void EndMonsterPartAnimA(int row, int broadcast, float seconds);
void EndMonsterPartAnimB(int row, int broadcast, float seconds);
// Hands cue entry `entry` of the model kind's row of the cue table to a control.
void AddAnimSoundCues(ZEMModel* instance, int modelIndex, int control, int entry);
void SetPropAnim(int objectIndex, int code, int broadcast, float speed);
void SetModelPropAnim(ZEMModel* instance, int code, float speed);

// Queries on an instance (0 for null).
int GetBaseAnimSlot(const ZEMModel* instance);
int GetPartAnimSlot(const ZEMModel* instance);
int IsPartAnim2Slot(const ZEMModel* instance, int slot);
int GetTurnAnimDirection(const ZEMModel* instance);
int GetBaseMoveGroup(const ZEMModel* instance);
int GetBaseAnimGroup(const ZEMModel* instance);
