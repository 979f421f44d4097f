#include "shell/bindings.h"

#include <cstdio>

#include "platform/sys/files.h"

char gPageHotkeys[kPageHotkeys] = {};

void InitBindings() {}
void ConLex_Process(const char* line) {}
void WaitForEnterKey() {}

void WriteDefaultKbd() {
    FILE* f = plat::OpenFile("default.kbd", "w");
    if (!f) return;
    for (char& key : gPageHotkeys) key = 0;
    std::fputs("#\n# Default Config File\n#\n\n", f);
    std::fputs("\n\n", f);
    std::fclose(f);
}
