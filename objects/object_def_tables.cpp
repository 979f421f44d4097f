// The model definition tables of the program.
#include "objects/object_def_rows.h"

// Binds the public table names by reference to constant rows built at compile time, so nothing is
// copied or filled at start-up.
const ItemModelDef (&gItemModelDefs)[ITEMMDL_NUMOF] = objdefs::kItemRows.rows;
const PropModelDef (&gPropModelDefs)[PROPMDL_NUMOF] = objdefs::kPropRows.rows;
const PropAnimDef (&gPropAnimDefs)[kPropAnimDefs] = objdefs::kPropAnims;
const SpriteKindDef (&gSpriteKinds)[kSpriteKinds] = objdefs::kSpriteKindRows;
const PropEmitterDef (&gPropEmitterDefs)[kPropEmitterDefs] = objdefs::kPropEmitters;
