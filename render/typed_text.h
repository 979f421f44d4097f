// Typed characters for text-entry fields.
#pragma once

// Queues one typed key (a virtual-key code) while a text line is being typed.
void Input_QueueTypedChar(int virtualKey);
