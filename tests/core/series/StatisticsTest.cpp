#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPolyline.h"
#include "MCImage.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace
{
// numpy's minimum, maximum, mean and population deviation of the rescaled pixels under a mask.
std::vector<double> NumpyStats(const std::string& dicom, const std::string& mask)
{
    const char* script = R"(
import sys, numpy as np, pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut
ds = pydicom.dcmread(sys.argv[1])
values = apply_modality_lut(ds.pixel_array, ds).astype(np.float64)
mask = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(values.shape) != 0
v = values[mask]
print(v.min(), v.max(), v.mean(), v.std(), int(mask.sum()))
)";
    const auto r = testsupport::Run({testsupport::kPython, "-c", script, dicom, mask});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    std::vector<double> out(5, 0);
    for (double& v : out) in >> v;
    return out;
}
} // namespace

// The acceptance case: an ellipse ROI on a rescaled CT frame measures what numpy measures over the same
// pixels of pydicom's rescaled array, and its area follows the pixel spacing.
TEST(SeriesStatistics, EllipseRoiOnSampleCTMatchesNumpy)
{
    const std::string disc = seriesfixtures::SampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc generator";
    const std::string path = disc + "/DICOM/P0001/S0001/SE0002/IM000003";
    CDicomSeries series(seriesfixtures::ReadDicomFile(path), nullptr);
    ASSERT_EQ(series.GetFrameCount(), 1u);
    CDicomFrame* frame = series.GetFrame(0);
    double slope, intercept;
    ASSERT_TRUE(frame->GetRescale(slope, intercept));
    ASSERT_NE(intercept, 0.0);

    const int x = 64, y = 60, a = 40, b = 25;
    series.CreateRoi(x, y, a, b, CPoint(4, -3), false);
    ASSERT_EQ(series.GetRoiCount(), 1u);
    const CRoi* roi = series.GetRoi(0);
    EXPECT_EQ(roi->GetROIRect(), CRect(x - a, y - b, x + a, y + b));
    EXPECT_EQ(roi->GetOffsetX(), 4);

    MCImage* image = frame->GetImage();
    MCRegion ellipse(image->GetWidth(), image->GetHeight());
    ellipse.NewRegion(x, y, a, b);
    testsupport::TempDir dir;
    const std::string maskPath = dir.File("mask.raw");
    ASSERT_TRUE(testsupport::WriteWholeFile(
        maskPath, std::string((const char*)ellipse.GetImage(), size_t(image->GetWidth()) * image->GetHeight())));
    const auto expect = NumpyStats(path, maskPath);
    EXPECT_EQ(double(roi->GetROIVoxelCount()), expect[4]);
    // The mask is a fair ellipse of these semi-axes.
    EXPECT_NEAR(expect[4], M_PI * a * b, 0.03 * M_PI * a * b);
    EXPECT_EQ(roi->GetROIMinValue(), expect[0]);
    EXPECT_EQ(roi->GetROIMaxValue(), expect[1]);
    EXPECT_NEAR(roi->GetROIMeanValue(), expect[2], 1e-6);
    EXPECT_NEAR(roi->GetROIStdDeviation(), expect[3], 1e-6);
    double sx, sy;
    ASSERT_TRUE(frame->GetOrigSpacing(sx, sy));
    EXPECT_NEAR(roi->GetROIArea(), expect[4] * sx * sy / 100.0, 1e-9);
}

