// The player's mouse and soft-lock targets, picked against the frame's geometry.
#pragma once

struct CardView;

void Player_UpdateTargets(CardView* view, int row);
