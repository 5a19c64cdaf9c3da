// A frame's annotations and measurements as the private block of its file: the sequences written for
// each kind of object, and reading them back when the frame is built.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomTag.h"
#include "CStoredAnnotationBlock.h"
#include "FrontEndServices.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Block = CStoredAnnotationBlock;

// Polylines and Cobb angles keep every pixel of their lines: the pixels one frame's stored lines may ask
// for are bounded, so that a file cannot make us rasterise without end.
constexpr uint64_t kMaxLinePixels = uint64_t(1) << 23;

// Counts the pixels of a line along its longer axis, both ends included: from (0, 0) to (3, -7)
// the spans are 3 and 7, which gives 8. A line whose ends coincide still counts as 1.
uint64_t LinePixels(_POINT a, _POINT b)
{
    // The widening to 64 bits has to come before the subtraction, because two int32 coordinates
    // can lie further apart than an int32 can hold.
    return uint64_t(std::max(std::abs(int64_t(a.x) - b.x), std::abs(int64_t(a.y) - b.y))) + 1;
}

// Red in bits 0-7, blue in bits 16-23: the other way round from the annotation's own colour.
uint32_t StoredColour(_MRGBQUAD colour)
{
    // Red 0x12, green 0x34 and blue 0x56 give 0x563412. Only these three channels are stored.
    return uint32_t(colour.rgbRed) | uint32_t(colour.rgbGreen) << 8 | uint32_t(colour.rgbBlue) << 16;
}

// One object's item with the creator of its block.
std::unique_ptr<CDicomTag> NewObjectItem()
{
    std::unique_ptr<CDicomTag> item = Block::NewItem();
    Block::AddCreator(*item, Block::kObjectGroup);
    return item;
}

// The numbers are one flat list with x and y alternating, the layout PointAt indexes when the
// frame is read back; some kinds append one more number after their points.
void AddPoints(CDicomTag& item, const std::vector<int32_t>& values)
{
    Block::AddNumbers(item, Block::kObjectGroup, Block::kPoints, values);
}

void AddOffsets(CDicomTag& item, int x, int y)
{
    const int32_t values[2] = {x, y};
    Block::AddNumbers(item, Block::kObjectGroup, Block::kOffsets, values);
}

// Runs the caller's loop with a function that adds one finished item to the new sequence. The
// item's ownership passes to the sequence, so a loop must not touch an item after handing it over.
// The sequence comes back as a raw pointer that the caller owns, and it holds no items when the
// loop found nothing to write.
template <class Each> CDicomTag* BuildSequence(uint8_t kind, Each each)
{
    std::unique_ptr<CDicomTag> sequence = Block::NewSequence(Block::kFrameGroup, kind);
    each([&sequence](std::unique_ptr<CDicomTag> item) { sequence->InsertTag(item.release()); });
    return sequence.release();
}

// Looks only in the object group, where the writers put their elements, so a writer and the
// reading loop for its kind must agree on the element and its layout.
const CDicomTag* Value(const CDicomTag* item, uint8_t low)
{
    return Block::Find(*item, Block::kObjectGroup, low);
}

// Point k occupies numbers 2k and 2k + 1, so k = 2 reads values[4] and values[5]. There is no
// bounds check: callers must have established the length first.
_POINT PointAt(const std::vector<int32_t>& values, size_t k)
{
    return _POINT{values[2 * k], values[2 * k + 1]};
}
} // namespace

// ---------------------------------------------------------------- writing

CDicomTag* CDicomFrame::GetTextSequence()
{
    return BuildSequence(Block::kTexts,
                         [this](auto add)
                         {
                             for (unsigned long i = 0; i < m_Annotations.GetAnnotationCount(); ++i)
                             {
                                 CAnnotation* a = m_Annotations.GetAnnotation(i);
                                 // Texts without characters are left out, and the null test must
                                 // precede the look at the first character.
                                 if (!a || a->GetType() != _MANNOTATION::TEXT || !a->GetText() ||
                                     !*a->GetText())
                                     continue;
                                 std::unique_ptr<CDicomTag> item = NewObjectItem();
                                 // A text has no points of its own: its point 0 reads (0, 0) and its offsets
                                 // place it.
                                 const CPoint p = a->GetPoint(0);
                                 // The point is written even though it carries no position,
                                 // because the reading loop drops a text that lacks any of its
                                 // points, offsets, colour or text.
                                 AddPoints(*item, {p.x, p.y});
                                 AddOffsets(*item, a->GetOffsetX(), a->GetOffsetY());
                                 Block::AddColour(*item, Block::kColour, StoredColour(a->GetColor()));
                                 Block::AddText(*item, Block::kText, a->GetText());
                                 add(std::move(item));
                             }
                         });
}

