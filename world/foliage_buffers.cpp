// Least form of the foliage buffers: notes the calls until the leaf cards are drawn.
#include "world/foliage_buffers.h"

#include "shell/service_calls.h"

void Foliage_CreateBuffers() { ServiceCall_Note("Foliage_CreateBuffers()"); }
void Foliage_ReleaseBuffers() { ServiceCall_Note("Foliage_ReleaseBuffers()"); }
void DrawTreeLeaves(ZEMModel* instance, int part, void* foliage) {
    ServiceCall_Note("DrawTreeLeaves(%d)", part);
    (void)instance;
    (void)foliage;
}
void DrawSpriteGroup(CardView* view, GOBJ* group) {
    (void)view;
    (void)group;
    ServiceCall_Note("DrawSpriteGroup()");
}
