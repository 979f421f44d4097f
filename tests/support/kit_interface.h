// The data kit's interface data written to the working folder and loaded as the game loads
// it: the GUI fonts (with the palette and bitmap fonts) and chosen GUI pages.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "render/gui_page.h"
#include "render/gui_text.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"

namespace vxtest {

// Use as ASSERT_NO_FATAL_FAILURE(vxtest::LoadKitFontsAndPages(pages)); FreeFONTS and
// VX5150_ReleaseGUI undo it.
inline void LoadKitFontsAndPages(std::span<const int> pages) {
    std::string error;
    for (const kit::DemoStep& step : kit::DemoSteps()) {
        const std::string name = step.name;
        if (name == "font_files" || name == "palette_files") {
            ASSERT_TRUE(step.write(".", &error)) << name << ": " << error;
        }
    }
    for (int page : pages) {
        ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
        VX5150_LoadGUIPage(page);
    }
    LoadFONTS();
}

}  // namespace vxtest
