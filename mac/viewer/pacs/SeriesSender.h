// Sends open series to a node as they are shown: each file goes as an in-memory copy whose frames carry
// the series' current images (edits included), nothing written to disk, all series in one C-STORE job,
// with the progress in the transfer window.
#pragma once

#include "DicomNetSettings.h"
#include "MCNetFile.h"

#include <QString>
#include <vector>

class CDicomSeries;
class NSTransferSeries;

// One series to send and the position its bar shows (from 1).
struct SeriesToSend
{
    CDicomSeries* series = nullptr;
    unsigned long position = 1;
};

// Appends one entry per file of the series (SOP class and instance read as ISO_IR 100, a file lacking
// either passed over), the copy holding the pixel data of the shown frames: as stored where nothing
// changed them.
void PrepareSeriesFiles(CDicomSeries& series, NSTransferSeries& window, std::vector<MCNetFile>& entries);
// Whether the series has a first file holding a SOP Class UID (a series without one is not sent).
bool SeriesCanBeSent(CDicomSeries* series);
// Prepares every series whose first file holds a SOP Class UID and queues one job for all entries; the
// series bar runs to seriesCount. A non-empty fixedText is shown once in place of the text per series
// (a single series sent by itself). False, and the copies freed, when nothing was queued.
bool SendSeriesToCStore(const _SERVERLIST& node, const std::vector<SeriesToSend>& series, unsigned long seriesCount,
                        NSTransferSeries& window, const QString& fixedText = QString());
