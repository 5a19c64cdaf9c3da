// Shortens a line that leaves an image so that its end stays on the image.
#pragma once

#include "CRect.h"

class MCImage;

// Moves the end T along the line from S to T onto the image's edge: first left or right (x 0 or width - 1),
// then top or bottom (y 0 or height - 1), each step truncating the coordinate it recomputes. A vertical or
// horizontal line keeps the coordinate it cannot move along. False without an image.
bool ClipLineToRect(const MCImage* image, CPoint start, CPoint& end);
bool ClipLineToRect(int width, int height, CPoint start, CPoint& end);
