// The series' statistics, pixel readout and regions of interest by frame index or for the active frame,
// the polyline length text and the comparisons of two series.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPolyline.h"
#include "CUSRegion.h"
#include "MCImage.h"

#include <cmath>
#include <cstdio>

// Answers questions about a frame's values, pixels, regions of interest and polylines, and
// compares two series. Most calls without a frame index pass the active frame's index to the
// overload that takes one, which looks the frame up and returns 0, false or null if it is missing.
// Whole-image statistics and pixel reads take the stored value from the image and pass it through
// this function, which applies the frame's slope and intercept. Polyline lengths are instead
// scaled by pixel spacing or by an ultrasound region's calibration, depending on m_nUnit.
double CDicomSeries::ToDisplay(CDicomFrame* frame, double value, bool withIntercept)
{
    double slope, intercept;
    if (!m_bDicomFile || !frame->GetRescale(slope, intercept)) return value;
    return withIntercept ? value * slope + intercept : value * slope;
}

int CDicomSeries::GetMinValue(MCRegion* region) { return GetMinValue((unsigned long)GetActiveFrame(), region); }
int CDicomSeries::GetMaxValue(MCRegion* region) { return GetMaxValue((unsigned long)GetActiveFrame(), region); }
double CDicomSeries::GetMeanValue(MCRegion* region)
{
    return GetMeanValue((unsigned long)GetActiveFrame(), region);
}
double CDicomSeries::GetStdDeviation(MCRegion* region)
{
    return GetStdDeviation((unsigned long)GetActiveFrame(), region);
}

// Statistics inside a region are returned as the frame delivers them; ToDisplay is not applied
// here, unlike in the whole-image overloads. A 0 may be a real result or a missing frame.
#define QM_OF_FRAME(Type, Name)                                                                              \
    Type CDicomSeries::Name(unsigned long n, MCRegion* region)                                               \
    {                                                                                                        \
        CDicomFrame* frame = GetFrame(n);                                                                    \
        return frame ? frame->Name(region) : 0;                                                              \
    }
QM_OF_FRAME(int, GetMinValue)
QM_OF_FRAME(int, GetMaxValue)
QM_OF_FRAME(double, GetMeanValue)
QM_OF_FRAME(double, GetStdDeviation)
#undef QM_OF_FRAME

int CDicomSeries::GetMinValue() { return GetMinValue((unsigned long)GetActiveFrame()); }
int CDicomSeries::GetMaxValue() { return GetMaxValue((unsigned long)GetActiveFrame()); }
double CDicomSeries::GetMeanValue() { return GetMeanValue((unsigned long)GetActiveFrame()); }
double CDicomSeries::GetStdDeviation() { return GetStdDeviation((unsigned long)GetActiveFrame()); }

// The image test comes before ToDisplay, which uses the frame without checking it. With slope 1
// and intercept -1024 a stored 24 is shown as -1000.
int CDicomSeries::GetMinValue(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    MCImage* image = frame ? frame->GetImage() : nullptr;
    return image ? CDicomFile::DisplayValue(ToDisplay(frame, image->GetMinValue(), true)) : 0;
}

int CDicomSeries::GetMaxValue(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    MCImage* image = frame ? frame->GetImage() : nullptr;
    return image ? CDicomFile::DisplayValue(ToDisplay(frame, image->GetMaxValue(), true)) : 0;
}

double CDicomSeries::GetMeanValue(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    MCImage* image = frame ? frame->GetImage() : nullptr;
    return image ? ToDisplay(frame, image->GetMeanValue(), true) : 0;
}

double CDicomSeries::GetStdDeviation(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    MCImage* image = frame ? frame->GetImage() : nullptr;
    // A deviation is a width, not a position, so the intercept must stay out: with slope 2 and
    // intercept -1000, a stored deviation of 5 becomes 10, not -990.
    return image ? ToDisplay(frame, image->GetStdDeviation(), false) : 0;
}

// The rescaled value keeps its full 32-bit range: a 16-bit cut would turn large dose or float-derived
// values into wrong numbers of the other sign.
bool CDicomSeries::GetPixelValue(int x, int y, int& value, unsigned char& red, unsigned char& green,
                                 unsigned char& blue)
{
    return GetPixelValue((unsigned long)GetActiveFrame(), x, y, value, red, green, blue);
}

// value is used twice: the image writes the stored number into it, then it is replaced by the
// rescaled one. The colours are passed on as read. If there is no image, none of the outputs is
// written.
bool CDicomSeries::GetPixelValue(unsigned long n, int x, int y, int& value, unsigned char& red,
                                 unsigned char& green, unsigned char& blue)
{
    CDicomFrame* frame = GetFrame(n);
    MCImage* image = frame ? frame->GetImage() : nullptr;
    if (!image) return false;
    const bool result = image->GetPixelValue(x, y, value, red, green, blue);
    value = CDicomFile::DisplayValue(ToDisplay(frame, value, true));
    return result;
}

