// Copies of open files into a chosen folder, plain or anonymised: the current file, or every file of
// a group of series, each series in a folder named (safely) by its Series Instance UID, followed by a
// DICOMDIR. A copy carries the frames' current images; the open series and the source files stay as
// they are.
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

    // The destination with one trailing "/" plus the series' safe folder name and "/".
    static NSString seriesFolder(const NSString& destination, CDicomSeries* series);
    // The file's own name, or "File%04d" with the number.
    static NSString targetName(CDicomFile* file, unsigned long number);
    // The name of an anonymised copy, which must not give away the source: its new SOP Instance UID
    // (safe form) when one was drawn, else "File%04d" with the number.
    static NSString anonymisedName(const std::string& newSOPInstanceUID, unsigned long number);
    // The folder of an anonymised series: its new Series Instance UID (safe form) when one was drawn,
    // else "Series%04d" with its place in the group; never the source's UID.
    static NSString anonymisedSeriesFolder(const NSString& destination, const std::string& newSeriesUID,
                                           unsigned long place);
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
