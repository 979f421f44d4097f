// Internals shared by the model manager's files.
#pragma once

#include "render/model_manager.h"

// Largest sizes seen so far (grow only).
extern int gModelMaxBones;
extern int gModelMaxIndices;
extern int gModelMaxDeformedBytes;

// Frees one control slot of an instance (see the control rules in model_controls.cpp).
void ZEMModel_FreeControlSlot(ZEMModel* instance, int controlSlot);
// Samples part p of an instance at gModelClock into its world pose when its clock moved
// since the last sample (always with `force`); true when it sampled. Sampling makes the
// collision scratch forget the instance.
bool ZEMModel_SamplePart(ZEMModel* instance, int part, bool force);
// Skins the part's deformable meshes with its world pose into the part's buffers.
void ZEMModel_DeformPart(ZEMModel* instance, const ModelInfo* info, int part);
// Formats into gMessageBuffer and shows it.
void ZEMModel_Show(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Texels of the runtime's layouts as 8-bit channels a, r, g, b: a channel is widened by
// shifting its bits to the top (a layout without alpha reads 255) and narrowed by dropping
// its low bits, so a texel packs back to itself.
void ModelTexel_Unpack(const plat::PixelLayout& layout, uint32_t texel, int argb[4]);
uint32_t ModelTexel_Pack(const plat::PixelLayout& layout, const int argb[4]);
// A little-endian texel of 2, 3 or 4 bytes.
uint32_t ModelTexel_Read(const uint8_t* p, int bytes);
void ModelTexel_Write(uint8_t* p, int bytes, uint32_t texel);
