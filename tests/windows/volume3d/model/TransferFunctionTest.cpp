// Transfer functions: the table rule's documented entries, the built-in list, and the file as
// Python's struct reads and crafts it.
#include "BuiltInTransferFunctions.h"
#include "CTransferFunction.h"
#include "TestSupport.h"
#include "TransferFunctionFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using testsupport::kPython;
using testsupport::TempDir;

// The script has two modes: "dump" prints a function file as JSON, and "craft" fills a folder with
// files that hold odd or broken contents.
const std::string kScript = QM_SOURCE_DIR "/tests/windows/volume3d/model/tfunctions.py";

// A function that returns a value cannot use ASSERT, so a failed script is recorded here and the
// caller goes on with whatever was printed.
std::string Dump(const std::string& path)
{
    const auto r = testsupport::Run({kPython, kScript, "dump", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST(CTransferFunction, TableFollowsThePointsAndStaysZeroWithoutTwo)
{
    CTransferFunction f(CString(u"ramp"), 10, 3, {{0, 0, 0, 0, 0}, {255, 255, 255, 1, 1}});
    EXPECT_EQ(f.m_table[511], (std::array<float, 4>{1, 1, 1, 1}));
    // The first entry already stands one step along the ramp, at 1/512, and entry 511 reaches the
    // last point exactly. Opacity is stepped: 1/512 is about 0.002, less than half a step of
    // 0.005, so it comes out as 0.
    EXPECT_FLOAT_EQ(f.m_table[0][0], 1.0f / 512);
    EXPECT_FLOAT_EQ(f.m_table[0][2], 1.0f / 512);
    EXPECT_EQ(f.m_table[0][3], 0.0f);
    // Opacity comes in steps of 0.005.
    for (const auto& e : f.m_table)
        EXPECT_NEAR(e[3] * 200, std::round(e[3] * 200), 1e-3);

    // Entries from the last point's position on stay 0; a segment's last entry is the next point.
    CTransferFunction mid(CString(u"mid"), 10, 3, {{0, 0, 0, 0, 0.25f}, {200, 100, 50, 0.5f, 0.5f}});
    // Positions scale to 512 entries: 0.25 is entry 128 and 0.5 is entry 256. Entry 127 therefore
    // lies before the first point, 255 is the segment's last entry and holds the second point's
    // colour and opacity, and 256 is already outside.
    EXPECT_EQ(mid.m_table[127], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(mid.m_table[255], (std::array<float, 4>{200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 0.5f}));
    EXPECT_EQ(mid.m_table[256], (std::array<float, 4>{0, 0, 0, 0}));

    // A single point spans no segment, so the whole table stays 0 even though the point itself is
    // opaque white.
    CTransferFunction one(CString(u"one"), 10, 3, {{255, 255, 255, 1, 0.5f}});
    for (const auto& e : one.m_table)
        EXPECT_EQ(e, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(CTransferFunction, EighteenBuiltInsInOrder)
{
    std::vector<CTransferFunction> list;
    AddBuiltInTransferFunctions(list);
    struct Expect
    {
        const char16_t* name;
        int strength;
        size_t points;
    };
    // The order is part of the check: the assertions after the loop pick functions by index, and
    // SaveTransferFunctions is told how many leading entries are built in.
    const Expect expected[] = {
        {u"CT - Bones and Lungs", 12, 10}, {u"CT - Bones", 10, 6},     {u"CT - Lungs", 7, 6},
        {u"Triangle", 10, 5},              {u"Window - Narrow", 25, 23}, {u"Window - Wide", 25, 23},
        {u"WN - Ge Color", 25, 23},        {u"WW - Ge Color", 25, 23}, {u"WN - Slope", 25, 23},
        {u"WW - Slope", 25, 23},           {u"WN - Spectrum", 25, 23}, {u"WW - Spectrum", 25, 23},
        {u"Grayscale", 10, 17},            {u"Blackbody", 10, 17},     {u"Ge Color", 10, 17},
        {u"Hotiron", 10, 17},              {u"Spectrum", 10, 17},      {u"Slope", 10, 17},
    };
    ASSERT_EQ(list.size(), 18u);
    for (size_t i = 0; i < 18; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].m_strName, CString(expected[i].name));
        EXPECT_EQ(list[i].m_nOpacityStrength, expected[i].strength);
        EXPECT_EQ(list[i].m_nSmoothness, 3);
        ASSERT_EQ(list[i].m_vPoints.size(), expected[i].points);
        // Neighbouring points may share a position but never step back.
        for (size_t k = 1; k < list[i].m_vPoints.size(); ++k)
            EXPECT_LE(list[i].m_vPoints[k - 1].position, list[i].m_vPoints[k].position);
        float opacity = 0;
        for (const auto& e : list[i].m_table)
            opacity += e[3];
        EXPECT_GT(opacity, 0.0f); // every table was built
    }
    // The window rule: the narrow window ends at 0.375 and falls to black at 0.385; the wide at 0.51.
    EXPECT_FLOAT_EQ(list[4].m_vPoints[20].position, 0.375f);
    EXPECT_FLOAT_EQ(list[4].m_vPoints[21].position, 0.385f);
    EXPECT_FLOAT_EQ(list[5].m_vPoints[21].position, 0.51f);
    // Index 6 is "WN - Ge Color". Its sample 4 is point 7, so the colour samples start at point 3.
    EXPECT_FLOAT_EQ(list[6].m_vPoints[3].opacity, 0.5f);
    EXPECT_EQ(list[6].m_vPoints[7].B, 128); // "Ge Color" sample 4: 1,126,128
    EXPECT_EQ(list[17].m_vPoints[16].R, 255);
}

TEST(TransferFunctionFile, OneFunctionIs573BytesThatStructReadsBack)
{
    TempDir dir;
    // The folder "sub" does not exist yet, so saving has to create it.
    const std::string path = dir.Path() + "/sub/tfunctions.dat";
    std::vector<CTransferFunction> list;
    AddBuiltInTransferFunctions(list);
    // This becomes entry 18, the first one after the built-ins. The 18 passed to
    // SaveTransferFunctions leaves out the entries before it, which is why the file's count is 1.
    list.emplace_back(CString(u"Mine \u00e9"), 25, 4,
                      std::vector<CTFPoint>{{0, 0, 0, 0, 0}, {10, 20, 30, 0.25f, 0.5f}, {255, 255, 255, 1, 1}});
    // A file created with mode 0666 under the mask 027 ends up as 0640, the value checked below.
    const mode_t old = umask(027);
    ASSERT_TRUE(SaveTransferFunctions(path, list, 18));
    umask(old);
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 573);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the umask holds: no chmod
    EXPECT_EQ(Dump(path), "{\"magic\": 64935185, \"count\": 1, \"size\": 573, \"end\": 573, \"functions\": "
                          "[{\"name\": \"Mine \\u00e9\", \"points\": [[0, 0, 0, 0.0, 0.0], [10, 20, 30, 0.25, 0.5], "
                          "[255, 255, 255, 1.0, 1.0]], \"strength\": 25, \"smoothness\": 4}]}\n");

    std::vector<CTransferFunction> loaded;
    ASSERT_TRUE(LoadTransferFunctions(path, loaded));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].m_strName, list[18].m_strName);
    EXPECT_EQ(loaded[0].m_nOpacityStrength, 25);
    EXPECT_EQ(loaded[0].m_nSmoothness, 4);
    // The dump shows points, strength and smoothness but no table, so equal tables mean that
    // loading built the table again from the points.
    EXPECT_EQ(loaded[0].m_table, list[18].m_table);

    // Nothing but the built-ins: the file goes.
    list.resize(18);
    ASSERT_TRUE(SaveTransferFunctions(path, list, 18));
    EXPECT_FALSE(std::filesystem::exists(path));
    loaded.clear();
    // Loading a file that is not there returns false and adds nothing to the list.
    EXPECT_FALSE(LoadTransferFunctions(path, loaded));
    EXPECT_TRUE(loaded.empty());
}

TEST(TransferFunctionFile, LongNamesAreCutAndUnnamedFunctionsLeftOut)
{
    TempDir dir;
    const std::string path = dir.File("tfunctions.dat");
    std::vector<CTransferFunction> list(2);
    list[0].SetName(CString(std::u16string(300, u'x')));
    list[0].m_vPoints = {{0, 0, 0, 0, 0}, {9, 9, 9, 1, 1}};
    list[1].m_vPoints = list[0].m_vPoints; // no name
    // With 0 built-ins both entries are candidates. They have the same points, so the missing name
    // alone accounts for the count of 1.
    ASSERT_TRUE(SaveTransferFunctions(path, list, 0));
    const std::string json = Dump(path);
    EXPECT_NE(json.find("\"count\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"" + std::string(255, 'x') + "\""), std::string::npos);
    std::vector<CTransferFunction> loaded;
    ASSERT_TRUE(LoadTransferFunctions(path, loaded));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].m_strName.GetLength(), 255);
}

