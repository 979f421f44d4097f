// Helpers of the light tests.
#pragma once

#include "render/light_grid.h"

namespace vxtest {

// Nodes linked in the whole grid (a cycle stops the count at a bound).
inline int LinkedLightNodes() {
    int n = 0;
    for (LightNode* head : gLightGrid)
        for (LightNode* l = head; l && n < 100000; l = l->next) ++n;
    return n;
}

}  // namespace vxtest
