// Header rewrites that follow changes made to the frames elsewhere (size, numbers, square pixels, colour
// model, splitting and joining multi-frame files), and comparisons of elements and files.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"
#include "ContainerElement.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr unsigned short kPaletteElements[] = {0x1101, 0x1102, 0x1103, 0x1199, 0x1201, 0x1202, 0x1203};

void WriteUS(CDicomHeader& h, unsigned short group, unsigned short element, unsigned short value)
{
    CDicomTag tag(group, element, 2u, reinterpret_cast<unsigned char*>(&value));
    tag.ValidateTag(nullptr);
    h.AddTag(&tag);
}

void WriteText(CDicomHeader& h, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text);
    tag.ValidateTag(nullptr);
    h.AddTag(&tag);
}

void WriteNumber(CDicomHeader& h, unsigned short group, unsigned short element, int number)
{
    char text[16];
    snprintf(text, sizeof text, "%d", number);
    CDicomTag tag(group, element, text);
    h.ValidateTag(&tag);
    h.AddTag(&tag);
}

// A sequence of one item that holds a copy of the element.
CDicomTag* SequenceHolding(unsigned short group, unsigned short element, const CDicomTag* held,
                           std::vector<CDicomTag*>& leaves)
{
    CDicomTag* sequence = NewContainer(group, element, "SQ");
    CDicomTag* item = NewContainer(0xFFFE, 0xE000, nullptr);
    sequence->InsertTag(item);
    if (held)
    {
        auto* copy = new CDicomTag(*held);
        item->InsertTag(copy);
        leaves.push_back(copy);
    }
    else
        leaves.push_back(item);
    return sequence;
}
} // namespace

// ---------------------------------------------------------------- size, numbers, pixel shape

void CDicomFile::ChangeImageSize(unsigned long frame, unsigned short columns, unsigned short rows,
                                 bool scaleSpacing)
{
    CMutexLock lock(FileMutexHandle());
    const int oldColumns = m_nColumns, oldRows = m_nRows;
    WriteUS(*this, 0x0028, 0x0011, columns);
    UpdatePixelModule(GetTag(0x0028, 0x0011));
    WriteUS(*this, 0x0028, 0x0010, rows);
    UpdatePixelModule(GetTag(0x0028, 0x0010));
    double horizontal = 0, vertical = 0;
    if (scaleSpacing && columns && rows && GetPixelSpacing(frame, horizontal, vertical))
        SetPixelSpacing(frame, horizontal * oldColumns / columns, vertical * oldRows / rows);
}

void CDicomFile::ChangeImageNumber(int number)
{
    WriteNumber(*this, 0x0020, 0x0013, number);
}

void CDicomFile::ChangeInstanceNumber(int number)
{
    ChangeImageNumber(number);
}

void CDicomFile::ChangeSeriesNumber(int number)
{
    WriteNumber(*this, 0x0020, 0x0011, number);
}

void CDicomFile::RemoveAspectRatio()
{
    const double r = m_dAspectRatio;
    if (r != 1 && r != 0)
    {
        m_clUSRegions.SetAspectRatio(1);
        const int columns = m_nColumns, rows = m_nRows;
        if (r > 1)
        {
            const auto newRows = (unsigned short)(unsigned int)(rows * r + 0.5);
            m_clUSRegions.Resize(columns, rows, columns, newRows);
            ChangeImageSize(0, (unsigned short)columns, newRows, false);
        }
        else
        {
            const auto newColumns = (unsigned short)(unsigned int)(columns / r + 0.5);
            m_clUSRegions.Resize(columns, rows, newColumns, rows);
            ChangeImageSize(0, newColumns, (unsigned short)rows, false);
        }
    }
    RemoveTag(0x0028, 0x0034);
    m_dAspectRatio = 0;
}

// ---------------------------------------------------------------- colour model

