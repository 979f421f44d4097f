// The model shader programs of the demo tree ("Shaders/*.vso", "Shaders/*.pso"): GLSL in the
// graphics layer's shader text shape, reading the model shaders' constant registers.
#pragma once

#include <string>

namespace kit {

// Program texts by file name ("BasicShader2.vso"...); empty for an unknown name.
std::string ModelShaderText(const std::string& fileName);
// Writes the seven model shader files below root/Shaders.
bool WriteModelShaders(const std::string& root, std::string* error);

}  // namespace kit
