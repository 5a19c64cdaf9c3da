/*
 * Reads the calibration of one ultrasound region from a DICOM sequence item into members, and
 * keeps that item in step when the image is turned, mirrored, scaled, re-framed or cropped. The
 * item holds the stored truth: an edit takes a snapshot of the corner positions from it, writes
 * new values back into the same elements, and then calls Create to read the members again. The
 * aspect ratio works on the members alone and is never written to the item. Without an item, the
 * edits return at once.
 */
#include "CUSRegion.h"

#include "CDicomTag.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <tuple>
#include <utility>
#include <variant>

// Entries stand in the order of the DICOM unit codes, so code 3 is cm and code 12 the degree sign;
// a stored code above 12 has no entry. The escapes are UTF-8 bytes, two for each raised digit or
// degree sign, and they count towards the 16 bytes of a row.
const char CUSRegion::Units[13][16] = {"None",       "%",
                                       "dB",         "cm",
                                       "sec",        "Hz",
                                       "dB/sec",     "cm/sec",
                                       "cm\xC2\xB2", "cm\xC2\xB2/sec",
                                       "cm\xC2\xB3", "cm\xC2\xB3/sec",
                                       "\xC2\xB0"};
// Indexed by the spatial format code, 0 to 5, so the order must not change.
const char CUSRegion::SpatialFormat[6][32] = {
    "None",    "2D (tissue or flow)", "M-Mode (tissue or flow)", "Spectral (CW or PW Doppler)", "Wave form",
    "Graphics"};
// Indexed by the data type code, 0 to 18. The last text takes 46 characters and its terminator,
// which leaves one byte of the row free; a longer text needs a wider row here and in the class.
const char CUSRegion::RegionDataType[19][48] = {"None",
                                                "Tissue",
                                                "Color Flow",
                                                "PW Spectral Doppler",
                                                "CW Spectral Doppler",
                                                "Doppler Mean Trace",
                                                "Doppler Mode Trace",
                                                "Doppler Max Trace",
                                                "Volume Trace",
                                                "d(volume)/dt Trace",
                                                "ECG Trace",
                                                "Pulse Trace",
                                                "Phonocardiogram",
                                                "Gray bar",
                                                "Color bar",
                                                "Integrated Backscatter",
                                                "Area Trace",
                                                "d(area)/dt",
                                                "Other Physiological (Amplitude vs. Time) input"};

namespace
{
// Element numbers (group 0018) of the location and TM-line blocks: X0, Y0, X1, Y1.
constexpr unsigned short kLocation[4] = {0x6018, 0x601A, 0x601C, 0x601E};
constexpr unsigned short kTMLine[4] = {0x603D, 0x603F, 0x6041, 0x6043};

// A null item gives null, and the read, write and exchange helpers below accept a null tag, so
// callers can pass the result straight on.
CDicomTag* Child(CDicomTag* item, unsigned short element)
{
    return item ? item->GetSQTag(0x0018, element) : nullptr;
}

// A position value as stored: 2 or 4 bytes, signed or not by its VR. Other widths are not positions.
bool ReadPosition(CDicomTag* tag, int64_t& value)
{
    // On failure value is left as it was, which lets Block start its positions at 0.
    if (!tag || !tag->GetData()) return false;
    const unsigned char* p = tag->GetData();
    const bool isSigned = tag->GetVR().Compare("SS") == 0 || tag->GetVR().Compare("SL") == 0;
    if (tag->GetDataSize() == 2)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        // The sign comes from the VR, not the width: bytes FF FF are -1 under SS and 65535
        // otherwise.
        value = isSigned ? int64_t(int16_t(v)) : int64_t(v);
        return true;
    }
    if (tag->GetDataSize() == 4)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        value = isSigned ? int64_t(int32_t(v)) : int64_t(v);
        return true;
    }
    return false;
}

