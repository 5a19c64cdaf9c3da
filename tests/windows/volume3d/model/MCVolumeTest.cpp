// The volume builder against numpy's reading of the same pydicom series: voxels and histogram bit
// for bit, one thread or many; filter and downscale against scipy's box means.
#include "MCVolume.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
using testsupport::kPython;
using testsupport::ReadWholeFile;
using testsupport::TempDir;

// The fixture series and numpy's reference arrays for them both lie under this folder, in a
// subfolder named after the series.
const std::string& Fixtures()
{
    return testsupport::ScriptFolder(QM_SOURCE_DIR "/tests/windows/volume3d/model/make_volume_series.py")
        .Path();
}

// Loads the .dcm files of one fixture folder into a sorted series. A file that cannot be read is
// deleted and recorded as a failure, but the loop goes on, so one run reports each bad file. The
// files that were read are handed to the series as raw pointers and are not deleted here.
std::unique_ptr<CDicomSeries> OpenSeries(const std::string& name)
{
    const std::string folder = Fixtures() + "/" + name;
    std::vector<CDicomFile*> files;
    for (const std::string& path : testsupport::ListFiles(folder, false))
    {
        // The length is tested first: for a path under four characters, size() - 4 would wrap
        // round to a huge position and compare would throw. The filter also keeps out expected.f32
        // and expected.hist, which lie in the same folder.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".dcm") != 0) continue;
        auto* file = new CDicomFile();
        if (!file->ReadFile(CStringA(path.c_str()), false))
        {
            delete file;
            ADD_FAILURE() << path;
            continue;
        }
        file->CreatePathStrings(CStringA(path.c_str()));
        files.push_back(file);
    }
    auto series = std::make_unique<CDicomSeries>();
    EXPECT_TRUE(series->CreateFromFiles(files));
    series->SortSeries();
    return series;
}

