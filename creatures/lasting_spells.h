// Lasting spells: the spells whose effect goes on over time, ticked once per frame.
#pragma once

void UpdateLastingSpells();
