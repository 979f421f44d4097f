// The foliage vertex and index buffers of the tree leaf cards.
#pragma once

void Foliage_CreateBuffers();
void Foliage_ReleaseBuffers();

struct ZEMModel;
// Draws the leaf cards of a tree model's part at its leaf bones, from the part's pose.
void DrawTreeLeaves(ZEMModel* instance, int part, void* foliage);

struct CardView;
struct GOBJ;
// Draws a sprite group object (its billboards) of the post-draw list.
void DrawSpriteGroup(CardView* view, GOBJ* group);
