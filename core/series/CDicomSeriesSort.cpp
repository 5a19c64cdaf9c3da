// The geometry a series derives from its files: file order, volume ranges, positions, thickness,
// spacing, orientation.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "ImagePlane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace
{
// A missing tag reads as empty text, so callers can test IsEmpty() instead of checking the pointer
// first.
CStringA Text(const CDicomTag* e)
{
    return e ? e->DataToCString("ISO_IR 100") : CStringA();
}

// Takes the text by value, so the spaces are removed from a copy. This drops padding at the ends
// as well as blanks next to the backslashes.
CStringA WithoutSpaces(CStringA text)
{
    text.Remove(' ');
    return text;
}

// Up to three numbers separated by backslashes; missing ones stay 0.
void ReadTriple(const CStringA& text, double out[3])
{
    out[0] = out[1] = out[2] = 0;
    const char* p = text;
    // Each round reads at p, then jumps behind the next backslash. An empty middle part still uses
    // up its place: "4\\6" gives 4, 0, 6, because atof finds no number at the second backslash and
    // returns 0.
    for (int i = 0; i < 3 && p && *p; ++i)
    {
        out[i] = std::atof(p);
        p = std::strchr(p, '\\');
        if (p) ++p;
    }
}

double Distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Looks at the direct children only and returns the first match. Nested sequences are reached by
// calling it once per level; a null item gives null, so calls can be chained.
CDicomTag* Child(const CDicomTag* item, unsigned short group, unsigned short element)
{
    if (!item) return nullptr;
    for (CDicomTag* c : item->GetSQSubTag())
        if (c && c->GetGroup() == group && c->GetElement() == element) return c;
    return nullptr;
}
} // namespace

// Orders the files by Instance Number (0020,0013), taking headers and frames along. It is all or
// nothing: one file without a readable number returns before anything has been moved, so the
// series keeps its order. The volume ranges and the estimates from first to last file below depend
// on the order left here.
void CDicomSeries::SortSeries()
{
    const size_t count = m_vFiles.size();
    if (count < 2) return;
    std::vector<int> keys(count);
    for (size_t i = 0; i < count; ++i)
    {
        CDicomFile* file = m_vFiles[i];
        CDicomTag* number = file ? file->GetTag(0x0020, 0x0013) : nullptr;
        if (!number) return;
        CStringA text = Text(number);
        text.Trim();
        if (text.IsEmpty()) return;
        keys[i] = std::atoi(text);
    }
    // order[p] holds the old index of the file that goes to position p. The lists themselves stay
    // untouched until the new ones are complete.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    // Files already in order keep it. Otherwise the exchange below decides where files of equal numbers
    // go; with every number distinct any sort gives its order, without its square cost.
    if (!std::is_sorted(keys.begin(), keys.end()))
    {
        // Sorted on a copy to bring duplicates side by side. keys must stay in file order, because
        // the comparison below reads it by old file index.
        std::vector<int> sortedKeys(keys);
        std::sort(sortedKeys.begin(), sortedKeys.end());
        if (std::adjacent_find(sortedKeys.begin(), sortedKeys.end()) == sortedKeys.end())
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        else
            for (size_t j = 0; j + 1 < count; ++j)
                for (size_t k = j + 1; k < count; ++k)
                    if (keys[k] < keys[j])
                    {
                        // Keys and order are exchanged together so they keep describing the same
                        // file. The result is not stable: keys 3, 3, 1 swap first and last, giving
                        // order 2, 1, 0, so the two files numbered 3 change places. A stable sort
                        // would give 2, 0, 1, a different order for the user.
                        std::swap(keys[j], keys[k]);
                        std::swap(order[j], order[k]);
                    }
    }
    // Each file moves with its header copy and the block of its frames, which are renumbered.
    std::vector<CDicomFile*> files(count);
    std::vector<CDicomHeader*> headers(count);
    std::vector<CDicomFrame*> frames;
    frames.reserve(m_vFrames.size());
    // The frames of each file in their present order, found in one pass rather than one per file.
    std::vector<std::vector<CDicomFrame*>> framesOfFile(count);
    for (CDicomFrame* frame : m_vFrames)
    {
        // Frames whose number names no file enter none of the lists; the pass after the move puts
        // them at the end.
        const int number = frame->GetDicomFileNumber();
        if (number >= 0 && size_t(number) < count) framesOfFile[size_t(number)].push_back(frame);
    }
    for (size_t p = 0; p < count; ++p)
    {
        files[p] = m_vFiles[order[p]];
        // The header list may be shorter than the file list. Filling the gap with null keeps
        // headers[p] paired with files[p].
        headers[p] = order[p] < m_vHeaders.size() ? m_vHeaders[order[p]] : nullptr;
        for (CDicomFrame* frame : framesOfFile[order[p]])
        {
            frames.push_back(frame);
            // Position p is stored as -2 - p, so 0 becomes -2 and 3 becomes -5. Writing p straight
            // away would make moved frames look like those still carrying an old number.
            frame->SetDicomFileNumber(-2 - (int)p); // marks it moved until all are placed
        }
    }
    // Anything at -1 or above was not marked, so it belongs to no file and is appended in its
    // present order.
    for (CDicomFrame* frame : m_vFrames)
        if (frame->GetDicomFileNumber() >= -1) frames.push_back(frame);
    // The same formula undoes the mark: -2 - (-5) is 3 again. Unmarked frames keep their number.
    for (CDicomFrame* frame : frames)
        if (frame->GetDicomFileNumber() <= -2) frame->SetDicomFileNumber(-2 - frame->GetDicomFileNumber());
    m_vFiles.swap(files);
    m_vHeaders.swap(headers);
    m_vFrames.swap(frames);
    // Must come last, when files, headers and frames already agree on the new order.
    BuildFrameList();
}

