// The bloom pass around the 3D world of a frame.
#pragma once

void Bloom_BeginScene();
void Bloom_EndScene();
void Bloom_Apply();
