/*
 * Reads the stored settings into gConfig, turns its fields into globals for other systems, and
 * writes the record back. ConfigGamma_Load is the early pass that also sets the screen size;
 * LoadCONFIG reads the file again, fills the options widgets and applies everything.
 * Config_ApplyOptions is the common path: widgets to record, record to globals, record to backup,
 * then to disk. Since it starts from the widgets, a setting shown there has to reach its widget
 * before that call or the old value comes back.
 */
#include "shell/config.h"

#include <cstdio>
#include <cstring>

#include "net/net_state.h"
#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/screen.h"
#include "shell/bindings.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/options_page.h"
#include "shell/player_input.h"

int32_t gDesktopWidth = 0;
int32_t gDesktopHeight = 0;

float gCreatureStrength = 1.0f;
float gMonsterSetupStrength = 1.0f;
int32_t gEncounterDistanceOffset = 0;
int32_t gEncounterTimeOffset[3] = {0, 0, 0};
int32_t gTargetMarkerOn = 1;
float gMouseSensitivityX = 1.0f;
float gMouseSensitivityY = 1.0f;
int32_t gMouseInvertX = 0;
int32_t gMouseInvertY = 0;
int32_t gControlWord = 0;
int32_t gCameraFollow = 50;
float gShadowSwitch = 1.0f;
float gVolumeMaster = 1.0f;
float gVolumeMusic = 0.5f;
float gVolumeKinds78 = 1.0f;
float gVolumeEffects = 1.0f;
float gVolumeAmbient = 1.0f;
int32_t gAmbientSoundsOn = 1;

namespace {

constexpr const char* kConfigFile = "config.dat";
// Positional, in ConfigField order: the 25 at index 15 is the brightness, which Config_GammaFor
// turns into 1.0. Inserting a field shifts the values after it and the stored layout as well.
constexpr ConfigRecord kDefaults = {{
    1, 1, 1, 0, 50, 50, 0, 0, 0, 50, 1280, 1024, 60, 0, 1, 25, 1, 0, 50, 100, 100, 50, 100, 100, 100,
}};
constexpr int kWindowedWidth = 1280;
constexpr int kWindowedHeight = 1024;

// Reads "config.dat" over the record; false when the file cannot be opened.
bool ReadConfigFile(ConfigRecord* record) {
    FILE* f = plat::OpenFile(kConfigFile, "rb");
    if (!f) return false;
    uint8_t bytes[kConfigBytes];
    size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    Config_FromBytes(record, bytes, static_cast<int>(n));
    return true;
}

void WriteConfigFile(const ConfigRecord& record) {
    uint8_t bytes[kConfigBytes];
    Config_ToBytes(record, bytes);
    FILE* f = plat::OpenFile(kConfigFile, "wb");
    if (!f) return;
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
}

// Only a file that cannot be opened leads to the desktop size; a short file counts as read and
// leaves the fields it does not reach as they were.
void ReadOrDefaultWithDesktop() {
    if (!ReadConfigFile(&gConfig)) {
        Config_SetDefaults(&gConfig);
        gConfig.v[CFG_WIDTH] = gDesktopWidth;
        gConfig.v[CFG_HEIGHT] = gDesktopHeight;
        DebugLog("VX5150: CONFIG.DAT NOT FOUND - USING DESKTOP RESOLUTION: %dx%d", gDesktopWidth, gDesktopHeight);
    }
}

// A setting of 50 gives 1.0. The clamps keep the factor within 0.1 to 2.0, so settings below 5 act
// as 5 and settings above 100 as 100.
float Sensitivity(int32_t value) {
    float s = static_cast<float>(value) * 0.02f;
    if (s < 0.1f) s = 0.1f;
    if (s > 2.0f) s = 2.0f;
    return s;
}

// For difficulty and encounters, a value other than 0 or 2 takes the middle case, so a damaged
// field gives strength 1.0 and no offsets.
void ApplyGameRules() {
    int32_t difficulty = gConfig.v[CFG_DIFFICULTY];
    float strength = difficulty == 0 ? 0.65f : difficulty == 2 ? 1.75f : 1.0f;
    gCreatureStrength = strength;
    gMonsterSetupStrength = strength;

    switch (gConfig.v[CFG_ENCOUNTERS]) {
    case 0:
        gEncounterDistanceOffset = 5120;
        gEncounterTimeOffset[0] = 120000;
        gEncounterTimeOffset[1] = 5000;
        gEncounterTimeOffset[2] = 120000;
        break;
    case 2:
        gEncounterDistanceOffset = -3072;
        gEncounterTimeOffset[0] = -60000;
        gEncounterTimeOffset[1] = -2000;
        gEncounterTimeOffset[2] = -60000;
        break;
    default:
        gEncounterDistanceOffset = 0;
        gEncounterTimeOffset[0] = gEncounterTimeOffset[1] = gEncounterTimeOffset[2] = 0;
        break;
    }
    // A nonzero field becomes 1, which the console handlers rely on when they compare gCombatMode
    // with 1.
    gCombatMode = gConfig.v[CFG_COMBAT_MODE] != 0;
    gBlockingOn = gConfig.v[CFG_BLOCKING] != 0;
}

void ApplyMouseAndCamera() {
    gMouseSensitivityX = Sensitivity(gConfig.v[CFG_MOUSE_SENS_X]);
    gMouseSensitivityY = Sensitivity(gConfig.v[CFG_MOUSE_SENS_Y]);
    gMouseInvertX = gConfig.v[CFG_INVERT_X];
    gMouseInvertY = gConfig.v[CFG_INVERT_Y];
    gControlWord = gConfig.v[CFG_CONTROL_WORD];
    gCameraFollow = gConfig.v[CFG_CAMERA_FOLLOW];
}

void ApplyVolumes() {
    gVolumeMaster = gConfig.v[CFG_VOLUME_MASTER] * 0.01f;
    gVolumeMusic = gConfig.v[CFG_VOLUME_MUSIC] * 0.01f;
    gVolumeKinds78 = gConfig.v[CFG_VOLUME_KINDS_7_8] * 0.01f;
    gVolumeEffects = gConfig.v[CFG_VOLUME_EFFECTS] * 0.01f;
    gVolumeAmbient = gConfig.v[CFG_VOLUME_AMBIENT] * 0.01f;
    gAmbientSoundsOn = (gConfig.v[CFG_VOLUME_AMBIENT] >= 1 && !gAmbientSoundsOff) ? 1 : 0;
}

}  // namespace

