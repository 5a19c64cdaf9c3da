// Feeds arbitrary bytes to the file object and renders its first frames as the Windows viewer shows them:
// the display bitmap under the data set's VOI LUT, palette and padding value, and a thumbnail.
#include "CBitmap.h"
#include "CDicomFile.h"
#include "CreateThumbnailBitmap.h"
#include "FillUIImage.h"
#include "MCImage.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    CDicomFile file(bytes.data(), (unsigned long)bytes.size(), true);
    const unsigned int frames = (unsigned int)std::max(std::min(file.m_nFrames, 2), 0);
    for (unsigned int f = 0; f < frames; ++f)
    {
        MCImage* image = file.GetImage(f);
        if (!image) continue;
        auto bitmap = FillUIImage(&file, image, f == 1, true, int(f));
        CBitmap thumbnail;
        CreateThumbnailBitmap(&thumbnail, &file, image, 24);
    }
    return 0;
}