TEST(TransferFunctionFile, CraftedFilesReadOnlyWhatTheyHold)
{
    TempDir dir;
    const auto r = testsupport::Run({kPython, kScript, "craft", dir.Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The result of loading is ignored on purpose: these cases are judged by the functions that
    // reach the list, which starts empty for each file.
    auto load = [&](const char* name)
    {
        std::vector<CTransferFunction> list;
        LoadTransferFunctions(dir.File(std::string(name) + ".dat"), list);
        return list;
    };

    auto smooth = load("smoothness");
    // The trailing comments give the stored values. 0, 9 and -1 are replaced by 3, while 5 is
    // kept.
    ASSERT_EQ(smooth.size(), 4u);
    EXPECT_EQ(smooth[0].m_nSmoothness, 3); // 0
    EXPECT_EQ(smooth[1].m_nSmoothness, 3); // 9
    EXPECT_EQ(smooth[2].m_nSmoothness, 5);
    EXPECT_EQ(smooth[3].m_nSmoothness, 3); // -1

    auto count = load("count");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].m_strName, CString(u"only"));
    EXPECT_EQ(count[0].m_nOpacityStrength, 12);
    EXPECT_EQ(count[0].m_nSmoothness, 2);

    EXPECT_TRUE(load("points").empty());
    EXPECT_TRUE(load("negative").empty());
    EXPECT_TRUE(load("magic").empty());
    EXPECT_EQ(load("empty-names").size(), 1u);

    auto named = load("name");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].m_strName, CString(std::u16string(255, u'N')));
    // Positions and opacities clamped into [0, 1] (not-a-number as 0) and put in order.
    const auto& p = named[0].m_vPoints;
    // The red values serve as labels that tell which crafted point ended up where: after sorting,
    // the order is 4, 7, 10, 1.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].R, 4);
    EXPECT_EQ(p[0].position, 0.0f);
    EXPECT_EQ(p[0].opacity, 0.0f);
    EXPECT_EQ(p[1].R, 7);
    EXPECT_EQ(p[1].position, 0.0f);
    EXPECT_EQ(p[2].R, 10);
    EXPECT_EQ(p[2].opacity, 0.0f);
    EXPECT_EQ(p[3].R, 1);
    EXPECT_EQ(p[3].position, 1.0f);
    EXPECT_EQ(p[3].opacity, 1.0f);
    // A not-a-number fails both comparisons, so this also proves that none got into the table.
    for (const auto& e : named[0].m_table)
        for (float v : e)
            ASSERT_TRUE(v >= 0 && v <= 1);

    // Of the truncated file, the function named "first" is kept and nothing after it.
    auto cut = load("truncated");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].m_strName, CString(u"first"));
    auto tail = load("tail");
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].m_nOpacityStrength, 10);
    EXPECT_EQ(tail[0].m_nSmoothness, 3);
}
} // namespace