// Before any read the record holds the defaults, so a short file leaves default values in
// the fields past its end.
ConfigRecord gConfig = kDefaults;
ConfigRecord gConfigBackup;

void Config_SetDefaults(ConfigRecord* record) { *record = kDefaults; }

void Config_ToBytes(const ConfigRecord& record, uint8_t out[kConfigBytes]) {
    ByteWriter w;
    for (int32_t value : record.v) w.i32(value);
    std::memcpy(out, w.data().data(), kConfigBytes);
}

// Lays the input over the record's own bytes, then decodes the whole image. With 42 bytes, fields
// 0 to 9 come from the input, field 10 takes its two low bytes from it and keeps its two high
// ones, and later fields stay. A count of 0 or less changes nothing.
void Config_FromBytes(ConfigRecord* record, const uint8_t* bytes, int count) {
    uint8_t image[kConfigBytes];
    Config_ToBytes(*record, image);
    if (count > kConfigBytes) count = kConfigBytes;
    if (count > 0) std::memcpy(image, bytes, static_cast<size_t>(count));
    ByteReader r(image, sizeof image);
    for (int32_t& value : record->v) value = r.i32();
}

float Config_GammaFor(int32_t brightness) {
    float x = static_cast<float>(brightness);
    return x * x * 0.0002f + x * 0.015f + 0.5f;
}

