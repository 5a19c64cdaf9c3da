// The page images of a DICOM print job: each chosen frame of the series with the overlays chosen for
// burning in, as a new one-frame 8-bit grayscale or 24-bit RGB image, all in one new study and series.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CDicomFile;
class DICOMSeries;

namespace DicomPrintPages
{
// The frames from, from + step, ... up to to, in that order. A frame that gives no image is skipped and
// the walk goes on with the next one; printed (when given) receives the frame indexes that gave pages.
std::vector<std::unique_ptr<CDicomFile>> makePages(DICOMSeries& series, uint64_t from, uint64_t to, uint64_t step,
                                                   bool colour, std::vector<uint64_t>* printed = nullptr);
} // namespace DicomPrintPages
