#include "render/typed_text.h"

void Input_QueueTypedChar(int virtualKey) {}