// Splits the frames into volumes. Anything but an enhanced ultrasound with several frames becomes
// one range over all frames. Otherwise a new range starts wherever the leading dimension index
// changes: indices 1, 1, none, 1, 2 give ranges 0 to 3 and 4 to 4.
void CDicomSeries::FillVolumeInfo()
{
    m_vVolumes.clear();
    CDicomFile* first = GetDicomFile(0);
    if (!first) return;
    const unsigned long count = GetFrameCount();
    if (count <= 1 || !IsEnhancedUSModality())
    {
        // With no frames the range is 0 to 0; count - 1 would wrap around in unsigned arithmetic.
        m_vVolumes.push_back(_VOLINFO{0, count ? count - 1 : 0});
        return;
    }
    CDicomTag* perFrame = first->GetTag(0x5200, 0x9230);
    // Leaves the list empty, so users of m_vVolumes have to check their index, as GetVolumeDepth
    // and GetSliceDistance do.
    if (!perFrame || !perFrame->GetSQTagCount()) return;
    bool open = false;
    int previous = 0;
    _VOLINFO range{0, 0};
    for (unsigned long i = 0; i < perFrame->GetSQTagCount(); ++i)
    {
        CDicomTag* index = nullptr;
        // Takes the first Dimension Index Values (0020,9157) that holds data from the frame's
        // content sequence.
        if (CDicomTag* content = Child(perFrame->GetSQTag(i), 0x0020, 0x9111))
            for (CDicomTag* item : content->GetSQSubTag())
            {
                CDicomTag* e = Child(item, 0x0020, 0x9157);
                if (e && e->GetDataSize() && e->GetData())
                {
                    index = e;
                    break;
                }
            }
        // A frame without an index neither ends the open range nor moves its end. It is still
        // covered if a later frame carries the same value.
        if (!index) continue;
        const CStringA text = WithoutSpaces(Text(index));
        // An unreadable index ends the fill; what was found so far stays.
        if (text.IsEmpty()) break;
        // atoi stops at the first backslash, so only the first dimension separates volumes: "2\5"
        // and "2\6" belong together.
        const int value = std::atoi(text);
        if (!open)
        {
            open = true;
            range = _VOLINFO{i, i};
        }
        else if (value == previous)
            range.nEndFrame = i;
        else
        {
            m_vVolumes.push_back(range);
            range = _VOLINFO{i, i};
        }
        previous = value;
    }
    // The loop stores a range only when the next one begins, so the last one is still open here,
    // also after a break.
    if (open) m_vVolumes.push_back(range);
}

