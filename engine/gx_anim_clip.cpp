/*
 * Holds constant descriptions of data members, the shared library of clip lists and a lookup by
 * member name. A description is an array of entries closed by one whose kind is kGeMemberEnd; no
 * length is passed along, so that closing entry is what ends a search. Entries for arrays point at
 * a second, single-member description that gives the element type.
 */
#include "engine/gx_anim_clip.h"

#include <cstring>

// The empty braces take the default member values: kind kGeMemberEnd and a null name. Definitions
// used as a reference type are closed in the same way as the large table.
const GeDataTypeDef g_GeInt32TypeDef[2] = {{kGeMemberInt32, "Int32"}, {}};
const GeDataTypeDef g_GeReal32TypeDef[2] = {{kGeMemberReal32, "Real32"}, {}};

// The array size is fixed in the header, so a new member needs kGeMaterialTypeEntries raised as
// well, or the table no longer compiles. The trailing 3 of the colour entries is the array width,
// three floats under one name. Inserting or moving an entry shifts the indices that
// GeDataType_FindMember returns for the entries behind it.
const GeDataTypeDef g_MaterialTypeDefinition[kGeMaterialTypeEntries] = {
    {kGeMemberInt32, "Shader Type"},
    {kGeMemberInt32, "Wire"},
    {kGeMemberInt32, "Two-sided"},
    {kGeMemberInt32, "Face Map"},
    {kGeMemberInt32, "Faceted"},
    {kGeMemberString, "Shader Name"},
    {kGeMemberInt32, "Opacity Type"},
    {kGeMemberReal32, "Opacity"},
    {kGeMemberReal32, "Filter Color", nullptr, 3},
    {kGeMemberInt32, "Falloff Type"},
    {kGeMemberReal32, "Falloff"},
    {kGeMemberReal32, "Index of Refraction"},
    {kGeMemberReal32, "Wire Size"},
    {kGeMemberInt32, "Wire Units"},
    {kGeMemberInt32, "Apply Reflection Dimming"},
    {kGeMemberReal32, "Dim Level"},
    {kGeMemberReal32, "Reflection Level"},
    {kGeMemberInt32, "Pixel Sampler"},
    {kGeMemberReal32, "Sampler Quality"},
    {kGeMemberInt32, "Sampler Enable"},
    {kGeMemberReal32, "Adaptive Threshold"},
    {kGeMemberInt32, "Adaptive On"},
    {kGeMemberInt32, "SubSample Textures"},
    {kGeMemberInt32, "Advanced Options..."},
    {kGeMemberString, "Sampler Name"},
    {kGeMemberReal32, "Optional Param0"},
    {kGeMemberReal32, "Optional Param1"},
    {kGeMemberInt32, "Use Global Settings"},
    {kGeMemberReferenceToArray, "Map Enables", g_GeInt32TypeDef},
    {kGeMemberReferenceToArray, "Map Amounts", g_GeReal32TypeDef},
    {kGeMemberInt32, "Ambient-Diffuse Texture Lock"},
    {kGeMemberReal32, "Bounce Coefficient"},
    {kGeMemberReal32, "Static Friction"},
    {kGeMemberReal32, "Sliding Friction"},
    {kGeMemberInt32, "Enabled"},
    {kGeMemberInt32, "EffectList"},
    {kGeMemberInt32, "dxStdMat"},
    {kGeMemberString, "SaveFXFile"},
    {kGeMemberInt32, "Opaque"},
    {kGeMemberInt32, "Surface Locked"},
    {kGeMemberInt32, "Displacement Locked"},
    {kGeMemberInt32, "Shadow Locked"},
    {kGeMemberInt32, "Volume Locked"},
    {kGeMemberInt32, "Environment Locked"},
    {kGeMemberInt32, "Contour Locked"},
    {kGeMemberInt32, "Photon Locked"},
    {kGeMemberInt32, "PhotonVolume Locked"},
    {kGeMemberInt32, "LightMap Locked"},
    {kGeMemberInt32, "Show Surface Lock"},
    {kGeMemberInt32, "Show Displacement Lock"},
    {kGeMemberInt32, "Show Shadow Lock"},
    {kGeMemberInt32, "Show Volume Lock"},
    {kGeMemberInt32, "Show Environment Lock"},
    {kGeMemberInt32, "Show Contour Lock"},
    {kGeMemberInt32, "Show Photon Lock"},
    {kGeMemberInt32, "Show PhotonVolume Lock"},
    {kGeMemberInt32, "Show LightMap Lock"},
    {kGeMemberInt32, "Surface On"},
    {kGeMemberInt32, "Displacement On"},
    {kGeMemberInt32, "Shadow On"},
    {kGeMemberInt32, "Volume On"},
    {kGeMemberInt32, "Environment On"},
    {kGeMemberInt32, "Contour On"},
    {kGeMemberInt32, "Photon On"},
    {kGeMemberInt32, "Photon Volume On"},
    {kGeMemberInt32, "Light Map On"},
    {kGeMemberReal32, "Ambient Color", nullptr, 3},
    {kGeMemberReal32, "Diffuse Color", nullptr, 3},
    {kGeMemberReal32, "Specular Color", nullptr, 3},
    {kGeMemberReal32, "Shininess"},
    {kGeMemberReal32, "Shininess Strength"},
    {kGeMemberReal32, "Transparency"},
    {kGeMemberReal32, "Self Illumination"},
    {kGeMemberInt32, "SelfIlluminationIsOn"},
    {kGeMemberReal32, "Self Illumination Color", nullptr, 3},
    {},
};

// A list's LibraryName is the bare data pointer of its name, so it is null for a list that was
// never named.
TObjectLibrary<CGxGrannyDAG::SAnimClipList> g_AnimClipLibrary;

// Scans from the front and compares whole names, case included: "Opacity" passes "Opacity Type" at
// index 6 and is found at 7, while "opacity" gives -1. Reference types are not entered, so "Int32"
// is not found in the material table.
int GeDataType_FindMember(const GeDataTypeDef* definition, const char* name) {
    if (!definition || !name) return -1;
    // The kind is tested before the name is read, because the closing entry has no name to
    // compare.
    for (int i = 0; definition[i].kind != kGeMemberEnd; ++i)
        if (std::strcmp(definition[i].name, name) == 0) return i;
    return -1;
}
