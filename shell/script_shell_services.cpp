/*
 * Provides the two per-row hand tables, which start out all zero.
 */
#include "shell/script_shell_services.h"


int32_t gPCHandMode[kHandModeRows];
int32_t gPCReadyData[kHandModeRows];
