// "View With &External Movie Player...": the active series as a movie in the desktop's player. A series
// that stores an MPEG stream gives that stream as it stands; any other series is written as a Windows
// Media movie with the overlay layers the user picks, while only a progress window can be watched.
#pragma once

#include "CString.h"

#include <cstdint>
#include <functional>

class CDicomDoc;
class CDicomSeries;
class CDlgWaitProgress;

class CMovieCommands
{
  public:
    static void Map(CDicomDoc& doc);

    // The command on the active series: asks each time for layers and bit rate and where the movie goes,
    // writes it there, opens it and says where it is. Whatever fails is reported, and a player that does
    // not start is told with the place of the movie; an incomplete movie is never opened, kept, nor put in
    // place of the file that was there.
    static void OnExternalMoviePlayer(CDicomDoc& doc);

    // Reason text of a failed open by the shell's result number; empty for numbers without one.
    static CString OpenFailureReason(int nResult);

    // Told once the progress window of a movie is up (tests read it there).
    static std::function<void(CDlgWaitProgress&)> s_fnProgressShown;
};
