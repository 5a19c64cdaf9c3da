// The viewer's cine speed dialog: the shared panel's rules for frame time and frames per second, in a
// window of the viewer's own. It keeps the shared panel's class name inside the viewer's namespace.
#pragma once

#include "NSMovieOptions.h"

namespace pellucor
{
class NSMovieOptions : public ::NSMovieOptions
{
  public:
    explicit NSMovieOptions(NSString nibName = QStringLiteral("viewer/NSMovieOptions"))
        : ::NSMovieOptions(std::move(nibName))
    {
    }
    // The time the dialog opens with for a series: its current file's frame time, else 66.7 ms.
    static double initialFrameTime(double fileFrameTime) { return fileFrameTime != 0 ? fileFrameTime : 66.7; }
};
} // namespace pellucor
