// The fight requests the player's input made for party row 0 (in single player they are
// stored at once): 1 when the stored request is of `kind` at `target` (-2: any target),
// else 0. The requests are cleared, so the next call sees only new ones.
#pragma once

#include "net/pc_action_request.h"

inline int FightRequests(int kind, int target) {
    const PCActionRequest r = gPCActionRequests[0];
    PCRequest_ClearAll();
    return r.kind == kind && (target == -2 || r.target == target) ? 1 : 0;
}
