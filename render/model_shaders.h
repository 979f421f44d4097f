// Model shaders: the programs that light models on cards with shader support.
#pragma once

struct ZEMModel;

// 1 when the model shaders are bound for the instance, 0 on a card without them.
int ModelShader_Begin(ZEMModel* instance);
void ModelShader_End();
