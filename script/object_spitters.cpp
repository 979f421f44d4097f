/*
 * Runs props that launch missiles by themselves, from two fixed tables of entries. The create
 * functions pick the built-in rows of the current spoke, resolve their world tags to props and
 * append entries; the add functions can also be called directly. After that the update functions
 * walk the tables once a frame, skip entries that are inactive or whose switch is clear, and let
 * timers decide when to turn or fire. Entries refer to props by index and look them up again on
 * each update, so a prop that has gone just turns its entry off. Reset must come before a new
 * spoke's entries are added, or they pile up on the old ones.
 */
#include "script/object_spitters.h"

#include <cmath>
#include <cstring>

#include "creatures/creature_anims.h"
#include "net/effect_messages.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/script_object_services.h"
#include "render/model_manager.h"
#include "script/event_effects.h"
#include "script/scene.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/move_controller.h"
#include "shell/random.h"
#include "shell/spoke.h"

ObjectSpitter gObjectSpitters[MAX_OBJECTSPITTERS];
int32_t gObjectSpitterCount = 0;
ObjectSpinSpit gObjectSpinSpits[MAX_OBJECTSPINSPIT];
int32_t gObjectSpinSpitCount = 0;

namespace {

constexpr float kShotDistance = 2048.0f;  // a shot flies toward the point this far along its heading
constexpr float kQuarterTurn = 256.0f;
constexpr float kTurn = 1024.0f;
constexpr float kSlowSpeed = 256.0f;  // spin speed a stopping spin-spitter slows toward, per second
constexpr float kAlignMargin = 1.1f;  // the spin is slow enough to stop below this times the slow speed
constexpr int kMaxSpinSpitBone = 11;  // spin-spitter bones are attach points 1..11
constexpr int kAnimSpinStart = 21;    // prop animation of a spin-spitter that starts spinning
constexpr int kAnimSpinStop = 19;     // and of one that stops
constexpr int kTweakSpinning = 3;     // object tweak that tells the peers a prop spins (1) or not (0)

// A built-in spitter (ended by spoke -1).
struct SpitterRow {
    int spoke, worldTag, switchIndex, kind, sound, spell, base, random;
};
// Holds just the end row, so ObjectSpitters_Create adds nothing from it.
constexpr SpitterRow kSpitterRows[] = {{-1, 0, 0, 0, 0, 0, 0, 0}};

// A built-in spin-spitter (ended by spoke -1).
struct SpinSpitRow {
    int spoke, worldTag, switchIndex, kind, sound, spell, spinBase, spinRandom, restTime;
    float spinSpeed;
    int32_t bones[kSpinSpitBones];
};
constexpr SpinSpitRow kSpinSpitRows[] = {
    {46, 100003, 8, 136, 19, 18, 5000, 5000, 3000, 2048.0f, {7, 8, 9}},
    {46, 100005, 9, 136, 19, 18, 5000, 5000, 3000, 2048.0f, {7, 8, 9}},
    {46, 100008, 10, 136, 19, 18, 5000, 5000, 3000, 2048.0f, {7, 8, 9}},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, {0, 0, 0}},
};

// Returns 0 for an empty or negative range, which would otherwise turn into a huge unsigned one.
// Ranges above 65536 count as 65536, which caps the random part of an interval at about 65
// seconds.
int RandomBelow(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(Rand_Below(static_cast<uint32_t>(n > 65536 ? 65536 : n)));
}

