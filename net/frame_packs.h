// The per-frame packs every machine broadcasts: pushes, the object stream and animations.
#pragma once

void NetMsg_PUSHPACK();
void NetMsg_OBJSTREAM();
void NetMsg_ANIMPACK();