void CDicomFile::ConvertHeaderTo8Bit(unsigned short samples, const char* photometric)
{
    WriteUS(*this, 0x0028, 0x0002, samples);
    WriteText(*this, 0x0028, 0x0004, photometric);
    // Three samples need their planar configuration; the frames are coded pixel by pixel.
    if (samples == 3) WriteUS(*this, 0x0028, 0x0006, 0);
    WriteUS(*this, 0x0028, 0x0100, 8);
    WriteUS(*this, 0x0028, 0x0101, 8);
    WriteUS(*this, 0x0028, 0x0102, 7);
    for (unsigned short e : kPaletteElements)
        RemoveTag((unsigned short)0x0028, e);
    SetPixelModule(*this);
}

void CDicomFile::ConvertHeaderToRGB()
{
    ConvertHeaderTo8Bit(3, "RGB ");
}

void CDicomFile::ConvertHeaderToMono2()
{
    ConvertHeaderTo8Bit(1, "MONOCHROME2 ");
}

// ---------------------------------------------------------------- splitting and joining

void CDicomFile::ConvertMultiFrameHeaderToSingleFrame(unsigned long frame)
{
    ReadPixelData();
    CStringA sopClass = GetTag(0x0008, 0x0016) ? GetTag(0x0008, 0x0016)->GetAsciiString() : CStringA();
    sopClass.Trim();
    // A class that keeps its frames' values in functional groups keeps them there: the shared groups and
    // the frame's own item, which a one-frame object of that class still needs.
    // What a class asks of several frames only goes: the secondary captures' pointer, and an RT Dose
    // grid's offsets with their pointer (a plane's position says where it lies; the offsets take two
    // values or more).
    auto dropMultiFrameOnly = [this, &sopClass]
    {
        if (sopClass == "1.2.840.10008.5.1.4.1.1.481.2") RemoveTag(0x3004, 0x000C);
        if (sopClass == "1.2.840.10008.5.1.4.1.1.481.2" || sopClass.Find("1.2.840.10008.5.1.4.1.1.7.") == 0)
            RemoveTag(0x0028, 0x0009);
    };
    if (IsFunctionalGroupClass(sopClass) && (GetTag(0x5200, 0x9229) || GetTag(0x5200, 0x9230)))
    {
        KeepFrameValues({frame});
        dropMultiFrameOnly();
        ChangeFrameCount(1);
        ChangeInstanceNumber((int)frame + 1);
        return;
    }
    // Elsewhere the frame's own geometry and value mapping, wherever the functional groups keep them (its
    // per-frame item or the shared item), move to the top level before the groups go: a single-frame file
    // must still say where its frame lies.
    struct Wanted
    {
        CDicomTag* (CDicomHeader::*find)(unsigned long) const;
        unsigned short group, element;
    };
    static constexpr Wanted kWanted[] = {{&CDicomHeader::GetPixelSpacingTag, 0x0028, 0x0030},
                                         {&CDicomHeader::GetSliceThicknessTag, 0x0018, 0x0050},
                                         {&CDicomHeader::GetImagePositionTag, 0x0020, 0x0032},
                                         {&CDicomHeader::GetImageOrientationTag, 0x0020, 0x0037},
                                         {&CDicomHeader::GetWindowCenterTag, 0x0028, 0x1050},
                                         {&CDicomHeader::GetWindowWidthTag, 0x0028, 0x1051},
                                         {&CDicomHeader::GetRescaleInterceptTag, 0x0028, 0x1052},
                                         {&CDicomHeader::GetRescaleSlopeTag, 0x0028, 0x1053},
                                         {&CDicomHeader::GetRescaleTypeTag, 0x0028, 0x1054}};
    std::vector<CDicomTag*> lifted;
    if (GetTag(0x5200, 0x9229) || GetTag(0x5200, 0x9230))
        for (const Wanted& w : kWanted)
        {
            CDicomTag* e = (this->*w.find)(frame);
            if (e && e->GetParentTag() && e->GetGroup() == w.group && e->GetElement() == w.element)
                lifted.push_back(new CDicomTag(e, false));
        }
    // Values held once a frame (an RT Dose grid's plane and offsets, frame vectors) become the frame's.
    KeepFrameValues({frame});
    dropMultiFrameOnly();
    ChangeFrameCount(1);
    ChangeInstanceNumber((int)frame + 1);
    RemoveTag(0x5200, 0x9229);
    RemoveTag(0x5200, 0x9230);
    for (CDicomTag* e : lifted)
    {
        AddTag(e);
        delete e;
    }
}