GOBJ* ObjectAt(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

// The world object index of a world tag that names an existing prop, else -1.
int PropIndexOfTag(int worldTag) {
    const int32_t tag = WorldTag_Lookup(worldTag);
    if (!ObjTag_IsProp(tag)) return -1;
    const int index = ObjTag_ToWorldIndex(tag);
    return ObjectAt(index) ? index : -1;
}

// A spitter tied to switch 0 always runs; another only while its switch of the current spoke is set.
bool SwitchAllows(int switchIndex) {
    if (switchIndex == 0) return true;
    // A switch or spoke number outside the table counts as a clear switch, so the table is never
    // read out of bounds.
    if (switchIndex < 0 || switchIndex >= kSpokeSwitches || gSpokeNumber < 0 || gSpokeNumber >= kSceneSpokes)
        return false;
    return gSwitchState[gSpokeNumber][switchIndex] != 0;
}

// The world position of a named bone of the object's model. A model without the bone is
// reported and the shot comes from the object's centre.
void BonePoint(const GOBJ* obj, const char* bone, float* out) {
    if (obj->model && GetZEMModelBonePositionByName(obj->model, bone, out, nullptr)) return;
    DebugLog("ZORN4: SPITTER OBJECT %d HAS NO BONE %s", obj->tag & 0xFFFF, bone);
    std::memcpy(out, obj->centre, sizeof obj->centre);
}

// Turns the object's heading by `amount`, places it and streams it to the peers.
void TurnObject(GOBJ* obj, float amount) {
    // Wraps the heading into one turn: 1000 plus 100 gives 76. fmod keeps the sign of its first
    // operand, so -10 stays -10 and needs the added turn to become 1014.
    float heading = std::fmod(obj->angles[1] + amount, kTurn);
    if (heading < 0) heading += kTurn;
    obj->angles[1] = heading;
    GOBJ_SetMatrixFromAngles(obj);
    PlaceObjectModel(obj);
    NetMsg_ADDOBJSTREAM(obj);
}

// Appends a cleared, active entry with the fields both kinds share; a full table is fatal.
template <class Entry, size_t N>
Entry& NewEntry(Entry (&table)[N], int32_t& count, const char* fullText, int object, int kind, int sound, int spell,
                int switchIndex) {
    // The write below relies on FatalError not returning.
    if (count >= static_cast<int32_t>(N)) FatalError(fullText);
    Entry& e = table[count++];
    // Reset sets just the count to 0, so the slot can still hold an entry of an earlier scene;
    // clearing it also zeroes the timer and speed.
    e = Entry{};
    e.object = object;
    e.kind = kind;
    e.sound = sound;
    e.spell = spell;
    e.switchIndex = static_cast<int16_t>(switchIndex);
    e.flags = SPITTER_ACTIVE;
    return e;
}

void Launch(int kind, int sound, int spell, const float* from, float heading) {
    float to[3];
    PointAtHeading(from, to, heading, kShotDistance, 0.0f);
    LaunchEventMissile(kind, sound, spell, from, -1, to, 1);
}

// Counts down to the next shot. With 10 ms left in a 16 ms frame it fires now and draws a full new
// interval; the 6 ms overshoot is not carried over. If the prop is gone the active flag is
// cleared, and nothing here sets it again for that entry.
void ObjectSpitter_Update(ObjectSpitter& s) {
    if (!ObjectAt(s.object)) {
        s.flags &= ~SPITTER_ACTIVE;
        return;
    }
    if (s.timer > gFrameMs) {
        s.timer -= gFrameMs;
        return;
    }
    s.timer = s.baseInterval + RandomBelow(s.randomInterval);
    // Uses the start and target points stored when the spitter was added, so moving the prop later
    // does not move its shots.
    LaunchEventMissile(s.kind, s.sound, s.spell, s.emit, -1, s.target, 1);
}

// Fires the three bone shots of a spin-spitter that stopped at `heading`.
void SpinSpitFire(const ObjectSpinSpit& s, const GOBJ* obj) {
    const float heading = obj->angles[1];
    for (int k = 0; k < kSpinSpitBones; ++k) {
        if (s.bones[k] == 0) continue;
        float from[3];
        BonePoint(obj, gAttachPointNames[s.bones[k]], from);
        // The direction depends on the slot, not on the number of shots fired: a prop stopped at
        // 256 shoots toward 512, 768 and 1024. An empty slot therefore leaves the directions of
        // the others unchanged.
        Launch(s.kind, s.sound, s.spell, from, heading + (k + 1) * kQuarterTurn);
    }
}

// Cycles through spinning while the timer runs, slowing down and aligning once it has run out,
// then firing and resting. RESTING tells which of the two timed phases the timer belongs to;
// ALIGNING is set during the slow turn toward a stop. The prop is streamed on each turning frame
// but not while it rests.
void ObjectSpinSpit_Update(ObjectSpinSpit& s) {
    GOBJ* obj = ObjectAt(s.object);
    if (!obj) {
        s.flags &= ~SPITTER_ACTIVE;
        return;
    }
    if (s.timer > gFrameMs) {
        s.timer -= gFrameMs;
        if (s.flags & SPINSPIT_RESTING) return;
        // angularSpeed is a turn per frame, so the speed per second is scaled by the frame time:
        // 2048 at 0.016 s aims at about 32.8 units a frame.
        s.angularSpeed = ApproachValue(s.angularSpeed, s.spinSpeed * gFrameSec, 1.0f);
        TurnObject(obj, s.angularSpeed);
        return;
    }
    // Stays 0 through the slowing phase, so the following frames come straight here until the rest
    // begins.
    s.timer = 0;
    if (s.flags & SPINSPIT_RESTING) {
        // The rest is over: a new spin time is drawn and the peers are told, but the prop starts
        // turning on the next frame.
        s.flags &= ~SPINSPIT_RESTING;
        s.timer = s.spinBase + RandomBelow(s.spinRandom);
        SetPropAnim(s.object, kAnimSpinStart, 1, 1.0f);
        NetMsg_OBJTWID(s.object, kTweakSpinning, 1, 0);
        return;
    }
    const float slow = kSlowSpeed * gFrameSec;
    s.angularSpeed = ApproachValue(s.angularSpeed, slow, 1.0f);
    TurnObject(obj, s.angularSpeed);
    float tolerance = slow;
    // Alignment begins once the speed is at most 1.1 times the slow one. At 0.016 s a frame, slow
    // is about 4.1 units and the limit about 4.5. That first frame gets the wider tolerance to
    // match its possibly higher speed; later frames use the slow step itself.
    if (!(s.flags & SPINSPIT_ALIGNING)) {
        if (s.angularSpeed > kAlignMargin * slow) return;
        s.flags |= SPINSPIT_ALIGNING;
        tolerance = kAlignMargin * slow;
    }
    // Distance to the next quarter turn, from the whole part of the heading. Heading 510.7 gives
    // 510 % 256 = 254 and d = 2, which is within a tolerance of 4.1, so the prop stops there. The
    // heading is not snapped to 512. Just past a quarter, at 513, d is 255 and the turn goes on.
    const float d = kQuarterTurn - static_cast<float>(static_cast<int>(obj->angles[1]) % 256);
    if (d > tolerance) return;
    SetPropAnim(s.object, kAnimSpinStop, 1, 1.0f);
    // Aligning ends as resting begins, so the next cycle again has to slow down before it may
    // stop.
    s.flags = static_cast<int16_t>((s.flags & ~SPINSPIT_ALIGNING) | SPINSPIT_RESTING);
    s.timer = s.restTime;
    NetMsg_OBJTWID(s.object, kTweakSpinning, 0, 0);
    SpinSpitFire(s, obj);
}

}  // namespace