bool CDicomSeries::GetPixelValue(int x, int y, int radius, int statistic, int& value, unsigned char& red,
                                 unsigned char& green, unsigned char& blue)
{
    return GetPixelValue((unsigned long)GetActiveFrame(), x, y, radius, statistic, value, red, green, blue);
}

// Works like the single-pixel read, except that the image combines the pixels around the point
// according to radius and statistic. The rescaling is applied once, to the combined value.
bool CDicomSeries::GetPixelValue(unsigned long n, int x, int y, int radius, int statistic, int& value,
                                 unsigned char& red, unsigned char& green, unsigned char& blue)
{
    CDicomFrame* frame = GetFrame(n);
    MCImage* image = frame ? frame->GetImage() : nullptr;
    if (!image) return false;
    const bool result = image->GetPixelValue(x, y, radius, statistic, value, red, green, blue);
    value = CDicomFile::DisplayValue(ToDisplay(frame, value, true));
    return result;
}

void CDicomSeries::AddRoi(CRoi& roi) { AddRoi((unsigned long)GetActiveFrame(), roi); }
void CDicomSeries::DeleteRoi(CRoi& roi) { DeleteRoi((unsigned long)GetActiveFrame(), roi); }
void CDicomSeries::DeleteAllRois() { DeleteAllRois((unsigned long)GetActiveFrame()); }
// The lone number here is the position of the region of interest within the active frame. In
// GetRoiCount and DeleteAllRois a lone number is a frame index instead.
CRoi* CDicomSeries::GetRoi(unsigned long roi) { return GetRoi((unsigned long)GetActiveFrame(), roi); }
unsigned long CDicomSeries::GetRoiCount() { return GetRoiCount((unsigned long)GetActiveFrame()); }

// Here too the number selects a region of interest in the active frame, not a frame.
void CDicomSeries::DeleteRoi(unsigned long roi)
{
    if (CDicomFrame* frame = GetFrame()) frame->DeleteRoi(roi);
}

void CDicomSeries::AddRoi(unsigned long n, CRoi& roi)
{
    if (CDicomFrame* frame = GetFrame(n)) frame->AddRoi(roi);
}

void CDicomSeries::DeleteRoi(unsigned long n, CRoi& roi)
{
    if (CDicomFrame* frame = GetFrame(n)) frame->DeleteRoi(roi);
}

void CDicomSeries::DeleteAllRois(unsigned long n)
{
    if (CDicomFrame* frame = GetFrame(n)) frame->DeleteAllRois();
}

CRoi* CDicomSeries::GetRoi(unsigned long n, unsigned long roi)
{
    CDicomFrame* frame = GetFrame(n);
    return frame ? frame->GetRoi(roi) : nullptr;
}

unsigned long CDicomSeries::GetRoiCount(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame ? frame->GetRoiCount() : 0;
}

// Returns the first region, in file order, that is fit for measuring areas: both axes must carry
// the same unit code 3 and a non-zero step per pixel. A zero step would make every area zero.
CUSRegion* CDicomSeries::GetAreaUSRegion()
{
    CDicomFile* file = GetDicomFile();
    if (!file) return nullptr;
    for (unsigned long i = 0; i < file->GetUSRegionCount(); ++i)
    {
        CUSRegion* region = file->GetUSRegion(i);
        if (region && region->GetSpatialFormat() == 1 && region->GetUnitsX() == 3 && region->GetUnitsY() == 3 &&
            region->GetPhysicalDeltaX() != 0 && region->GetPhysicalDeltaY() != 0)
            return region;
    }
    return nullptr;
}

void CDicomSeries::CreateRoi(int x, int y, int w, int h, CPoint offsets, bool rectangle)
{
    CreateRoi((unsigned long)GetActiveFrame(), x, y, w, h, offsets, rectangle);
}

void CDicomSeries::CreateRoi(unsigned long n, int x, int y, int w, int h, CPoint offsets, bool rectangle)
{
    // The calibration region comes from GetDicomFile() without an index, so it does not depend on
    // n. It is null when no region qualifies, and the frame receives that null.
    if (CDicomFrame* frame = GetFrame(n)) frame->CreateRoi(x, y, w, h, offsets, GetAreaUSRegion(), rectangle);
}

long long CDicomSeries::GetCobbAngleCount() { return GetCobbAngleCount((unsigned long)GetActiveFrame()); }
long long CDicomSeries::GetPolylineCount() { return GetPolylineCount((unsigned long)GetActiveFrame()); }
void CDicomSeries::DeleteAllPolylines() { DeleteAllPolylines((unsigned long)GetActiveFrame()); }

long long CDicomSeries::GetCobbAngleCount(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame ? frame->GetCobbAngleCount() : 0;
}

long long CDicomSeries::GetPolylineCount(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame ? frame->GetPolylineCount() : 0;
}

