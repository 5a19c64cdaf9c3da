// Patient discs: the chosen series written into a disc folder beside the disc viewer's files, renamed
// once to media file IDs (DATA/SER0001/FILE0001) so the DICOMDIR's Referenced File IDs are valid,
// indexed by a DICOMDIR, and handed to the burn. Files that could not be written are counted and
// reported before the burn setup; a cancelled writing or burn setup removes the disc folder.
#pragma once

#include "MacTypes.h"

#include <QUrl>
#include <functional>
#include <vector>

class CDicomSeries;

class DiscCreation
{
  public:
    // One series of the disc: its number of files and how file j (from 1) reaches the series folder
    // (ending in "/"); the writer answers the name it wrote there, or an empty string.
    struct Series
    {
        unsigned long fileCount = 0;
        std::function<NSString(const NSString& folder, unsigned long j)> write;
    };
    // Receives a disc folder whose burn has started, to be removed when the program quits.
    using KeepUntilQuit = std::function<void(const NSString& path)>;

    // The behaviour panel: false after Cancel; otherwise the autorun and compression choices (0 to 2).
    static bool chooseBehaviour(long& autorun, long& compression);

    // Everything after the choices: the disc folder, the progress window with its writing loop, the
    // file IDs, the DICOMDIR, the report of files not written, the burn setup and the burn.
    static void stageAndBurn(long autorun, const std::vector<Series>& series, const KeepUntilQuit& keep);

    // The open-series writer: "File%04d.dcm" from what the viewer holds, coded by the compression kind.
    static NSString writeOpenSeriesFile(CDicomSeries* series, const NSString& folder, unsigned long j,
                                        long compression);
    // The stored-file writer: `source` as `name` in the folder: with kinds 0 and 1 a compressed copy,
    // falling back to the file unchanged; with kind 2 the file unchanged. Never replaces a file there.
    static NSString writeStoredFile(const NSString& source, const NSString& folder, const NSString& name,
                                    long compression);

    // Renames "Data" to "DATA", the series folders to "SER%04lu" and each series' written files, in
    // writing order, to "FILE%04lu". Answers the number of items that kept their old name.
    static unsigned long renameToFileIDs(const NSString& disc,
                                         const std::vector<std::vector<NSString>>& written);

    // The three commands of the viewer.
    static void createFromOpenSeries(const std::vector<CDicomSeries*>& open, const KeepUntilQuit& keep);
    static void createFromDICOMDIR(const KeepUntilQuit& keep);
    static void createFromFolder(QUrl& lastFolder, const KeepUntilQuit& keep);
};
