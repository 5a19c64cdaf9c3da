#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CUSRegion.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "PixelShape.h"
#include "SelectionStatistics.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::CommandResult;
using testsupport::kPython;

namespace
{
const std::string kScript = QM_SOURCE_DIR "/tests/mac/framework/model/selection_files.py";

// The fixtures, made once for the whole suite.
const std::string& Fixtures()
{
    static testsupport::TempDir dir;
    static const bool made = [] {
        const CommandResult r = testsupport::Run({kPython, kScript, "make", dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0;
    }();
    static const std::string none;
    return made ? dir.Path() : none;
}

std::unique_ptr<CDicomSeries> OpenFiles(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    std::vector<CDicomFile*> files;
    for (const std::string& path : paths)
    {
        auto* file = new CDicomFile;
        EXPECT_TRUE(file->ReadFile(CStringA(path.c_str()), false)) << path;
        file->CreatePathStrings(CStringA(path.c_str()));
        files.push_back(file);
    }
    return std::make_unique<CDicomSeries>(files);
}

std::unique_ptr<CDicomSeries> OpenFolder(const std::string& folder)
{
    return OpenFiles(testsupport::ListFiles(folder, false));
}

using Rect = std::array<int, 4>; // inclusive left, top, right, bottom on the shown image

void Select(CDicomSeries& series, unsigned long frame, const Rect& r)
{
    CRect rc(r[0], r[1], r[2], r[3]);
    series.NewRegion(frame, rc);
}

std::string Json(const std::map<int, Rect>& current, const std::vector<Rect>& kept, int active, int listed)
{
    auto rect = [](const Rect& r)
    { return "[" + std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
             std::to_string(r[3]) + "]"; };
    std::string json = "{\"current\": {";
    for (auto it = current.begin(); it != current.end(); ++it)
        json += (it == current.begin() ? "\"" : ", \"") + std::to_string(it->first) + "\": " + rect(it->second);
    json += "}, \"kept\": [";
    for (std::size_t k = 0; k < kept.size(); ++k)
        json += (k ? ", " : "") + rect(kept[k]);
    return json + "], \"active\": " + std::to_string(active) + ", \"listed\": " + std::to_string(listed) + "}";
}

// The cells of both tables under their column identifiers, one tab-separated line per row.
std::string Cells(const SelectionStatistics& current, const SelectionStatistics& kept, const SelectionBasis& basis)
{
    static const char* const columns[] = {"Frame", "Voxels", "Min Value", "Max Value", "Mean Value",
                                          "Std Deviation", "Area", "Volume"};
    std::string text;
    for (const char* c : columns)
        text += std::string(c) + (c == columns[7] ? "\r\n" : "\t");
    for (const SelectionStatistics* table : {&current, &kept})
        for (std::size_t row = 0; row < table->Count(); ++row)
            for (const char* c : columns)
                text += table->Cell(row, c, basis) + (c == columns[7] ? "\r\n" : "\t");
    return text;
}
} // namespace

// Both spacing shapes, 12-bit and signed 16-bit pixels with rescale: every cell and every line of the
// three files equals what numpy computes from pydicom's pixels, and each value stands under its header.
TEST(SelectionStatistics, CellsAndFilesEqualNumpy)
{
    const std::string& fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty());
    struct Case
    {
        const char* folder;
        std::map<int, Rect> current;
        std::vector<Rect> kept;
        double side, thickness;
    };
    // "wide" shows 8 x 12 (rows doubled), "tall" 12 x 8 (columns doubled); frame 1 stays unselected so
    // the row indices jump.
    const Case cases[] = {
        {"wide", {{0, {1, 2, 5, 9}}, {2, {0, 0, 7, 11}}}, {{2, 3, 3, 10}, {6, 0, 7, 1}}, 0.5, 2.5},
        {"tall", {{0, {0, 1, 11, 3}}, {2, {3, 2, 9, 7}}}, {{0, 0, 11, 7}, {5, 5, 6, 6}}, 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        testsupport::TempDir out;
        auto series = OpenFolder(fixtures + "/" + c.folder);
        ASSERT_EQ(series->GetFrameCount(), 3u);
        for (unsigned long i = 0; i < 3; ++i)
            ASSERT_EQ(series->GetFrame(i)->GetDicomFile()->GetInstanceNumber(), long(i + 1));
        for (const auto& [frame, rect] : c.current)
            Select(*series, frame, rect);
        const int active = 2;
        series->SetActiveFrame(active);
        const Rect keepLast = c.current.at(active);
        for (const Rect& r : c.kept)
        {
            Select(*series, active, r);
            ASSERT_TRUE(series->GetFrame(active)->KeepSelection(nullptr));
        }
        Select(*series, active, keepLast);

        const SelectionBasis basis = SelectionBasis::Of(series.get());
        EXPECT_DOUBLE_EQ(basis.x, c.side);
        EXPECT_DOUBLE_EQ(basis.y, c.side);
        EXPECT_DOUBLE_EQ(basis.t, c.thickness);

        SelectionStatistics current(SelectionSource::Current), kept(SelectionSource::Kept);
        current.SetSeries(series.get());
        kept.SetSeries(series.get());
        current.Reload();
        kept.Reload();
        ASSERT_EQ(current.Count(), 2u);
        EXPECT_EQ(current.Cell(1, "Frame", basis), "0002");
        EXPECT_EQ(current.Cell(0, "Nothing", basis), "");
        EXPECT_EQ(current.Cell(7, "Frame", basis), "");
        ASSERT_EQ(kept.Count(), c.kept.size());

        MCRegion* listed = nullptr;
        ASSERT_TRUE(series->GetSelection(0, &listed));
        const std::map<std::string, std::string> files = {
            {"spec.json", Json(c.current, c.kept, active, 0)},
            {"cells.txt", Cells(current, kept, basis)},
            {"a.txt", current.TableText(basis)},
            {"b.txt", kept.TableText(basis)},
            {"c.txt", SelectionStatistics::PixelListing(series.get(), listed)},
        };
        for (const auto& [name, text] : files)
            ASSERT_TRUE(WriteSelectionTextFile(out.File(name), text));
        const CommandResult r =
            testsupport::Run({kPython, kScript, "check", fixtures + "/" + c.folder, out.File("spec.json"),
                              out.File("cells.txt"), out.File("a.txt"), out.File("b.txt"), out.File("c.txt")});
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    }
}

// Non-square pixels are shown stretched, which blends neighbouring values: the table measures the stored
// values of the pixels a selection holds (each stored pixel whose block's centre is selected), as numpy
// does on pydicom's rescaled array, and the area of those stored pixels, while the count stays the shown selection's. Rows
// twice as far apart as columns (native and run-length coded) and columns 1.5 times as wide by aspect
// ratio with slope 2; a rectangle off the blocks' edges and an ellipse, current and kept. The pixel
// listing (its text file) lists those same stored pixels with their stored values, at their positions
// in stored pixels, as numpy picks them from pydicom's array.
TEST(SelectionStatistics, NonSquarePixelsAreMeasuredOnTheStoredValuesAsNumpyDoes)
{
    // The shown mask, sampled at the centre of each stored pixel's block, picks the stored values.
    // The script also writes, beside each mask, the listing of the stored pixels it picks.
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/nonsquare_ct.py";
    testsupport::TempDir dir;
    for (const char* kind : {"native", "rle", "aspect"})
    {
        SCOPED_TRACE(kind);
        const std::string path = dir.File(std::string(kind) + ".dcm");
        const CommandResult made = testsupport::Run({kPython, script, "make", path, kind, "11"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        auto series = OpenFiles({path});
        ASSERT_EQ(series->GetFrameCount(), 1u);
        MCImage* shown = series->GetFrame(0ul)->GetImage();
        ASSERT_NE(shown, nullptr);
        const int width = int(shown->GetWidth()), height = int(shown->GetHeight());
        ASSERT_NE(width * height, 64 * 48) << "the frame is shown stretched";
        const PixelShape shape = PixelShape::Of(*series->GetDicomFile());

        // Kept: a rectangle that cuts through blocks; current: an ellipse.
        Select(*series, 0, {5, 7, 40, 30});
        ASSERT_TRUE(series->GetFrame(0ul)->KeepSelection(nullptr));
        series->NewRegion(0ul, 44, 38, 17, 13);
        MCRegion* kept = nullptr;
        ASSERT_TRUE(series->GetSelection(0, &kept));
        MCRegion* current = series->GetRegion(0);
        std::string masks;
        for (MCRegion* mask : {current, kept})
        {
            ASSERT_EQ(mask->GetXDim(), width);
            const std::string file = dir.File(std::string(kind) + (mask == kept ? ".kept" : ".current"));
            ASSERT_TRUE(testsupport::WriteWholeFile(file, std::string((const char*)mask->GetImage(), size_t(width) * height)));
            masks += (masks.empty() ? "" : ",") + file;
        }
        const CommandResult r = testsupport::Run({kPython, script, "measure", path, masks, std::to_string(width),
                                                  std::to_string(height), std::to_string(shape.ScaleX()),
                                                  std::to_string(shape.ScaleY())});
        ASSERT_EQ(r.exitCode, 0) << r.err;

        SelectionStatistics currentTable(SelectionSource::Current), keptTable(SelectionSource::Kept);
        currentTable.SetSeries(series.get());
        keptTable.SetSeries(series.get());
        currentTable.Reload();
        keptTable.Reload();
        ASSERT_EQ(currentTable.Count(), 1u);
        ASSERT_EQ(keptTable.Count(), 1u);
        const SelectionBasis basis = SelectionBasis::Of(series.get());
        std::istringstream in(r.out);
        for (const SelectionStatistics* table : {&currentTable, &keptTable})
        {
            SCOPED_TRACE(table == &keptTable ? "kept rectangle" : "current ellipse");
            unsigned long count = 0;
            double mn = 0, mx = 0, mean = 0, sd = 0;
            ASSERT_TRUE(in >> count >> mn >> mx >> mean >> sd) << r.out;
            const SelectionRow* row = table->Row(0);
            EXPECT_EQ(row->voxels, count);
            EXPECT_EQ(row->minimum, mn);
            EXPECT_EQ(row->maximum, mx);
            EXPECT_NEAR(row->mean, mean, 1e-6);
            EXPECT_NEAR(row->deviation, sd, 1e-6);
            // The area is that of the stored pixels the selection holds (the listing's lines but its
            // header), each of the file's spacing; the shown pixels' count would give it rounded.
            const std::string listing = testsupport::ReadWholeFile(
                dir.File(std::string(kind) + (table == &keptTable ? ".kept" : ".current")) + ".listing");
            const long stored = long(std::count(listing.begin(), listing.end(), '\n')) - 1;
            double horizontal = 0, vertical = 0;
            char area[64];
            if (series->GetFrame(0ul)->GetOrigSpacing(horizontal, vertical))
                std::snprintf(area, sizeof area, "%.4f", double(stored) * horizontal * vertical / 100.0);
            else
                std::snprintf(area, sizeof area, "%.4f", basis.Area(count));
            EXPECT_EQ(table->Cell(0, "Area", basis), area);
            // The shown image's blended values would have given another spread.
            EXPECT_GT(std::fabs(series->GetStdDeviation(0ul, row->mask) - sd), 1.0);
        }
        for (MCRegion* mask : {current, kept})
        {
            SCOPED_TRACE(mask == kept ? "listing of the kept rectangle" : "listing of the current ellipse");
            const std::string want =
                testsupport::ReadWholeFile(dir.File(std::string(kind) + (mask == kept ? ".kept" : ".current")) +
                                           ".listing");
            ASSERT_GT(want.size(), 40u);
            EXPECT_EQ(SelectionStatistics::PixelListing(series.get(), mask), want);
        }
        // An edited frame has no stored values to go back to: the table measures what it shows.
        series->GetFrame(0ul)->GetImage()->InvertColors();
        currentTable.Reload();
        ASSERT_EQ(currentTable.Count(), 1u);
        EXPECT_EQ(currentTable.Row(0)->mean, series->GetMeanValue(0ul, current));
        // ... and the listing lists the shown pixels, one line each.
        const std::string listed = SelectionStatistics::PixelListing(series.get(), current);
        EXPECT_EQ(size_t(std::count(listed.begin(), listed.end(), '\n')), size_t(current->GetPixelNumber()) + 1);
    }
}

TEST(SelectionStatistics, EmptySelectionsGiveHeadersOnly)
{
    const std::string& fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty());
    auto series = OpenFolder(fixtures + "/tall");
    SelectionStatistics current(SelectionSource::Current), kept(SelectionSource::Kept);
    current.SetSeries(series.get());
    kept.SetSeries(series.get());
    current.Reload();
    kept.Reload();
    EXPECT_EQ(current.Count(), 0u);
    EXPECT_EQ(kept.Count(), 0u);
    const SelectionBasis basis = SelectionBasis::Of(series.get());
    EXPECT_EQ(current.TableText(basis), "Frame\tVoxels\tMin\tMax\tMean\tStdDev\tArea(cm\xC2\xB2)\tVolume(cm\xC2\xB3)\r\n");
    EXPECT_EQ(kept.TableText(basis).substr(0, 4), "ROI\t");
    EXPECT_EQ(SelectionStatistics::PixelListing(series.get(), series->GetRegion(0)), "");

    SelectionStatistics none(SelectionSource::Kept);
    none.Reload();
    EXPECT_EQ(none.Count(), 0u);
    const SelectionBasis zero = SelectionBasis::Of(nullptr);
    EXPECT_EQ(zero.x, 0);
    // Without any calibration a line stops after the deviation.
    Select(*series, 1, {0, 0, 1, 1});
    current.Reload();
    EXPECT_EQ(current.TableText(zero).substr(current.TableText(zero).find("\r\n") + 2, 5), "0001\t");
    EXPECT_NE(current.TableText(zero).find("\t\r\n"), std::string::npos);
}

// One region in centimetres with deltas of 0.01: it is chosen at once, and 1000 pixels measure 0.1000 in
// the table and 0.10 in the file, with the units beside them.
TEST(SelectionStatistics, UltrasoundRegionGivesAreaInItsUnits)
{
    const std::string& fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty());
    auto series = OpenFiles({fixtures + "/us.dcm"});
    ASSERT_TRUE(series->IsUSModality());
    const RegionChoice choice = RegionChoice::Of(series.get());
    ASSERT_EQ(choice.items, (std::vector<std::string>{"None", "1: Tissue"}));
    EXPECT_EQ(choice.initial, 1);
    CUSRegion* region = RegionChoice::RegionOfItem(series.get(), 1);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(RegionChoice::RegionOfItem(series.get(), 0), nullptr);
    EXPECT_EQ(RegionChoice::RegionOfItem(series.get(), 2), nullptr);

    Select(*series, 0, {0, 0, 39, 24});
    SelectionStatistics current(SelectionSource::Current);
    current.SetSeries(series.get());
    current.Reload();
    ASSERT_EQ(current.Count(), 1u);
    const RegionBasis basis = RegionBasis::Of(region);
    EXPECT_EQ(current.UltrasoundCell(0, "Voxels", basis), "1000");
    EXPECT_EQ(current.UltrasoundCell(0, "Area", basis), "0.1000");
    EXPECT_EQ(current.UltrasoundCell(0, "Units X", basis), "cm");
    EXPECT_EQ(current.UltrasoundCell(0, "Units Y", basis), "cm");
    EXPECT_EQ(current.UltrasoundCell(0, "Volume", basis), "");
    const std::string text = current.UltrasoundTableText(basis);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Frame\tVoxels\tMin\tMax\tMean\tStdDev\tArea\tUnits (X)\tUnits (Y)");
    EXPECT_NE(text.find("\t0.10\tcm\tcm\t\t\r\n"), std::string::npos) << text;

    // "None", a zero delta X, and a negative delta.
    const RegionBasis none = RegionBasis::Of(nullptr);
    EXPECT_EQ(current.UltrasoundCell(0, "Area", none), "");
    EXPECT_NE(current.UltrasoundTableText(none).find("\t \t\t\t\t\r\n"), std::string::npos);
    RegionBasis flat = basis;
    flat.dx = 0;
    EXPECT_EQ(current.UltrasoundCell(0, "Area", flat), "");
    EXPECT_NE(current.UltrasoundTableText(flat).find("\t \tcm\tcm\t\t\r\n"), std::string::npos);
    RegionBasis negative = basis;
    negative.dx = -0.01;
    EXPECT_EQ(current.UltrasoundCell(0, "Area", negative), "0.1000");

    EXPECT_EQ(RegionBasis::UnitText(12), "\xC2\xB0");
    EXPECT_EQ(RegionBasis::UnitText(13), "?");
    EXPECT_EQ(RegionBasis::DataTypeName(19), "Unknown");
}

// Three regions of which only the last may be chosen by itself: it is chosen whatever region is current,
// the current one once none is usable, and a region in other units, chosen by the user, measures in
// those units.
TEST(SelectionStatistics, RegionChoiceTakesAUsableRegionFirst)
{
    const std::string& fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty());
    auto series = OpenFiles({fixtures + "/us3.dcm"});
    CDicomFile* file = series->GetDicomFile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetUSRegionCount(), 3u);
    struct Case
    {
        unsigned long current;
        double lastDeltaX; // of the one usable region
        long initial;
    } cases[] = {{0, 0.02, 3}, {1, 0.02, 3}, {2, 0.02, 3}, {0, 0, 1}, {1, 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        file->SetCurrentUSRegion(c.current);
        file->GetUSRegion(2)->SetPhysicalDeltaX(c.lastDeltaX);
        const RegionChoice choice = RegionChoice::Of(series.get());
        EXPECT_EQ(choice.items,
                  (std::vector<std::string>{"None", "1: Tissue", "2: Color Flow", "3: Tissue"}));
        EXPECT_EQ(choice.initial, c.initial);
    }

    Select(*series, 0, {0, 0, 9, 9});
    SelectionStatistics current(SelectionSource::Current);
    current.SetSeries(series.get());
    current.Reload();
    const RegionBasis mmode = RegionBasis::Of(RegionChoice::RegionOfItem(series.get(), 2));
    EXPECT_EQ(current.UltrasoundCell(0, "Area", mmode), "0.5000"); // 100 x 0.01 x 0.5
    EXPECT_EQ(current.UltrasoundCell(0, "Units X", mmode), "sec");
    EXPECT_EQ(current.UltrasoundCell(0, "Units Y", mmode), "cm/sec");
    EXPECT_NE(current.UltrasoundTableText(mmode).find("\t0.50\tsec\tcm/sec\t\t\r\n"), std::string::npos);
}

// The spacing panel opens on the active frame's values as they stand and as read; applying writes the
// same frame number into every file of the series.
TEST(SelectionStatistics, SpacingValuesAreReadAndWrittenForEveryFile)
{
    const std::string& fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty());
    auto series = OpenFolder(fixtures + "/wide");
    SpacingValues values;
    EXPECT_FALSE(SpacingValues::Of(nullptr, values));
    ASSERT_TRUE(SpacingValues::Of(series.get(), values));
    EXPECT_EQ(values.frameNumber, 0u);
    EXPECT_DOUBLE_EQ(values.x, 0.5);
    EXPECT_DOUBLE_EQ(values.y, 1.0);
    EXPECT_DOUBLE_EQ(values.t, 2.5);
    EXPECT_DOUBLE_EQ(values.orgX, 0.5);
    EXPECT_DOUBLE_EQ(values.orgT, 2.5);
    SpacingValues::Apply(series.get(), values.frameNumber, 0.25, 0.75, 3);
    for (unsigned long i = 0; i < series->GetDicomFileCount(); ++i)
    {
        double x = 0, y = 0;
        ASSERT_TRUE(series->GetDicomFile(i)->GetPixelSpacing(0ul, x, y));
        EXPECT_DOUBLE_EQ(x, 0.25);
        EXPECT_DOUBLE_EQ(y, 0.75);
        EXPECT_EQ(series->GetDicomFile(i)->GetTag(0x0018, 0x0050)->DataToCString(CStringA()).Trim(), CStringA("3"));
    }
}

// A text file replaces its namesake only once complete; in a folder that cannot be written nothing is
// made and nothing changes.
TEST(SelectionStatistics, TextFilesAreWrittenWholeOrNotAtAll)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Selections.txt");
    ASSERT_TRUE(WriteSelectionTextFile(path, "old"));
    ASSERT_TRUE(WriteSelectionTextFile(path, "new\r\n"));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "new\r\n");
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 1u);
    // A "folder" that is a file refuses everybody, root included.
    EXPECT_FALSE(WriteSelectionTextFile(path + "/inside.txt", "lost"));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "new\r\n");
    EXPECT_FALSE(WriteSelectionTextFile("/proc/Selections.txt", "lost")); // no file is made there
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(WriteSelectionTextFile(path, "lost"));
    EXPECT_FALSE(WriteSelectionTextFile(dir.File("other.txt"), "lost"));
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "new\r\n");
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 1u);
}
