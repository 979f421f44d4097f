#include "shell/bindings.h"

void InitBindings() {}
void ConLex_Process(const char* line) {}
void WaitForEnterKey() {}