// Writes a position back in the element's own width.
void WritePosition(CDicomTag* tag, int64_t value)
{
    // Keeping the width matters because the readers pick the type from it. The casts keep the low
    // bits, so -5 goes into two bytes as 0xFFFB, which ReadPosition turns back into -5 for a
    // signed VR.
    if (!tag) return;
    if (tag->GetDataSize() == 2)
    {
        const uint16_t v = uint16_t(value);
        tag->UpdateData(const_cast<uint16_t*>(&v), 2);
    }
    else if (tag->GetDataSize() == 4)
    {
        const uint32_t v = uint32_t(value);
        tag->UpdateData(const_cast<uint32_t*>(&v), 4);
    }
}

// The width alone decides the type: 4 bytes are a float, 8 a double. Any other width returns false
// and leaves value untouched.
bool ReadDelta(CDicomTag* tag, double& value)
{
    if (!tag || !tag->GetData()) return false;
    if (tag->GetDataSize() == 4)
    {
        float f;
        std::memcpy(&f, tag->GetData(), 4);
        value = f;
        return true;
    }
    if (tag->GetDataSize() == 8)
    {
        std::memcpy(&value, tag->GetData(), 8);
        return true;
    }
    return false;
}

// Writes in the width already stored, so a 4-byte element rounds the result to float precision.
void WriteDelta(CDicomTag* tag, double value)
{
    if (!tag) return;
    if (tag->GetDataSize() == 4)
    {
        float f = float(value);
        tag->UpdateData(&f, 4);
    }
    else if (tag->GetDataSize() == 8)
        tag->UpdateData(&value, 8);
}

// Exchanges the values of two elements byte for byte.
void ExchangeValues(CDicomTag* a, CDicomTag* b)
{
    if (!a || !b) return;
    // Both values are copied before either is written, as the first write would otherwise destroy
    // the bytes the second one needs. A tag with no data gives an empty vector.
    const std::vector<unsigned char> va(a->GetData(), a->GetData() + (a->GetData() ? a->GetDataSize() : 0));
    const std::vector<unsigned char> vb(b->GetData(), b->GetData() + (b->GetData() ? b->GetDataSize() : 0));
    // Equal lengths are overwritten in place; different lengths need SetData, which takes the new
    // length. If just one side is empty, neither is changed, so a value is not lost by trading it
    // for nothing.
    if (va.size() == vb.size())
    {
        a->UpdateData(const_cast<unsigned char*>(vb.data()), (unsigned int)vb.size());
        b->UpdateData(const_cast<unsigned char*>(va.data()), (unsigned int)va.size());
    }
    else if (!va.empty() && !vb.empty())
    {
        a->SetData(vb.data(), (unsigned int)vb.size());
        b->SetData(va.data(), (unsigned int)va.size());
    }
}

// A snapshot of four positions, in the order x0, y0, x1, y1, with the elements they came from.
// Everything is read in the constructor, so an edit can write one corner from another's old value
// without temporaries. The tags are borrowed from the item.
struct Block
{
    CDicomTag* tag[4] = {};
    int64_t v[4] = {};
    bool has[4] = {};
    Block(CDicomTag* item, const unsigned short* elements)
    {
        for (int i = 0; i < 4; ++i)
        {
            tag[i] = Child(item, elements[i]);
            has[i] = ReadPosition(tag[i], v[i]);
        }
    }
    bool Complete() const { return has[0] && has[1] && has[2] && has[3]; }
    bool PairX() const { return has[0] && has[2]; }
    bool PairY() const { return has[1] && has[3]; }
    // Changes the element, not v, so later writes still see the old positions. A position that
    // could not be read is skipped; no element is created for it.
    void Write(int i, int64_t value) const
    {
        if (has[i]) WritePosition(tag[i], value);
    }
    // Each x (0 and 2) becomes fx of it, each y (1 and 3) fy of it.
    template <class Fx, class Fy> void Map(Fx fx, Fy fy) const
    {
        // The functions also run for a missing position, with 0 as input, and Write then discards
        // the result.
        Write(0, fx(v[0]));
        Write(2, fx(v[2]));
        Write(1, fy(v[1]));
        Write(3, fy(v[3]));
    }
    // Mirrored across the width or height: the two corners change places.
    void MirrorX(int64_t width) const
    {
        // Each new corner comes from the opposite old one, so both must be present. With width
        // 640, x from 100 to 200 becomes 440 to 540; without the exchange the left edge would end
        // up right of the right edge.
        if (!PairX()) return;
        Write(0, width - v[2]);
        Write(2, width - v[0]);
    }
    void MirrorY(int64_t height) const
    {
        if (!PairY()) return;
        Write(1, height - v[3]);
        Write(3, height - v[1]);
    }
};