// Slope 100, intercept -5: statistics and the readout come in display units; the readout keeps values
// beyond 16 bits, the deviation scales with the slope alone.
TEST(SeriesStatistics, LargeSlopeKeepsDisplayUnitsBeyondSixteenBits)
{
    CDicomSeries series(seriesfixtures::ReadDicomFile(seriesfixtures::File("scaled.dcm")), nullptr);
    ASSERT_EQ(series.GetFrameCount(), 1u);
    int value = 0;
    unsigned char r, g, b;
    series.GetPixelValue(15, 15, value, r, g, b);
    EXPECT_EQ(value, (1000 + 255) * 100 - 5);
    EXPECT_EQ(series.GetMaxValue(), (1000 + 255) * 100 - 5);
    EXPECT_EQ(series.GetMinValue(), 1000 * 100 - 5);

    MCImage* image = series.GetImage(0);
    MCRegion box(16, 16);
    CRect rc(0, 0, 15, 1); // selection rectangles include their far edges: rows 0 and 1, 1000 .. 1031
    box.NewRegion(rc);
    EXPECT_EQ(series.GetMinValue(&box), 1000 * 100 - 5);
    EXPECT_EQ(series.GetMaxValue(&box), 1031 * 100 - 5);
    EXPECT_NEAR(series.GetMeanValue(&box), 1015.5 * 100 - 5, 1e-6);
    EXPECT_NEAR(series.GetStdDeviation(&box), image->GetStdDeviation(&box) * 100, 1e-6);

    // Rectangle ROI (far edges included) with 0.5 mm spacing: 9 x 9 pixels = 20.25 mm² = 0.2025 cm².
    series.CreateRoi(4, 4, 8, 8, CPoint(), true);
    series.CreateRoi(4, 4, 8, 8, CPoint(), true);
    series.CreateRoi(4, 4, 8, 8, CPoint(), true);
    ASSERT_EQ(series.GetRoiCount(), 3u);
    EXPECT_EQ(series.GetRoi(0)->GetROIVoxelCount(), 81u);
    EXPECT_NEAR(series.GetRoi(0)->GetROIArea(), 0.2025, 1e-12);
    // Equal-looking ROIs differ by id: deleting a copy of the second removes only that one.
    CRoi second(*series.GetRoi(1));
    const int64_t firstId = series.GetRoi(0)->GetID(), thirdId = series.GetRoi(2)->GetID();
    series.DeleteRoi(second);
    ASSERT_EQ(series.GetRoiCount(), 2u);
    EXPECT_EQ(series.GetRoi(0)->GetID(), firstId);
    EXPECT_EQ(series.GetRoi(1)->GetID(), thirdId);
    EXPECT_EQ(series.GetRoi(5), nullptr);
    EXPECT_EQ(series.GetRoi(7, 0), nullptr);
}

// Rows 1 mm apart, columns 0.5 mm apart: the image is shown twice as tall, so a stored ROI covers twice
// its stored pixels there, each a 0.5 mm square; rectangles and ellipses measure their physical areas.
TEST(SeriesStatistics, RoiOnUnequalSpacingCountsShownPixels)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("tall.dcm");
    const char* script = R"(
import sys, numpy as np
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = FileDataset(sys.argv[1], {}, file_meta=meta, preamble=b"\0" * 128)
ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
ds.Modality = "CT"
ds.Rows, ds.Columns = 40, 60
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated = ds.BitsStored = 16
ds.HighBit, ds.PixelRepresentation = 15, 0
ds.PixelSpacing = ["1", "0.5"]
ds.PixelData = np.full((40, 60), 300, np.uint16).tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(sys.argv[1], write_like_original=False)
)";
    const auto r = testsupport::Run({testsupport::kPython, "-c", script, path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CDicomSeries series(seriesfixtures::ReadDicomFile(path), nullptr);
    ASSERT_EQ(series.GetFrameCount(), 1u);
    MCImage* image = series.GetFrame(0ul)->GetImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetHeight(), 80u);

    // Columns 2 to 41 and rows 3 to 22 stored, far edges included: a 20 mm square.
    series.CreateRoi(2, 3, 39, 19, CPoint(), true);
    // An ellipse of 20 columns and 10 rows about (30, 20): 10 mm both ways.
    series.CreateRoi(30, 20, 20, 10, CPoint(), false);
    ASSERT_EQ(series.GetRoiCount(), 2u);
    const CRoi* square = series.GetRoi(0);
    EXPECT_EQ(square->GetROIRect(), CRect(2, 3, 41, 22));
    EXPECT_EQ(square->GetROIVoxelCount(), 40u * 40u);
    EXPECT_NEAR(square->GetROIArea(), 4.0, 1e-12);
    EXPECT_EQ(square->GetROIMeanValue(), 300);
    const CRoi* ellipse = series.GetRoi(1);
    EXPECT_EQ(ellipse->GetROIRect(), CRect(10, 10, 50, 30));
    EXPECT_NEAR(ellipse->GetROIArea(), M_PI * 1.0 * 1.0, 0.04 * M_PI);
}