CDicomTag* CDicomFrame::GetArrowSequence()
{
    return BuildSequence(Block::kArrows,
                         [this](auto add)
                         {
                             for (unsigned long i = 0; i < m_Annotations.GetAnnotationCount(); ++i)
                             {
                                 CAnnotation* a = m_Annotations.GetAnnotation(i);
                                 if (!a || a->GetType() != _MANNOTATION::ARROW) continue;
                                 std::unique_ptr<CDicomTag> item = NewObjectItem();
                                 // Tail first, then head: CreateArrowAnnotation gets the stored
                                 // points in this same order, so swapping them here would turn
                                 // arrows round when they are read back.
                                 const CPoint tail = a->GetPoint(0), head = a->GetPoint(1);
                                 AddPoints(*item, {tail.x, tail.y, head.x, head.y});
                                 AddOffsets(*item, a->GetOffsetX(), a->GetOffsetY());
                                 Block::AddColour(*item, Block::kColour, StoredColour(a->GetColor()));
                                 add(std::move(item));
                             }
                         });
}

CDicomTag* CDicomFrame::GetDistanceSequence()
{
    return BuildSequence(
        Block::kDistances,
        [this](auto add)
        {
            for (unsigned long i = 0; i < m_Annotations.GetAnnotationCount(); ++i)
            {
                CAnnotation* a = m_Annotations.GetAnnotation(i);
                if (!a || a->GetType() != _MANNOTATION::DISTANCE) continue;
                std::unique_ptr<CDicomTag> item = NewObjectItem();
                const CPoint p0 = a->GetPoint(0), p1 = a->GetPoint(1);
                // Five numbers: the two ends, then the low 16 bits of the region value. No offsets
                // are written for a distance, and the reading loop asks for none.
                AddPoints(*item, {p0.x, p0.y, p1.x, p1.y, int32_t(a->GetUSRegion() & 0xFFFF)});
                add(std::move(item));
            }
        });
}

CDicomTag* CDicomFrame::GetAngleSequence()
{
    return BuildSequence(Block::kAngles,
                         [this](auto add)
                         {
                             for (unsigned long i = 0; i < m_Annotations.GetAnnotationCount(); ++i)
                             {
                                 CAnnotation* a = m_Annotations.GetAnnotation(i);
                                 if (!a || a->GetType() != _MANNOTATION::ANGLE) continue;
                                 std::unique_ptr<CDicomTag> item = NewObjectItem();
                                 const CPoint v = a->GetPoint(0), p1 = a->GetPoint(1), p2 = a->GetPoint(2);
                                 // Point 0 leads, followed by points 1 and 2, and
                                 // CreateAngleAnnotation receives them in that order again. No
                                 // colour is stored for this kind.
                                 AddPoints(*item, {v.x, v.y, p1.x, p1.y, p2.x, p2.y});
                                 AddOffsets(*item, a->GetOffsetX(), a->GetOffsetY());
                                 add(std::move(item));
                             }
                         });
}

CDicomTag* CDicomFrame::GetROISequence()
{
    return BuildSequence(
        Block::kRois,
        [this](auto add)
        {
            for (const CRoi& roi : m_vRois)
            {
                std::unique_ptr<CDicomTag> item = NewObjectItem();
                const CRect rc = roi.GetROIRect();
                // Four edges and then the shape as 1 for a rectangle or 0 for anything else. The
                // measured statistics are not written, since reading creates the ROI afresh.
                AddPoints(*item, {rc.left, rc.top, rc.right, rc.bottom, roi.IsRectangle() ? 1 : 0});
                AddOffsets(*item, roi.GetOffsetX(), roi.GetOffsetY());
                add(std::move(item));
            }
        });
}

