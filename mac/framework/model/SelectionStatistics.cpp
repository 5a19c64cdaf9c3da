/*
 * Turns the pixel selections of a series into measured rows, and formats those rows as table cells
 * and tab-separated text. SetSeries drops the old rows and Reload fills them, so until Reload has
 * run the cells are empty and the tables hold just their header line. After that the formatting
 * reads the stored rows and the calibration the caller passes in, without measuring again. The
 * rest works without rows: listing the pixels under a mask, writing a text to disk through a
 * temporary file, reading and applying spacing, and offering the ultrasound regions of a file.
 */
#include "SelectionStatistics.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CUSRegion.h"
#include "FolderCopy.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "PixelShape.h"
#include "PrintfText.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so the minimum keeps the append
    // within the 255 bytes the buffer really holds. An error (negative) or an empty result adds
    // nothing.
    if (n > 0) text.append(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}
} // namespace

// ------------------------------------------------------------------------------------------- bases

SelectionBasis SelectionBasis::Of(CDicomSeries* series)
{
    SelectionBasis basis;
    if (!series) return basis;
    series->GetPixelSpacing(0, basis.x, basis.y);
    series->GetSliceThickness(0, basis.t);
    // The selections lie on the shown image, whose pixels are square: each axis is stretched by the
    // file's pixel shape, so one shown pixel measures the stored spacing divided by that stretch, which
    // is the smaller of the two spacings both ways.
    if (CDicomFile* file = series->GetDicomFile())
    {
        // With a stored spacing of 0.5 by 1.0 mm and stretches of 1 and 2, both axes come out as
        // 0.5 mm.
        const PixelShape shape = PixelShape::Of(*file);
        basis.x /= shape.ScaleX();
        basis.y /= shape.ScaleY();
    }
    return basis;
}

RegionBasis RegionBasis::Of(const CUSRegion* region)
{
    RegionBasis basis;
    if (!region) return basis;
    basis.unitsX = UnitText(region->GetUnitsX());
    basis.unitsY = UnitText(region->GetUnitsY());
    basis.dx = region->GetPhysicalDeltaX();
    basis.dy = region->GetPhysicalDeltaY();
    return basis;
}

std::string RegionBasis::UnitText(unsigned code)
{
    // The code is unsigned, so one upper bound keeps it inside the table; DataTypeName takes an
    // int and has to turn away negative codes as well.
    return code < std::size(CUSRegion::Units) ? std::string(CUSRegion::Units[code]) : std::string("?");
}

std::string RegionBasis::DataTypeName(int code)
{
    return code >= 0 && std::size_t(code) < std::size(CUSRegion::RegionDataType)
               ? std::string(CUSRegion::RegionDataType[code])
               : std::string("Unknown");
}

// -------------------------------------------------------------------------------------------- rows

void SelectionStatistics::SetSeries(CDicomSeries* series)
{
    m_series = series;
    // The rows hold mask pointers borrowed from the previous series, so they go at once and not at
    // the next Reload.
    m_rows.clear();
}

