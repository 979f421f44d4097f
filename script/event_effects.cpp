#include "script/event_effects.h"

#include "shell/service_calls.h"

int32_t gEventMissileSourceTag;

void EventPool_Apply(int kind, int row, float radius, const float* c) {
    ServiceCall_Note("EventPool_Apply(%d, %d, %g, %g, %g, %g)", kind, row, radius, c[0], c[1], c[2]);
}

void EventHazard_Apply(int kind, int row, float radius, const float* c) {
    ServiceCall_Note("EventHazard_Apply(%d, %d, %g, %g, %g, %g)", kind, row, radius, c[0], c[1], c[2]);
}

void Event_XlateToBSP(int row, int piece, int navA, int navB) {
    ServiceCall_Note("Event_XlateToBSP(%d, %d, %d, %d)", row, piece, navA, navB);
}

void Creature_Teleport(int row, int piece, float* p, int dropFlag) {
    ServiceCall_Note("Creature_Teleport(%d, %d, %g, %g, %g, %d)", row, piece, p[0], p[1], p[2], dropFlag);
}

void Party_Teleport(const float* p) { ServiceCall_Note("Party_Teleport(%g, %g, %g)", p[0], p[1], p[2]); }

void Creature_FacePoint(int row, const float* p) {
    ServiceCall_Note("Creature_FacePoint(%d, %g, %g, %g)", row, p[0], p[1], p[2]);
}

void Creature_PushFromAxis(int row, const float* lo, const float* hi, float speed, int axis) {
    ServiceCall_Note("Creature_PushFromAxis(%d, %g, %g, %g, %g, %g, %g, %g, %d)", row, lo[0], lo[1], lo[2], hi[0],
                     hi[1], hi[2], speed, axis);
}

void LaunchEventMissile(int kind, int sound, int spell, const float* a, int target, const float* b, int flag) {
    ServiceCall_Note("LaunchEventMissile(%d, %d, %d, %g, %g, %g, %d, %g, %g, %g, %d, src %d)", kind, sound, spell,
                     a[0], a[1], a[2], target, b[0], b[1], b[2], flag, gEventMissileSourceTag);
}

void EventPools_Reset() {}
