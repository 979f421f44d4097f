// The foliage vertex and index buffers of the tree leaf cards.
#pragma once

void Foliage_CreateBuffers();
void Foliage_ReleaseBuffers();
