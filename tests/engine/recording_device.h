// A recording graphics device for the engine's draw tests (no display needed).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dx_texture_library.h"
#include "engine/ge_engine_context.h"
#include "platform/gfx/gfx.h"

class RecordingDevice {
public:
    RecordingDevice() : m_system(plat::GfxSystem::Recording) {
        plat::PresentParams pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        EXPECT_EQ(m_system.CreateDevice(0, 0, pp, &m_device), plat::GFX_OK);
        plat::Gfx_ClearRecordedCalls();
    }
    ~RecordingDevice() {
        if (m_device) m_device->Release();
    }
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    plat::GfxDevice* get() const { return m_device; }
    plat::GfxDevice* operator->() const { return m_device; }
    // The draw lines recorded so far.
    std::vector<std::string> Draws() const {
        std::vector<std::string> out;
        for (const std::string& line : plat::Gfx_RecordedCalls())
            if (line.rfind("Draw", 0) == 0) out.push_back(line);
        return out;
    }

private:
    plat::GfxSystem m_system;
    plat::GfxDevice* m_device = nullptr;
};

// A recording device under a fresh engine context, with a texture library over it.
class EngineContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        GeEngineContext_Create(device.get());
        g_GeTextureLibrary = &library;
        plat::Gfx_ClearRecordedCalls();
    }
    void TearDown() override {
        g_GeTextureLibrary = nullptr;
        GeEngineContext_Destroy();
    }

    RecordingDevice device;
    CDxTextureLibrary library;
};
