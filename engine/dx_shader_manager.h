// The shader manager: the one place that knows which shader is current. Render properties
// ask it to make a shader and technique current, to bind a stage's texture to the fixed
// stage or to the current shader, and to begin and end passes. Shaders are made on first
// use from their id (ShaderFactory_Create) and live until the process ends.
// Game thread only.
#pragma once

#include <cstdint>

class CGeRenderProperties;
class CGeShaderBase;
struct GeTextureRecord;

constexpr uint32_t kShaderTableGrow = 32;  // the shader table grows by this many ids

// Overrides a host may set; BuildRenderStateList prefers them to a material's own modes.
extern uint32_t g_DxFillModeOverride;
extern uint32_t g_DxLightingOverride;

// Makes shader `id` current with `technique` (begun with `properties`); id 0 ends any shader.
// An id no shader class answers leaves everything as it was.
void ShaderManager_Select(uint32_t id, uint32_t technique, CGeRenderProperties* properties);
// Binds `record` on `stage` for shader `shaderId` (0: the fixed stage). A null record unbinds
// every texture and ends the current shader.
void ShaderManager_SetTexture(uint32_t stage, GeTextureRecord* record, uint32_t shaderId);
void ShaderManager_BeginPass(uint32_t pass, CGeRenderProperties* properties);
void ShaderManager_EndPass();

// What the manager holds (for hosts and tests).
uint32_t ShaderManager_CurrentId();
CGeShaderBase* ShaderManager_Shader(uint32_t id);
uint32_t ShaderManager_TableSize();
// Deletes every shader and empties the table (hosts that outlive their device; tests).
void ShaderManager_Shutdown();
