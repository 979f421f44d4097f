// Bloom and toon screen effects: their render targets and effects (default pool,
// released and re-created around a device reset).
#pragma once

void Bloom_CreateRenderTargets();
void Bloom_ReleaseRenderTargets();
void Bloom_CreateEffect();
void Bloom_ReleaseEffect();
void Toon_CreateEffect();
void Toon_ReleaseEffect();
