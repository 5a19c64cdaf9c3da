// The level/window presets in the user's data folder: read once at start-up, written when the preset
// editor is confirmed.
#pragma once

#include "LevelWindowPresets.h"

#include <vector>

// Fills the list from custwin.dat in the data folder, else with the built-in presets. Without a data
// folder nothing is read and the built-ins are used; false then.
bool LoadLevelWindows(std::vector<LEVELWINDOW>& list);
// Writes the list to custwin.dat through a new file renamed over the old one. Without a data folder, or
// when the file could not be written (a read-only one stays as it was), says "The level-window presets
// could not be written" and returns false.
bool SaveLevelWindows(const std::vector<LEVELWINDOW>& list);
