// The timed game-event queue: blows, throws, launches, spell effects, bashes and thefts
// resolve when they fall due.
#include "creatures/combat_events.h"

#include <bit>

#include "creatures/creature_actions.h"
#include "creatures/fight.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "creatures/spell_cast.h"
#include "creatures/spell_effects.h"
#include "net/effect_messages.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_attach.h"
#include "shell/frame_clock.h"
#include "shell/status_message.h"

// Holds a fixed array of delayed combat actions and carries each one out once its time has run
// down. Callers append entries, and the per-tick pass counts delays down, copies a due entry,
// dispatches it by type and then drops it. Entries stay packed in the order they were added, so a
// removal shifts the later ones down. Handlers may add or remove entries while the pass is
// running, which is why the pass and the removal code share a walk index and a flag.
ZEMEvent gZEMEvents[ZEMEVENT_QUEUESIZE];
int32_t gZEMEventCount;

namespace {

// The event being fired, so that a handler's removals keep the walk consistent.
int s_walkIndex = -1;
// Tells the pass that a handler already took the fired event out, so that it does not remove
// whatever event moved into that place.
bool s_firedRemoved = false;

bool RowInUse(int row) { return row >= 0 && row < MAX_MONSTER && Monster[row].inUse; }

// Closes the gap and corrects a running pass. With A, B, C queued and B firing at index 1,
// removing A moves B to 0 and the walk index follows; removing B itself sets the flag, and index 1
// then already holds C.
void RemoveAt(int i) {
    for (int k = i + 1; k < gZEMEventCount; ++k) gZEMEvents[k - 1] = gZEMEvents[k];
    --gZEMEventCount;
    if (s_walkIndex >= 0) {
        if (i < s_walkIndex)
            --s_walkIndex;
        else if (i == s_walkIndex)
            s_firedRemoved = true;
    }
}

// The index stays put after a removal because the next event has just moved into it; advancing
// would skip that event.
template <typename Match>
void RemoveWhere(Match match) {
    for (int i = 0; i < gZEMEventCount;) {
        if (match(gZEMEvents[i]))
            RemoveAt(i);
        else
            ++i;
    }
}

float ChestHeight(int row) { return Monster[row].position[1] + 0.75f * Monster[row].height; }

// The sound id travels in the target field. Parameter 4 plays it at a fixed point, the source's
// chest as it stands when the event fires, with no row attached; other values pass the source row
// and a zero offset.
void PlaySound(const ZEMEvent& e) {
    if (!RowInUse(e.source)) return;
    if (e.parameter != 4) {
        const float zero[3] = {0, 0, 0};
        NetMsg_SFX(e.target, e.parameter, e.source, zero);
        return;
    }
    const float* p = Monster[e.source].position;
    const float at[3] = {p[0], ChestHeight(e.source), p[2]};
    NetMsg_SFX(e.target, 4, -1, at);
}

// The effect number sits in the upper 16 bits of the parameter. The aim lies 16 units straight
// above the start.
void FeetVisual(const ZEMEvent& e) {
    if (!RowInUse(e.source)) return;
    const float* p = Monster[e.source].position;
    const float aim[3] = {p[0], p[1] + 16.0f, p[2]};
    NetMsg_EFX(e.parameter >> 16, p, nullptr, aim, 0, 0, -1, 0, -1);
}

void Fire(const ZEMEvent& e) {
    switch (e.type) {
        case ZEMEV_MELEEHIT:
            ResolveMeleeHit(e.source, e.target, e.parameter, e.word6, e.word7);
            break;
        case ZEMEV_MONSTERLAUNCH:
        case ZEMEV_PCLAUNCH:
            // Word 5 is read here as the raw bits of a float, while a throw converts the same word
            // from an integer, so whoever queues an event must store it in the form its type
            // expects.
            LaunchCastVisual(e.type, e.source, e.target, e.parameter, std::bit_cast<float>(e.word5), e.word6);
            break;
        case ZEMEV_BASH:
            ResolveObjectBash(e.source, e.target);
            break;
        case ZEMEV_THROW:
            LaunchThrownWeapon(e.source, e.target, e.parameter, static_cast<float>(e.word5), e.word6);
            break;
        case ZEMEV_STEALGOLD:
            StealGold(e.source, e.target);
            break;
        case ZEMEV_SPELLEFFECT:
            if (RowInUse(e.source) && RowInUse(e.target))
                ApplySpellEffect(e.parameter & 0xFFFF, OBJTAG_MONSTER + e.source, OBJTAG_MONSTER + e.target,
                                 Monster[e.source].position);
            break;
        case ZEMEV_FEETVISUAL:
            FeetVisual(e);
            break;
        case ZEMEV_TRAILSTART:
            if (RowInUse(e.source)) NetMsg_SWTRAILSTART(e.source, e.target, e.parameter >> 16, e.parameter & 0xFFFF);
            break;
        case ZEMEV_TRAILEND:
            // Trail and emitter ends skip the row check, so they go out even when the row has
            // since been freed.
            NetMsg_SWTRAILEND(e.source, e.target);
            break;
        case ZEMEV_EMITTEREND:
            NetMsg_BONEEMITEND(e.source, e.word6);
            break;
        case ZEMEV_SOUND:
            PlaySound(e);
            break;
        case ZEMEV_ATTACH:
            if (RowInUse(e.source)) {
                DetachItem(e.source, e.word6, 1);  // the new item replaces any under that code
                ZEMAttachItem(e.source, e.parameter, e.word6);
                NetMsg_NEWATTACH(e.source, e.parameter, e.word6);
            }
            break;
        default:
            break;  // unknown types are removed without effect
    }
}

// Such events wait on the caster's hold time in place of their own delay. The range test on the
// source must pass before the queue pass may index the creature table with it.
bool Holds(const ZEMEvent& e) {
    return (e.type == ZEMEV_PCLAUNCH || e.type == ZEMEV_SPELLEFFECT || e.type == ZEMEV_SOUND) && e.word7 > 0 &&
           e.source >= 0 && e.source < MAX_MONSTER;
}

}  // namespace

