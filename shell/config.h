// The configuration record "config.dat": 25 little-endian int32 settings, stored whole.
#pragma once

#include <cstdint>

constexpr int kConfigFields = 25;
constexpr int kConfigBytes = kConfigFields * 4;

enum ConfigField : int {
    CFG_DIFFICULTY = 0,
    CFG_ENCOUNTERS = 1,
    CFG_TARGET_MARKER = 2,
    CFG_UNUSED_3 = 3,
    CFG_MOUSE_SENS_X = 4,
    CFG_MOUSE_SENS_Y = 5,
    CFG_INVERT_X = 6,
    CFG_INVERT_Y = 7,
    CFG_CONTROL_WORD = 8,
    CFG_CAMERA_FOLLOW = 9,
    CFG_WIDTH = 10,
    CFG_HEIGHT = 11,
    CFG_REFRESH = 12,
    CFG_COMBAT_MODE = 13,
    CFG_BLOCKING = 14,
    CFG_BRIGHTNESS = 15,
    CFG_SHADOWS = 16,
    CFG_UNUSED_17 = 17,
    CFG_SLIDER_6 = 18,
    CFG_SLIDER_10 = 19,
    CFG_VOLUME_MASTER = 20,
    CFG_VOLUME_MUSIC = 21,
    CFG_VOLUME_KINDS_7_8 = 22,
    CFG_VOLUME_EFFECTS = 23,
    CFG_VOLUME_AMBIENT = 24,
};

struct ConfigRecord {
    int32_t v[kConfigFields];
};

extern ConfigRecord gConfig;        // the settings in use
extern ConfigRecord gConfigBackup;  // the settings as last applied

extern int32_t gDesktopWidth;
extern int32_t gDesktopHeight;

// Values the settings turn into (read by the systems they steer).
extern float gCreatureStrength;      // monster difficulty factor (encounters)
extern float gMonsterSetupStrength;  // monster difficulty factor (monster set-up)
extern int32_t gEncounterDistanceOffset;
extern int32_t gEncounterTimeOffset[3];
extern int32_t gTargetMarkerOn;
extern float gMouseSensitivityX;
extern float gMouseSensitivityY;
extern int32_t gMouseInvertX;
extern int32_t gMouseInvertY;
extern int32_t gControlWord;
extern int32_t gCameraFollow;
extern float gShadowSwitch;
extern float gVolumeMaster;
extern float gVolumeMusic;
extern float gVolumeKinds78;
extern float gVolumeEffects;
extern float gVolumeAmbient;
extern int32_t gAmbientSoundsOn;

void Config_SetDefaults(ConfigRecord* record);
// The record's 100 stored bytes, and back. A short byte string leaves the later fields as
// they were.
void Config_ToBytes(const ConfigRecord& record, uint8_t out[kConfigBytes]);
void Config_FromBytes(ConfigRecord* record, const uint8_t* bytes, int count);

// Early read for the display mode. 1 on success, 0 when no 3D device can be used.
int ConfigGamma_Load();
// Game-data start-up read: fills the options, applies everything and writes both files.
void LoadCONFIG();
// The options widgets back into the record, applied (the game rules only in single player
// or on the host), remembered as the backup and saved with "default.kbd".
void Config_ApplyOptions();
// The volume step: fields 20..24 to the sound classes and the ambient switch.
void Config_ApplyVolumes();
// The brightness step: the gamma of field 15 goes to the card when it differs from the backup.
void Config_ApplyBrightness();
// Writes "config.dat" and "default.kbd"; a file that cannot be written is skipped.
void SaveCONFIG();
void SaveCONFIG_VideoMode(int32_t width, int32_t height, int32_t refresh);
void Options_BackupConfig();
void Options_ResetDefaults();
// Brightness setting (0..100) to the gamma value (25 gives 1.0).
float Config_GammaFor(int32_t brightness);