void ObjectSpitter_Add(int objectIndex, int kind, int sound, int spell, int switchIndex, int baseInterval,
                       int randomInterval, float heading) {
    GOBJ* obj = ObjectAt(objectIndex);
    if (!obj) return;
    ObjectSpitter& s = NewEntry(gObjectSpitters, gObjectSpitterCount, "MAX_OBJECTSPITTERS EXCEEDED!", objectIndex, kind,
                                sound, spell, switchIndex);
    s.baseInterval = baseInterval;
    s.randomInterval = randomInterval;
    s.heading = heading;
    s.timer = RandomBelow(randomInterval);
    // The model is placed at the prop's own position and angles before the bone is read, since the
    // point found is kept for all later shots.
    if (obj->model) SetZEMModelPlacement(obj->model, obj->base, obj->angles);
    BonePoint(obj, "EmitBase", s.emit);
    PointAtHeading(s.emit, s.target, heading, kShotDistance, 0.0f);
}

void ObjectSpitter_AddByTag(int worldTag, int switchIndex, int kind, int sound, int spell, int baseInterval,
                            int randomInterval) {
    const int index = PropIndexOfTag(worldTag);
    if (index < 0) return;
    // PropIndexOfTag has checked that the object exists, so it can be read here without another
    // test.
    ObjectSpitter_Add(index, kind, sound, spell, switchIndex, baseInterval, randomInterval, gTerrObj[index]->angles[1]);
}

