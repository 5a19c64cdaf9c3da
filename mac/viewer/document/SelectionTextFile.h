// The selected pixels of a frame written as a text file: one tab-separated line per pixel, rows top
// to bottom, every line ending in CR LF.
#pragma once

#include "MacTypes.h"

class MCImage;
class MCRegion;

// Position and value (grey images), or position, red, green, blue and luminance (colour and palette
// images). False when the file cannot be created; an empty selection or an unsupported depth leaves
// it empty. The file's permissions follow the process's umask.
bool WriteSelectionTextFile(const NSString& path, const MCRegion* region, const MCImage* image);
