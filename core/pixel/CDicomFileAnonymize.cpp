// Anonymisation of one file object: identifying elements blanked by the user's switches, person names in
// private groups and sequences blanked, template values taken over, burned-in text painted over.
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "CRect.h"
#include "MCImage.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Every switch is on until a front end loads the user's choices: nothing is left identifying by default.
unsigned char g_uAnonOptions[kAnonOptionCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace
{
struct Blanked
{
    unsigned short group, element;
    int option;
};

// Each switch blanks its element; where the standard also keeps the same person or place in a code or
// identification sequence, that sequence goes with it, or the switch would leave what it claims to remove.
constexpr Blanked kBlanked[] = {
    {0x0008, 0x0050, 0},
    {0x0010, 0x1010, 1},
    {0x0010, 0x0030, 2},
    {0x0010, 0x1005, 3},
    {0x0010, 0x0032, 4},
    {0x0008, 0x1040, 5},
    {0x0008, 0x2111, 6},
    {0x0018, 0x1000, 7},
    {0x0008, 0x1080, 8},
    {0x0010, 0x2160, 9},
    {0x0020, 0x4000, 10},
    {0x0008, 0x0081, 11},
    {0x0008, 0x0080, 12},
    {0x0010, 0x1060, 13},
    {0x0010, 0x2180, 14},
    {0x0008, 0x1070, 15},
    {0x0010, 0x1000, 16},
    {0x0010, 0x1001, 17},
    {0x0010, 0x4000, 18},
    {0x0010, 0x21B0, 19},
    {0x0010, 0x0020, 20},
    {0x0010, 0x1040, 21},
    {0x0010, 0x0010, 22},
    {0x0010, 0x2154, 23},
    {0x0010, 0x0040, 24},
    {0x0008, 0x1050, 25},
    {0x0018, 0x1030, 26},
    {0x0008, 0x1060, 27},
    {0x0008, 0x1048, 28},
    {0x0008, 0x0090, 29},
    {0x0008, 0x103E, 30},
    {0x0010, 0x1020, 31},
    {0x0008, 0x1010, 32},
    {0x0008, 0x1030, 33},
    {0x0020, 0x0010, 34},
    {0x0010, 0x1030, 35},
    // Institution Code, Operator, Other Patient IDs, Telecom and physician identification sequences.
    {0x0008, 0x0082, 12},
    {0x0008, 0x1072, 15},
    {0x0010, 0x1002, 16},
    {0x0010, 0x2155, 23},
    {0x0008, 0x1052, 25},
    {0x0008, 0x1062, 27},
    {0x0008, 0x1049, 28},
    {0x0008, 0x0096, 29}};

bool SwitchOn(int option)
{
    return option >= 0 && option < kAnonOptionCount && g_uAnonOptions[option] != 0;
}

// Text values become spaces and binary ones zeros, over the whole value; the length stays.
void BlankValue(CDicomTag* e)
{
    const unsigned int length = e->GetDataSize();
    if (!e->GetData() || length == 0 || length == CDicomTag::UNDEFINED_LENGTH) return;
    memset(e->GetData(), e->IsAlphaNumeric() ? ' ' : 0, length);
}

bool HasArea(const CRect& r)
{
    return !r.IsRectEmpty();
}

CStringA UidOf(const CDicomTag* e)
{
    CStringA text = e ? e->GetAsciiString() : CStringA();
    text.Trim();
    return text;
}
} // namespace

bool CDicomFile::TemplateMayReplace(const CDicomTag* e)
{
    const unsigned short g = e->GetGroup(), n = e->GetElement();
    if (g == 0x0002 || g == 0x7FE0 || n == 0x0000) return false;
    if (g == 0x0028 && ((n >= 0x0002 && n <= 0x0103) || (n >= 0x1101 && n <= 0x1203))) return false;
    return true;
}

void CDicomFile::AnonymizeTag(CDicomTag* element)
{
    if (!element) return;
    for (const Blanked& b : kBlanked)
        if (b.group == element->GetGroup() && b.element == element->GetElement() && SwitchOn(b.option))
        {
            // An identification sequence loses its items, and then goes (RemoveIdentificationSequences):
            // blanking the values inside would leave empty Type 1 elements (Type of Patient ID, code
            // values) that make the item invalid.
            if (element->GetVR() == "SQ")
                element->RemoveAllSequences();
            else
                BlankValue(element);
            break;
        }
    for (CDicomTag* child : element->GetSQSubTag())
        AnonymizeTag(child);
    RemoveIdentificationSequences(element->GetSQSubTag());
}

bool CDicomFile::IsRemovedIdentificationSequence(const CDicomTag* element)
{
    if (!element || element->GetVR() != "SQ") return false;
    for (const Blanked& b : kBlanked)
        if (b.group == element->GetGroup() && b.element == element->GetElement()) return SwitchOn(b.option);
    return false;
}

void CDicomFile::RemoveIdentificationSequences(std::vector<CDicomTag*>& list)
{
    // The sequence goes as a whole: one without items is itself an error where the module names it.
    for (size_t i = 0; i < list.size();)
        if (IsRemovedIdentificationSequence(list[i]))
        {
            delete list[i];
            list.erase(list.begin() + (std::ptrdiff_t)i);
        }
        else
            ++i;
}

void CDicomFile::ModifyDate(char* date)
{
    if (!date) return;
    for (unsigned short e : {0x0020, 0x0021, 0x0022, 0x0023})
    {
        CDicomTag tag((unsigned short)0x0008, e, date);
        ValidateTag(&tag);
        AddTag(&tag);
    }
}

void CDicomFile::ModifyTime(char* time)
{
    if (!time) return;
    for (unsigned short e : {0x0030, 0x0031, 0x0032, 0x0033})
    {
        CDicomTag tag((unsigned short)0x0008, e, time);
        ValidateTag(&tag);
        AddTag(&tag);
    }
}

bool CDicomFile::PaintRectangle(MCImage* image, const CRect& r)
{
    if (!image || !image->GetImageBits() || !HasArea(r)) return false;
    const long w = image->GetWidth(), h = image->GetHeight();
    const long x0 = std::max(0L, (long)std::min(r.left, r.right)),
               y0 = std::max(0L, (long)std::min(r.top, r.bottom));
    if (x0 >= w || y0 >= h) return false;
    const long x1 = std::min(std::max(0L, (long)std::max(r.left, r.right)), w - 1);
    const long y1 = std::min(std::max(0L, (long)std::max(r.top, r.bottom)), h - 1);
    const unsigned int bits = image->GetImageBitCount();
    size_t pixelBytes, copied;
    switch (bits)
    {
    case 8:
    case 16:
    case 24:
        pixelBytes = copied = bits / 8;
        break;
    case 32:
        // A grey 32-bit value is one sample; a colour pixel keeps its fourth byte.
        pixelBytes = 4;
        copied = image->GetFileMode() == MCImage::kMode32BitGray ? 4 : 3;
        break;
    default:
        return false;
    }
    unsigned char* bitsStart = image->GetImageBits();
    const size_t line = image->GetLineWidth();
    unsigned char fill[4];
    memcpy(fill, bitsStart + (size_t)y0 * line + (size_t)x0 * pixelBytes, copied);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x)
            memcpy(bitsStart + (size_t)y * line + (size_t)x * pixelBytes, fill, copied);
    return true;
}