// f of the region's location block and of its time-motion line block.
template <class F> void EachBlock(CDicomTag* item, F f)
{
    // A new Block is read for each set of elements, so f sees the two sets separately and one may
    // be incomplete without stopping the other.
    for (const unsigned short* elements : {kLocation, kTMLine})
        f(Block(item, elements));
}

// The entry of a table of elements whose first field is the element number, or null.
template <class Entries> const auto* Entry(const Entries& entries, unsigned short element)
{
    // std::get<0> works on both pair and tuple, so one search serves the scalar and the table
    // lists. The result points into the list passed in, which must outlive it.
    const auto found = std::find_if(std::begin(entries), std::end(entries),
                                    [element](const auto& entry) { return std::get<0>(entry) == element; });
    return found == std::end(entries) ? nullptr : &*found;
}

// The member's type picks the accessor at compile time; integers are then cast to the member's own
// width.
template <class T> void ReadScalar(const CDicomTag* tag, T& member)
{
    if constexpr (std::is_floating_point_v<T>)
        member = tag->GetDecimalValue();
    else
        member = T(tag->GetIntegerValue());
}

// A table counts only when its length matches the count read before it.
template <class T> void ReadTable(CDicomTag* tag, uint32_t count, std::vector<T>& table)
{
    // The product is taken in 64 bits: in 32 bits, a count of 0x40000001 four-byte entries would
    // wrap to 4 and match a 4-byte value. On a mismatch the table keeps what it held.
    if (tag->GetData() && count && uint64_t(tag->GetDataSize()) == uint64_t(count) * sizeof(T))
    {
        table.resize(count);
        std::memcpy(table.data(), tag->GetData(), tag->GetDataSize());
    }
}

int64_t Scale(int64_t v, double factor)
{
    return int64_t(double(v) * factor + 0.5);
}
} // namespace

// The item is kept by pointer, not copied, so edits made through this region change the caller's
// element, which must outlive the region.
CUSRegion::CUSRegion(CDicomTag* item, double ratio) : m_pItem(item), m_dRegionAspectRatio(ratio)
{
    Create();
}

// The copy builds a CDicomTag of its own from the other's item and marks it as owned, so the
// destructor deletes it once. Apart from the ratio, the values are not copied but read by Create
// from the new item.
CUSRegion::CUSRegion(const CUSRegion& other)
    : m_pItem(other.m_pItem ? new CDicomTag(other.m_pItem, false) : nullptr),
      m_dRegionAspectRatio(other.m_dRegionAspectRatio), m_bOwnItem(other.m_pItem != nullptr)
{
    Create();
}

CUSRegion::~CUSRegion()
{
    if (m_bOwnItem) delete m_pItem;
}

