// Series as H.264 movies: the frames with the chosen burn-in, each lasting the series' frame time, in
// an MPEG-4 file written completely before the call returns. An older movie at the path is replaced
// only by a complete new one; a movie that could not be made is reported.
#pragma once

#include "MacTypes.h"

#include <QStringList>
#include <QUrl>
#include <string>

class CDicomSeries;
class DICOMDocument;
class DICOMSeries;

class MovieExport
{
  public:
    // Frame Time (0018,1063) of the active frame's file in milliseconds; 33 without a file or a time.
    static double frameTime(CDicomSeries* series);
    // The name of the active frame's file without folder and extension; empty without a file.
    static NSString defaultName(DICOMSeries* series);

    struct Result
    {
        bool written = false;
        unsigned long frames = 0; // frames in the movie
        bool canceled = false;
        std::string error; // why no movie was written
    };
    // The movie of the series at the path, behind a progress window whose Cancel ends it with the frames
    // written so far. Frame k starts at the sum of the frame times before it (in whole milliseconds,
    // without drift) and lasts one frame time; frames without an image are left out. The movie takes
    // frame 0's size; other sizes are scaled to it.
    static Result writeMovie(DICOMSeries* series, const NSString& path);

    // What a movie is made of, for callers other than the Save As commands.
    struct Options
    {
        double frameTime = 0;            // milliseconds a frame lasts; 0 or less: the series' own
        bool chosenBurnIn = true;        // the burn-in chosen in the viewer; off: the frames as shown
        bool defaultAnnotations = false; // without the chosen burn-in: each frame's default texts and rulers
        bool showProgress = true;        // behind a progress window of its own
    };
    static Result writeMovie(DICOMSeries* series, const NSString& path, const Options& options);

    // The active series to a movie named in a save panel ("mov"); then the completion message.
    static void exportActiveSeries(DICOMSeries* series);
    // Every series of the document to "<name>.mov" (or "video<position, 4 digits>.mov") in a chosen
    // folder, which becomes the last folder; then the completion message.
    static void exportAllSeries(DICOMDocument* document, QUrl& lastFolder);
};
