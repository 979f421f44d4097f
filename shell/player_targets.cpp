// Least form until the player's targeting is built: the call is noted.
#include "shell/player_targets.h"

#include "shell/service_calls.h"

void Player_UpdateTargets(CardView* view, int row) { ServiceCall_Note("Player_UpdateTargets(%d)", row); }