// Runs after construction, after each edit of the item and after a change of ratio. Stored values
// are read first and the ratio is applied to them last; that order keeps the ratio from building
// up on elements that are present.
void CUSRegion::Create()
{
    if (!m_pItem) return;
    // The single-valued elements and the members they fill, each value taken in its member's type.
    using Member = std::variant<uint16_t CUSRegion::*, int16_t CUSRegion::*, uint32_t CUSRegion::*,
                                int32_t CUSRegion::*, double CUSRegion::*>;
    // Pointers to members let one static list serve all regions. A new single-valued element needs
    // one line here, provided its member's type is among the Member alternatives.
    static const std::pair<unsigned short, Member> kScalars[] = {
        {0x6012, &CUSRegion::m_nSpatialFormat},
        {0x6014, &CUSRegion::m_nDataType},
        {0x6016, &CUSRegion::m_nFlags},
        {0x6018, &CUSRegion::m_nMinX0},
        {0x601A, &CUSRegion::m_nMinY0},
        {0x601C, &CUSRegion::m_nMaxX1},
        {0x601E, &CUSRegion::m_nMaxY1},
        {0x6020, &CUSRegion::m_nReferencePixelX0},
        {0x6022, &CUSRegion::m_nReferencePixelY0},
        {0x6024, &CUSRegion::m_nUnitsX},
        {0x6026, &CUSRegion::m_nUnitsY},
        {0x6028, &CUSRegion::m_dReferenceValueX},
        {0x602A, &CUSRegion::m_dReferenceValueY},
        {0x602C, &CUSRegion::m_dPhysicalDeltaX},
        {0x602E, &CUSRegion::m_dPhysicalDeltaY},
        {0x6030, &CUSRegion::m_nTransducerFrequency},
        {0x6032, &CUSRegion::m_nPulseRepetitionFrequency},
        {0x6034, &CUSRegion::m_dDopplerCorrectionAngle},
        {0x6036, &CUSRegion::m_dSteeringAngle},
        {0x6039, &CUSRegion::m_nSampleVolumeX},
        {0x603B, &CUSRegion::m_nSampleVolumeY},
        {0x603D, &CUSRegion::m_nTMLineX0},
        {0x603F, &CUSRegion::m_nTMLineY0},
        {0x6041, &CUSRegion::m_nTMLineX1},
        {0x6043, &CUSRegion::m_nTMLineY1},
        {0x6044, &CUSRegion::m_nComponentOrganization},
        {0x6046, &CUSRegion::m_nComponentMask},
        {0x6048, &CUSRegion::m_nComponentRangeStart},
        {0x604A, &CUSRegion::m_nComponentRangeStop},
        {0x604C, &CUSRegion::m_nComponentPhysicalUnits},
        {0x604E, &CUSRegion::m_nComponentDataType},
        {0x6050, &CUSRegion::m_nBreakPoints},
        {0x6056, &CUSRegion::m_nTableEntries},
    };
    // The tables, each with the member that holds its count.
    using Table = std::variant<std::vector<uint32_t> CUSRegion::*, std::vector<double> CUSRegion::*,
                               std::vector<float> CUSRegion::*>;
    static const std::tuple<unsigned short, uint32_t CUSRegion::*, Table> kTables[] = {
        {0x6052, &CUSRegion::m_nBreakPoints, &CUSRegion::m_pXBreakPoints},
        {0x6054, &CUSRegion::m_nBreakPoints, &CUSRegion::m_pYBreakPoints},
        {0x6058, &CUSRegion::m_nTableEntries, &CUSRegion::m_pPixelValues},
        {0x605A, &CUSRegion::m_nTableEntries, &CUSRegion::m_pParameterValues},
    };
    // One pass in item order. DICOM keeps elements in ascending order, so the count in 0x6050 is
    // read before the tables 0x6052 and 0x6054 that are checked against it, and 0x6056 before
    // 0x6058 and 0x605A.
    for (CDicomTag* e : m_pItem->GetSQSubTag())
    {
        // The lists hold element numbers alone, so an equal number from another group must be kept
        // out here.
        if (!e || e->GetGroup() != 0x0018) continue;
        if (const auto* scalar = Entry(kScalars, e->GetElement()))
            std::visit([&](auto member) { ReadScalar(e, this->*member); }, std::get<1>(*scalar));
        else if (const auto* table = Entry(kTables, e->GetElement()))
            std::visit([&](auto member) { ReadTable(e, this->*std::get<1>(*table), this->*member); },
                       std::get<2>(*table));
    }
    const double r = m_dRegionAspectRatio;
    // A ratio above 1 stretches y, and the pixel's physical height shrinks to match. With ratio 2,
    // y from 100 to 200 at delta 0.1 becomes 200 to 400 at 0.05: a span of 10 units both times.
    if (r > 1)
    {
        m_dPhysicalDeltaY /= r;
        m_nMinY0 = uint32_t(m_nMinY0 * r + 0.5);
        m_nMaxY1 = uint32_t(m_nMaxY1 * r + 0.5);
        m_nTMLineY0 = int32_t(m_nTMLineY0 * r + 0.5);
        m_nTMLineY1 = int32_t(m_nTMLineY1 * r + 0.5);
    }
    else if (r != 0 && r < 1)
    {
        // Below 1, x is stretched instead, by 1/r, so the image grows in this case too. With ratio
        // 0.5, x from 100 to 200 becomes 200 to 400 and the delta is halved. Ratios 0 and 1 leave
        // the stored values as they are.
        m_dPhysicalDeltaX *= r;
        m_nMinX0 = uint32_t(m_nMinX0 / r + 0.5);
        m_nMaxX1 = uint32_t(m_nMaxX1 / r + 0.5);
        m_nTMLineX0 = int32_t(m_nTMLineX0 / r + 0.5);
        m_nTMLineX1 = int32_t(m_nTMLineX1 / r + 0.5);
    }
}

