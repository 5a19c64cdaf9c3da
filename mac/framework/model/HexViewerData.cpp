#include "HexViewerData.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// A copy of a file for one serialisation. Its frame images are the source's, on loan: the copy brings
// its pixel data in step from them as the source would (a file read with images keeps no native pixel
// data element), and never frees them. Images it decodes for itself are its own.
class LendingCopy : public CDicomFile
{
  public:
    explicit LendingCopy(CDicomFile* source) : CDicomFile(source, true)
    {
        SetFreeImages(false);
        SetCreateImages(false); // nothing to drop after the write: the copy goes
        for (unsigned int i = 0; i < source->GetImageSlotCount(); ++i)
            m_vLent.push_back(source->IsImageNull(i) ? nullptr : source->GetImage(i));
        m_vImages = m_vLent;
    }
    ~LendingCopy() override
    {
        for (size_t i = 0; i < m_vImages.size(); ++i)
            if (m_vImages[i] && (i >= m_vLent.size() || m_vImages[i] != m_vLent[i])) delete m_vImages[i];
        m_vImages.clear();
    }
    LendingCopy(const LendingCopy&) = delete;
    LendingCopy& operator=(const LendingCopy&) = delete;

  private:
    std::vector<MCImage*> m_vLent;
};
} // namespace

namespace HexViewerData
{
bool SerializeAsRead(CDicomHeader* file, unsigned char*& buffer, unsigned long& size)
{
    buffer = nullptr;
    size = 0;
    if (!file) return false;
    uint64_t total = 0;
    for (unsigned long i = 0; i < file->GetTagCount(); ++i)
        if (CDicomTag* e = file->GetTag(i)) total += file->CalculateTagItemSize(e);
    if (total == 0 || total > std::numeric_limits<unsigned long>::max()) return false;
    buffer = static_cast<unsigned char*>(std::malloc(size_t(total)));
    unsigned long capacity = (unsigned long)total;
    if (buffer && file->CDicomHeader::SerializeFileForNetTransfer(buffer, capacity))
    {
        size = (unsigned long)total;
        return true;
    }
    std::free(buffer);
    buffer = nullptr;
    return false;
}

bool SerializeForViewer(CDicomFile* file, unsigned char*& buffer, unsigned long& size)
{
    buffer = nullptr;
    size = 0;
    if (!file) return false;
    {
        LendingCopy copy(file);
        if (copy.SerializeFileForNetTransfer(buffer, size) && buffer) return true;
    }
    std::free(buffer);
    // Pixel data that cannot be brought in step (nothing the network could send) still shows as it is.
    return SerializeAsRead(file, buffer, size);
}

std::unique_ptr<CDicomFile> OwnDataSet(unsigned char* buffer, unsigned long size)
{
    auto own = std::make_unique<CDicomFile>();
    if (buffer && size && !own->ReadFile(buffer, size, false))
    {
        // Bytes the strict reader refuses (a remainder the tolerant reader kept, for one) are shown as far
        // as the tolerant reader gets.
        own = std::make_unique<CDicomFile>();
        if (FILE* stream = fmemopen(buffer, size, "rb"))
        {
            own->ReadFileChecker(stream);
            std::fclose(stream);
        }
    }
    AddFrameElements(*own);
    return own;
}

unsigned long AddFrameElements(CDicomFile& own)
{
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(own.GetTag((unsigned short)0x7FE0, (unsigned short)0x0010));
    if (!pixels || pixels->GetSQTagCount() != 0 || pixels->GetFrameCount() == 0) return 0;
    unsigned long added = 0;
    uint64_t offset = pixels->GetOffset();
    for (unsigned long i = 0; i < pixels->GetFrameCount(); ++i)
    {
        const unsigned int length = pixels->GetFrameSize(i);
        const unsigned char* frame = pixels->GetFrame(i);
        auto* copy = static_cast<unsigned char*>(std::malloc(length ? length : 1));
        if (copy && frame)
        {
            std::memcpy(copy, frame, length);
            auto* element = new CDicomTag((unsigned short)0x0000, (unsigned short)(i + 1));
            element->SetVR(pixels->GetVR());
            element->SetDescription(CStringA("Frame Data"));
            element->SetData(0, length, copy);
            element->SetOffset(offset);
            pixels->InsertTag(element);
            element->SetParentTag(pixels);
            ++added;
        }
        else
            std::free(copy);
        offset += length;
    }
    return added;
}

unsigned long FrameEntryCount(const CDicomTag* pixels)
{
    if (!pixels) return 0;
    if (auto* frames = dynamic_cast<const CDicomTag7FE0*>(pixels); frames && frames->GetFrameCount() > 0)
        return frames->GetFrameCount();
    return pixels->GetSQTagCount() >= 2 ? pixels->GetSQTagCount() - 1 : 0;
}

bool FrameEntry(const CDicomTag* pixels, unsigned long index, unsigned char*& data, uint64_t& size)
{
    data = nullptr;
    size = 0;
    if (!pixels) return false;
    if (auto* frames = dynamic_cast<const CDicomTag7FE0*>(pixels); frames && frames->GetFrameCount() > 0)
    {
        if (index >= frames->GetFrameCount() || !frames->GetFrame(index)) return false;
        data = frames->GetFrame(index);
        size = frames->GetFrameSize(index);
        return true;
    }
    const CDicomTag* item = pixels->GetSQTag(index + 1);
    if (!item || !item->GetData()) return false;
    data = item->GetData();
    size = item->GetDataSize();
    return true;
}
} // namespace HexViewerData
