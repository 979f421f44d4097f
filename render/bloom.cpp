// Least form until the bloom pass is built: every call is noted.
#include "render/bloom.h"

#include "shell/service_calls.h"

void Bloom_BeginScene() { ServiceCall_Note("Bloom_BeginScene()"); }
void Bloom_EndScene() { ServiceCall_Note("Bloom_EndScene()"); }
void Bloom_Apply() { ServiceCall_Note("Bloom_Apply()"); }