void ObjectSpinSpit_Add(int objectIndex, int kind, int sound, int spell, int switchIndex, int spinBase, int spinRandom,
                        int restTime, float spinSpeed, const int32_t* bones) {
    GOBJ* obj = ObjectAt(objectIndex);
    if (!obj) return;
    ObjectSpinSpit& s = NewEntry(gObjectSpinSpits, gObjectSpinSpitCount, "MAX_OBJECTSPINSPIT EXCEEDED!", objectIndex,
                                 kind, sound, spell, switchIndex);
    s.spinBase = spinBase;
    s.spinRandom = spinRandom;
    s.restTime = restTime;
    s.spinSpeed = spinSpeed;
    // Numbers outside 1 to 11 become 0, which SpinSpitFire skips; this also bounds its index into
    // gAttachPointNames. Bones 7, 12, 0 are stored as 7, 0, 0.
    for (int k = 0; k < kSpinSpitBones; ++k) s.bones[k] = bones[k] >= 1 && bones[k] <= kMaxSpinSpitBone ? bones[k] : 0;
    // The entry starts in the spinning phase, as RESTING is not set. This first spin lasts the
    // random part alone, without spinBase, so props added together need not stop together.
    s.timer = RandomBelow(spinRandom);
    obj->flags |= GOBJF_CONTAINER | GOBJF_MARKED;
}

void ObjectSpinSpit_AddByTag(int worldTag, int switchIndex, int kind, int sound, int spell, int spinBase,
                             int spinRandom, int restTime, float spinSpeed, const int32_t* bones) {
    const int index = PropIndexOfTag(worldTag);
    if (index < 0) return;
    ObjectSpinSpit_Add(index, kind, sound, spell, switchIndex, spinBase, spinRandom, restTime, spinSpeed, bones);
}

void ObjectSpitters_Create() {
    if (!Net_HasWorldAuthority()) return;
    for (const SpitterRow* r = kSpitterRows; r->spoke != -1; ++r)
        if (r->spoke == gSpokeNumber)
            ObjectSpitter_AddByTag(r->worldTag, r->switchIndex, r->kind, r->sound, r->spell, r->base, r->random);
}

void ObjectSpinSpits_Create() {
    if (!Net_HasWorldAuthority()) return;
    // For spoke 46 this adds three props with equal timings, tied to switches 8, 9 and 10, so each
    // can be started separately.
    for (const SpinSpitRow* r = kSpinSpitRows; r->spoke != -1; ++r)
        if (r->spoke == gSpokeNumber)
            ObjectSpinSpit_AddByTag(r->worldTag, r->switchIndex, r->kind, r->sound, r->spell, r->spinBase,
                                    r->spinRandom, r->restTime, r->spinSpeed, r->bones);
}

void ObjectSpitters_Update() {
    for (int i = 0; i < gObjectSpitterCount; ++i) {
        ObjectSpitter& s = gObjectSpitters[i];
        // A clear switch freezes the entry: its timer is not counted down and resumes where it
        // stood once the switch is set.
        if ((s.flags & SPITTER_ACTIVE) && SwitchAllows(s.switchIndex)) ObjectSpitter_Update(s);
    }
}

void ObjectSpinSpits_Update() {
    for (int i = 0; i < gObjectSpinSpitCount; ++i) {
        ObjectSpinSpit& s = gObjectSpinSpits[i];
        if ((s.flags & SPITTER_ACTIVE) && SwitchAllows(s.switchIndex)) ObjectSpinSpit_Update(s);
    }
}

// Entries stay in memory but are out of reach of the update loop; NewEntry clears a slot when it
// is used again.
void ObjectSpitters_Reset() { gObjectSpitterCount = 0; }
void ObjectSpinSpits_Reset() { gObjectSpinSpitCount = 0; }
