// The friendly creature a helping spell serves. Least form until targeting lands: the call
// is noted and the caster's target stays as it is.
#pragma once

void ChooseHelpTarget(int caster, float range, int ignored, int kind);
