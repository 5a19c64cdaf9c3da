// Frame geometry of a data set: spacing, thickness, position, orientation, window and rescale finders, VOI
// lookup tables.
#include "CDicomHeader.h"
#include "PatientDirection.h"

#include "CDicomTag.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <algorithm>

namespace
{
constexpr unsigned short kFG = 0x5200, kPerFrame = 0x9230, kShared = 0x9229;

struct Tag
{
    unsigned short group, element;
};

// The first element with the wanted tag inside the items of every macro sequence held directly by item.
CDicomTag* FindInItem(CDicomTag* item, Tag macro, Tag wanted)
{
    if (!item) return nullptr;
    for (CDicomTag* e : item->GetSQSubTag())
    {
        if (!e || e->GetGroup() != macro.group || e->GetElement() != macro.element) continue;
        for (CDicomTag* macroItem : e->GetSQSubTag())
        {
            if (!macroItem) continue;
            for (CDicomTag* c : macroItem->GetSQSubTag())
                if (c && c->GetGroup() == wanted.group && c->GetElement() == wanted.element) return c;
        }
    }
    return nullptr;
}

// Splits a multi-valued text at "\"; a trailing empty part after the last "\" does not count.
std::vector<CStringA> SplitValues(const CDicomTag* e)
{
    std::vector<CStringA> parts;
    if (!e) return parts;
    CStringA text = e->DataToCString("ISO_IR 100");
    text.Trim();
    int start = 0;
    while (true)
    {
        const int slash = text.Find('\\', start);
        if (slash < 0)
        {
            CStringA last = text.Mid(start);
            if (!last.IsEmpty() || parts.empty()) parts.push_back(last);
            break;
        }
        parts.push_back(text.Mid(start, slash - start));
        start = slash + 1;
    }
    if (parts.size() == 1 && parts[0].IsEmpty()) parts.clear();
    return parts;
}

bool ReadNumbers(const CDicomTag* e, double* out, size_t count)
{
    if (!e) return false;
    std::vector<CStringA> parts = SplitValues(e);
    for (size_t i = 0; i < count && i < parts.size(); ++i)
        out[i] = atof(parts[i]);
    return parts.size() == count;
}

// The value format of a rewritten number follows the text it replaces.
const char* NumberFormat(const CDicomTag* current)
{
    if (current)
    {
        const CStringA text = current->GetAsciiString();
        if (text.Find('e') >= 0) return "%e";
        if (text.Find('E') >= 0) return "%E";
    }
    return "%f";
}

void SetText(CDicomTag* e, const CStringA& text)
{
    e->SetData(reinterpret_cast<const unsigned char*>((const char*)text), (unsigned int)text.GetLength());
    e->ValidateTag(nullptr);
}

CStringA SpacingText(const CDicomTag* current, double x, double y)
{
    const CStringA f = NumberFormat(current);
    CStringA text;
    text.Format(f + "\\" + f, y, x);
    return text;
}

CStringA ThicknessText(const CDicomTag* current, double t)
{
    CStringA text;
    if (t == std::trunc(t) && std::fabs(t) < 2e9)
        text.Format("%d", (int)t);
    else
        text.Format(NumberFormat(current), t);
    return text;
}

// Rewrites every `wanted` element directly inside an item of a (0028,9110) element of the item.
int RewriteInMeasures(CDicomTag* item, Tag wanted, const std::function<CStringA(const CDicomTag*)>& text)
{
    int count = 0;
    if (!item) return 0;
    for (CDicomTag* e : item->GetSQSubTag())
    {
        if (!e || e->GetGroup() != 0x0028 || e->GetElement() != 0x9110) continue;
        for (CDicomTag* macroItem : e->GetSQSubTag())
        {
            if (!macroItem) continue;
            for (CDicomTag* c : macroItem->GetSQSubTag())
                if (c && c->GetGroup() == wanted.group && c->GetElement() == wanted.element)
                {
                    SetText(c, text(c));
                    ++count;
                }
        }
    }
    return count;
}
} // namespace

// ---------------------------------------------------------------- finders

namespace
{
enum class PerFrameRule
{
    StopWithoutItem, // geometry: a per-frame sequence without the frame's item answers null
    GoOnWithoutItem
};

CDicomTag* FindFrameTag(const CDicomHeader& h, unsigned long frame, std::initializer_list<Tag> top, Tag macro,
                        Tag wanted, PerFrameRule rule)
{
    for (Tag t : top)
        if (CDicomTag* e = h.GetTag(t.group, t.element)) return e;
    if (CDicomTag* perFrame = h.GetTag(kFG, kPerFrame))
    {
        CDicomTag* item = perFrame->GetSQTag(frame);
        if (!item && rule == PerFrameRule::StopWithoutItem) return nullptr;
        if (CDicomTag* e = FindInItem(item, macro, wanted)) return e;
    }
    if (CDicomTag* shared = h.GetTag(kFG, kShared)) return FindInItem(shared->GetSQTag(0UL), macro, wanted);
    return nullptr;
}
} // namespace

