/*
 * Defines the one global record of display switches, starting from its header defaults.
 */
#include "CDisplaySwitches.h"

CDisplaySwitches g_DisplaySwitches;
