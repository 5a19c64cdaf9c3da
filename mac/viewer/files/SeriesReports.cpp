/*
 * Turns loaded series into HTML pages and header text files in the caller's folder. Each export
 * takes the CDicomSeries out of the viewer's DICOMSeries, names its output after a source file,
 * and either counts a document as written or lists its path as failed. The HTML exports also
 * gather frame pictures, held by a Pictures object until the page writer has returned.
 */
#include "SeriesReports.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DICOMSeries.h"
#include "NSDicomString.h"
#include "NSImage.h"
#include "NSUtilities.h"

#include <vector>

namespace
{
constexpr double kReportQuality = 0.96;

// Owns the pictures handed to the page writer.
struct Pictures
{
    std::vector<NSImage*> images;
    Pictures() = default;
    // A copy would delete the same images a second time.
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;
    ~Pictures()
    {
        for (NSImage* image : images)
            delete image;
    }
};

NSString ReportName(const CDicomFile* file)
{
    return NSUtilities::removePathAndExtension(file->GetPathFileName());
}

// Both "/out" and "/out/" with "a.txt" give "/out/a.txt". An empty folder would give "/a.txt", at
// the root, so the exports return before they get here with one.
NSString Join(const NSString& folder, const NSString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
} // namespace

std::unique_ptr<CDicomFile> SeriesReports::commonHeader(CDicomSeries* series)
{
    CDicomFile* first = series ? series->GetDicomFile(0) : nullptr;
    if (!first) return nullptr;
    auto common = std::make_unique<CDicomFile>(first, false);
    // An MPEG file's copy keeps its stream; the page lists no pixel data in any case.
    common->RemoveTag(0x7FE0, 0x0010);
    const unsigned long files = series->GetDicomFileCount();
    // The index moves on only past an element that stays. After a removal the next element sits at
    // the same k, and stepping on would leave it unchecked.
    for (unsigned long k = 0; k < common->GetTagCount();)
    {
        const CDicomTag* tag = common->GetTag(k);
        bool shared = tag != nullptr;
        // Starts at 1 because the copy came from file 0, so a series of one file keeps all its
        // remaining elements. The first file that differs ends the search; a null entry has no
        // say.
        for (unsigned long i = 1; shared && i < files; ++i)
            if (CDicomFile* other = series->GetDicomFile(i))
                shared = CDicomTag::IsEqualTags(tag, other->GetTag(tag->GetGroup(), tag->GetElement()));
        if (shared)
            ++k;
        else
            common->RemoveTag(k);
    }
    return common;
}

void SeriesReports::exportSeriesDICOMToHTMLFile(DICOMSeries* series, const NSString& folder, Report& report)
{
    CDicomSeries* s = series ? series->getDICOMSeries() : nullptr;
    // Nothing was attempted, so the report stays as it was: neither a written document nor a
    // failed one.
    if (!s || folder.isEmpty()) return;
    const unsigned long frames = s->GetFrameCount();
    for (unsigned long i = 0; i < s->GetDicomFileCount(); ++i)
    {
        CDicomFile* file = s->GetDicomFile(i);
        if (!file) continue;
        const NSString name = ReportName(file);
        // Declared inside the loop so that one file's pictures are freed before the next file's
        // are made.
        Pictures pictures;
        // Here f counts through the whole series, not within the file, so each file picks out its
        // own frames by pointer. A frame that yields no image is left out and the page is still
        // written.
        for (unsigned long f = 0; f < frames; ++f)
            if (s->GetDicomFileFromFrame(f) == file)
                if (NSImage* image = series->getBurntInImageOfFrame(f)) pictures.images.push_back(image);
        if (NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(folder, name, file, pictures.images,
                                                                                     kReportQuality))
            ++report.written;
        else
            report.failed << Join(folder, name + QStringLiteral(".html"));
    }
}

void SeriesReports::exportSeriesToHTMLFile(DICOMSeries* series, const NSString& folder, Report& report)
{
    CDicomSeries* s = series ? series->getDICOMSeries() : nullptr;
    if (!s || folder.isEmpty()) return;
    const std::unique_ptr<CDicomFile> common = commonHeader(s);
    if (!common) return;
    // File 0 exists here: commonHeader returns null without it.
    const NSString name = ReportName(s->GetDicomFile(0));
    Pictures pictures;
    for (unsigned long f = 0; f < s->GetFrameCount(); ++f)
        if (NSImage* image = series->getBurntInImageOfFrame(f)) pictures.images.push_back(image);
    if (NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(folder, name, common.get(),
                                                                                 pictures.images, kReportQuality))
        ++report.written;
    else
        report.failed << Join(folder, name + QStringLiteral(".html"));
}

void SeriesReports::exportSeriesHeadersToTextFile(DICOMSeries* series, const NSString& folder, Report& report)
{
    CDicomSeries* s = series ? series->getDICOMSeries() : nullptr;
    if (!s || folder.isEmpty()) return;
    for (unsigned long i = 0; i < s->GetDicomFileCount(); ++i)
    {
        CDicomFile* file = s->GetDicomFile(i);
        if (!file) continue;
        // Written beside an older file and renamed over it: the old text stays until the new one is whole.
        const NSString path = Join(folder, ReportName(file) + QStringLiteral(".txt"));
        if (NSDicomString::saveAsText_withName(file, CStringA(path.toUtf8().constData())))
            ++report.written;
        else
            report.failed << path;
    }
}