// Measures from the first slice position to the last, so ten slices 2 apart give 18. If the two
// positions coincide, it falls back to thickness times slice count: ten slices of 2 give 20.
// Without a current range both ends are frame 0, which leads to a single thickness.
double CDicomSeries::GetVolumeDepth()
{
    unsigned long first = 0, last = 0;
    const bool ranged = m_nCurrentVolume < m_vVolumes.size();
    if (ranged)
    {
        first = (unsigned long)m_vVolumes[m_nCurrentVolume].nStartFrame;
        last = (unsigned long)m_vVolumes[m_nCurrentVolume].nEndFrame;
    }
    double a[3] = {}, b[3] = {};
    if (!GetSliceLocation(first, a[0], a[1], a[2])) a[0] = a[1] = a[2] = 0;
    if (!GetSliceLocation(last, b[0], b[1], b[2])) b[0] = b[1] = b[2] = 0;
    const double depth = Distance(a, b);
    if (depth != 0) return depth;
    double thickness = 0.5;
    GetSliceThickness(first, thickness);
    return thickness * (ranged && last >= first ? double(last - first + 1) : 1.0);
}

// Translates the series-wide index into a file and that file's own frame number. True means a file
// was found; on false the outputs are left as they were, which is why callers set them beforehand.
bool CDicomSeries::GetSliceLocation(unsigned long n, double& x, double& y, double& z)
{
    CDicomFrame* frame = GetFrame(n);
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    if (!file) return false;
    file->GetSliceLocation((unsigned long)frame->GetFrameNumber(), x, y, z);
    return true;
}

bool CDicomSeries::GetSliceThickness(unsigned long n, double& t)
{
    t = 0.5;
    if (!m_bDicomFile) return false;
    CDicomFrame* frame = GetFrame(n);
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    return file && file->GetSliceThickness((unsigned long)frame->GetFrameNumber(), t);
}

bool CDicomSeries::GetOrgSliceThickness(unsigned long n, double& t)
{
    t = 0.5;
    if (!m_bDicomFile) return false;
    CDicomFrame* frame = GetFrame(n);
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    if (!file) return false;
    // A file with fewer than two frames is asked for its original thickness at frame 0;
    // multi-frame files use the same per-frame value as GetSliceThickness.
    if (file->m_nFrames < 2) return file->GetOrgSliceThickness(0, t);
    return file->GetSliceThickness((unsigned long)frame->GetFrameNumber(), t);
}

bool CDicomSeries::GetPixelSpacing(unsigned long n, double& horizontal, double& vertical)
{
    horizontal = vertical = 0;
    bool ok = false;
    if (m_bDicomFile)
    {
        CDicomFrame* frame = GetFrame(n);
        if (CDicomFile* file = frame ? frame->GetDicomFile() : nullptr)
            ok = file->GetPixelSpacing((unsigned long)frame->GetFrameNumber(), horizontal, vertical);
    }
    // Each axis is replaced on its own, so callers can scale or divide by the spacing without a
    // zero check. The return value tells whether the spacing was read or is this stand-by of 1.
    if (horizontal == 0) horizontal = 1;
    if (vertical == 0) vertical = 1;
    return ok;
}

bool CDicomSeries::GetOrgPixelSpacing(unsigned long n, double& horizontal, double& vertical)
{
    horizontal = vertical = 0;
    bool ok = false;
    if (m_bDicomFile)
    {
        CDicomFrame* frame = GetFrame(n);
        if (CDicomFile* file = frame ? frame->GetDicomFile() : nullptr)
            ok = file->GetOrgPixelSpacing((unsigned long)frame->GetFrameNumber(), horizontal, vertical);
    }
    if (horizontal == 0) horizontal = 1;
    if (vertical == 0) vertical = 1;
    return ok;
}

