// A recording graphics device for the engine's draw tests (no display needed).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
