// The screen-effect and water files of the demo tree: the bloom and toon effects
// ("Shaders/CEL_shader.fx", "Shaders/IP_cartoon.fx"), the four water shader programs
// ("Shaders/BumpWave*.vso/.pso"), the four water surface pictures and the 8-bit bump image
// under "waterart/". Effects and programs are GLSL in the graphics layer's text shapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Effect text by file name ("CEL_shader.fx", "IP_cartoon.fx"); empty for an unknown name.
std::string ScreenEffectText(const std::string& fileName);
// Water program text by file name ("BumpWaveF.vso"...); empty for an unknown name.
std::string WaterShaderText(const std::string& fileName);
constexpr int kWaterArtSide = 64;  // side of the demo water pictures and the bump image
// A water surface picture (24-bit BMP) by art index 0..3.
std::vector<uint8_t> WaterArtBytes(int index);
// The bump image: an 8-bit BMP whose palette indexes are the ripple heights.
std::vector<uint8_t> WaterBumpBytes();

bool WriteScreenEffects(const std::string& root, std::string* error);
bool WriteWaterFiles(const std::string& root, std::string* error);

}  // namespace kit