void CUSRegion::SetAspectRatio(double ratio)
{
    m_dRegionAspectRatio = ratio;
    Create();
}

// The rectangle has the aspect ratio applied, and is filled in even when the result is false. No
// pixel is added to the far edges, so x from 10 to 10 has width 0 and returns false.
bool CUSRegion::GetUSRegionRect(CRect& rect) const
{
    rect = CRect(int(m_nMinX0), int(m_nMinY0), int(m_nMaxX1), int(m_nMaxY1));
    return rect.right - rect.left > 0 && rect.bottom - rect.top > 0;
}

void CUSRegion::GetTMLine(int& x0, int& y0, int& x1, int& y1) const
{
    x0 = m_nTMLineX0;
    y0 = m_nTMLineY0;
    x1 = m_nTMLineX1;
    y1 = m_nTMLineY1;
}

// A quarter turn to the left takes (x, y) to (y, width - x), where width is that of the image
// before the turn. With width 640, corners (100, 50) and (300, 200) become (50, 340) and (200,
// 540). Each axis is built from the other, so a block lacking any of its four positions is left
// alone.
void CUSRegion::RotateLeft(int width)
{
    if (!m_pItem) return;
    EachBlock(m_pItem,
              [&](const Block& b)
              {
                  if (!b.Complete()) return;
                  b.Write(0, b.v[1]);
                  b.Write(2, b.v[3]);
                  b.Write(1, width - b.v[2]);
                  b.Write(3, width - b.v[0]);
              });
    // The axes have changed places, so the units and physical deltas must too; otherwise a region
    // with time across and depth down would be measured with the wrong scale.
    ExchangeValues(Child(m_pItem, 0x6024), Child(m_pItem, 0x6026));
    ExchangeValues(Child(m_pItem, 0x602C), Child(m_pItem, 0x602E));
    Create();
}

// Takes (x, y) to (height - y, x), with the height before the turn. With height 480, corners (100,
// 50) and (300, 200) become (280, 100) and (430, 300). Given the width that RotateLeft was given,
// it undoes that turn.
void CUSRegion::RotateRight(int height)
{
    if (!m_pItem) return;
    EachBlock(m_pItem,
              [&](const Block& b)
              {
                  if (!b.Complete()) return;
                  b.Write(0, height - b.v[3]);
                  b.Write(2, height - b.v[1]);
                  b.Write(1, b.v[0]);
                  b.Write(3, b.v[2]);
              });
    ExchangeValues(Child(m_pItem, 0x6024), Child(m_pItem, 0x6026));
    ExchangeValues(Child(m_pItem, 0x602C), Child(m_pItem, 0x602E));
    Create();
}

