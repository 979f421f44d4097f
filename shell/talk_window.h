// The NPC talk window.
#pragma once

// Ends trading or talking of party row `row`.
void TalkWindow_End(int row);
