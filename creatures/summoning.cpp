// Least form until spawning lands: the call is noted.
#include "creatures/summoning.h"

#include "shell/service_calls.h"

int SummonGroup(int master, int monster, int most, float* point, int angle, int mode, int lifetime, int charmTime) {
    ServiceCall_Note("SummonGroup(%d, %d, %d, %d, %d, %d, %d)", master, monster, most, angle, mode, lifetime,
                     charmTime);
    return 0;
}