// A half turn is both mirrors together. They touch separate elements, so their order is free, and
// the axes keep their directions, so units and deltas stay.
void CUSRegion::RotateSemicircle(int width, int height)
{
    if (!m_pItem) return;
    EachBlock(m_pItem,
              [&](const Block& b)
              {
                  b.MirrorX(width);
                  b.MirrorY(height);
              });
    Create();
}

void CUSRegion::FlipHorizontal(int width)
{
    if (!m_pItem) return;
    EachBlock(m_pItem, [&](const Block& b) { b.MirrorX(width); });
    Create();
}

void CUSRegion::FlipVertical(int height)
{
    if (!m_pItem) return;
    EachBlock(m_pItem, [&](const Block& b) { b.MirrorY(height); });
    Create();
}

void CUSRegion::Resize(int width, int height, int newWidth, int newHeight)
{
    // A zero-sized source gives no scale factor.
    if (!m_pItem || width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return;
    // Positions grow by the factor and deltas shrink by it, which keeps physical sizes. From width
    // 640 to 1280, x from 100 to 200 becomes 200 to 400, and a delta of 0.05 becomes 0.025.
    const double sx = double(newWidth) / width, sy = double(newHeight) / height;
    EachBlock(m_pItem, [&](const Block& b)
              { b.Map([&](int64_t x) { return Scale(x, sx); }, [&](int64_t y) { return Scale(y, sy); }); });
    double delta = 0;
    // The check above makes both factors positive, so the divisions are defined. A delta that is
    // absent or has another width is left alone.
    if (ReadDelta(Child(m_pItem, 0x602C), delta)) WriteDelta(Child(m_pItem, 0x602C), delta / sx);
    if (ReadDelta(Child(m_pItem, 0x602E), delta)) WriteDelta(Child(m_pItem, 0x602E), delta / sy);
    Create();
}

// Pixels keep their size here, so positions move but deltas do not change.
void CUSRegion::ResizeCanvas(int width, int height, int newWidth, int newHeight, int anchor)
{
    if (!m_pItem || anchor < 0 || anchor > 8) return;
    const int dx = newWidth - width, dy = newHeight - height;
    // The anchor numbers a 3 by 3 grid row by row: 0 is top left, 4 the centre, 8 bottom right.
    // Growing from width 640 to 800 at anchor 4 shifts x by 80, and at anchor 5 by 160.
    const int column = anchor % 3, row = anchor / 3;
    const int64_t ox = dx > 0 ? (column == 1 ? dx / 2 : column == 2 ? dx : 0) : 0;
    const int64_t oy = dy > 0 ? (row == 1 ? dy / 2 : row == 2 ? dy : 0) : 0;
    // The lower bound is applied last, so the result is at least 0 even when high is negative, as
    // for a new width of 0.
    auto clampTo = [](int64_t v, int64_t high) { return std::max<int64_t>(0, std::min<int64_t>(v, high)); };
    EachBlock(m_pItem,
              [&](const Block& b)
              {
                  b.Map([&](int64_t x) { return clampTo(x + ox, newWidth - 1); },
                        [&](int64_t y) { return clampTo(y + oy, newHeight - 1); });
              });
    Create();
}

// Positions become relative to the crop's top left corner, then the first corner is held at 0 or
// above and the second within the crop's size. With a crop from x 100 to 500, a region from 50 to
// 700 becomes 0 to 400. The rectangle itself is only read.
void CUSRegion::Crop(CRect& rect)
{
    if (!m_pItem) return;
    EachBlock(m_pItem,
              [&](const Block& b)
              {
                  b.Write(0, std::max<int64_t>(b.v[0] - rect.left, 0));
                  b.Write(2, std::min<int64_t>(b.v[2] - rect.left, int64_t(rect.right) - rect.left));
                  b.Write(1, std::max<int64_t>(b.v[1] - rect.top, 0));
                  b.Write(3, std::min<int64_t>(b.v[3] - rect.top, int64_t(rect.bottom) - rect.top));
              });
    Create();
}

// Brings the members back to the stored values by reading them again with ratio 1; the item is not
// written. At 0 or 1 no scaling was applied, so there is nothing to undo.
void CUSRegion::RemoveAspectRatio()
{
    if (!m_pItem || m_pItem->GetSQTagCount() == 0 || m_dRegionAspectRatio == 0 || m_dRegionAspectRatio == 1)
        return;
    m_dRegionAspectRatio = 1;
    Create();
}

// Compares the members as scaled by the aspect ratio; the ratio itself is not compared. Deltas and
// angles may differ by 1e-5, an absolute margin, so 0.05 and 0.050005 count as equal, while the
// reference values must match exactly.
bool CUSRegion::operator==(const CUSRegion& o) const
{
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5; };
    if (m_nMinX0 != o.m_nMinX0 || m_nMinY0 != o.m_nMinY0 || m_nMaxX1 != o.m_nMaxX1 ||
        m_nMaxY1 != o.m_nMaxY1 || m_nReferencePixelX0 != o.m_nReferencePixelX0 ||
        m_nReferencePixelY0 != o.m_nReferencePixelY0 || m_nUnitsX != o.m_nUnitsX ||
        m_nUnitsY != o.m_nUnitsY || !near(m_dPhysicalDeltaX, o.m_dPhysicalDeltaX) ||
        !near(m_dPhysicalDeltaY, o.m_dPhysicalDeltaY) || m_dReferenceValueX != o.m_dReferenceValueX ||
        m_dReferenceValueY != o.m_dReferenceValueY || m_nSpatialFormat != o.m_nSpatialFormat ||
        m_nDataType != o.m_nDataType || m_nFlags != o.m_nFlags ||
        m_nTransducerFrequency != o.m_nTransducerFrequency ||
        m_nPulseRepetitionFrequency != o.m_nPulseRepetitionFrequency ||
        !near(m_dDopplerCorrectionAngle, o.m_dDopplerCorrectionAngle) ||
        !near(m_dSteeringAngle, o.m_dSteeringAngle) || m_nSampleVolumeX != o.m_nSampleVolumeX ||
        m_nSampleVolumeY != o.m_nSampleVolumeY || m_nTMLineX0 != o.m_nTMLineX0 ||
        m_nTMLineY0 != o.m_nTMLineY0 || m_nTMLineX1 != o.m_nTMLineX1 || m_nTMLineY1 != o.m_nTMLineY1 ||
        m_nComponentOrganization != o.m_nComponentOrganization || m_nComponentMask != o.m_nComponentMask ||
        m_nComponentRangeStart != o.m_nComponentRangeStart ||
        m_nComponentRangeStop != o.m_nComponentRangeStop ||
        m_nComponentPhysicalUnits != o.m_nComponentPhysicalUnits ||
        m_nComponentDataType != o.m_nComponentDataType || m_nBreakPoints != o.m_nBreakPoints ||
        m_nTableEntries != o.m_nTableEntries)
        return false;
    // Tables are compared only when both regions hold both halves of the pair; a region whose
    // tables were not read can still equal one that has them. The counts were already compared
    // above.
    const bool breakTables = !m_pXBreakPoints.empty() && !m_pYBreakPoints.empty() &&
                             !o.m_pXBreakPoints.empty() && !o.m_pYBreakPoints.empty();
    if (breakTables && (m_pXBreakPoints != o.m_pXBreakPoints || m_pYBreakPoints != o.m_pYBreakPoints))
        return false;
    const bool valueTables = !m_pPixelValues.empty() && !m_pParameterValues.empty() &&
                             !o.m_pPixelValues.empty() && !o.m_pParameterValues.empty();
    if (valueTables && (m_pPixelValues != o.m_pPixelValues || m_pParameterValues != o.m_pParameterValues))
        return false;
    return true;
}