CDicomTag* CDicomFrame::GetPolylineSequence()
{
    return BuildSequence(Block::kPolylines,
                         [this](auto add)
                         {
                             for (long long i = 0; i < m_Polylines.GetPolylineCount(); ++i)
                             {
                                 const CPolyline* polyline = m_Polylines.GetPolyline(i);
                                 if (!polyline || polyline->GetLineCount() == 0) continue;
                                 std::vector<int32_t> values;
                                 _POINT p;
                                 polyline->GetLine(0)->GetFirstPoint(p);
                                 values.insert(values.end(), {p.x, p.y});
                                 for (unsigned long k = 0; k < polyline->GetLineCount(); ++k)
                                 {
                                     polyline->GetLine(k)->GetLastPoint(p);
                                     values.insert(values.end(), {p.x, p.y});
                                 }
                                 std::unique_ptr<CDicomTag> item = NewObjectItem();
                                 AddPoints(*item, values);
                                 AddOffsets(*item, polyline->GetOffsetX(), polyline->GetOffsetY());
                                 add(std::move(item));
                             }
                         });
}

CDicomTag* CDicomFrame::GetCobbAngleSequence()
{
    return BuildSequence(Block::kCobbAngles,
                         [this](auto add)
                         {
                             for (long long i = 0; i < m_CobbAngles.GetCobbAngleCount(); ++i)
                             {
                                 const CCobbAngle* angle = m_CobbAngles.GetCobbAngle(i);
                                 if (!angle || angle->GetLineCount() == 0) continue;
                                 std::vector<int32_t> values;
                                 for (unsigned long k = 0; k < angle->GetLineCount(); ++k)
                                 {
                                     _POINT first, last;
                                     angle->GetLine(k)->GetFirstPoint(first);
                                     angle->GetLine(k)->GetLastPoint(last);
                                     // Unlike a polyline's, these lines need not touch, so both
                                     // ends of each are stored: two lines give four points, or
                                     // eight numbers.
                                     values.insert(values.end(), {first.x, first.y, last.x, last.y});
                                 }
                                 std::unique_ptr<CDicomTag> item = NewObjectItem();
                                 AddPoints(*item, values);
                                 AddOffsets(*item, angle->GetOffsetX(), angle->GetOffsetY());
                                 add(std::move(item));
                             }
                         });
}

bool CDicomFrame::HasStoredObjects() const
{
    // Counts what the frame holds without the filters of the writers, so a frame whose one
    // annotation is an empty text answers true although its text sequence gets no item.
    return m_Annotations.GetAnnotationCount() > 0 || !m_vRois.empty() || m_Polylines.GetPolylineCount() > 0 ||
           m_CobbAngles.GetCobbAngleCount() > 0;
}

// ---------------------------------------------------------------- reading

