// The statistics of pixel selections that the selection panels list and export: one row per selection
// with its pixel count and rescaled minimum, maximum, mean and deviation, measured on the series'
// calibration (or an ultrasound region's), and the table cells and text files built from those rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CDicomSeries;
class CUSRegion;
class MCRegion;

// The calibration of the ordinary panels in millimetres: the first frame's pixel spacing as a shown
// pixel measures it, and its slice thickness.
struct SelectionBasis
{
    double x = 0, y = 0, t = 0;

    // X and Y of frame 0, each divided by the stretch the current file's images get along that axis,
    // so that a shown pixel measures the smaller spacing both ways; T of frame 0. Zero without a series.
    static SelectionBasis Of(CDicomSeries* series);
    // Square centimetres and cubic centimetres of n shown pixels.
    double Area(unsigned long n) const { return x * double(n) * y / 100.0; }
    double Volume(unsigned long n) const { return x * double(n) * y * t / 1000.0; }
};

// The ultrasound calibration: the chosen region's unit texts and physical deltas (none: empty and 0).
struct RegionBasis
{
    std::string unitsX, unitsY;
    double dx = 0, dy = 0;

    // The region's units and deltas; empty texts and 0 for a null region.
    static RegionBasis Of(const CUSRegion* region);
    // The display text of a unit code; "?" for a code outside the table.
    static std::string UnitText(unsigned code);
    // The display name of a region data type; "Unknown" for a code outside the table.
    static std::string DataTypeName(int code);
};

struct SelectionRow
{
    long index = 0;          // frame index (current selections) or kept-selection index
    MCRegion* mask = nullptr; // borrowed from the frame; null for a kept selection that is missing
    unsigned long voxels = 0;
    // Non-square pixels: the square centimetres of the stored pixels the selection holds (0: from the
    // shown pixels and the basis).
    double storedArea = 0;
    int minimum = 0, maximum = 0;
    double mean = 0, deviation = 0;
};

enum class SelectionSource
{
    Current, // one row per visible frame whose current selection holds pixels, statistics of that frame
    Kept,    // one row per kept selection of the active frame, statistics of the active frame
};

class SelectionStatistics
{
  public:
    explicit SelectionStatistics(SelectionSource source) : m_source(source) {}

    // The series is borrowed; the rows are measured again by Reload.
    void SetSeries(CDicomSeries* series);
    CDicomSeries* Series() const { return m_series; }
    SelectionSource Source() const { return m_source; }

    // Measures every row anew: after any change of the selections, the frames or the calibration.
    void Reload();
    std::size_t Count() const { return m_rows.size(); }
    // Null past the end.
    const SelectionRow* Row(std::size_t row) const;

    // The cell of the ordinary tables by column identifier ("Frame", "Voxels", "Min Value", "Max Value",
    // "Mean Value", "Std Deviation", "Area", "Volume"); empty for any other identifier, a missing row or
    // a missing kept selection.
    std::string Cell(std::size_t row, std::string_view column, const SelectionBasis& basis) const;
    // The cell of the ultrasound tables: the same statistics, "Area" in the region's units squared and
    // "Units X", "Units Y"; no volume.
    std::string UltrasoundCell(std::size_t row, std::string_view column, const RegionBasis& region) const;

    // The text files, UTF-8 with tab-separated fields and CR LF line ends; selections without pixels
    // get no line. Current selections ("Frame" column) or kept ones ("ROI" column).
    std::string TableText(const SelectionBasis& basis) const;
    std::string UltrasoundTableText(const RegionBasis& region) const;
    // Every pixel of the mask on the active frame's image: position and value (or colour and
    // luminance); empty when the mask selects nothing or the frame has no image. Non-square pixels
    // (shown stretched) are listed as stored: the stored pixels the statistics measure
    // (CDicomFrame::StoredSelection), at positions in stored pixels.
    static std::string PixelListing(CDicomSeries* series, MCRegion* mask);

    static constexpr const char* kCurrentFileName = "Selections.txt";
    static constexpr const char* kKeptFileName = "Table of kept selections.txt";
    // "Frame %d-selection.txt" with the active frame's index plus 1.
    static std::string PixelListingFileName(CDicomSeries* series);

  private:
    std::string StatisticsFields(const SelectionRow& row) const;

    SelectionSource m_source;
    CDicomSeries* m_series = nullptr;
    std::vector<SelectionRow> m_rows;
};

// Writes a text file that replaces any file of that name only once complete; the umask decides the
// permissions of a new file. False, and nothing made or changed, when it cannot be written.
bool WriteSelectionTextFile(const std::string& path, std::string_view text);

// The pixel spacing and slice thickness the spacing panel edits: those of the active frame as they
// stand and as the file held them when it was read.
struct SpacingValues
{
    unsigned long frameNumber = 0; // the active frame's number within its file
    double x = 0, y = 0, t = 0;
    double orgX = 0, orgY = 0, orgT = 0;

    // False, and nothing to edit, without a series or an active frame.
    static bool Of(CDicomSeries* series, SpacingValues& values);
    // Writes X, Y and T for the frame number into every file of a series of DICOM files; nothing for
    // other series.
    static void Apply(CDicomSeries* series, unsigned long frameNumber, double x, double y, double t);
};

// The ultrasound panels' region choice: "None", then "n: data type" per region of the current file.
struct RegionChoice
{
    std::vector<std::string> items;
    long initial = 0;

    // The region a combo item stands for; null for "None" or a missing series, file or region.
    static CUSRegion* RegionOfItem(CDicomSeries* series, long item);
    // The items and the first choice: the current region when it is usable (2D, centimetres both ways,
    // both deltas non-zero), else the first usable one, else the current region.
    static RegionChoice Of(CDicomSeries* series);
};
