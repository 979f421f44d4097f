// The data kit's demo models for a test's working folder. Making them (kit::WriteDemoModels)
// is a good part of a short test's time, the checked build's above all: under the suite
// runner the first test of a suite makes them once in the suite's shared folder and every
// test copies them from there.
#pragma once

#include <string>

namespace vxtest {

// Writes the demo models (the files kit::WriteDemoModels writes) under `root`; false with
// the reason when they cannot be written.
bool WriteDemoModels(const std::string& root, std::string* error);

}  // namespace vxtest
