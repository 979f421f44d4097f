// Creature actions besides the weapon swing and item use: bashing a prop, picking up, giving
// and stealing items, fleeing, mounting and dismounting, firing a staff or a bow; the one-roll
// combat tricks (charm, death strike, knock-out); the swing trail; and the action-time rules
// the fight shares. Single player or host only. Each action silently does nothing when its
// gates fail; most set the actor's action state and timer and queue timed events.
#pragma once

#include <cstdint>

// Starts `row`'s bash of a breakable prop (low 16 bits of `object`: its world object index).
void BashObject(int row, int32_t object);
// The bash event: rolls the prop's treasure table and opens it.
void ResolveObjectBash(int row, int32_t object);
// Player row `row` takes the item lying in world object `object`.
void PickUpItemObject(int row, int object);
// Hands the item of the giver's action slot to `receiver` (a hero, or an NPC that buys it).
void GiveItemToMonster(int giver, int receiver, int slot);
// Starts a theft; the theft event (StealGold) rolls it.
void StealFromMonster(int thief, int target);
// The theft event: trains a hero thief, lets a monster thief take a hero's gold and maybe flee.
void StealGold(int thief, int target);
// `row` flees from `from` for `time` ms.
void StartFleeing(int row, int from, int time);

// Places `rider` beside `mount` in the first free direction of `mask` (bit d: direction d),
// `distance` out, dropped to the floor by `drop`. 0 when placed, -1 when every direction was
// blocked (the rider stays).
int FindDismountSpot(int mount, int rider, int mask, float distance, float drop);
// Seats `rider` on `mount` (flag and heights), unless the mount carries unseated riders.
void AttachRider(int rider, int mount);
// Takes `rider` off `mount`; `force` 1 ignores a busy record and a missing dismount spot.
void DismountMonster(int rider, int mount, int force);
// Mounts `rider` on the mount row in the low 16 bits of `mountTag`, or dismounts it when it
// already rides that mount.
void ToggleMount(int rider, int32_t mountTag);

// `target` sides with `caster` for `duration` ms on a won roll (never a party row).
void CharmMonster(int target, int caster, int duration);
// Kills a weakened target on a won roll.
void TryDeathStrike(int target, int attacker);
// Knocks the target down for an hour on a won roll.
void TryKnockOut(int target, int attacker);

// Queues the start and end of a hero's weapon trail on attachment `key`; `burning` -1 for a
// weapon that does not burn.
void ScheduleSwingTrail(int row, int key, int burning, float start, float end);
// 1 when the weapon of set 0 can fire (needs no charges or has one), else 0.
int HasWeaponCharge(int row);
// Bows and thrown weapons never lack ammunition: always 1.
int HasAmmunition(int row, int kind);
// `time` ms shortened by the row's traits and conditions; kind 0 melee, 1 missile.
int ApplyActionTimeTraits(int row, int time, int kind);
// A hero's action time: speed value plus bonus total 4, shortened by ApplyActionTimeTraits.
int GetPCActionTime(int row, int kind);
// Fires the staff of weapon set `set`; `kind` picks the spell, visual and volley.
void FireStaff(int row, int set, int kind);
// Shoots the bow of weapon set `set`: nock, draw and release as timed events.
void ShootBow(int row, int set);