CDicomTag* CDicomHeader::GetPixelSpacingTag(unsigned long frame) const
{
    return FindFrameTag(*this, frame, {{0x0028, 0x0030}}, {0x0028, 0x9110}, {0x0028, 0x0030},
                        PerFrameRule::StopWithoutItem);
}

CDicomTag* CDicomHeader::GetImagePositionTag(unsigned long frame) const
{
    return FindFrameTag(*this, frame, {{0x0020, 0x0032}}, {0x0020, 0x9113}, {0x0020, 0x0032},
                        PerFrameRule::StopWithoutItem);
}

CDicomTag* CDicomHeader::GetImageOrientationTag(unsigned long frame) const
{
    if (GetTag(0x0020, 0x0037) == nullptr)
    {
        CDicomTag* perFrame = GetTag(kFG, kPerFrame);
        if (perFrame && !perFrame->GetSQTag(frame)) return nullptr;
    }
    if (CDicomTag* e = FindFrameTag(*this, frame, {{0x0020, 0x0037}}, {0x0020, 0x9116}, {0x0020, 0x0037},
                                    PerFrameRule::StopWithoutItem))
        return e;
    // Volume orientation of enhanced ultrasound lives in the shared group only.
    if (CDicomTag* shared = GetTag(kFG, kShared))
        return FindInItem(shared->GetSQTag(0UL), {0x0020, 0x930F}, {0x0020, 0x9302});
    return nullptr;
}

CDicomTag* CDicomHeader::GetSliceThicknessTag(unsigned long frame) const
{
    return FindFrameTag(*this, frame, {{0x0018, 0x0050}, {0x0018, 0x0088}}, {0x0028, 0x9110},
                        {0x0018, 0x0050}, PerFrameRule::GoOnWithoutItem);
}

#define QM_FRAME_FINDER(Name, macro, element)                                                                \
    CDicomTag* CDicomHeader::Name(unsigned long frame) const                                                 \
    {                                                                                                        \
        return FindFrameTag(*this, frame, {{0x0028, element}}, {0x0028, macro}, {0x0028, element},           \
                            PerFrameRule::GoOnWithoutItem);                                                  \
    }
QM_FRAME_FINDER(GetWindowCenterTag, 0x9132, 0x1050)
QM_FRAME_FINDER(GetWindowWidthTag, 0x9132, 0x1051)
QM_FRAME_FINDER(GetRescaleInterceptTag, 0x9145, 0x1052)
QM_FRAME_FINDER(GetRescaleSlopeTag, 0x9145, 0x1053)
QM_FRAME_FINDER(GetRescaleTypeTag, 0x9145, 0x1054)
#undef QM_FRAME_FINDER

// ---------------------------------------------------------------- readers

bool CDicomHeader::GetSliceThickness(unsigned long frame, double& thickness) const
{
    CDicomTag* e = GetSliceThicknessTag(frame);
    if (!e) return false;
    if (e == GetTag(0x0018, 0x0050) || e == GetTag(0x0018, 0x0088))
    {
        thickness = atof(e->GetAsciiString());
        return thickness > 0;
    }
    if (!e->GetData()) return false;
    thickness = e->AsciiToDouble();
    return true;
}

bool CDicomHeader::GetImagePosition(unsigned long frame, double& x, double& y, double& z) const
{
    double v[3] = {x, y, z};
    const bool ok = ReadNumbers(GetImagePositionTag(frame), v, 3);
    x = v[0], y = v[1], z = v[2];
    return ok;
}

bool CDicomHeader::GetImageOrientation(unsigned long frame, double& rowX, double& rowY, double& rowZ,
                                       double& colX, double& colY, double& colZ) const
{
    double v[6] = {rowX, rowY, rowZ, colX, colY, colZ};
    const bool ok = ReadNumbers(GetImageOrientationTag(frame), v, 6);
    rowX = v[0], rowY = v[1], rowZ = v[2], colX = v[3], colY = v[4], colZ = v[5];
    return ok;
}

namespace
{
bool IsDirectionLetter(char c)
{
    return c == 'A' || c == 'P' || c == 'L' || c == 'R' || c == 'H' || c == 'F';
}
} // namespace

