// The demo system strings written to the working folder and loaded, with the spell and item
// tables whose texts they hold.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "render/string_files.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace vxtest {

// Use as ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems()).
inline void LoadDemoStringsAndItems() {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error))
        << error;
    LoadSTRINGS();
    InitSpells();
    gNumItems = MakeITEMS();
}

}  // namespace vxtest