// Reinterprets a file's bytes as an array of T in the machine's own byte order, so T must be
// trivially copyable. Bytes that do not fill a last element are dropped: 10 bytes read as float
// give 2 values.
template <typename T> std::vector<T> ReadArray(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// The sizes are asserted before any indexing. A failed ASSERT leaves this helper alone, and the
// calling test goes on after it.
void ExpectMatchesReference(const MCVolume& volume, const std::string& name)
{
    const auto voxels = ReadArray<float>(Fixtures() + "/" + name + "/expected.f32");
    const auto bins = ReadArray<uint32_t>(Fixtures() + "/" + name + "/expected.hist");
    ASSERT_EQ(volume.GetVoxelCount(), voxels.size());
    ASSERT_EQ(bins.size(), MCVolume::kHistogramBins);
    // The comparison is on bits, so 0.0 and -0.0 differ. The loop counts each mismatch but keeps
    // the index of the first one. Without a mismatch, first stays one past the end; that is
    // harmless, because gtest evaluates the streamed message only when the expectation fails.
    size_t wrong = 0, first = voxels.size();
    for (size_t i = 0; i < voxels.size(); ++i)
        if (std::memcmp(&voxels[i], &volume.GetData()[i], sizeof(float)) != 0 && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << "first at " << first << ": " << volume.GetData()[first] << " vs " << voxels[first];
    for (size_t b = 0; b < bins.size(); ++b)
        ASSERT_EQ(volume.m_histogram[b], bins[b]) << "bin " << b;
}

TEST(MCVolume, PaddedReversedSeriesMatchesNumpyWithOneOrManyThreads)
{
    auto series = OpenSeries("padded");
    ASSERT_EQ(series->GetFrameCount(), 6u);
    // The series lists its frames against the slice direction, so the builder turns them round.
    EXPECT_TRUE(series->IsInverted());
    MCVolume many;
    ASSERT_TRUE(many.CreateFromSeries(series.get(), 12.0f, 10.0f, 15.0f, false, false));
    EXPECT_EQ(many.GetWidth(), 24u);
    EXPECT_EQ(many.GetHeight(), 20u);
    EXPECT_EQ(many.GetDepth(), 6u);
    // The arguments 12, 10 and 15 come back divided by the largest of them: 12/15 = 0.8, 10/15,
    // and 15/15 = 1.
    EXPECT_FLOAT_EQ(many.GetScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(many.GetScaleY(), 10.0f / 15.0f);
    EXPECT_FLOAT_EQ(many.GetScaleZ(), 1.0f);
    ExpectMatchesReference(many, "padded");
    // Padding falls into bin 0 as 0.
    EXPECT_EQ(many.GetData()[0], 0.0f);

    MCVolume one;
    {
        // The limit holds as long as this object lives, so the block confines it to the second
        // build.
        tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
        ASSERT_TRUE(one.CreateFromSeries(series.get(), 12.0f, 10.0f, 15.0f, false, false));
    }
    ASSERT_EQ(one.GetVoxelCount(), many.GetVoxelCount());
    EXPECT_EQ(std::memcmp(one.GetData(), many.GetData(), many.GetVoxelCount() * sizeof(float)), 0);
    EXPECT_EQ(one.m_histogram, many.m_histogram);
}

TEST(MCVolume, SmallerFrameFlatRangeAndSingleSlice)
{
    for (const char* name : {"smaller", "flat", "single"})
    {
        SCOPED_TRACE(name);
        auto series = OpenSeries(name);
        MCVolume volume;
        ASSERT_TRUE(volume.CreateFromSeries(series.get(), 1, 1, 1, false, false));
        ExpectMatchesReference(volume, name);
    }
    // Filtering one slice reads no neighbouring slice; downscaling it averages its own four voxels.
    auto series = OpenSeries("single");
    MCVolume filtered, halved;
    // Of the two flags, the first halves and the second filters. Halving 24 x 20 gives the 12 x 10
    // expected below.
    ASSERT_TRUE(filtered.CreateFromSeries(series.get(), 1, 1, 1, false, true));
    ASSERT_TRUE(halved.CreateFromSeries(series.get(), 1, 1, 1, true, false));
    EXPECT_EQ(halved.GetWidth(), 12u);
    EXPECT_EQ(halved.GetHeight(), 10u);
    EXPECT_EQ(halved.GetDepth(), 1u);
    const auto raw = ReadArray<float>(Fixtures() + "/single/expected.f32");
    const size_t W = 24;
    // Only rows 1 to 18 and columns 1 to 22 of the 20 x 24 slice are compared, where the 3 x 3
    // neighbourhood lies wholly inside. Voxels on the border keep their raw value, as the check on
    // voxel 0 shows.
    for (size_t j = 1; j < 19; ++j)
        for (size_t i = 1; i < 23; ++i)
        {
            float s = 0;
            for (int y = -1; y <= 1; ++y)
                for (int x = -1; x <= 1; ++x)
                    s += raw[(j + y) * W + i + x];
            // The filter gives the average of the voxel and its 3 x 3 mean. A voxel of 1 among
            // eight zeros has the mean 1/9 and becomes (1/9 + 1) / 2, about 0.556.
            ASSERT_NEAR(filtered.GetData()[j * W + i], (s / 9 + raw[j * W + i]) / 2, 1e-6);
        }
    EXPECT_EQ(filtered.GetData()[0], raw[0]);
}

TEST(MCVolume, FilterAndDownscaleMatchScipyBoxMeans)
{
    auto series = OpenSeries("padded");
    MCVolume plain, filtered, halved;
    ASSERT_TRUE(plain.CreateFromSeries(series.get(), 1, 1, 1, false, false));
    ASSERT_TRUE(filtered.CreateFromSeries(series.get(), 1, 1, 1, false, true));
    ASSERT_TRUE(halved.CreateFromSeries(series.get(), 1, 1, 1, true, false));
    // 6 slices <= 12 and 10: the depth stays, the last slice averages only itself.
    EXPECT_EQ(halved.GetWidth(), 12u);
    EXPECT_EQ(halved.GetHeight(), 10u);
    EXPECT_EQ(halved.GetDepth(), 6u);
    // The histogram describes the volume before filtering and downscaling.
    EXPECT_EQ(filtered.m_histogram, plain.m_histogram);
    EXPECT_EQ(halved.m_histogram, plain.m_histogram);

    TempDir dir;
    ASSERT_TRUE(testsupport::WriteWholeFile(
        dir.File("in.f32"), std::string(reinterpret_cast<const char*>(plain.GetData()), plain.GetVoxelCount() * 4)));
    // In the first and last slice, the mean pairs the slice's own 3 x 3 mean with that of its one
    // neighbour. The "nearest" edge mode never shows in the result, since those two slices are
    // replaced and the in-plane border is copied from the input. The halved reference goes through
    // filt as well, although that volume is built with the filter flag off: halving includes a
    // filter pass. There, each 2 x 2 mean is first averaged with the one in the next slice.
    const std::string script = R"(
import sys, numpy as np
from scipy import ndimage
v = np.fromfile(sys.argv[1], np.float32).reshape(6, 20, 24).astype(np.float64)
def filt(v):
    out = v.copy()
    n = v.shape[0]
    box = ndimage.uniform_filter(v, size=3, mode="nearest")
    plane = ndimage.uniform_filter(v, size=(1, 3, 3), mode="nearest")
    mean = box.copy()
    mean[0] = (plane[0] + plane[1]) / 2
    mean[n - 1] = (plane[n - 1] + plane[n - 2]) / 2
    t = np.clip((mean + v) / 2, 0, 1)
    out[:, 1:-1, 1:-1] = t[:, 1:-1, 1:-1]
    return out
f = filt(v)
q = v.reshape(6, 10, 2, 12, 2).mean(axis=(2, 4))
h = np.concatenate([(q[:-1] + q[1:]) / 2, q[-1:]])
filt(v).astype(np.float32).tofile(sys.argv[2])
filt(h).astype(np.float32).tofile(sys.argv[3])
)";
    const auto r = testsupport::Run({kPython, "-c", script, dir.File("in.f32"), dir.File("f.f32"), dir.File("h.f32")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto f = ReadArray<float>(dir.File("f.f32"));
    const auto h = ReadArray<float>(dir.File("h.f32"));
    ASSERT_EQ(f.size(), filtered.GetVoxelCount());
    ASSERT_EQ(h.size(), halved.GetVoxelCount());
    // The script computes in double precision and the builder returns floats, hence a tolerance in
    // place of the bit comparison used elsewhere.
    for (size_t i = 0; i < f.size(); ++i)
        ASSERT_NEAR(filtered.GetData()[i], f[i], 2e-6) << i;
    for (size_t i = 0; i < h.size(); ++i)
        ASSERT_NEAR(halved.GetData()[i], h[i], 2e-6) << i;
}

// One volume goes through both refused builds, so the checks after them also show that a failure
// leaves no data behind.
TEST(MCVolume, RefusesWhatItCannotBuild)
{
    MCVolume volume;
    EXPECT_FALSE(volume.CreateFromSeries(nullptr, 1, 1, 1, false, false));
    CDicomSeries empty;
    EXPECT_FALSE(volume.CreateFromSeries(&empty, 1, 1, 1, false, false));
    EXPECT_EQ(volume.GetData(), nullptr);
    EXPECT_EQ(volume.GetVoxelCount(), 0u);
    // Downscale and filter of an empty volume change nothing.
    volume.Downscale();
    volume.Filter();
    EXPECT_EQ(volume.GetVoxelCount(), 0u);
}
} // namespace