void SelectionStatistics::Reload()
{
    m_rows.clear();
    if (!m_series) return;
    // Fills the statistics of a row whose mask is already set. When the stored pixels can be
    // measured, storedArea is set too and the early return keeps the values of the shown image
    // from replacing them. In the fallback storedArea stays 0, which tells Cell and TableText to
    // work out the area from the voxel count.
    auto measure = [this](SelectionRow& row, long frame)
    {
        const unsigned long n = (unsigned long)frame;
        // Non-square pixels are shown stretched, which blends neighbours: the values are those of the
        // stored pixels the selection holds, and so is the area; the count stays the shown selection's.
        CRoi stored;
        if (CDicomFrame* f = frame >= 0 ? m_series->GetFrame(n) : nullptr)
            if (f->MeasureStoredSelection(row.mask, stored))
            {
                row.minimum = int(stored.GetROIMinValue());
                row.maximum = int(stored.GetROIMaxValue());
                row.mean = stored.GetROIMeanValue();
                row.deviation = stored.GetROIStdDeviation();
                row.storedArea = stored.GetROIArea();
                return;
            }
        row.minimum = m_series->GetMinValue(n, row.mask);
        row.maximum = m_series->GetMaxValue(n, row.mask);
        row.mean = m_series->GetMeanValue(n, row.mask);
        row.deviation = m_series->GetStdDeviation(n, row.mask);
    };
    if (m_source == SelectionSource::Current)
    {
        const unsigned long frames = m_series->GetFrameCount();
        for (unsigned long i = 0; i < frames; ++i)
        {
            CDicomFrame* frame = m_series->GetFrame(i);
            if (!frame) continue;
            MCRegion* mask = frame->GetRegion();
            const unsigned long n = m_series->GetSelectionPixelNum(mask);
            // Frames without selected pixels get no row, so a row's position and its frame index
            // can differ: selections on frames 2 and 5 give rows 0 and 1 with the indexes 2 and 5.
            if (n < 1) continue;
            SelectionRow row;
            row.index = long(i);
            row.mask = mask;
            row.voxels = n;
            measure(row, long(i));
            m_rows.push_back(row);
        }
        return;
    }
    // Every kept selection is measured on the one active frame, so after a change of the active
    // frame these rows are out of date until the next Reload.
    const long active = m_series->GetActiveFrame();
    const unsigned long kept = m_series->GetSelectionCount();
    for (unsigned long k = 0; k < kept; ++k)
    {
        SelectionRow row;
        row.index = long(k);
        // A kept selection that cannot be fetched still gets a row, so here the row position
        // equals the kept index. Its null mask makes its cells blank and keeps it out of the text
        // tables.
        if (m_series->GetSelection(k, &row.mask) && row.mask)
        {
            row.voxels = m_series->GetSelectionPixelNum(row.mask);
            measure(row, active);
        }
        else
            row.mask = nullptr;
        m_rows.push_back(row);
    }
}

const SelectionRow* SelectionStatistics::Row(std::size_t row) const
{
    // The pointer leads into m_rows and holds only until the next SetSeries or Reload.
    return row < m_rows.size() ? &m_rows[row] : nullptr;
}

// ------------------------------------------------------------------------------------------- cells

namespace
{
// The cells both kinds of table share; false when the column is none of them.
bool StatisticsCell(const SelectionRow& row, std::string_view column, std::string& cell)
{
    // The index counts from 0 and is padded to four digits, so index 7 shows as 0007. Kept
    // selections answer to the same column identifier with their kept index.
    if (column == "Frame")
        cell = PrintfText("%04ld", row.index);
    else if (column == "Voxels")
        cell = PrintfText("%ld", long(row.voxels));
    else if (column == "Min Value")
        cell = PrintfText("%.2f", double(row.minimum));
    else if (column == "Max Value")
        cell = PrintfText("%.2f", double(row.maximum));
    else if (column == "Mean Value")
        cell = PrintfText("%.2f", row.mean);
    else if (column == "Std Deviation")
        cell = PrintfText("%.2f", row.deviation);
    else
        return false;
    return true;
}
} // namespace

std::string SelectionStatistics::Cell(std::size_t index, std::string_view column,
                                      const SelectionBasis& basis) const
{
    const SelectionRow* row = Row(index);
    if (!row || !row->mask) return {};
    std::string cell;
    if (StatisticsCell(*row, column, cell)) return cell;
    // The area measured on stored pixels comes first; the shown count times the basis serves where
    // none was set.
    const double area = row->storedArea > 0 ? row->storedArea : basis.Area(row->voxels);
    if (column == "Area") return PrintfText("%.4f", area);
    // Square centimetres times millimetres, divided by 10, are cubic centimetres: 200 pixels of
    // 0.5 by 0.5 mm cover 0.5, and a thickness of 5 mm makes that 0.25. Without a thickness the
    // cell stays blank.
    if (column == "Volume") return basis.t != 0 ? PrintfText("%.4f", area * basis.t / 10.0) : std::string();
    return {};
}

