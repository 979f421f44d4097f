// Least form until the model shaders are built: the fixed-function path serves.
#include "render/model_shaders.h"

#include "shell/service_calls.h"

int ModelShader_Begin(ZEMModel* instance) {
    (void)instance;
    return 0;
}
void ModelShader_End() {}
