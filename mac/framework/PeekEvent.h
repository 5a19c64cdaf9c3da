// The event pump that long operations on the main thread turn between steps.
#pragma once

// Handles every pending event without waiting; actions of other windows may run meanwhile.
void PeekEvent();