std::string SelectionStatistics::UltrasoundCell(std::size_t index, std::string_view column,
                                                const RegionBasis& region) const
{
    const SelectionRow* row = Row(index);
    if (!row || !row->mask) return {};
    std::string cell;
    if (StatisticsCell(*row, column, cell)) return cell;
    // Deltas of opposite sign would give a negative product, so the sign is dropped: 500 pixels at
    // 0.02 and -0.02 show 0.2000. The deltas of a null region are 0 and leave the cell blank.
    if (column == "Area")
        return region.dx != 0 ? PrintfText("%.4f", std::fabs(region.dx * double(row->voxels) * region.dy))
                              : std::string();
    if (column == "Units X") return region.unitsX;
    if (column == "Units Y") return region.unitsY;
    return {};
}

// ------------------------------------------------------------------------------------------- files

std::string SelectionStatistics::StatisticsFields(const SelectionRow& row) const
{
    // The six leading fields that both text tables share, ending in a tab so that the caller goes
    // on with the area. Minimum and maximum are whole numbers here, where the cells show two
    // decimals: 12 against 12.00.
    return PrintfText("%04ld\t%ld\t%d\t%d\t%.2f\t%.2f\t", row.index, long(row.voxels), row.minimum,
                      row.maximum, row.mean, row.deviation);
}

std::string SelectionStatistics::TableText(const SelectionBasis& basis) const
{
    std::string text = m_source == SelectionSource::Current ? "Frame" : "ROI";
    text += "\tVoxels\tMin\tMax\tMean\tStdDev\tArea(cm\xC2\xB2)\tVolume(cm\xC2\xB3)\r\n";
    for (const SelectionRow& row : m_rows)
    {
        // A skipped kept selection leaves a gap in the index column; the others are not
        // renumbered.
        if (!row.mask || row.voxels < 1) continue;
        text += StatisticsFields(row);
        const double area = row.storedArea > 0 ? row.storedArea : basis.Area(row.voxels),
                     volume = area * basis.t / 10.0;
        // One tab between the area and the volume, so that the volume stands under its header.
        if (basis.x != 0 && basis.y != 0 && area != 0)
        {
            Append(text, "%.4f\t", area);
            // A missing thickness leaves only the volume field empty; the area before it is still
            // given.
            if (basis.t != 0 && volume != 0) Append(text, "%.4f", volume);
        }
        text += "\r\n";
    }
    return text;
}

std::string SelectionStatistics::UltrasoundTableText(const RegionBasis& region) const
{
    std::string text = m_source == SelectionSource::Current ? "Frame" : "ROI";
    text += "\tVoxels\tMin\tMax\tMean\tStdDev\tArea\tUnits (X)\tUnits (Y)\r\n";
    for (const SelectionRow& row : m_rows)
    {
        if (!row.mask || row.voxels < 1) continue;
        text += StatisticsFields(row);
        const double area = double(row.voxels) * region.dx * region.dy;
        // Without usable deltas a blank and a tab take the place of the area, so that the unit
        // texts stay in their columns.
        if (region.dx * region.dy != 0 && area != 0)
            Append(text, "%.2f\t", std::fabs(area));
        else
            text += " \t";
        text += region.unitsX + "\t" + region.unitsY + "\t\t\r\n";
    }
    return text;
}

std::string SelectionStatistics::PixelListingFileName(CDicomSeries* series)
{
    // File names count frames from 1 while the table's index counts from 0: active index 7 gives
    // "Frame 8-selection.txt". A null series counts as index 0.
    return PrintfText("Frame %d-selection.txt", (series ? series->GetActiveFrame() : 0) + 1);
}

