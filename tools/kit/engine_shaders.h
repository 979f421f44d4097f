// The engine library's effect files: the indoor-lighting effect
// ("Shaders/indoor_lighting_shader.fx"), in the graphics layer's effect text with the
// engine's parameter classes, semantics and technique ids.
#pragma once

#include <string>

namespace kit {

// The indoor-lighting effect text.
std::string IndoorLightingEffectText();
bool WriteEngineShaders(const std::string& root, std::string* error);

}  // namespace kit
