// The friendly creature a helping spell serves: the most hurt (kind 2, heal), the least
// protected (kind 4) or any fallen (kind 5, revive) on the caster's side within `range`,
// those in front and seen first. Sets the caster's target (engaged 0); `ignored` is unused.
#pragma once

void ChooseHelpTarget(int caster, float range, int ignored, int kind);