bool CDicomFile::RemoveBurnedInAnnotations(CRect* rectangles)
{
    if (!rectangles || std::none_of(rectangles, rectangles + 4, HasArea)) return true;
    bool ok = true;
    const int frames = std::max(m_nFrames, 0);
    // In single-image mode a frame's image does not stay: painted copies carry the change to the pixels.
    std::vector<MCImage*> painted(m_bCreateSingleImage ? (size_t)frames : 0, nullptr);
    for (int i = 0; i < frames; ++i)
    {
        MCImage* image = GetImage((unsigned int)i);
        if (!image)
        {
            ok = false;
            continue;
        }
        for (int k = 0; k < 4; ++k)
            if (HasArea(rectangles[k])) PaintRectangle(image, rectangles[k]);
        if (m_bCreateSingleImage)
        {
            painted[(size_t)i] = new MCImage(image);
            DiscardImage((unsigned int)i);
        }
    }
    // The pixel data element still shows the text: it is built again from the painted frames now, and a
    // syntax that cannot be encoded yet fails here rather than later write the old pixels.
    m_strPixelSyntax.Empty();
    if (ok) ok = ReplaceImages(this, m_bCreateSingleImage ? painted : m_vImages);
    for (MCImage* image : painted)
        delete image;
    return ok;
}

bool CDicomFile::Anonymize(unsigned int index, CDicomFile* templateFile, CRect* rectangles, bool skipElements)
{
    if (!skipElements)
        for (CDicomTag* e : *this)
        {
            if (!e) continue;
            if (SwitchOn(kAnonPrivatePersonNames))
            {
                if (e->GetGroup() % 2)
                    CDicomTag::AnonymizePrivatePNTags(e);
                else
                    CDicomTag::AnonymizePrivatePNTags(e->GetSQSubTag());
            }
            AnonymizeTag(e);
        }
    if (!skipElements) RemoveIdentificationSequences(*this);
    StampImplementation();
    if (templateFile)
        for (CDicomTag* t : *templateFile)
        {
            if (!t || !GetTag(t->GetGroup(), t->GetElement())) continue;
            if (t->GetGroup() == 0x0008 && t->GetElement() == 0x0018)
            {
                // The template's UID with the batch position; where that would be too long for a UID, or
                // the template has none, the file gets a new one instead.
                CStringA uid = UidOf(t);
                if (!uid.IsEmpty())
                {
                    char suffix[16];
                    snprintf(suffix, sizeof suffix, ".%u", index + 1);
                    uid += suffix;
                }
                if (uid.IsEmpty() || uid.GetLength() > 64)
                {
                    char fresh[128] = {};
                    CDicom::GenerateUniqueIdentifier(fresh, CDicom::m_strSOPInstanceUIDRoot);
                    uid = fresh;
                }
                for (unsigned short g : {0x0008, 0x0002})
                {
                    const unsigned short n = g == 0x0008 ? 0x0018 : 0x0003;
                    if (!GetTag(g, n)) continue;
                    CDicomTag tag(g, n, (const char*)uid);
                    ValidateTag(&tag);
                    AddTag(&tag);
                }
            }
            else if (t->GetGroup() == 0x0008 && t->GetElement() == 0x0016)
            {
                const CStringA uid = UidOf(t);
                for (unsigned short g : {0x0008, 0x0002})
                {
                    const unsigned short n = g == 0x0008 ? 0x0016 : 0x0002;
                    if (!GetTag(g, n)) continue;
                    CDicomTag tag(g, n, (const char*)uid);
                    ValidateTag(&tag);
                    AddTag(&tag);
                }
            }
            else if (CDicomFile::TemplateMayReplace(t))
                AddTag(t);
        }
    if (!rectangles) return true;
    return RemoveBurnedInAnnotations(rectangles + (m_nFrames <= 1 ? 0 : 4));
}
