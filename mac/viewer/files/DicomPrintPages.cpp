#include "DicomPrintPages.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSImage.h"
#include "NSUtilities.h"

namespace
{
constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";

// A page image around the converted frame picture, which it takes over; null when the picture cannot
// become one.
std::unique_ptr<CDicomFile> PageOf(MCImage* picture, bool colour, const char* study, const char* series)
{
    char sop[128] = {};
    GenerateDICOMUniqueIdentifier(sop, CDicom::m_strSOPInstanceUIDRoot);
    std::vector<MCImage*> images{picture};
    auto page = std::make_unique<CDicomFile>(nullptr, kImplicitLittle, sop, study, series, int(picture->GetWidth()),
                                             int(picture->GetHeight()),
                                             colour ? CDicomHeader::FILEMODE_RGB : CDicomHeader::FILEMODE_MONO8,
                                             0.33, images);
    if (!page->ReplaceImages(images)) return nullptr;
    return page;
}

// The picture in the job's colour model: 24-bit RGB for colour, else an 8-bit grey image with a grey
// ramp (the 8-bit conversion leaves a 24-bit picture 24-bit, only grey). Null when it cannot be had.
MCImage* InPrintModel(std::unique_ptr<MCImage> picture, bool colour)
{
    if (!picture) return nullptr;
    if (colour) return picture->ConvertTo24Bit() ? picture.release() : nullptr;
    if (!picture->ConvertTo8Bit()) return nullptr;
    if (picture->GetImageBitCount() == 8) return picture.release();
    if (picture->GetImageBitCount() != 24 || !picture->GetImageBits()) return nullptr;
    const size_t count = size_t(picture->GetWidth()) * picture->GetHeight();
    const unsigned char* rgb = picture->GetImageBits();
    std::vector<unsigned char> grey(count);
    for (size_t k = 0; k < count; ++k)
        grey[k] = rgb[3 * k];
    auto converted = std::make_unique<MCImage>(grey.data(), picture->GetWidth(), picture->GetHeight(), 8, false, 0,
                                               255, 128, 256);
    return converted->GetImageBits() ? converted.release() : nullptr;
}
} // namespace

std::vector<std::unique_ptr<CDicomFile>> DicomPrintPages::makePages(DICOMSeries& wrapper, uint64_t from, uint64_t to,
                                                                    uint64_t step, bool colour,
                                                                    std::vector<uint64_t>* printed)
{
    std::vector<std::unique_ptr<CDicomFile>> pages;
    CDicomSeries* series = wrapper.getDICOMSeries();
    if (!series || step == 0) return pages;
    char study[128] = {}, seriesUID[128] = {};
    GenerateDICOMUniqueIdentifier(study, CDicom::m_strStudyUIDRoot);
    GenerateDICOMUniqueIdentifier(seriesUID, CDicom::m_strSeriesUIDRoot);
    for (uint64_t f = from; f <= to; f += step)
    {
        CDicomFrame* frame = series->GetFrame((unsigned long)f);
        if (frame && frame->GetImage())
        {
            std::unique_ptr<NSImage> burnt(wrapper.getBurntInImageOfFrame((unsigned long)f));
            // A series that keeps one decoded image at a time does not keep them all for a long print.
            if (series->GetCreateSingleImage())
            {
                frame->DiscardImage();
                frame->DiscardUIImage();
            }
            std::unique_ptr<MCImage> made(burnt ? NSUtilities::createMCImageFromNSImage(burnt.get()) : nullptr);
            if (MCImage* picture = InPrintModel(std::move(made), colour))
                if (auto page = PageOf(picture, colour, study, seriesUID))
                {
                    pages.push_back(std::move(page));
                    if (printed) printed->push_back(f);
                }
        }
        if (to - f < step) break;
    }
    return pages;
}