namespace
{
// Every pixel of `image` the mask holds, the mask being of the image's size: position and value (or
// colour and luminance).
std::string ListPixels(MCImage* image, MCRegion* mask)
{
    std::string text;
    const int width = int(image->GetWidth()), height = int(image->GetHeight());
    // Rows are found by the image's line width in bytes, not by width times pixel size, because a
    // row can be longer than its pixels.
    const unsigned line = image->GetLineWidth();
    const unsigned char* bits = image->GetImageBits();
    const int depth = image->GetImageBitCount();
    auto colour = [&text](int x, int y, const unsigned char* p)
    {
        // The luminance comes from a table indexed by the 24-bit colour with the first byte
        // highest: the bytes 1, 2, 3 look up entry 65536 + 512 + 3 = 66051.
        const unsigned grey = MCImage::m_Gray[(unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]];
        Append(text, "%d\t%d\t%d\t%d\t%d\t%d\r\n", x, y, p[0], p[1], p[2], int(grey));
    };
    if (depth == 24 || depth == 32)
    {
        text = "XPos\tYPos\tRed\tGreen\tBlue\tLuminance\r\n";
        // A pixel takes 3 bytes at 24 bits and 4 at 32, where the fourth byte is passed over.
        const unsigned step = unsigned(depth / 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (mask->IsInsideRegion(x, y)) colour(x, y, bits + std::size_t(y) * line + std::size_t(x) * step);
    }
    else if (depth == 8 && image->IsPalettedImage())
    {
        text = "XPos\tYPos\tRed\tGreen\tBlue\tLuminance\r\n";
        const auto* palette = reinterpret_cast<const unsigned char*>(image->GetImagePalette());
        // Without a palette the result is wholly empty, dropping the header line set above.
        // Entries are four bytes apart with the colour in the first three, so pixel value 10 reads
        // the bytes 40 to 42.
        if (!palette) return {};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (mask->IsInsideRegion(x, y)) colour(x, y, palette + 4u * bits[std::size_t(y) * line + x]);
    }
    else if (depth == 8)
    {
        text = "XPos\tYPos\tLuminance\r\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (mask->IsInsideRegion(x, y)) Append(text, "%d\t%d\t%d\r\n", x, y, bits[std::size_t(y) * line + x]);
    }
    else if (depth == 16)
    {
        text = "XPos\tYPos\tLuminance\r\n";
        const bool isSigned = image->IsSigned();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (mask->IsInsideRegion(x, y))
                {
                    const unsigned char* p = bits + std::size_t(y) * line + std::size_t(x) * 2;
                    // The low byte comes first. The same 16 bits then print by the image's
                    // signedness: the bytes FF FF are -1 when signed and 65535 when not.
                    const uint16_t raw = uint16_t(p[0] | (p[1] << 8));
                    Append(text, "%d\t%d\t%d\r\n", x, y, isSigned ? int(int16_t(raw)) : int(raw));
                }
    }
    // Any other bit depth arrives here with an empty text, without a header line.
    return text;
}
} // namespace

std::string SelectionStatistics::PixelListing(CDicomSeries* series, MCRegion* mask)
{
    if (!series || !mask || !mask->Exists()) return {};
    MCImage* image = series->GetImage();
    if (!image || !image->GetImageBits()) return {};
    // Non-square pixels are shown stretched, which blends neighbours: the listing holds the stored
    // pixels the statistics measure, at their stored positions.
    std::unique_ptr<MCImage> stored;
    std::unique_ptr<MCRegion> sampled;
    // Image and mask have to come from the same pair, because ListPixels asks the mask about the
    // image's own coordinates. If no stored pair can be had, the shown image is listed with the
    // mask as passed in.
    if (CDicomFrame* frame = series->GetFrame())
        if (frame->StoredSelection(mask, stored, sampled) && stored->GetImageBits())
            return ListPixels(stored.get(), sampled.get());
    return ListPixels(image, mask);
}

bool WriteSelectionTextFile(const std::string& path, std::string_view text)
{
    std::string temp;
    const int fd = CreateSiblingTemp(path, temp);
    if (fd < 0) return false;
    bool ok = true;
    // write may take only part of the bytes, so done moves on by what was accepted. An interrupted
    // call is tried again, and a result of 0 counts as failure, which keeps the loop from running
    // forever. An empty text skips the loop and gives an empty file.
    for (std::size_t done = 0; ok && done < text.size();)
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += std::size_t(n);
    }
    // close stands before ok so that the descriptor is released after a failed write too. Its own
    // error also fails the file, since a delayed write error can show up there.
    ok = ::close(fd) == 0 && ok;
    // The rename replaces the target in one step and runs only when every byte was written and
    // close succeeded, so a partial text never stands under the final name.
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// ----------------------------------------------------------------------------------- calibrations

bool SpacingValues::Of(CDicomSeries* series, SpacingValues& values)
{
    if (!series) return false;
    const int active = series->GetActiveFrame();
    CDicomFrame* frame = active >= 0 ? series->GetFrame((unsigned long)active) : nullptr;
    if (!frame) return false;
    // The values are reset only once a frame is found; on a false return the caller's struct is as
    // it was.
    values = SpacingValues();
    // The active index finds the frame within the series, but the calibration calls below use the
    // number the frame itself reports. Apply expects that same number.
    values.frameNumber = (unsigned long)frame->GetFrameNumber();
    series->GetPixelSpacing(values.frameNumber, values.x, values.y);
    series->GetSliceThickness(values.frameNumber, values.t);
    series->GetOrgPixelSpacing(values.frameNumber, values.orgX, values.orgY);
    series->GetOrgSliceThickness(values.frameNumber, values.orgT);
    return true;
}

void SpacingValues::Apply(CDicomSeries* series, unsigned long frameNumber, double x, double y, double t)
{
    if (!series || !(series->IsDicomFile() || series->IsDicomSeries())) return;
    const unsigned long files = series->GetDicomFileCount();
    for (unsigned long i = 0; i < files; ++i)
        if (CDicomFile* file = series->GetDicomFile(i))
        {
            file->SetPixelSpacing(frameNumber, x, y);
            file->SetSliceThickness(frameNumber, t);
        }
}

CUSRegion* RegionChoice::RegionOfItem(CDicomSeries* series, long item)
{
    // Item 0 is "None", so item 1 stands for region index 0.
    if (!series || item < 1) return nullptr;
    CDicomFile* file = series->GetDicomFile();
    return file ? file->GetUSRegion((unsigned long)(item - 1)) : nullptr;
}

RegionChoice RegionChoice::Of(CDicomSeries* series)
{
    RegionChoice choice;
    // "None" goes in first, so item 0 exists even without a series or a file.
    choice.items.push_back("None");
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (!file) return choice;
    long counter = 1;
    const unsigned long count = file->GetUSRegionCount();
    for (unsigned long i = 0; i < count; ++i)
        if (CUSRegion* region = file->GetUSRegion(i))
            choice.items.push_back(
                PrintfText("%ld: %s", counter++, RegionBasis::DataTypeName(region->GetDataType()).c_str()));
    // The delta test matters because the ultrasound text table prints no area when either delta is
    // 0.
    auto usable = [](const CUSRegion* r)
    {
        return r && r->GetSpatialFormat() == 1 && r->GetUnitsX() == 3 && r->GetUnitsY() == 3 &&
               r->GetPhysicalDeltaX() != 0 && r->GetPhysicalDeltaY() != 0;
    };
    const long current = long(file->GetCurrentUSRegion()) + 1;
    choice.initial = current;
    if (!usable(file->GetUSRegion()))
        for (unsigned long i = 0; i < count; ++i)
            if (usable(file->GetUSRegion(i)))
            {
                choice.initial = long(i) + 1;
                break;
            }
    // An item that is not in the combo would select nothing; "None" is the honest choice then.
    if (choice.initial >= long(choice.items.size())) choice.initial = 0;
    return choice;
}