bool CDicomFile::ConvertToMultiFrame(std::vector<MCImage*>& images, std::vector<CDicomTag*>& positions,
                                     std::vector<CDicomTag*>& orientations)
{
    for (auto [g, e] : {std::pair{0x0020, 0x0013}, {0x0020, 0x0032}, {0x0020, 0x0037}, {0x0020, 0x1041}})
        RemoveTag(g, e);
    ChangeFrameCount((int)images.size());
    if (!ReplaceImages(this, images)) return false;
    // The pixel data element now holds every frame; the old frame images are decoded again from it on
    // demand, and it must stay after a write.
    if (m_bFreeImages)
        for (MCImage* image : m_vImages)
            delete image;
    m_vImages.clear();
    m_bCreateImages = false;
    const bool us = IsUSModality();
    if (!(IsCTModality() || IsMRModality() || us || IsMGModality() || IsOTModality())) return false;

    CDicomTag* perFrame = NewContainer(0x5200, 0x9230, "SQ");
    std::vector<CDicomTag*> leaves;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        CDicomTag* item = NewContainer(0xFFFE, 0xE000, nullptr);
        // In tag order: Plane Position (0020,9113) before Plane Orientation (0020,9116), which comes before
        // the ultrasound's Plane Position (Volume) (0020,930E).
        CDicomTag* position = SequenceHolding(0x0020, us ? 0x930E : 0x9113, positions[i], leaves);
        CDicomTag* orientation =
            SequenceHolding(0x0020, 0x9116, i < orientations.size() ? orientations[i] : nullptr, leaves);
        item->InsertTag(us ? orientation : position);
        item->InsertTag(us ? position : orientation);
        perFrame->InsertTag(item);
    }
    if (!ReplaceTag(perFrame)) return false;
    // Lengths in this data set's own encoding, from the innermost element outwards.
    for (CDicomTag* leaf : leaves)
        UpdateSQSize(leaf);
    UpdateSQSize(perFrame);
    return true;
}

bool CDicomFile::AddSharedPixelMeasures()
{
    CDicomTag* spacing = GetTag(0x0028, 0x0030);
    if (!spacing || spacing->GetDataSize() == 0) return false;
    CDicomTag* shared = NewContainer(0x5200, 0x9229, "SQ");
    CDicomTag* item = NewContainer(0xFFFE, 0xE000, nullptr);
    CDicomTag* measures = NewContainer(0x0028, 0x9110, "SQ");
    CDicomTag* values = NewContainer(0xFFFE, 0xE000, nullptr);
    std::vector<CDicomTag*> leaves;
    // In tag order inside the item: Slice Thickness (0018,0050), then Pixel Spacing (0028,0030).
    if (CDicomTag* thickness = GetTag(0x0018, 0x0050); thickness && thickness->GetDataSize() != 0)
    {
        auto* copy = new CDicomTag(*thickness);
        values->InsertTag(copy);
        leaves.push_back(copy);
    }
    auto* copy = new CDicomTag(*spacing);
    values->InsertTag(copy);
    leaves.push_back(copy);
    measures->InsertTag(values);
    item->InsertTag(measures);
    shared->InsertTag(item);
    if (!ReplaceTag(shared)) return false;
    for (CDicomTag* leaf : leaves)
        UpdateSQSize(leaf);
    UpdateSQSize(shared);
    return true;
}

// ---------------------------------------------------------------- comparisons