bool CDicomHeader::GetImageOrientation(unsigned long frame, CStringA* labels) const
{
    if (!labels) return false;
    double c[6] = {};
    if (GetImageOrientation(frame, c[0], c[1], c[2], c[3], c[4], c[5]))
    {
        for (int i = 0; i < 4; ++i)
            labels[i].Empty();
        for (double& v : c)
        {
            v = std::trunc(v * 1000) / 1000;
            if (std::fabs(v) < 0.2) v = 0;
        }
        // Negative component: first letter goes to the left (top) edge; positive: the opposite.
        static const char kNegative[3][2] = {{'L', 'R'}, {'P', 'A'}, {'H', 'F'}};
        for (int axis = 0; axis < 3; ++axis)
        {
            for (int vector = 0; vector < 2; ++vector)
            {
                const double v = c[3 * vector + axis];
                CStringA& first = labels[2 * vector];
                CStringA& second = labels[2 * vector + 1];
                if (v < -0.001)
                    first += kNegative[axis][0], second += kNegative[axis][1];
                else if (v > 0.001)
                    first += kNegative[axis][1], second += kNegative[axis][0];
            }
        }
        return true;
    }
    CDicomTag* patient = GetTag(0x0020, 0x0020);
    if (!patient) return false;
    for (int i = 0; i < 4; ++i)
        labels[i].Empty();
    const CStringA text = patient->GetAsciiString();
    int cut = -1;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == '\\' || text[i] == '/')
        {
            cut = i;
            break;
        }
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const char ch = text[i];
        if (i == cut || !IsDirectionLetter(ch)) continue;
        if (cut < 0 || i < cut)
            labels[1] += ch, labels[0] += OppositeDirectionLetter(ch);
        else
            labels[3] += ch, labels[2] += OppositeDirectionLetter(ch);
    }
    return true;
}

bool CDicomHeader::GetOrgPixelSpacing(unsigned long frame, double& x, double& y) const
{
    if (frame >= m_vOrgPixelSpacingX.size() || frame >= m_vOrgPixelSpacingY.size()) return false;
    x = m_vOrgPixelSpacingX[frame];
    y = m_vOrgPixelSpacingY[frame];
    return x > 0 && y > 0;
}

bool CDicomHeader::GetOrgSliceThickness(unsigned long frame, double& thickness) const
{
    if (frame >= m_vOrgSliceThickness.size()) return false;
    thickness = m_vOrgSliceThickness[frame];
    return thickness > 0;
}

void CDicomHeader::SetupPixelSpacing()
{
    m_vOrgPixelSpacingX.clear();
    m_vOrgPixelSpacingY.clear();
    if (m_nFrames <= 0) return;
    const int32_t frames = std::min(m_nFrames, kMaxFrameRecords);
    m_vOrgPixelSpacingX.reserve((size_t)frames);
    m_vOrgPixelSpacingY.reserve((size_t)frames);
    for (int32_t f = 0; f < frames; ++f)
    {
        double x = 0, y = 0;
        GetPixelSpacing((unsigned long)f, x, y);
        m_vOrgPixelSpacingX.push_back(x);
        m_vOrgPixelSpacingY.push_back(y);
    }
}

void CDicomHeader::SetupSliceThickness()
{
    m_vOrgSliceThickness.clear();
    if (m_nFrames <= 0) return;
    const int32_t frames = std::min(m_nFrames, kMaxFrameRecords);
    m_vOrgSliceThickness.reserve((size_t)frames);
    for (int32_t f = 0; f < frames; ++f)
    {
        double t = 0;
        GetSliceThickness((unsigned long)f, t);
        m_vOrgSliceThickness.push_back(t);
    }
}

// ---------------------------------------------------------------- writers

void CDicomHeader::SetPixelSpacing(unsigned long frame, double x, double y)
{
    auto text = [x, y](const CDicomTag* current) { return SpacingText(current, x, y); };
    if (m_nFrames > 1)
    {
        int rewritten = 0;
        if (CDicomTag* perFrame = GetTag(kFG, kPerFrame))
            rewritten += RewriteInMeasures(perFrame->GetSQTag(frame), {0x0028, 0x0030}, text);
        if (CDicomTag* shared = GetTag(kFG, kShared))
            rewritten += RewriteInMeasures(shared->GetSQTag(0UL), {0x0028, 0x0030}, text);
        if (rewritten) return;
    }
    if (CDicomTag* imager = GetTag(0x0018, 0x1164))
        SetText(imager, text(imager));
    else if (CDicomTag* spacing = GetTag(0x0028, 0x0030))
        SetText(spacing, text(spacing));
    else
    {
        CDicomTag e((unsigned short)0x0028, (unsigned short)0x0030, (const char*)text(nullptr));
        AddTag(&e);
    }
}

