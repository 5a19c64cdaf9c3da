// Copies of open files into a chosen folder, plain or anonymised: the current file, or every file of
// a group of series, each series in a numbered folder of its own, followed by a DICOMDIR. A copy carries the
// frames' current images; the open series and the source files stay as they are.
#pragma once

#include "CRect.h"
#include "MacTypes.h"
#include "SeriesScopes.h"

#include <QUrl>
#include <array>
#include <map>
#include <string>
#include <vector>

class CDicomFile;
class CDicomSeries;

class FolderCopying
{
  public:
    using StudyUIDMap = std::map<std::string, std::string>;

    // For each series with a first file, in list order: its Study Instance UID gets one new UID, so
    // every series of one source study shares it and other studies get others.
    static void MapNewStudyUIDs(const std::vector<CDicomSeries*>& series, StudyUIDMap& map);

    // A series and the folder it was opened from (compared with the destination).
    struct Source
    {
        CDicomSeries* series = nullptr;
        NSString folder;
    };

    // The checks every anonymising command makes first: false (after a warning) when no attribute
    // switch is on; otherwise the attention window when its rule asks for it.
    static bool mayAnonymize();

    // The folder chooser of the copies; an empty string on Cancel. The path ends with one "/".
    static NSString chooseDestination(const QUrl& lastFolder);

    // The current file of the source into the destination folder, with its messages.
    static void copyFile(const Source& source, const NSString& destination, bool anonymize);
    // Every file of the group: `scope` Series copies the one series of `group` into its folder, the
    // others copy each series of `group` and write the DICOMDIR over the destination. `open` is every
    // open series in document order (for the study UID table and the all-series name maps).
    static void copySeries(const std::vector<Source>& group, const std::vector<CDicomSeries*>& open, SeriesScope scope,
                           const NSString& destination, bool anonymize);

    // The copies form a file set whose DICOMDIR lists them by names DICOM allows (FileSetCopyNames): a
    // series goes into a numbered folder SER0001, SER0002 ... of the destination (a plain copy into the
    // one that holds an earlier copy of it), a file takes a FILE0001, FILE0002 ... of its folder (a
    // plain copy the name of its earlier copy). Never the source's UID (too long, dotted) nor its file
    // name (anything, and it may give away the patient); nothing else in the destination is written
    // over.
    static NSString seriesFolder(const NSString& destination, CDicomSeries* series, bool anonymized,
                                 unsigned long& next);
    // Absolute, with one trailing "/".
    static NSString folderForm(const NSString& folder);

  private:
    struct Rectangles
    {
        std::array<CRect, 8> rect{};
        bool taken = false;
    };
    static Rectangles AskRectangles(CDicomSeries* series);
    static void BlankRectangles(CDicomFile& copy, const Rectangles& rectangles);
};