bool CDicomFile::IsEqualTags(CDicomFile* file1, CDicomTag* tag1, CDicomFile* file2, CDicomTag* tag2)
{
    if (!file1 || !tag1 || !file2 || !tag2) return false;
    if (tag1->GetGroup() != tag2->GetGroup() || tag1->GetElement() != tag2->GetElement() ||
        tag1->GetVR() != tag2->GetVR() || tag1->GetDataSize() != tag2->GetDataSize() ||
        tag1->GetSQTagCount() != tag2->GetSQTagCount())
        return false;
    for (unsigned long i = 0; i < tag1->GetSQTagCount(); ++i)
        if (!IsEqualTags(file1, tag1->GetSQTag(i), file2, tag2->GetSQTag(i))) return false;
    const unsigned int size = tag1->GetDataSize();
    if (size != 0 && size != CDicomTag::UNDEFINED_LENGTH && tag1->GetData() && tag2->GetData())
        return memcmp(tag1->GetData(), tag2->GetData(), size) == 0;
    auto* frames1 = dynamic_cast<CDicomTag7FE0*>(tag1);
    auto* frames2 = dynamic_cast<CDicomTag7FE0*>(tag2);
    if (tag1->GetGroup() == 0x7FE0 && tag1->GetElement() == 0x0010 && frames1 && frames2)
    {
        // Pixel data held as frames: the same encoded size and the same bytes, frame by frame.
        if (file1->CalculateTagSize(tag1) != file2->CalculateTagSize(tag2)) return false;
        if (frames1->GetFrameCount() != frames2->GetFrameCount()) return false;
        for (unsigned long i = 0; i < frames1->GetFrameCount(); ++i)
        {
            const unsigned int n = frames1->GetFrameSize(i);
            if (n != frames2->GetFrameSize(i)) return false;
            const unsigned char *a = frames1->GetFrame(i), *b = frames2->GetFrame(i);
            if (n && (!a || !b || memcmp(a, b, n) != 0)) return false;
        }
    }
    return true;
}

bool CDicomFile::CompareTags(CDicomTag& tag1, CDicomTag& tag2)
{
    if (tag1.GetGroup() != tag2.GetGroup() || tag1.GetElement() != tag2.GetElement()) return false;
    if (strncmp(tag1.GetVR(), tag2.GetVR(), 3) != 0) return false;
    if (tag1.GetShortSize() != tag2.GetShortSize() || tag1.GetLongSize() != tag2.GetLongSize()) return false;
    const unsigned int size = tag1.GetDataSize();
    if (size != tag2.GetDataSize()) return false;
    if (size && size != CDicomTag::UNDEFINED_LENGTH && tag1.GetData() && tag2.GetData() &&
        memcmp(tag1.GetData(), tag2.GetData(), size) != 0)
        return false;
    if (tag1.GetDescription() != tag2.GetDescription()) return false;
    if (tag1.GetSQTagCount() != tag2.GetSQTagCount()) return false;
    for (unsigned long i = 0; i < tag1.GetSQTagCount(); ++i)
    {
        CDicomTag *a = tag1.GetSQTag(i), *b = tag2.GetSQTag(i);
        if (!a || !b ? a != b : !CompareTags(*a, *b)) return false;
    }
    return true;
}

bool CDicomFile::CompareFiles(FILE* file1, FILE* file2)
{
    if (!file1 || !file2) return false;
    CDicomHeader first, second;
    rewind(file1);
    if (!first.ReadFile(file1, true)) return false;
    rewind(file2);
    if (!second.ReadFile(file2, true)) return false;
    if (first.GetTagCount() != second.GetTagCount()) return false;
    for (unsigned long i = 0; i < first.GetTagCount(); ++i)
    {
        CDicomTag *a = first.GetTag(i), *b = second.GetTag(i);
        if (!a || !b ? a != b : !CompareTags(*a, *b)) return false;
    }
    return true;
}