void CDicomFrame::CreateAnnotationsFromFile()
{
    // A negative frame number must stop here, because the cast to unsigned below would turn -1
    // into 4294967295.
    if (!m_pDicomFile || m_nFrameNumber < 0) return;
    const CDicomTag* root = Block::FindRootItem(*m_pDicomFile);
    if (!root) return;
    const CDicomTag* frame = Block::FindFrameItem(*root, (unsigned)m_nFrameNumber);
    if (!frame) return;
    // Fetches the stored items of one kind from this frame's item; the loops below differ in what
    // they demand of each item.
    const auto items = [frame](uint8_t kind)
    { return Block::Items(Block::Find(*frame, Block::kFrameGroup, kind)); };
    // These buffers are shared by all the loops, so values from an earlier item stay in them. A
    // loop may use one only after its own read has succeeded.
    std::vector<int32_t> points, offsets;
    uint32_t colour = 0;
    std::string text;

    for (const CDicomTag* item : items(Block::kTexts))
    {
        // The length is in bytes, two for each number: 4 stands for one x, y pair. All four
        // elements are read before anything is created, so an incomplete item is skipped without
        // leaving a half-built annotation in the frame.
        if (!Block::ReadSigned(Value(item, Block::kPoints), 4, points) ||
            !Block::ReadSigned(Value(item, Block::kOffsets), 4, offsets) ||
            !Block::ReadColour(Value(item, Block::kColour), colour) ||
            !Block::ReadText(Value(item, Block::kText), text))
            continue;
        CAnnotation* a = m_Annotations.CreateTextAnnotation(text.c_str());
        // The extent can be measured only once the annotation exists with its text, and it uses
        // the file's own code page because the text may hold characters outside Latin-1.
        const CSize extent = GetTextExtent(*a, m_pDicomFile->GetCodePageString());
        a->SetBoundaryRect(CRect(0, 0, extent.cx, extent.cy));
        a->SetPoint(0, PointAt(points, 0));
        a->SetOffsetX(offsets[0]);
        a->SetOffsetY(offsets[1]);
        a->SetColor(_MRGBQUAD::FromOptionColor(colour));
    }

    for (const CDicomTag* item : items(Block::kArrows))
    {
        if (!Block::ReadSigned(Value(item, Block::kPoints), 8, points) ||
            !Block::ReadColour(Value(item, Block::kColour), colour))
            continue;
        CAnnotation* a =
            m_Annotations.CreateArrowAnnotation(CPoint(PointAt(points, 0)), CPoint(PointAt(points, 1)));
        a->CalculateBoundaryPolygon(20);
        // Offsets are optional for an arrow: without them it is still kept, with the offsets it
        // was created with. Texts, angles and ROIs are dropped in that case.
        if (Block::ReadSigned(Value(item, Block::kOffsets), 4, offsets))
        {
            a->SetOffsetX(offsets[0]);
            a->SetOffsetY(offsets[1]);
        }
        a->SetColor(_MRGBQUAD::FromOptionColor(colour));
    }

    for (const CDicomTag* item : items(Block::kDistances))
    {
        const CDicomTag* stored = Value(item, Block::kPoints);
        // Two lengths are accepted: 8 bytes for the two ends alone, and 10 bytes when the region
        // value follows them.
        if (!Block::ReadSigned(stored, 8, points) && !Block::ReadSigned(stored, 10, points)) continue;
        CAnnotation* a =
            m_Annotations.CreateDistanceAnnotation(CPoint(PointAt(points, 0)), CPoint(PointAt(points, 1)));
        // The polygon's size follows the measured text height plus a fifth, with the fraction cut
        // off: a height of 14 gives 16.8 and so 16.
        a->CalculateBoundaryPolygon(int(GetTextExtent(*a, "ISO_IR 100").cy * 1.2));
        // A fifth number is there only after the 10-byte read. It was read as signed, and the cast
        // restores the unsigned value: -1 becomes 65535.
        if (points.size() == 5) a->SetUSRegion(uint16_t(points[4]));
    }

    for (const CDicomTag* item : items(Block::kAngles))
    {
        if (!Block::ReadSigned(Value(item, Block::kPoints), 12, points) ||
            !Block::ReadSigned(Value(item, Block::kOffsets), 4, offsets))
            continue;
        CAnnotation* a = m_Annotations.CreateAngleAnnotation(
            CPoint(PointAt(points, 0)), CPoint(PointAt(points, 1)), CPoint(PointAt(points, 2)));
        const CSize extent = GetTextExtent(*a, "ISO_IR 100");
        a->SetBoundaryRect(CRect(0, 0, extent.cx, extent.cy));
        a->SetOffsetX(offsets[0]);
        a->SetOffsetY(offsets[1]);
    }

    for (const CDicomTag* item : items(Block::kRois))
    {
        if (!Block::ReadSigned(Value(item, Block::kPoints), 10, points) ||
            !Block::ReadSigned(Value(item, Block::kOffsets), 4, offsets))
            continue;
        // Made again from the frame's present image, so its statistics are measured anew.
        CreateRoi(CRect(points[0], points[1], points[2], points[3]), CPoint(offsets[0], offsets[1]),
                  points[4] == 1);
    }

    // One running total serves both the polylines and the Cobb angles of this frame, so what the
    // first loop spends is no longer there for the second.
    uint64_t pixels = 0;
    // Chained ends form a line between every two neighbours, unchained ends form separate pairs:
    // four ends make three lines in the first case and two in the second. The cost is added only
    // when the whole object fits, so a refused object uses up nothing and a smaller one after it
    // can still be accepted.
    const auto withinBudget = [&pixels](const std::vector<_POINT>& ends, bool chained)
    {
        uint64_t wanted = 0;
        for (size_t k = 0; k + 1 < ends.size(); k += chained ? 1 : 2)
            wanted += LinePixels(ends[k], ends[k + 1]);
        // Compared with what is left, which cannot wrap because the total never exceeds the limit.
        // With 8,000,000 of the 8,388,608 pixels spent, 388,608 remain: an object of 400,000 is
        // refused, one of 300,000 passes.
        if (wanted > kMaxLinePixels - pixels) return false;
        pixels += wanted;
        return true;
    };

    for (const CDicomTag* item : items(Block::kPolylines))
    {
        // No exact length is asked for, only a minimum of 8 bytes. That is four numbers, which
        // guarantees the ends[0] and ends[1] used below.
        if (!Block::ReadSigned(Value(item, Block::kPoints), 0, points, 8)) continue;
        // A half point at the end is ignored.
        std::vector<_POINT> ends;
        // Seven numbers give three points, and the seventh is left over.
        for (size_t k = 0; 2 * k + 1 < points.size(); ++k)
            ends.push_back(PointAt(points, k));
        // The offsets are tested first so that an item without them is skipped before it is
        // charged to the budget.
        if (!Block::ReadSigned(Value(item, Block::kOffsets), 4, offsets) || !withinBudget(ends, true))
            continue;
        CPolyline polyline;
        if (!polyline.CreatePolyline(ends[0], ends[1])) continue;
        for (size_t k = 2; k < ends.size(); ++k)
            polyline.AddPoint(ends[k]);
        polyline.SetOffsets(offsets[0], offsets[1]);
        m_Polylines.AddPolyline(&polyline);
    }

    for (const CDicomTag* item : items(Block::kCobbAngles))
    {
        if (!Block::ReadSigned(Value(item, Block::kPoints), 0, points, 8)) continue;
        std::vector<_POINT> ends;
        // Each line takes four numbers, and an incomplete line at the end is dropped: ten numbers
        // give two lines, the second from numbers 4 to 7.
        for (size_t k = 0; 4 * k + 3 < points.size(); ++k)
        {
            ends.push_back(PointAt(points, 2 * k));
            ends.push_back(PointAt(points, 2 * k + 1));
        }
        if (!Block::ReadSigned(Value(item, Block::kOffsets), 4, offsets) || !withinBudget(ends, false))
            continue;
        CCobbAngle angle;
        // The first pair of ends creates the angle and the remaining pairs are added to it, two
        // ends at a time.
        angle.CreateCobbAngle(ends[0], ends[1]);
        for (size_t k = 2; k + 1 < ends.size(); k += 2)
            angle.AddLine(ends[k], ends[k + 1]);
        // This loop adds to m_CobbAngles directly and not through the frame's own AddCobbAngle, so
        // it has to supply the spacing itself, and does so before the angle is finalized.
        double horizontal, vertical;
        GetOrigSpacing(horizontal, vertical);
        angle.SetSpacing(horizontal, vertical);
        angle.Finalize(m_pDicomFile->m_nColumns, m_pDicomFile->m_nRows);
        angle.SetOffsets(offsets[0], offsets[1]);
        m_CobbAngles.AddCobbAngle(&angle);
    }
}

bool CDicomFrame::AddCobbAngle(CCobbAngle* angle)
{
    // On failure nothing else is touched. After a success the entry just added is the last one in
    // the list, which is how it is found again below.
    if (!m_CobbAngles.AddCobbAngle(angle)) return false;
    // The points are stored pixels; the views measure on them without the file's spacing.
    CCobbAngle* kept = m_CobbAngles.GetCobbAngle(m_CobbAngles.GetCobbAngleCount() - 1);
    double horizontal, vertical;
    GetOrigSpacing(horizontal, vertical);
    kept->SetSpacing(horizontal, vertical);
    // With unequal spacing the angle differs from the one seen in pixels: at 0.5 across and 1.0
    // down, a line going 10 pixels each way rises by about 63 degrees and not 45. A finished angle
    // is therefore calculated again, while an unfinished one just keeps the spacing.
    if (kept->IsFinalized()) kept->CalculateAngle();
    return true;
}