void CDicomHeader::SetSliceThickness(unsigned long frame, double thickness)
{
    auto text = [thickness](const CDicomTag* current) { return ThicknessText(current, thickness); };
    if (m_nFrames > 1)
    {
        int rewritten = 0;
        if (CDicomTag* perFrame = GetTag(kFG, kPerFrame))
            rewritten += RewriteInMeasures(perFrame->GetSQTag(frame), {0x0018, 0x0050}, text);
        if (CDicomTag* shared = GetTag(kFG, kShared))
            rewritten += RewriteInMeasures(shared->GetSQTag(0UL), {0x0018, 0x0050}, text);
        if (rewritten) return;
    }
    CDicomTag e((unsigned short)0x0018, (unsigned short)0x0050, (const char*)text(GetTag(0x0018, 0x0050)));
    e.ValidateTag(nullptr);
    AddTag(&e);
}

bool CDicomHeader::HasPixelSpacing() const
{
    double x = 0, y = 0;
    return GetPixelSpacing(0UL, x, y);
}

bool CDicomHeader::HasSequence() const
{
    for (CDicomTag* e : *this)
        if (e && e->GetVR() == "SQ") return true;
    return false;
}

// ---------------------------------------------------------------- VOI LUT

namespace
{
CDicomTag* ItemChild(CDicomTag* item, unsigned short group, unsigned short element)
{
    if (!item) return nullptr;
    for (CDicomTag* c : item->GetSQSubTag())
        if (c && c->GetGroup() == group && c->GetElement() == element) return c;
    return nullptr;
}
} // namespace

bool CDicomHeader::HasVOILUT() const
{
    CDicomTag* sequence = GetTag(0x0028, 0x3010);
    CDicomTag* item = sequence ? sequence->GetSQTag(0UL) : nullptr;
    if (!item) return false;
    CDicomTag* descriptor = ItemChild(item, 0x0028, 0x3002);
    if (!descriptor || descriptor->GetDataSize() != 6) return false;
    const CStringA dvr = descriptor->GetVR();
    if (dvr != "US" && dvr != "SS") return false;
    CDicomTag* data = ItemChild(item, 0x0028, 0x3006);
    if (!data) return false;
    const CStringA vr = data->GetVR();
    return vr == "US" || vr == "SS" || vr == "OW";
}

unsigned long CDicomHeader::GetVOILUTCount() const
{
    if (!HasVOILUT()) return 0;
    return GetTag(0x0028, 0x3010)->GetSQTagCount();
}

bool CDicomHeader::GetVOILUT(unsigned long index, std::vector<int>& lut, int& firstMapped) const
{
    if (!HasVOILUT()) return false;
    lut.clear();
    CDicomTag* item = GetTag(0x0028, 0x3010)->GetSQTag(index);
    if (!item || item->GetSQTagCount() == 0) return false;
    CDicomTag* descriptor = ItemChild(item, 0x0028, 0x3002);
    if (!descriptor || descriptor->GetDataSize() != 6 || !descriptor->GetData()) return false;
    const CStringA dvr = descriptor->GetVR();
    uint16_t word;
    memcpy(&word, descriptor->GetData() + 2, 2);
    if (dvr == "US" || dvr == "OW")
        firstMapped = word;
    else if (dvr == "SS")
        firstMapped = (int16_t)word;
    else
        return false;
    CDicomTag* data = ItemChild(item, 0x0028, 0x3006);
    if (!data) return false;
    const CStringA vr = data->GetVR();
    const bool isSigned = vr == "SS";
    if (!isSigned && vr != "US" && vr != "OW") return false;
    const unsigned char* bytes = data->GetData();
    const unsigned int count = bytes ? data->GetDataSize() / 2 : 0;
    lut.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        uint16_t v;
        memcpy(&v, bytes + 2 * i, 2);
        lut.push_back(isSigned ? (int)(int16_t)v : (int)v);
    }
    return true;
}

bool CDicomHeader::SetPlanarConfiguration(unsigned short value)
{
    if (value > 1) return false;
    CDicomTag e((unsigned short)0x0028, (unsigned short)0x0006, 2u, reinterpret_cast<unsigned char*>(&value));
    AddTag(&e);
    m_nPlanarConfiguration = (int8_t)value;
    return true;
}
