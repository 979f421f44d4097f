// The rows of the model definition tables: which file, scale and draw parameters every item
// and prop model number stands for, the prop animation lists, sprite kinds and prop
// emitters. Rows not listed are empty (no model). The data kit writes the files they name.
#pragma once

#include "objects/object_defs.h"

namespace objdefs {
constexpr void ModelDef_CopyName(char* to, const char* from, int size) {
    for (int i = 0; from[i] && i < size - 1; ++i) to[i] = from[i];
}

struct ItemRows {
    ItemModelDef rows[ITEMMDL_NUMOF];
    constexpr ItemRows() : rows{} {
        Set(14, "ITEM_LONGSWORD.gr2", 1.0f);
        Set(91, "ITEM_HELM.gr2", 1.0f);     // the footman's helm, worn at the helmet point
        Set(187, "ITEM_ARMOUR.gr2", 1.0f);  // body armour laid down
        // Hair and manes of the player races (animated with the wearer's skeleton).
        Set(1003, "HAIR_HF_PONYTAIL.gr2", 1.0f);
        Set(1004, "HAIR_WM_MANE.gr2", 1.0f);
        Set(1011, "HAIR_EF_LONG.gr2", 1.0f);
        Set(1017, "HAIR_DT_CREST.gr2", 1.0f);
        Set(1161, "HAIR_HM_MEDIUM.gr2", 1.0f);
        Set(1126, "ITEM_CANDLE.gr2", 1.0f);
    }
    constexpr void Set(int n, const char* file, float scale) {
        ModelDef_CopyName(rows[n].file, file, sizeof rows[n].file);
        rows[n].scale = scale;
    }
};

struct PropRows {
    PropModelDef rows[PROPMDL_NUMOF];
    constexpr PropRows() : rows{} {
        Set(2, "PROP_CRATE.gr2", 1.0f);
        Set(3, "PROP_BARREL.gr2", 1.0f);
        Set(4, "PROP_POST.gr2", 1.0f);
        Set(5, "PROP_TREE.gr2", 1.0f);
        Set(6, "PROP_LADDER.gr2", 1.0f);
        Set(7, "PROP_LEVER.gr2", 1.0f, 1);  // its four poses and swings from row 1
        Set(8, "PROP_BLADE.gr2", 1.0f);
        Set(9, "PROP_CAMPFIRE.gr2", 1.0f);
        Set(10, "PROP_ARCH.gr2", 1.0f);  // the frame of a gate or a door way out
        Set(11, "PROP_WOODCHEST.gr2", 1.0f, 5);  // a chest: closed, opening and open from row 5
    }
    constexpr void Set(int n, const char* file, float scale, int16_t anims = 0) {
        ModelDef_CopyName(rows[n].file, file, sizeof rows[n].file);
        rows[n].scale = scale;
        rows[n].renderA = 1.0f;
        rows[n].renderB = 0.5f;
        rows[n].anims = anims;
    }
};

// The prop animation lists: file, slot, next row.
struct PropAnimRows {
    PropAnimDef rows[kPropAnimDefs];
    constexpr PropAnimRows() : rows{} {
        // The lever: off pose, pull, on pose, push.
        Set(1, "PROP_LEVER_off.gr2", 100, 2);
        Set(2, "PROP_LEVER_pull.gr2", 101, 3);
        Set(3, "PROP_LEVER_on.gr2", 102, 4);
        Set(4, "PROP_LEVER_push.gr2", 103, 0);
        // The chest: closed pose, the lid opening, open pose.
        Set(5, "PROP_WOODCHEST_closed.gr2", 100, 6);
        Set(6, "PROP_WOODCHEST_opening.gr2", 101, 7);
        Set(7, "PROP_WOODCHEST_open.gr2", 102, 0);
    }
    constexpr void Set(int n, const char* file, int16_t slot, int16_t next) {
        ModelDef_CopyName(rows[n].file, file, sizeof rows[n].file);
        rows[n].slot = slot;
        rows[n].next = next;
    }
};

inline constexpr ItemRows kItemRows;
inline constexpr PropRows kPropRows;
inline constexpr PropAnimRows kPropAnimTable;
inline constexpr const PropAnimDef (&kPropAnims)[kPropAnimDefs] = kPropAnimTable.rows;
// Ground sprites: picture under "sprites/", size factor, sway factor.
struct SpriteKindRows {
    SpriteKindDef rows[kSpriteKinds];
    constexpr SpriteKindRows() : rows{} {
        Set(1, "GRASS01.al8", 1.0f, 1.0f);
        Set(2, "FLOWERS01.al8", 0.8f, 0.7f);
        Set(3, "REEDS01.al8", 1.0f, 0.5f);
    }
    constexpr void Set(int n, const char* file, float size, float sway) {
        ModelDef_CopyName(rows[n].file, file, sizeof rows[n].file);
        rows[n].size = size;
        rows[n].second = sway;
    }
};
inline constexpr SpriteKindRows kSpriteKindTable;
inline constexpr const SpriteKindDef (&kSpriteKindRows)[kSpriteKinds] = kSpriteKindTable.rows;
// Preset, scale, textures.
inline constexpr PropEmitterDef kPropEmitters[kPropEmitterDefs] = {
    {0, 0, {-1, -1, -1}},      {36, 1.0f, {95, -1, -1}},  {37, 1.0f, {95, -1, -1}},    {0, 1.0f, {94, -1, -1}},
    {38, 1.0f, {106, -1, -1}}, {40, 1.0f, {107, -1, -1}}, {55, 1.0f, {110, 106, -1}},  {56, 1.0f, {110, 106, -1}},
    {61, 1.0f, {106, -1, -1}}, {38, 1.0f, {126, -1, -1}}, {64, 1.0f, {128, -1, -1}},   {67, 1.0f, {128, -1, -1}},
    {68, 4.0f, {128, -1, -1}}, {72, 4.0f, {137, -1, -1}}, {56, 0.75f, {110, 106, -1}}, {73, 3.0f, {138, -1, -1}},
    {84, 2.0f, {137, -1, -1}},
};
}  // namespace objdefs
