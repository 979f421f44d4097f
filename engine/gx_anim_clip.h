// The model support's shared tables: the library of animation-clip lists and the type
// definition of a material's extended properties (the parameters a modelling tool exports
// with a standard material). Both are built before the program starts and never changed.
#pragma once

#include <cstdint>

#include "engine/ge_object_library.h"
#include "engine/ge_string.h"

// A member of a data type definition.
enum GeMemberKind : int32_t {
    kGeMemberEnd = 0,              // closes a definition
    kGeMemberInt32 = 1,            // 32-bit integer
    kGeMemberReal32 = 2,           // float (array width > 0: that many floats)
    kGeMemberString = 3,           // zero-terminated text
    kGeMemberReferenceToArray = 4  // count + reference to an array of the reference type
};

struct GeDataTypeDef {
    int32_t kind = kGeMemberEnd;
    const char* name = nullptr;
    const GeDataTypeDef* referenceType = nullptr;
    int32_t arrayWidth = 0;
    int32_t extra[3] = {0, 0, 0};
    int32_t ignored = 0;
};

// The runtime's own single-member types that references point at.
extern const GeDataTypeDef g_GeInt32TypeDef[2];
extern const GeDataTypeDef g_GeReal32TypeDef[2];

constexpr int kGeMaterialTypeEntries = 76;  // 75 members and the closing entry
extern const GeDataTypeDef g_MaterialTypeDefinition[kGeMaterialTypeEntries];

// Finds a member by its exact name; -1 when absent.
int GeDataType_FindMember(const GeDataTypeDef* definition, const char* name);

class CGxGrannyDAG {
public:
    // A named list of animation clips (clip numbers of a model's animation set).
    class SAnimClipList : public CGeRefCounted {
    public:
        CGeArray<int32_t> clips{4};
        CGeString listName;

        const char* LibraryName() const { return listName.data; }
    };
};

// Every clip list shared by the models; empty at start.
extern TObjectLibrary<CGxGrannyDAG::SAnimClipList> g_AnimClipLibrary;
