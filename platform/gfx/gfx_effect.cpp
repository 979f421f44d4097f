// Effect files: named parameters over the device's shader text and constant registers.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"

namespace plat {

// Turns a text of declarations and shader sections into a shader pair plus a table mapping names
// to constant registers or texture stages. Creation fills the table and compiles the shaders; the
// setters look names up and write straight to the device, so End does not undo them. Begin saves
// the device's shaders, BeginPass installs the effect's own and End restores the saved pair, in
// that order.
GfxEffect::~GfxEffect() {
    if (m_vs) m_vs->Release();
    if (m_ps) m_ps->Release();
}

bool GfxEffect::SetValue(const char* name, const void* data, uint32_t bytes) {
    for (const Param& p : m_params) {
        if (p.name != name) continue;
        if (p.texture) return SetTexture(name, static_cast<GfxTexture*>(const_cast<void*>(data)));
        // Zero filling pads a partly filled last register: 20 bytes give (20 + 15) / 16 = 2
        // registers, the second holding one float and three zeros. Input beyond 64 bytes is cut
        // off.
        float regs[4][4] = {};
        uint32_t n = std::min<uint32_t>(bytes, sizeof regs);
        std::memcpy(regs, data, n);
        int count = static_cast<int>((n + 15) / 16);
        return count == 0 || m_device->SetPixelShaderConstantF(p.reg, &regs[0][0], count) == GFX_OK;
    }
    return false;
}

bool GfxEffect::SetTexture(const char* name, GfxTexture* texture) {
    for (const Param& p : m_params)
        if (p.texture && p.name == name) return m_device->SetTexture(p.reg, texture) == GFX_OK;
    return false;
}

Result GfxEffect::Begin(uint32_t* passes) {
    if (passes) *passes = 1;
    // There is one saved pair, so End must run before the next Begin.
    m_savedVs = m_device->vertexShader;
    m_savedPs = m_device->pixelShader;
    return GFX_OK;
}

Result GfxEffect::BeginPass(uint32_t pass) {
    if (pass != 0) return GFXERR_INVALIDCALL;
    m_device->SetVertexShader(m_vs);
    m_device->SetPixelShader(m_ps);
    return GFX_OK;
}

Result GfxEffect::EndPass() { return GFX_OK; }

Result GfxEffect::End() {
    m_device->SetVertexShader(m_savedVs);
    m_device->SetPixelShader(m_savedPs);
    return GFX_OK;
}

Result Gfx_CreateEffectFromText(GfxDevice* device, const std::string& text, GfxEffect** out, std::string* error) {
    if (!device || !out) return GFXERR_INVALIDCALL;
    // Only reports the reason; each caller deletes fx first, and *out stays untouched on failure.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return GFXERR_INVALIDCALL;
    };
    auto* fx = new GfxEffect();
    fx->m_device = device;
    std::istringstream lines(text);
    std::string line, vs, ps, *section = nullptr;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "#vertex") { section = &vs; continue; }
        if (word == "#pixel") { section = &ps; continue; }
        // Declarations count only before the first section marker; after it the same words are
        // shader text.
        if (!section && (word == "#param" || word == "#texture")) {
            GfxEffect::Param p;
            p.texture = word == "#texture";
            if (!(words >> p.name >> p.reg) || p.reg < 0 || p.reg >= (p.texture ? kGfxStages : 29)) {
                delete fx;
                return fail("line " + std::to_string(lineNo) + ": bad declaration");
            }
            fx->m_params.push_back(p);
            continue;
        }
        // getline strips the newline, so it is put back to keep shader lines apart.
        if (section) *section += line + "\n";
    }
    if (ps.empty()) {
        delete fx;
        return fail("no #pixel section");
    }
    if (!vs.empty() && device->CreateVertexShader(vs, &fx->m_vs) != GFX_OK) {
        delete fx;
        return fail("vertex section rejected");
    }
    if (device->CreatePixelShader(ps, &fx->m_ps) != GFX_OK) {
        delete fx;
        return fail("pixel section rejected");
    }
    *out = fx;
    return GFX_OK;
}

// An unreadable file gives GFXERR_NOTAVAILABLE, while bad contents give GFXERR_INVALIDCALL.
Result Gfx_CreateEffectFromFile(GfxDevice* device, const std::string& path, GfxEffect** out, std::string* error) {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path.c_str(), &bytes)) {
        if (error) *error = "cannot read " + path;
        return GFXERR_NOTAVAILABLE;
    }
    return Gfx_CreateEffectFromText(device, std::string(bytes.begin(), bytes.end()), out, error);
}

}  // namespace plat
