// A file opened as the full viewer opens a series from a file, for the benchmarks that export,
// print, filter or film it.
#pragma once

#include "DICOMSeries.h"

#include <QString>

#include <filesystem>
#include <memory>

// The series of the file; null when it cannot be opened.
inline std::unique_ptr<DICOMSeries> OpenPellucorSeries(const std::filesystem::path& file)
{
    auto wrapper = std::make_unique<DICOMSeries>();
    if (!wrapper->openFile(QString::fromStdString(file.string()))) return nullptr;
    return wrapper;
}
