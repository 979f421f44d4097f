/*
 * Keeps a table of shaders indexed by id and remembers which one is current, so that a repeated
 * request for a running shader need not begin it again. Selecting an id creates its shader on
 * first use, ends the current one and begins the new one; pass calls go to whichever shader is
 * current and do nothing when there is none. Textures go either to the texture library for the
 * fixed stage or to a shader that is already in the table, so a shader has to be selected once
 * before a texture can reach it.
 */
#include "engine/dx_shader_manager.h"

#include <utility>
#include <vector>

#include "engine/dx_shader.h"
#include "engine/dx_texture_library.h"

uint32_t g_DxFillModeOverride = 0;
uint32_t g_DxLightingOverride = 0;

namespace {

struct ShaderManagerState {
    std::vector<CGeShaderBase*> table;                          // by id; null: no shader
    std::vector<std::pair<uint32_t, CGeShaderBase*>> freeList;  // ids without a shader
    uint32_t currentId = 0;
    uint32_t boundTextureIds[kGeTextureStages] = {};
};

ShaderManagerState& State() {
    static ShaderManagerState* state = new ShaderManagerState();  // lives until the process ends
    return *state;
}

// An id past the end of the table and an id with an empty slot both give null, so callers need
// only one check.
CGeShaderBase* ShaderAt(uint32_t id) {
    ShaderManagerState& s = State();
    return id < s.table.size() ? s.table[id] : nullptr;
}

void EndCurrent() {
    if (CGeShaderBase* current = ShaderAt(State().currentId)) current->End();
}

// Stores a freshly made shader at `id`, growing the table in whole steps.
void Store(uint32_t id, CGeShaderBase* shader) {
    ShaderManagerState& s = State();
    if (id >= s.table.size()) {
        const uint32_t old = static_cast<uint32_t>(s.table.size());
        // Rounds the reservation up to whole steps while the size becomes just id + 1: on an empty
        // table, id 11 reserves (11 / 32 + 1) * 32 = 32 slots and id 40 reserves 64.
        if (id + 1 > s.table.capacity()) s.table.reserve((id / kShaderTableGrow + 1) * kShaderTableGrow);
        s.table.resize(id + 1, nullptr);
        // Every new slot enters the free list, `id` included; the loop below takes `id` out again
        // and leaves the gaps.
        for (uint32_t i = old; i <= id; ++i) s.freeList.emplace_back(i, nullptr);
    }
    for (auto it = s.freeList.begin(); it != s.freeList.end();) {
        if (it->first == id) {
            delete it->second;
            it = s.freeList.erase(it);
        } else {
            ++it;
        }
    }
    s.table[id] = shader;
}

}  // namespace

void ShaderManager_Select(uint32_t id, uint32_t technique, CGeRenderProperties* properties) {
    ShaderManagerState& s = State();
    if (id == s.currentId) {
        if (id == 0) return;
        CGeShaderBase* current = ShaderAt(id);
        if (current && current->active) {
            // With shader and technique unchanged, ending the pass and sending fresh transforms is
            // enough.
            if (technique == current->techniqueId) {
                current->EndPass();
                current->SetTransforms(properties);
            } else {
                current->End();
                // Set between End and Begin, so that End still sees the old technique and Begin
                // the new one.
                current->techniqueId = technique;
                current->Begin(properties);
            }
            return;
        }
    }
    // A current shader that is no longer active also arrives here and gets a full End and Begin.
    if (id != 0) {
        if (!ShaderAt(id)) {
            // Creation comes before the current shader is ended, so an id the factory cannot
            // answer returns with the old shader still running.
            if (CGeShaderBase* made = ShaderFactory_Create(id)) Store(id, made);
        }
        CGeShaderBase* shader = ShaderAt(id);
        if (!shader) return;
        if (s.currentId != 0) EndCurrent();
        shader->techniqueId = technique;
        shader->Begin(properties);
        s.currentId = id;
        return;
    }
    if (s.currentId != 0) EndCurrent();
    s.currentId = 0;
}

void ShaderManager_SetTexture(uint32_t stage, GeTextureRecord* record, uint32_t shaderId) {
    ShaderManagerState& s = State();
    if (stage >= kGeTextureStages) return;
    if (!record) {
        s.boundTextureIds[stage] = 0;
        if (g_GeTextureLibrary) g_GeTextureLibrary->UnbindTextures();
        ShaderManager_Select(0, 0, nullptr);
        return;
    }
    if (shaderId == 0) {
        s.boundTextureIds[stage] = 0;
        if (g_GeTextureLibrary) g_GeTextureLibrary->SetOnStage(record, stage, 0);
        return;
    }
    CGeShaderBase* shader = ShaderAt(shaderId);
    // A record already noted for this stage is not sent again. The fixed-stage branch above zeroes
    // the note, so a later shader binding with a nonzero record id goes through.
    if (!shader || s.boundTextureIds[stage] == record->id) return;
    shader->SetTexture(stage, record);
    s.boundTextureIds[stage] = record->id;
}

void ShaderManager_BeginPass(uint32_t pass, CGeRenderProperties* properties) {
    if (CGeShaderBase* current = ShaderAt(State().currentId)) current->BeginPass(pass, properties);
}

void ShaderManager_EndPass() {
    if (CGeShaderBase* current = ShaderAt(State().currentId)) current->EndPass();
}

uint32_t ShaderManager_CurrentId() { return State().currentId; }
CGeShaderBase* ShaderManager_Shader(uint32_t id) { return ShaderAt(id); }
uint32_t ShaderManager_TableSize() { return static_cast<uint32_t>(State().table.size()); }

// Pointers obtained from ShaderManager_Shader dangle after this. The state object itself stays, so
// a later select starts again from an empty table.
void ShaderManager_Shutdown() {
    ShaderManagerState& s = State();
    for (CGeShaderBase* shader : s.table) delete shader;
    for (auto& entry : s.freeList) delete entry.second;
    s.table.clear();
    s.freeList.clear();
    s.currentId = 0;
    for (uint32_t& id : s.boundTextureIds) id = 0;
}
