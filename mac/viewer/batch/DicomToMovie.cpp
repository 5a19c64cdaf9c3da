/*
 * Makes a movie of one multi-frame file: openDicomFile gives an owning handle, and exportDICOM
 * takes its bare pointer, sets the time per frame and leaves the writing to
 * MovieExport::writeMovie. The handle has to outlive the export, which does not free the series.
 */
#include "DicomToMovie.h"

#include "BatchFrame.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"

#include <cmath>

bool DicomToMovie::keepsFile(const CDicomFile& header)
{
    return header.m_nFrames > 1;
}

NSString DicomToMovie::outputName(const NSString& source)
{
    return QString::fromStdString(BatchFrame::baseName(source.toStdString()) + ".mov");
}

double DicomToMovie::frameTime(int framesPerSecond, double fileFrameTime, bool useEnteredRate)
{
    // Zero, negative, NaN and infinite times count as none, so the entered rate takes over: 25
    // frames per second gives 40 ms.
    const bool fileHasTime = fileFrameTime > 0 && std::isfinite(fileFrameTime);
    if (fileHasTime && !useEnteredRate) return fileFrameTime;
    return framesPerSecond > 0 ? 1000.0 / framesPerSecond : 0.0;
}

void DicomToMovie::SeriesCloser::operator()(DICOMSeries* series) const
{
    if (!series) return;
    series->clear();
    delete series;
}

DicomToMovie::Series DicomToMovie::openDicomFile(const NSString& path)
{
    Series series(new DICOMSeries());
    // Returning null here also clears and deletes the half-opened series through SeriesCloser.
    if (!series->openFile(path) || !series->getDICOMSeries() || series->getFrameCount() == 0) return nullptr;
    return series;
}

MovieExport::Result DicomToMovie::exportDICOM(DICOMSeries* series, const NSString& moviePath,
                                              const DicomToMovieOptions& options)
{
    CDicomSeries* s = series ? series->getDICOMSeries() : nullptr;
    if (!s || moviePath.isEmpty()) return {};
    // Without an active file the frame time passed is 0, which leaves the entered rate.
    const CDicomFile* file = series->getActiveDicomFile();
    MovieExport::Options movie;
    movie.frameTime = frameTime(options.framesPerSecond, file ? file->m_dFrameTime : 0.0, options.useEnteredRate);
    movie.chosenBurnIn = false;
    movie.defaultAnnotations = options.burnInAnnotations;
    movie.showProgress = false; // the batch shows its own, per file
    return MovieExport::writeMovie(series, moviePath, movie);
}
