// Where the frames of a movie go, one after another in playing order; the movie writer is one, tests
// put their own in its place.
#pragma once

#include <cstdint>

class IMovieFrameSink
{
  public:
    virtual ~IMovieFrameSink() = default;
    // One frame of width x height pixels of four bytes each (blue, green, red, a byte not shown), top row
    // first, rows stride bytes apart. False when it could not be written.
    virtual bool AddFrame(const uint8_t* top, int width, int height, int stride) = 0;
};
