// Missiles in flight.
#pragma once

void UpdateMissiles();