// Estimates slice spacing from the two ends of the stack, so it assumes the files are already in
// order. It tries Slice Location (0020,1041), then Image Position (0020,0032), then the per-frame
// positions of a multi-frame file. A zero result counts as failure.
bool CDicomSeries::GetEstimThickness(double& t)
{
    const unsigned long frames = GetFrameCount();
    if (frames < 2) return false;
    const size_t files = m_vFiles.size();
    CDicomFile* first = GetDicomFile(0);
    CDicomFile* last = files ? GetDicomFile((unsigned long)(files - 1)) : nullptr;
    if (!first || !last) return false;
    // The slice-location route compares two files; a single multi-frame file takes the per-frame route.
    if (first->GetTag(0x0020, 0x1041) && files >= 2)
    {
        CDicomTag* a = first->GetTag(0x0020, 0x1041);
        CDicomTag* b = last->GetTag(0x0020, 0x1041);
        if (a && b && a->GetDataSize() && b->GetDataSize())
        {
            // N files enclose N - 1 gaps: 21 files from -50 to 50 give 100 / 20 = 5. The absolute
            // value makes the direction of the stack irrelevant.
            t = std::fabs(std::atof(Text(a)) - std::atof(Text(b))) / double(files - 1);
            return t != 0;
        }
        CDicomTag* pa = first->GetTag(0x0020, 0x0032);
        CDicomTag* pb = last->GetTag(0x0020, 0x0032);
        if (!pa || !pb || !pa->GetDataSize() || !pb->GetDataSize()) return false;
        const CStringA ta = Text(pa), tb = Text(pb);
        if (ta.IsEmpty() || tb.IsEmpty()) return false;
        double u[3], v[3];
        ReadTriple(ta, u);
        ReadTriple(tb, v);
        t = Distance(u, v) / double(frames - 1);
        return t != 0;
    }
    CDicomTag* perFrame = first->GetTag(0x5200, 0x9230);
    // With exactly one item per frame, item frames - 1 is certain to describe the last frame.
    if (!perFrame || perFrame->GetSQTagCount() != frames) return false;
    double positions[2][3] = {};
    const unsigned long items[2] = {0, frames - 1};
    for (int i = 0; i < 2; ++i)
    {
        CDicomTag* plane = Child(perFrame->GetSQTag(items[i]), 0x0020, 0x9113);
        if (!plane || !plane->GetSQTagCount()) return false;
        if (CDicomTag* position = Child(plane->GetSQTag(0UL), 0x0020, 0x0032))
        {
            const CStringA text = WithoutSpaces(Text(position));
            if (text.IsEmpty()) return false;
            ReadTriple(text, positions[i]);
        }
    }
    const double origin[3] = {0, 0, 0};
    // An item without a position leaves zeros behind, so two ends at the origin are taken as no
    // position data at all.
    if (Distance(positions[0], origin) == 0 && Distance(positions[1], origin) == 0) return false;
    t = Distance(positions[0], positions[1]) / double(frames - 1);
    return t > 0;
}

bool CDicomSeries::GetSliceDistance(unsigned long range, double& t)
{
    t = 0;
    if (range >= m_vVolumes.size()) return false;
    const auto first = (unsigned long)m_vVolumes[range].nStartFrame,
               last = (unsigned long)m_vVolumes[range].nEndFrame;
    // Also keeps the division by last - first below from dividing by zero.
    if (last <= first) return false;
    double a[3] = {}, b[3] = {};
    if (!GetSliceLocation(first, a[0], a[1], a[2]) || !GetSliceLocation(last, b[0], b[1], b[2])) return false;
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    CDicomFrame* frame = GetFrame(first);
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    double r[3], c[3];
    if (file &&
        file->GetImageOrientation((unsigned long)frame->GetFrameNumber(), r[0], r[1], r[2], c[0], c[1], c[2]))
    {
        // The cross product of the row and column directions is the slice normal. For d = (0, 6,
        // 40) and normal (0, 0, 1) the straight distance is about 40.4, but the depth is 40; over
        // 10 gaps that gives 4.
        const double n[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A stack whose slices also shift sideways (a tilted gantry) is as deep as its normal says.
        if (length > 1e-6) distance = std::fabs(d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / length;
    }
    t = distance / double(last - first);
    // Rejects NaN, infinity and practically equal positions. t has been written by then, so
    // callers must go by the return value.
    return std::isfinite(t) && t > 1e-9;
}

int CDicomSeries::GetSeriesOrientation()
{
    return ImagePlane(GetDicomFile(0), 0);
}

// Compares the first and last slice along the axis that the orientation selects: z for 0, y for 1,
// x for 2. For orientation 0, z going from -100 to 50 gives true. For 1 the test runs the other
// way, so y must fall. Equal positions, as with a single frame, give false.
bool CDicomSeries::IsInverted()
{
    const unsigned long count = GetFrameCount();
    if (count == 0) return false;
    double a[3] = {}, b[3] = {};
    if (!GetSliceLocation(0, a[0], a[1], a[2])) a[0] = a[1] = a[2] = 0;
    if (!GetSliceLocation(count - 1, b[0], b[1], b[2])) b[0] = b[1] = b[2] = 0;
    switch (GetSeriesOrientation())
    {
    case 0:
        return b[2] > a[2];
    case 1:
        return a[1] > b[1];
    case 2:
        return b[0] > a[0];
    default:
        return false;
    }
}