int ConfigGamma_Load() {
    ReadOrDefaultWithDesktop();
    ApplyGameRules();
    ApplyMouseAndCamera();
    gShadowSwitch = static_cast<float>(gConfig.v[CFG_SHADOWS]);
    if (!gD3DCapable) {
        DebugLog("KORVEX: VIDEO CARD NOT D3D CAPABLE");
        return 0;
    }
    if (gWindowedMode) {
        gConfig.v[CFG_WIDTH] = kWindowedWidth;
        gConfig.v[CFG_HEIGHT] = kWindowedHeight;
    }
    gScreenWidth = gConfig.v[CFG_WIDTH];
    gScreenHeight = gConfig.v[CFG_HEIGHT];
    // A damaged record must not open an unusable window: fall back to the desktop size.
    if (gScreenWidth <= 0 || gScreenHeight <= 0 || gScreenWidth > 16384 || gScreenHeight > 16384) {
        // Each side falls back by itself, to the desktop value if known and otherwise to the
        // windowed size. gConfig keeps its own numbers.
        gScreenWidth = gDesktopWidth > 0 ? gDesktopWidth : kWindowedWidth;
        gScreenHeight = gDesktopHeight > 0 ? gDesktopHeight : kWindowedHeight;
    }
    gScreenRefresh = gConfig.v[CFG_REFRESH];
    gScreenBits = 32;
    gD3DActive = 1;
    return 1;
}

void LoadCONFIG() {
    // Against a zeroed backup a nonzero brightness counts as changed, so Config_ApplyBrightness
    // sends the gamma to the card during this load.
    std::memset(&gConfigBackup, 0, sizeof gConfigBackup);
    Options_LayoutSelectors(0, kOptPageY);
    ReadOrDefaultWithDesktop();
    Options_ConfigToWidgets();
    if (!gD3DCapable) FatalError("KORVEX: D3D GRAPHICS FAILURE OR NO 3D CARD FOUND");
    if (gWindowedMode) {
        gConfig.v[CFG_WIDTH] = kWindowedWidth;
        gConfig.v[CFG_HEIGHT] = kWindowedHeight;
    }
    Config_ApplyOptions();
}

void Config_ApplyOptions() {
    // The options widgets hold the settings; copy them back into the record first.
    Options_WidgetsToConfig();
    // Only where this machine decides the rules (at load, single player, or the host).
    if (!gNetState.running || gNetState.isHost) ApplyGameRules();
    ApplyMouseAndCamera();
    gShadowSwitch = static_cast<float>(gConfig.v[CFG_SHADOWS]);
    // Has to run before the backup is overwritten below, because it compares the two records.
    Config_ApplyBrightness();
    Config_ApplyVolumes();
    gConfigBackup = gConfig;
    Options_ConfigToWidgets();
    SaveCONFIG();
}

void Config_ApplyVolumes() { ApplyVolumes(); }

void Config_ApplyBrightness() {
    if (gConfig.v[CFG_BRIGHTNESS] != gConfigBackup.v[CFG_BRIGHTNESS])
        Card_SetGamma(Config_GammaFor(gConfig.v[CFG_BRIGHTNESS]));
}

void SaveCONFIG() {
    WriteConfigFile(gConfig);
    WriteDefaultKbd();
}

// Starts from the file, not from gConfig, so settings changed in memory but not yet saved stay out
// of it. The defaults go in first because the read may fail or cover only some fields.
void SaveCONFIG_VideoMode(int32_t width, int32_t height, int32_t refresh) {
    ConfigRecord record;
    Config_SetDefaults(&record);
    ReadConfigFile(&record);
    record.v[CFG_WIDTH] = width;
    record.v[CFG_HEIGHT] = height;
    record.v[CFG_REFRESH] = refresh;
    WriteConfigFile(record);
}

void Options_BackupConfig() { gConfigBackup = gConfig; }

void Options_ResetDefaults() {
    Config_SetDefaults(&gConfig);
    // Without this, Config_ApplyOptions would copy the old widget values over the defaults.
    Options_ConfigToWidgets();
    Config_ApplyOptions();
    // Sends the gamma even when the brightness equals the backup, a case Config_ApplyBrightness
    // skips.
    Card_SetGamma(Config_GammaFor(gConfig.v[CFG_BRIGHTNESS]));
}
