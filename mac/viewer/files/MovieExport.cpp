/*
 * Both export commands settle the target path first and then call writeMovie, which does the work
 * for one series. It draws frame 0 to learn the movie's size, opens the writer, and takes each
 * frame from picture to pixel buffer to AddFrame before Finalize completes the file. Failures come
 * back in the Result; the commands keep only whether a movie was written, collect that in a report
 * and show it once at the end.
 */
#include "MovieExport.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CVPixelBuffer.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "MCVideoWriter.h"
#include "NSImage.h"
#include "NSSavePanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitProgressCancel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace
{
// Milliseconds per frame, about 30 frames a second.
constexpr double kDefaultFrameTime = 33.0;

CDicomFile* ActiveFile(CDicomSeries* series)
{
    return series ? series->GetDicomFile() : nullptr;
}

// The movie's whole-millisecond start of frame k: rounded from k frame times, so that a time like
// 66.7 ms gives frames of 67, 66 and 67 ms that keep to the series' pace.
int64_t StartOf(unsigned long k, double frameTime)
{
    return std::llround(double(k) * frameTime);
}
} // namespace

double MovieExport::frameTime(CDicomSeries* series)
{
    const CDicomFile* file = ActiveFile(series);
    // The comparison already rejects NaN, and isfinite rejects infinity, so callers can divide by
    // the result.
    return file && file->m_dFrameTime > 0 && std::isfinite(file->m_dFrameTime) ? file->m_dFrameTime
                                                                               : kDefaultFrameTime;
}

NSString MovieExport::defaultName(DICOMSeries* series)
{
    const CDicomFile* file = series ? ActiveFile(series->getDICOMSeries()) : nullptr;
    return file ? NSUtilities::removePathAndExtension(file->GetPathFileName()) : NSString();
}

MovieExport::Result MovieExport::writeMovie(DICOMSeries* series, const NSString& path)
{
    // Default options mean the series' own frame time, the chosen burn-in and a progress window.
    return writeMovie(series, path, Options{});
}

