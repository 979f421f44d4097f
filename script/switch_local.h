// Internal to the scene rules: the checked look-ups the trigger checks and the switch
// operations share.
#pragma once

#include <cstdint>

struct SwitchRec;

// Logs one line for a record that names a bad index, the first time each (what, record)
// pair is seen since the scene was loaded; later frames skip it quietly.
void SceneRules_ReportBad(const char* what, int record, int value);
// Writes S[number] of the current spoke; a bad number is reported for `what` `record`.
void SceneRules_SetSwitch(const char* what, int record, int number, uint8_t value);
// The trigger record `index` names, or null (reported for `what` `record`).
struct TriggerRec* SceneRules_Trigger(const char* what, int record, int index);
// True while the record blocks a run of event code found are still the ones loaded (a run
// may leave the spoke and free them).
struct SceneBlocks {
    const void* triggers;
    const void* areas;
    const void* specials;
    const void* switches;
};
SceneBlocks SceneRules_Blocks();
bool SceneRules_Same(const SceneBlocks& blocks);

// The world object index of a kind-0 switch's prop or item, -1 when it has none.
int Switch_Object(const SwitchRec& s);
