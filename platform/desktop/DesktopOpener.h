// The desktop's opener (xdg-open): hands a file or an address to the program the user chose for it and
// says whether that worked, from the opener's exit code.
#pragma once

#include <QString>

class DesktopOpener
{
  public:
    // What run() gives besides the opener's own exit code (2 the file is missing, 3 no program takes it
    // or a tool the opener needs is missing, 4 the program it chose failed).
    static constexpr int kOpened = 0;     // it opened the file, or still runs the program it chose
    static constexpr int kNoOpener = -1;  // no opener on the search path, or it did not start

    // Runs the opener with `argument` (a path or an address) as its one argument, with no shell in
    // between, and waits a few seconds for its answer.
    static int run(const QString& argument);
};
