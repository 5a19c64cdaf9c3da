// A file opened into the windows viewer's document as File > Open opens it, for the benchmarks that
// paint or edit it through the views.
#pragma once

#include "CDicomDoc.h"
#include "CDicomSeries.h"

#include <string>

// The series read from the file and added to the document; null, the document unchanged, when the
// file cannot be read.
inline CDicomSeries* OpenSeriesInto(CDicomDoc& doc, const std::string& file)
{
    auto* pSeries = new CDicomSeries;
    CStringA path(file.c_str());
    if (!pSeries->OpenFile(path))
    {
        delete pSeries;
        return nullptr;
    }
    doc.AddSeries(pSeries);
    return pSeries;
}
