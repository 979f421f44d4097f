// Bare world objects for the scripted-prop tests: props in the object grid of an empty world,
// with a blank model instance when a test needs one.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "world/bsp.h"

namespace proptest {

class PropObjects : public ::testing::Test {
protected:
    void SetUp() override {
        OLISTCLEAR();
        gWorldGrid = nullptr;
    }
    void TearDown() override {
        for (int index : made_)
            if (gTerrObj[index]) Free(index);
    }

    // A prop at (x, 0, z) in slot `index`, tagged as that prop.
    GOBJ* Prop(int index, float x, float z, bool withModel = false) {
        GOBJ* obj = GOBJ_New();
        obj->tag = OBJTAG_PROP + index;
        obj->base[0] = x;
        obj->base[2] = z;
        obj->halfHeight = 40.0f;
        GOBJ_SetPosition(obj, obj->base);
        if (withModel) obj->model = &models_[index % kModels];
        ADDOLIST(obj, obj->base);
        gTerrObj[index] = obj;
        made_.push_back(index);
        return obj;
    }

    // Frees the object of slot `index` as the game does (its lists forget it).
    void Free(int index) {
        GOBJ* obj = gTerrObj[index];
        obj->model = nullptr;  // the blank instances belong to the fixture
        GOBJ_Free(obj);
        gTerrObj[index] = nullptr;
    }

    static constexpr int kModels = 8;
    ZEMModel models_[kModels]{};
    std::vector<int> made_;
};

}  // namespace proptest
