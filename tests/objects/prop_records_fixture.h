// Prop records for tests, made as the game gets them: written to "Z4PROP.DAT" in the test's
// scratch folder with the data kit's record writer and loaded with LOADPROP.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "objects/object_defs.h"
#include "tools/kit/datakit.h"
#include "tools/kit/object_files.h"

namespace vxtest {

// A prop record with the given flags word and fall value (the rest empty).
inline kit::KitPropRecord PropRecordWith(uint32_t flags, float fall = 0.0f) {
    kit::KitPropRecord r;
    r.name = "PROP";
    r.kind = 2;
    r.flags = flags;
    r.fall = fall;
    return r;
}

// Writes a prop file holding `records` by record number (the numbers between them empty),
// drops the records loaded before and loads these.
inline void LoadPropRecords(const std::map<int, kit::KitPropRecord>& records) {
    const int last = records.empty() ? 0 : records.rbegin()->first;
    std::vector<kit::KitPropRecord> file(static_cast<size_t>(last));
    for (const auto& [number, record] : records) file[static_cast<size_t>(number - 1)] = record;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4PROP.DAT", kit::PropFileBytes(file), &error)) << error;
    FreePropRecords();
    for (const auto& [number, record] : records) ASSERT_EQ(LOADPROP(number), 0) << number;
}

}  // namespace vxtest