// Non-square pixels are shown stretched, which blends neighbouring values; an ROI measures the stored
// values of the pixels it holds, as numpy does on pydicom's rescaled array: rows twice as far apart as
// columns (native and run-length coded), and columns 1.5 times as wide as rows by aspect ratio with slope 2.
TEST(SeriesStatistics, RoiOnNonSquarePixelsMeasuresTheStoredValuesAsNumpyDoes)
{
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/nonsquare_ct.py";
    testsupport::TempDir dir;
    for (const char* kind : {"native", "rle", "aspect"})
    {
        SCOPED_TRACE(kind);
        const std::string path = dir.File(std::string(kind) + ".dcm");
        const auto made = testsupport::Run({testsupport::kPython, script, "make", path, kind, "7"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        CDicomSeries series(seriesfixtures::ReadDicomFile(path), nullptr);
        ASSERT_EQ(series.GetFrameCount(), 1u);
        MCImage* shown = series.GetFrame(0ul)->GetImage();
        ASSERT_NE(shown, nullptr);
        // The frame is shown stretched, so the values to measure are not those of the shown image.
        ASSERT_NE(size_t(shown->GetWidth()) * shown->GetHeight(), size_t(64 * 48));

        series.CreateRoi(5, 7, 30, 20, CPoint(), true);
        series.CreateRoi(30, 22, 14, 9, CPoint(), false);
        ASSERT_EQ(series.GetRoiCount(), 2u);
        MCRegion ellipse(64, 48);
        ellipse.NewRegion(30, 22, 14, 9);
        // The rectangle's stored pixels: rows 7 to 27, columns 5 to 35 (the far edges are the ROI's).
        std::string box(64 * 48, '\0');
        for (int row = 7; row <= 27; ++row)
            box.replace(size_t(row) * 64 + 5, 31, 31, '\xff');
        const std::string boxPath = dir.File(std::string(kind) + ".box");
        const std::string maskPath = dir.File(std::string(kind) + ".mask");
        ASSERT_TRUE(testsupport::WriteWholeFile(boxPath, box));
        ASSERT_TRUE(testsupport::WriteWholeFile(maskPath, std::string((const char*)ellipse.GetImage(), 64 * 48)));
        const auto r = testsupport::Run(
            {testsupport::kPython, script, "measure", path, boxPath + "," + maskPath, "64", "48", "1", "1"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::istringstream in(r.out);
        for (unsigned long k = 0; k < 2; ++k)
        {
            unsigned long count = 0;
            double mn = 0, mx = 0, mean = 0, sd = 0;
            ASSERT_TRUE(in >> count >> mn >> mx >> mean >> sd) << r.out;
            const CRoi* roi = series.GetRoi(k);
            SCOPED_TRACE(k == 0 ? "rectangle" : "ellipse");
            EXPECT_EQ(roi->GetROIMinValue(), mn);
            EXPECT_EQ(roi->GetROIMaxValue(), mx);
            EXPECT_NEAR(roi->GetROIMeanValue(), mean, 1e-6);
            EXPECT_NEAR(roi->GetROIStdDeviation(), sd, 1e-6);
            // The area is that of the stored pixels it holds at the file's spacing, not of the shown
            // selection's whole shown pixels.
            double horizontal = 0, vertical = 0;
            if (series.GetFrame(0ul)->GetOrigSpacing(horizontal, vertical))
            {
                EXPECT_NEAR(roi->GetROIArea(), double(count) * horizontal * vertical / 100.0, 1e-9);
            }
        }
        // The whole stored image: its columns times its rows times the spacing.
        double horizontal = 0, vertical = 0;
        if (series.GetFrame(0ul)->GetOrigSpacing(horizontal, vertical))
        {
            series.CreateRoi(0, 0, 63, 47, CPoint(), true);
            EXPECT_NEAR(series.GetRoi(series.GetRoiCount() - 1)->GetROIArea(), 64 * 48 * horizontal * vertical / 100.0,
                        1e-9);
            series.DeleteRoi(*series.GetRoi(series.GetRoiCount() - 1));
        }
        // An edited frame has no stored values to go back to: its ROI measures what it shows.
        MCImage* edited = series.GetFrame(0ul)->GetImage();
        edited->InvertColors();
        series.CreateRoi(5, 7, 30, 20, CPoint(), true);
        ASSERT_EQ(series.GetRoiCount(), 3u);
        EXPECT_NE(series.GetRoi(2)->GetROIMeanValue(), series.GetRoi(0)->GetROIMeanValue());
    }
}

TEST(SeriesStatistics, PolylineLengthInEachUnit)
{
    CDicomSeries series(seriesfixtures::ReadDicomFile(seriesfixtures::File("scaled.dcm")), nullptr);
    CPolyline polyline;
    ASSERT_TRUE(polyline.CreatePolyline(_POINT{0, 0}, _POINT{30, 0}));
    ASSERT_TRUE(polyline.AddPoint(_POINT{30, 40}));
    EXPECT_EQ(series.CalculatePolylineLength(0, nullptr), CStringA("0.0"));
    struct Case
    {
        MC_UNIT unit;
        const char* text;
    } cases[] = {{1, " 35.00mm "}, {2, " 3.50cm "}, {0, " 70px "}};
    for (const Case& c : cases)
    {
        series.SetUnit(c.unit);
        EXPECT_EQ(series.CalculatePolylineLength(0, &polyline), CStringA(c.text)) << c.unit;
    }
}

// Slope 0.684 and intercept -10.3, as CR images have: the readout, the range and the window show the
// nearest display value, where truncating showed values up to one unit low (and negative ones high).
TEST(SeriesStatistics, NonIntegerSlopeShowsTheNearestValue)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("cr.dcm");
    const char* script = R"(
import sys, numpy as np
sys.path.insert(0, sys.argv[2])
from dicom_fixtures import new_instance
ds = new_instance("1.2.840.10008.5.1.4.1.1.1")
ds.Modality = "CR"
ds.PatientName, ds.PatientID = "Slope^Case", "SLOPE"
ds.StudyInstanceUID = ds.SeriesInstanceUID = ds.SOPInstanceUID + ".1"
ds.Rows = ds.Columns = 16
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
ds.RescaleSlope, ds.RescaleIntercept, ds.RescaleType = "0.684", "-10.3", "US"
ds.WindowCenter, ds.WindowWidth = "100", "50"
ds.PixelData = np.arange(256, dtype="<u2").tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(sys.argv[1], write_like_original=False)
)";
    const auto r =
        testsupport::Run({testsupport::kPython, "-c", script, path, std::string(QM_SOURCE_DIR) + "/tests"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CDicomSeries series(seriesfixtures::ReadDicomFile(path), nullptr);
    ASSERT_EQ(series.GetFrameCount(), 1u);
    // Halves away from zero, as the display rounds.
    auto nearest = [](int stored)
    {
        const double v = stored * 0.684 - 10.3;
        return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
    };
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            int value = 0;
            unsigned char red, green, blue;
            series.GetPixelValue(x, y, value, red, green, blue);
            wrong += value != nearest(16 * y + x);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(series.GetMinValue(), nearest(0));
    EXPECT_EQ(series.GetMaxValue(), nearest(255));
    EXPECT_EQ(series.GetFrame(0)->GetMaxValue(nullptr), nearest(255));
    // The header's window, stored in pixel units, shows again as written.
    CDicomFile* file = series.GetFrame(0)->GetDicomFile();
    EXPECT_EQ(file->GetWindowCenter(0), 100);
    EXPECT_EQ(file->GetSlopedWindowWidth(0, file->GetWindowWidth(0)), 50);
}
