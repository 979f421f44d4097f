// The data kit: writers of the game's own file formats, and the registry of the steps
// that make the demo data tree. Tests build their fixtures with the same writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One step of the demo tree. Steps run in ascending `order`, then by name.
struct DemoStep {
    const char* name;
    int order;
    // Writes this step's files below `root`; false with a reason on failure.
    bool (*write)(const std::string& root, std::string* error);
};

void RegisterDemoStep(const DemoStep& step);
const std::vector<DemoStep>& DemoSteps();

struct DemoStepRegistrar {
    explicit DemoStepRegistrar(const DemoStep& step) { RegisterDemoStep(step); }
};

// Registers a demo-tree step from a writer's own file.
#define VX_DEMO_STEP(ident, order, fn) \
    static ::kit::DemoStepRegistrar ident##_registrar(::kit::DemoStep{#ident, order, fn})

// Writes the whole demo tree below `root`, reporting each step on `progress` (may be null).
bool WriteDemoTree(const std::string& root, std::string* error, void (*progress)(const char* step) = nullptr);

// Helpers for writers: `relative` uses '/' and is created with its folders below `root`.
bool WriteFileBytes(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes,
                    std::string* error);
bool WriteFileText(const std::string& root, const std::string& relative, const std::string& text,
                   std::string* error);

// "language.txt": the language letter line.
std::string LanguageFileText(char letter);

}  // namespace kit