void ZEMEvent_AddEvent(int source, int target, int type, int parameter, float seconds, int word5, int word6,
                       int word7) {
    if (gZEMEventCount >= ZEMEVENT_QUEUESIZE) {
        ShowStatusMessage("ZEMEvent_AddEvent: ZEMEVENT_QUEUESIZE EXCEEDED!");
        return;
    }
    // The fraction of a millisecond is cut off: 0.25 seconds is stored as 250.
    gZEMEvents[gZEMEventCount++] = {source, target, type, parameter, static_cast<int32_t>(seconds * 1000.0f),
                                    word5,  word6,  word7};
}

// Ends are kept so that a trail or emitter already started still gets its closing message.
void ZEMEvent_RemoveMonsterEvents(int row) {
    RemoveWhere(
        [row](const ZEMEvent& e) { return e.source == row && e.type != ZEMEV_TRAILEND && e.type != ZEMEV_EMITTEREND; });
}

void ZEMEvent_RemoveEvents(int row, int type, int key) {
    RemoveWhere([=](const ZEMEvent& e) { return e.source == row && e.type == type && (key == -1 || e.word6 == key); });
}

void ZEMEvent_ClearQueue() { gZEMEventCount = 0; }

// A delay of 250 with 100 ms frames becomes 150, then 50, and fires on the third tick. The count
// is read again on each step, so an event added by a handler is reached in the same pass.
void ZEMEvent_ProcessQueue() {
    for (int i = 0; i < gZEMEventCount;) {
        ZEMEvent& e = gZEMEvents[i];
        if (Holds(e)) {
            const int32_t left = Monster[e.source].castHoldLeft;
            if (left > 0) {
                ++i;
                continue;
            }
            // A negative hold time drops the event unfired; exactly zero lets it fire now.
            if (left < 0) {
                RemoveAt(i);
                continue;
            }
            e.delay = 0;
        } else if (e.delay > gFrameMs) {
            e.delay -= gFrameMs;
            ++i;
            continue;
        }
        // The handler gets a copy because removals it makes can shift the array under the
        // reference.
        const ZEMEvent fired = e;
        s_walkIndex = i;
        s_firedRemoved = false;
        Fire(fired);
        // Removals during the handler may have lowered the index, so it is read back before the
        // event is dropped.
        i = s_walkIndex;
        s_walkIndex = -1;
        if (!s_firedRemoved) RemoveAt(i);
    }
}
