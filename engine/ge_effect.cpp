/*
 * Counts live effects: the base constructor adds one, the destructor takes one off.
 */
#include "engine/ge_effect.h"

namespace {

int32_t s_liveEffects = 0;

}  // namespace

CGeEffectBase::CGeEffectBase() { ++s_liveEffects; }

CGeEffectBase::~CGeEffectBase() { --s_liveEffects; }

int32_t GeEffect_LiveCount() { return s_liveEffects; }
