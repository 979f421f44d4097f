// Least form until targeting lands: the call is noted.
#include "creatures/help_target.h"

#include "shell/service_calls.h"

void ChooseHelpTarget(int caster, float range, int ignored, int kind) {
    ServiceCall_Note("ChooseHelpTarget(%d, %g, %d, %d)", caster, static_cast<double>(range), ignored, kind);
}