MovieExport::Result MovieExport::writeMovie(DICOMSeries* series, const NSString& path, const Options& options)
{
    Result result;
    CDicomSeries* s = series ? series->getDICOMSeries() : nullptr;
    if (!s || path.isEmpty()) return result;
    // A picture of the frame the caller may draw on and owns.
    auto picture = [&](unsigned long f) -> NSImage*
    {
        // Returns before the default annotations are looked at, so that option counts only when
        // the chosen burn-in is off.
        if (options.chosenBurnIn) return series->getBurntInImageOfFrame(f);
        NSImage* image = series->getImageCopyOfFrame(f);
        if (image && options.defaultAnnotations)
        {
            series->drawDefaultAnnotationsOfFrame_onImage_FrameNumber(f, image, int(f));
            series->drawRulersOfFrame_onImage(f, image);
        }
        return image;
    };
    // Frame 0 is needed before the writer opens because it sets the size. Without it there is no
    // movie at all, whereas a later frame without an image is merely left out.
    const std::unique_ptr<NSImage> first(picture(0));
    if (!first)
    {
        result.error = "no image";
        return result;
    }
    const double period =
        options.frameTime > 0 && std::isfinite(options.frameTime) ? options.frameTime : frameTime(s);
    const NSSize size = first->size();
    MCVideoWriter writer;
    writer.m_eFormat = MovieFormat::H264InMp4;
    writer.m_ePixels = MoviePixels::Argb;
    writer.m_bReplaceExisting = true;
    writer.m_strFileName = path.toStdString();
    // A negative floating-point value has no defined conversion to an unsigned type, hence the
    // floor of 0.
    writer.m_nWidth = uint32_t(std::max(0.0, size.width()));
    writer.m_nHeight = uint32_t(std::max(0.0, size.height()));
    // A whole rate from 1 to 1000: 33 ms gives 30.3 and so 30, and 5000 ms gives 0.2, which rounds
    // to 0 and is raised to 1. The exact pace comes from the durations handed to AddFrame.
    writer.m_nFrameRate = uint32_t(std::clamp(std::lround(1000.0 / period), 1L, 1000L));
    if (writer.Open() != 0)
    {
        result.error = writer.GetLastError();
        return result;
    }

    const unsigned long count = s->GetFrameCount();
    // Created only after the writer has opened, so a path that cannot be written shows no progress
    // window.
    std::optional<NSWaitProgressSession> progress;
    if (options.showProgress)
        progress.emplace(LoadLocaleText(QStringLiteral("Importing frame %1 from %2")).arg(1).arg(count),
                         count);
    for (unsigned long f = 0; f < count; ++f)
    {
        if (progress && progress->isCanceled())
        {
            // Leaving the loop still leads to Finalize, so a cancelled export can end with both
            // canceled and written true. Cancelled before its first frame, it ends as "no frame".
            result.canceled = true;
            break;
        }
        if (progress)
            progress->step(
                LoadLocaleText(QStringLiteral("Importing frame file %1 from %2...")).arg(f + 1).arg(count),
                double(f + 1));
        // Frame 0 is already drawn and is used again. Each later picture is freed at the end of
        // its turn, so a long series does not pile up images in memory.
        std::unique_ptr<NSImage> image(f == 0 ? nullptr : picture(f));
        const NSImage* picture = f == 0 ? first.get() : image.get();
        if (!picture) continue; // no time is spent on a frame without an image
        const std::unique_ptr<CVPixelBuffer> buffer(NSUtilities::pixelBufferFromNSImage(picture));
        if (!buffer) continue;
        // Counts the frames written, not those visited, so a skipped frame leaves no gap. At 66.7
        // ms, if frame 1 has no image, frame 2 takes k = 1, starts at 67 ms and lasts 133 - 67 =
        // 66 ms.
        const unsigned long k = result.frames;
        if (!writer.AddFrame(buffer->baseAddress(), int(buffer->width()), int(buffer->height()),
                             int(buffer->bytesPerRow()), StartOf(k + 1, period) - StartOf(k, period)))
        {
            result.error = writer.GetLastError();
            // The movie is given up with Close, not Finalize; frames keeps its count, but written
            // stays false.
            writer.Close();
            return result;
        }
        ++result.frames;
    }
    // Reached when no picture could be turned into a pixel buffer, or after an early Cancel.
    if (result.frames == 0)
    {
        result.error = "no frame";
        writer.Close();
        return result;
    }
    if (writer.Finalize() != 0)
    {
        result.error = writer.GetLastError();
        return result;
    }
    // Set only once Finalize has succeeded, so a caller can rely on this flag alone.
    result.written = true;
    return result;
}

void MovieExport::exportActiveSeries(DICOMSeries* series)
{
    if (!series || !series->getDICOMSeries()) return;
    const NSString name = defaultName(series);
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(name.isEmpty() ? QStringLiteral("video") : name);
    panel.setAllowedFileTypes({QStringLiteral("mov")});
    // Cancel ends the command here, without a completion message.
    if (panel.runModal() != NSModalResponseOK) return;
    const NSString path = panel.URL().toLocalFile();
    if (path.isEmpty()) return;
    FrameExport::Report report;
    if (writeMovie(series, path).written)
        ++report.written;
    else
        report.failed << path;
    FrameExport::showCompletion(report);
}

void MovieExport::exportAllSeries(DICOMDocument* document, QUrl& lastFolder)
{
    if (!document) return;
    const NSString folder = FrameExport::chooseFolder(lastFolder);
    if (folder.isEmpty()) return;
    FrameExport::Report report;
    for (uint64_t i = 0; i < document->getSeriesCount(); ++i)
    {
        DICOMSeries* series = document->getSeries(i);
        if (!series || !series->getDICOMSeries()) continue;
        const NSString name = defaultName(series);
        // The number is the series' position in the document, not a count of unnamed ones: a
        // nameless third series becomes "video0003.mov".
        const NSString path = name.isEmpty()
                                  ? QStringLiteral("%1/video%2.mov").arg(folder).arg(i + 1, 4, 10, QLatin1Char('0'))
                                  : QStringLiteral("%1/%2.mov").arg(folder, name);
        // A failed movie is noted and the loop goes on, so one bad series does not cost the others
        // theirs.
        if (writeMovie(series, path).written)
            ++report.written;
        else
            report.failed << path;
    }
    FrameExport::showCompletion(report);
}
