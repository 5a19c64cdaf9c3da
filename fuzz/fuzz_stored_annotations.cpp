// Any file's stored annotation block is read into the frames built from it, and the frames are written
// back; every length, count and value of the block comes from the input.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    CDicomFile file(bytes.data(), (unsigned long)bytes.size(), false);
    // Frames allocate their selection at the claimed image size: keep the harness to small images.
    if ((int64_t)file.m_nRows * file.m_nColumns > 256 * 256) return 0;
    const int frames = std::max(std::min(file.m_nFrames, 3), 1);
    for (int k = 0; k < frames; ++k)
    {
        CDicomFrame frame(&file, nullptr, 0, nullptr, k, true);
        for (CDicomTag* sequence :
             {frame.GetTextSequence(), frame.GetArrowSequence(), frame.GetDistanceSequence(),
              frame.GetAngleSequence(), frame.GetROISequence(), frame.GetPolylineSequence(),
              frame.GetCobbAngleSequence()})
            delete sequence;
    }
    return 0;
}
