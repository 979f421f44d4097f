// An OpenGL device in a small window for the engine's pixel tests (offscreen under CI).
#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"

// Owns the window and the device for the length of a test. Set-up trouble is recorded as a test
// failure and not thrown, so the object can exist without a device: check get() for null before
// using the arrow operator.
class GlTestDevice {
public:
    GlTestDevice(int width, int height) : m_system(plat::GfxSystem::OpenGL) {
        if (!plat::Sys_Init()) {
            ADD_FAILURE() << plat::Sys_LastError();
            return;
        }
        m_window = plat::Window_Create("engine-test", width, height, nullptr);
        if (!m_window) {
            ADD_FAILURE() << "no window";
            return;
        }
        plat::PresentParams pp;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        EXPECT_EQ(m_system.CreateDevice(0, m_window, pp, &m_device), plat::GFX_OK);
        if (m_device) m_device->SetViewport(plat::Viewport{0, 0, width, height, 0, 1});
    }
    ~GlTestDevice() {
        // The device was created on the window, so it is released before the window is destroyed.
        if (m_device) m_device->Release();
        if (m_window) plat::Window_Destroy(m_window);
    }
    // A copy would release the same device and destroy the same window twice.
    GlTestDevice(const GlTestDevice&) = delete;
    GlTestDevice& operator=(const GlTestDevice&) = delete;

    plat::GfxDevice* get() const { return m_device; }
    plat::GfxDevice* operator->() const { return m_device; }

private:
    plat::GfxSystem m_system;
    plat::WindowHandle m_window = 0;
    plat::GfxDevice* m_device = nullptr;
};
