// Least form (see party_teleport.h); the scene work's party teleport replaces it.
#include "script/party_teleport.h"

PendingPartyTeleport gPendingPartyTeleport;
