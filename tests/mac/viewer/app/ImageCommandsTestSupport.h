// Helpers of the image command tests: a launched shell, pydicom images and opening one as the active series.
#pragma once

#include "AppTestSupport.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "ViewerTestSupport.h"

#include <QTemporaryDir>

namespace imagetest
{
using Launched = apptest::LaunchedShell;

// A 64 × 64 CT of `frames` frames (each holds every stored value 0 to 3999) with slope 1 and intercept
// -1024, its window given in Hounsfield units.
inline QString MakeCT(const QTemporaryDir& dir, int frames, int center, int width)
{
    return WriteImage(dir, QStringLiteral("ct.dcm"),
                      {QStringLiteral("modality=CT"), QStringLiteral("rows=64"), QStringLiteral("cols=64"),
                       QStringLiteral("frames=%1").arg(frames), QStringLiteral("slope=1"),
                       QStringLiteral("intercept=-1024"), QStringLiteral("center=%1").arg(center),
                       QStringLiteral("width=%1").arg(width)});
}

// Opened, made the document's active series, and its core series.
inline CDicomSeries* OpenActive(AppDelegate& app, const QString& path)
{
    DICOMSeries* series = app.openFile(path);
    if (!series) return nullptr;
    app.getDocument()->setActiveSeries(int64_t(app.getDocument()->getSeriesCount() - 1));
    return series->getDICOMSeries();
}
} // namespace imagetest