void CDicomSeries::DeleteAllPolylines(unsigned long n)
{
    if (CDicomFrame* frame = GetFrame(n)) frame->DeleteAllPolylines();
}

// The first file stands for the whole series. Name and ID must both match, and a series without a
// file matches nothing, not even another empty one.
bool CDicomSeries::IsTheSamePatient(CDicomSeries& other)
{
    CDicomFile* a = GetDicomFile(0);
    CDicomFile* b = other.GetDicomFile(0);
    return a && b && a->GetPatientName() == b->GetPatientName() && a->GetPatientID() == b->GetPatientID();
}

// Compares patient name, study description, date and study ID. The patient ID is not among them,
// so a caller that needs it has to ask IsTheSamePatient as well.
bool CDicomSeries::IsTheSameStudy(CDicomSeries& other)
{
    CDicomFile* a = GetDicomFile(0);
    CDicomFile* b = other.GetDicomFile(0);
    return a && b && a->GetPatientName() == b->GetPatientName() &&
           a->GetStudyDescription() == b->GetStudyDescription() && a->GetStudyDate() == b->GetStudyDate() &&
           a->GetStudyID() == b->GetStudyID();
}

// All four orientation strings must be identical; there is no tolerance for nearly equal
// directions.
bool CDicomSeries::HasTheSameOrientation(CDicomSeries& other)
{
    for (int i = 0; i < 4; ++i)
        if (m_strOrientation[i] != other.m_strOrientation[i]) return false;
    return true;
}

namespace
{
// Adds up the straight distance between the two end points of each line. Missing lines are
// skipped, and a polyline without lines has length 0. The result is in whatever unit the two
// spacings carry, pixels if both are 1.
double LineEndsLength(CPolyline* polyline, double spacingX, double spacingY)
{
    double length = 0;
    for (unsigned long i = 0; i < polyline->GetLineCount(); ++i)
        if (CLine* line = polyline->GetLine(i))
            length += CAnnotation::CalculateDistance(line->GetFirstPoint(), line->GetLastPoint(), spacingX,
                                                     spacingY);
    return length;
}

// format must contain exactly one conversion for a double. snprintf cuts text that would not fit
// the buffer.
CStringA Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return CStringA(text);
}
} // namespace

// Builds the label for a polyline's length. Unit 1 prints mm, 2 prints cm, and 3 on ultrasound
// uses the unit of the tissue region. Finished labels have a blank on both sides, while the early
// exits return a bare "0.0".
CStringA CDicomSeries::CalculatePolylineLength(int frame, CPolyline* polyline)
{
    if (!polyline) return CStringA("0.0");
    MC_UNIT unit = m_nUnit;
    double spacingX = 1.0, spacingY = 1.0;
    const bool ultrasound = IsUSModality();
    // For other modalities an unreadable spacing switches the label to pixels, so a made-up scale
    // is never shown as millimetres. Ultrasound skips the call altogether because of the &&, and
    // its spacings stay at 1.
    if (!ultrasound && !GetPixelSpacing((unsigned long)frame, spacingX, spacingY)) unit = 0;
    // GetPixelSpacing may have written real spacings although pixels are wanted, so both are set
    // back to 1.
    if (unit == 0) spacingX = spacingY = 1.0;
    if (ultrasound && unit == 3)
    {
        CDicomFile* file = GetDicomFile();
        if (!file) return CStringA("0.0");
        // Without a tissue region this text and the spacings of 1 remain, so the length is given
        // in pixels.
        const char* unitText = "px";
        if (CUSRegion* tissue = file->GetUSRegionTissue())
        {
            const unsigned units = tissue->GetUnitsX();
            // The code comes from the file, so it is checked before it indexes the unit table; 13
            // and above fall back to "px".
            unitText = units < 13 ? CUSRegion::Units[units] : "px";
            // A step of 0 would erase that axis from the length, so 1 replaces it.
            spacingX = tissue->GetPhysicalDeltaX() != 0 ? tissue->GetPhysicalDeltaX() : 1.0;
            spacingY = tissue->GetPhysicalDeltaY() != 0 ? tissue->GetPhysicalDeltaY() : 1.0;
        }
        char text[96];
        std::snprintf(text, sizeof text, " %.2f%s ", LineEndsLength(polyline, spacingX, spacingY), unitText);
        return CStringA(text);
    }
    const double length = LineEndsLength(polyline, spacingX, spacingY);
    if (unit == 1) return Format(" %.2fmm ", length);
    // The spacing is in millimetres, so a length of 123.4 is printed as 12.34cm.
    if (unit == 2) return Format(" %.2fcm ", length / 10.0);
    char text[64];
    // Adding 0.5 before the cut to int rounds to the nearest pixel, as a length is never negative:
    // 12.6 becomes 13 and 12.4 becomes 12.
    std::snprintf(text, sizeof text, " %dpx ", int(length + 0.5));
    return CStringA(text);
}
