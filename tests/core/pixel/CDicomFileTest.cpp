// The file object: windows, names, protected files, TIFF export, display images and ownership modes.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "DisplayColourMaps.h"
#include "ElementBuilders.h"
#include "MCImage.h"
#include "PasswordContainer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
using namespace elements;

void Add(CDicomFile& f, CDicomTag* e)
{
    f.InsertTag(e, true);
}

// A file whose one frame is the given image (the file owns it), with a few pixel-module elements.
std::unique_ptr<CDicomFile> FileWith(MCImage* image, const char* photometric,
                                     std::vector<CDicomTag*> extra = {})
{
    auto f = std::make_unique<CDicomFile>();
    Add(*f, Text(0x0028, 0x0004, "CS", photometric));
    for (CDicomTag* e : extra)
        Add(*f, e);
    f->SetPixelModule(*f);
    std::vector<MCImage*> images{image};
    f->SetImages(images);
    return f;
}

MCImage* Grey16(const std::vector<int16_t>& values, unsigned w, unsigned h, bool isSigned, int min, int max)
{
    return new MCImage((unsigned char*)values.data(), w, h, 16, isSigned, min, max, 0, 0);
}

std::vector<unsigned char> Pixel(MCImage* rgb, unsigned x, unsigned y)
{
    const unsigned char* p = rgb->GetImageBits() + 3 * ((size_t)y * rgb->GetWidth() + x);
    return {p[0], p[1], p[2]};
}

using RGB = std::vector<unsigned char>;
} // namespace

TEST(CDicomFileWindow, DefaultWindowFromRange)
{
    struct Case
    {
        int min, max;
        const char* center; // header window, or null
        const char* width;
        const char* intercept;
        const char* slope;
        int expCenter, expWidth, expMaxCenter, expMaxWidth;
    } cases[] = {
        {0, 255, nullptr, nullptr, nullptr, nullptr, 127, 256, 510, 512},      // 8-bit 10..200 data
        {0, 4095, nullptr, nullptr, nullptr, nullptr, 2047, 4096, 8190, 8192}, // 12 bits in 16
        {0, 200, nullptr, nullptr, nullptr, nullptr, 127, 256, 510, 512},      // small range counts as 0..255
        {-1024, 3071, "40", "400", "-1024", "1", 1064, 400, 6142, 8192},
        {0, 4095, "100", "50", "0", "2", 50, 25, 8190, 8192},
    };
    for (const Case& c : cases)
    {
        CDicomFile f;
        Add(f, Text(0x0028, 0x0008, "IS", "1"));
        if (c.center)
            Add(f, Text(0x0028, 0x1050, "DS", c.center)), Add(f, Text(0x0028, 0x1051, "DS", c.width));
        if (c.intercept)
            Add(f, Text(0x0028, 0x1052, "DS", c.intercept)), Add(f, Text(0x0028, 0x1053, "DS", c.slope));
        f.SetPixelModule(f);
        f.CreateWindowValues(0, c.max, c.min);
        const auto& w = f.m_vWindowData.at(0);
        EXPECT_EQ(w.nCenter, c.expCenter) << c.max;
        EXPECT_EQ(w.nDefCenter, c.expCenter);
        EXPECT_EQ(w.nWidth, c.expWidth);
        EXPECT_EQ(w.nMaxCenter, c.expMaxCenter);
        EXPECT_EQ(w.nMaxWidth, c.expMaxWidth);
    }
}

TEST(CDicomFileWindow, RescaledAccessorsAndRanges)
{
    CDicomFile f;
    Add(f, Text(0x0028, 0x0008, "IS", "1"));
    Add(f, Text(0x0028, 0x1052, "DS", "-1024"));
    Add(f, Text(0x0028, 0x1053, "DS", "2"));
    f.SetPixelModule(f);
    f.m_vWindowData[0].nDefCenter = 600;
    f.m_vWindowData[0].nDefWidth = 400;
    EXPECT_EQ(f.GetDefWindowCenter(0), 176);
    EXPECT_EQ(f.GetDefWindowWidth(0), 400);
    EXPECT_EQ(f.GetDefWindowCenter(5), 0);
    int c = 176, w = 800;
    f.GetTrueWindowValues(0, c, w);
    EXPECT_EQ(c, 600);
    EXPECT_EQ(w, 400);
    f.m_vRescaleData[0].dSlope = 0; // a zero slope counts as 1
    c = 100, w = 10;
    f.GetTrueWindowValues(0, c, w);
    EXPECT_EQ(c, 1124);
    EXPECT_EQ(w, 10);

    // Unsigned 16-bit data without padding value: 65535 takes no part; a frame of padding only keeps the
    // start values.
    int max, min;
    bool isSigned;
    std::vector<int16_t> samples = {5, -1, 300};
    f.CalculateMinMaxValues(samples.data(), 6, max, min, isSigned);
    EXPECT_EQ(min, 5);
    EXPECT_EQ(max, 300);
    Add(f, Raw(0x0028, 0x0120, "US", "\x05\x00", 2));
    std::vector<int16_t> padding = {5, 5};
    f.CalculateMinMaxValues(padding.data(), 4, max, min, isSigned);
    EXPECT_EQ(min, 268435455);
    EXPECT_EQ(max, -268435455);

    // Smallest and largest pixel values of other VRs: two bytes FF FF.
    CDicomFile g;
    Add(g, Raw(0x0028, 0x0106, "OB", "\xFF\xFF", 2));
    Add(g, Raw(0x0028, 0x0107, "OB", "\xFF\xFF", 2));
    int v = 0;
    ASSERT_TRUE(g.GetLargestPixelValue(v));
    EXPECT_EQ(v, 65535);
    ASSERT_TRUE(g.GetSmallestPixelValue(v));
    EXPECT_EQ(v, -1);
}

// Long frames go through the blocked range loop: it must agree with a plain loop for either sign, with
// and without a padding value, with the extremes of the type and the left-out value in any lane.
TEST(CDicomFileWindows, SampleRangeOfLongFramesMatchesAPlainLoop)
{
    struct Case
    {
        bool isSigned;
        const char* padding; // SS or US value bytes, null for none
    } cases[] = {{false, nullptr}, {true, nullptr}, {false, "\x10\x00"}, {true, "\x00\x80"}};
    for (const Case& c : cases)
        for (size_t count : {31u, 32u, 33u, 1000u, 4099u})
        {
            CDicomFile f;
            Add(f, Words(0x0028, 0x0103, "US", {uint16_t(c.isSigned ? 1 : 0)}));
            if (c.padding) Add(f, Raw(0x0028, 0x0120, c.isSigned ? "SS" : "US", c.padding, 2));
            f.SetPixelModule(f);
            std::vector<int16_t> samples(count);
            uint32_t seed = 12345u + (uint32_t)count;
            for (int16_t& v : samples)
                v = int16_t((seed = seed * 1103515245u + 12345u) >> 16);
            // Extremes and the left-out values spread over lanes and the tail.
            samples[count / 3] = int16_t(-32768);
            samples[count / 2] = int16_t(32767);
            samples[count - 1] = int16_t(-1); // 65535 unsigned
            samples[count / 4] = 16;
            samples[0] = int16_t(0x8000);
            int pad = 0;
            const bool hasPad = f.GetPaddingValue(pad);
            int expMin = 268435455, expMax = -268435455;
            for (int16_t raw : samples)
            {
                const int v = c.isSigned ? int(raw) : int(uint16_t(raw));
                const int skip = hasPad ? (c.isSigned ? int(int16_t(pad)) : int(uint16_t(pad)))
                                        : (c.isSigned ? INT32_MIN : 65535);
                if (v == skip) continue;
                expMin = std::min(expMin, v);
                expMax = std::max(expMax, v);
            }
            int max = 0, min = 0;
            bool isSigned = false;
            f.CalculateMinMaxValues(samples.data(), unsigned(2 * count), max, min, isSigned);
            EXPECT_EQ(isSigned, c.isSigned);
            EXPECT_EQ(min, expMin) << count << (c.padding ? " padded" : "");
            EXPECT_EQ(max, expMax) << count << (c.padding ? " padded" : "");
        }
}

TEST(CDicomFileNames, PathsAndTitles)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* file;
        const char* title;
    } cases[] = {
        {"/data/IM0001.dcm", "/data/", "IM0001.dcm", "IM0001"},
        {"/data/README", "/data/", "README", "README"},
        {"/data/.hidden", "/data/", ".hidden", ".hidden"},
        {"/data/", "/data/", "/data/", "/data/"},
        {"plain", "", "plain", "plain"},
    };
    for (const Case& c : cases)
    {
        CStringA name(c.name);
        EXPECT_STREQ(CDicomFile::GetPathFromFullName(name), c.path);
        EXPECT_STREQ(CDicomFile::GetFileNameFromFullName(name), c.file);
        EXPECT_STREQ(CDicomFile::GetFileTitleFromFullName(name), c.title);
    }
    EXPECT_STREQ(CDicomFile().GetFileTitle(), "Anonymous");
    EXPECT_EQ(CDicomFile::GetCurrentDirectory().Right(1), CStringA("/"));
}

TEST(CDicomFileRead, ProtectedFilesAndEdgeReads)
{
    TempDir dir;
    // Only the whole 8-byte mark, its zero byte included, makes a file protected.
    const struct
    {
        const char* name;
        std::string start;
        bool isProtected;
    } marks[] = {
        {"mark", std::string("KDCMENC\0", 8), true},
        {"mark and more", std::string("KDCMENC\0\x01\x01\x01\x00", 12), true},
        {"eighth byte differs", "KDCMENCX", false},
        {"eighth byte missing", "KDCMENC", false},
        {"six bytes", "KDCMEN", false},
        {"first byte differs", std::string("XDCMENC\0", 8), false},
    };
    for (const auto& m : marks)
    {
        ASSERT_TRUE(WriteWholeFile(dir.File(m.name), m.start));
        EXPECT_EQ(CDicomFile::IsEncryptedFile(CStringA(dir.File(m.name).c_str())), m.isProtected) << m.name;
        EXPECT_EQ(IsPasswordContainerFile(dir.File(m.name).c_str()), m.isProtected) << m.name;
    }
    EXPECT_FALSE(CDicomFile::IsEncryptedFile(CStringA(dir.File("none").c_str())));
    EXPECT_FALSE(IsPasswordContainerFile(nullptr));

    const std::string corpus = PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom corpus missing";
    std::string plain = ReadWholeFile(corpus + "/CT_small.dcm");
    unsigned char* container = nullptr;
    unsigned long size = 0;
    ASSERT_GT(
        EncryptFile(reinterpret_cast<unsigned char*>(plain.data()), plain.size(), "secret", container, size),
        0u);
    WriteWholeFile(dir.File("ct.enc"), std::string(reinterpret_cast<char*>(container), size));
    free(container);
    const CStringA path(dir.File("ct.enc").c_str());
    std::unique_ptr<CDicomFile> file(CDicomFile::ReadFile(path, CStringA("secret")));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFullPath(), path);
    EXPECT_EQ(file->m_nRows, 128);
    ASSERT_NE(file->GetImage(0), nullptr); // decoded on demand
    EXPECT_EQ(CDicomFile::ReadFile(path, CStringA("wrong")), nullptr);
    EXPECT_EQ(CDicomFile::ReadFile(path, CStringA("")), nullptr); // the container is no data set
    EXPECT_EQ(CDicomFile::ReadFile(CStringA(dir.File("none").c_str()), CStringA("x")), nullptr);

    // Out-of-range frames answer null and leave the lock free for the next call.
    CDicomFile ct;
    ASSERT_TRUE(ct.ReadFile(CStringA((corpus + "/CT_small.dcm").c_str()), true));
    EXPECT_EQ(ct.GetImage(1), nullptr);
    EXPECT_NE(ct.GetImage(0), nullptr);
    EXPECT_TRUE(ct.IsImageNull(1));

    // Bits stored above bits allocated: creation fails and the images stay.
    MCImage* before = ct.GetImage(0);
    ct.m_nBitsStored = 17;
    EXPECT_FALSE(ct.CreateImages());
    EXPECT_EQ(ct.GetImage(0), before);
}

TEST(CDicomFileImages, OwnershipModes)
{
    std::vector<unsigned char> px(4, 7);
    auto f = FileWith(new MCImage(px.data(), 2, 2, 8, false, 0, 255, 127, 256), "MONOCHROME2");
    MCImage* image = f->GetImage(0);
    f->SetImageNull(0); // normal mode: nothing
    f->DiscardImage(0);
    EXPECT_EQ(f->GetImage(0), image);
    f->SetCreateSingleImage(true);
    f->SetImageNull(0); // the caller now owns the image
    EXPECT_TRUE(f->IsImageNull(0));
    delete image;
    std::vector<MCImage*> again{new MCImage(px.data(), 2, 2, 8, false, 0, 255, 127, 256)};
    f->SetImages(again);
    f->DiscardImage(0);
    EXPECT_TRUE(f->IsImageNull(0));
}

// New frame images replace the old ones, which the file frees (the leak checker of the sanitizer build
// sees any left), while an image handed back in the list stays the same object with its pixels.
TEST(CDicomFileImages, SetImagesFreesWhatItReplacesAndKeepsWhatComesBack)
{
    std::vector<unsigned char> px(4, 7), other(4, 9);
    auto f = FileWith(new MCImage(px.data(), 2, 2, 8, false, 0, 255, 127, 256), "MONOCHROME2");
    MCImage* kept = f->GetImage(0);
    std::vector<MCImage*> two{new MCImage(other.data(), 2, 2, 8, false, 0, 255, 127, 256), kept};
    f->SetImages(two);
    EXPECT_EQ(f->m_nFrames, 2);
    ASSERT_EQ(f->GetImage(1), kept);
    EXPECT_EQ(kept->GetImageBits()[0], 7);
    std::vector<MCImage*> one{new MCImage(px.data(), 2, 2, 8, false, 0, 255, 127, 256)};
    f->SetImages(one);
    EXPECT_EQ(f->m_nFrames, 1);
    EXPECT_EQ(f->GetImage(0)->GetImageBits()[0], 7);
    std::vector<MCImage*> none;
    f->SetImages(none);
    EXPECT_EQ(f->m_nFrames, 1);
}

TEST(CDicomFileImages, TiffOfAFrame)
{
    std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    auto f = FileWith(new MCImage(rgb.data(), 3, 2, 24, false, 0, 255, 128, 256), "RGB");
    unsigned long size = 0;
    unsigned char* tiff = f->GetTIFFImage(0, size);
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(size, 164u);
    EXPECT_EQ(std::string((char*)tiff + 146, 18), std::string((char*)rgb.data(), 18));
    TempDir dir;
    WriteWholeFile(dir.File("f.tif"), std::string((char*)tiff, size));
    free(tiff);
    EXPECT_EQ(f->GetTIFFImage(1, size), nullptr);
    if (!HaveProgram("tiffinfo")) GTEST_SKIP() << "tiffinfo missing";
    CommandResult r = testsupport::Run({"tiffinfo", dir.File("f.tif")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Image Width: 3 Image Length: 2"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(CDicomFileDisplay, RampThroughEveryColourMap)
{
    std::vector<unsigned char> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = (unsigned char)i;
    struct Row
    {
        RGB e0, e128, e255;
    } rows[] = {
        {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}, {{0, 0, 0}, {255, 129, 0}, {255, 255, 255}},
        {{72, 192, 0}, {99, 0, 165}, {71, 191, 0}},    {{0, 0, 0}, {130, 130, 0}, {255, 255, 255}},
        {{32, 200, 255}, {3, 0, 0}, {255, 255, 255}},  {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}},
        {{0, 0, 0}, {129, 1, 252}, {255, 255, 255}},   {{0, 0, 0}, {0, 255, 128}, {255, 255, 255}},
        {{0, 0, 0}, {255, 0, 0}, {255, 255, 255}},     {{0, 0, 0}, {7, 255, 5}, {171, 0, 0}},
        {{255, 0, 255}, {0, 255, 125}, {255, 0, 0}},   {{0, 0, 8}, {8, 255, 0}, {255, 0, 0}},
    };
    for (int map = 0; map < 12; ++map)
    {
        SCOPED_TRACE(map);
        auto* image = new MCImage(ramp.data(), 16, 16, 8, false, 0, 255, 127, 256);
        image->SetPalette(map);
        auto f = FileWith(image, "MONOCHROME2");
        std::unique_ptr<MCImage> rgb(f->Get24BitImage(0, false, false, 0));
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(Pixel(rgb.get(), 0, 0), rows[map].e0);
        EXPECT_EQ(Pixel(rgb.get(), 0, 8), rows[map].e128);
        EXPECT_EQ(Pixel(rgb.get(), 15, 15), rows[map].e255);
        if (map == 3) // Fiveramp jumps from 250 to 0 in red between entries 152 and 153
        {
            EXPECT_EQ(Pixel(rgb.get(), 8, 9)[0], 250);
            EXPECT_EQ(Pixel(rgb.get(), 9, 9)[0], 0);
        }
        if (map == 5) // Fusion16: band 4 ends at entry 79 in (31, 95, 159)
        {
            EXPECT_EQ(Pixel(rgb.get(), 15, 4), (RGB{31, 95, 159}));
        }
        if (map == 7) // Grayrain marks entry 64
        {
            EXPECT_EQ(Pixel(rgb.get(), 0, 4), (RGB{0, 64, 255}));
        }
        EXPECT_EQ(f->GetImage(0)->GetImageBitCount(), 8); // the frame image is not changed
    }
    // A custom map is chosen from 12 on; past the list's end Grayscale is used.
    std::vector<tagCUSTOMPALETTE> custom(1);
    for (int k = 0; k < 256; ++k)
        custom[0].nRed[k] = 0x100 + (255 - k), custom[0].nGreen[k] = 1, custom[0].nBlue[k] = 2;
    g_lpCustomPalette = custom.data();
    g_nCustomPalette = 1;
    for (int map : {12, 13})
    {
        auto* image = new MCImage(ramp.data(), 16, 16, 8, false, 0, 255, 127, 256);
        image->SetPalette(map);
        auto f = FileWith(image, "MONOCHROME2");
        std::unique_ptr<MCImage> rgb(f->Get24BitImage(0, false, false, 0));
        EXPECT_EQ(Pixel(rgb.get(), 0, 0), (map == 12 ? RGB{255, 1, 2} : RGB{0, 0, 0}));
    }
    g_lpCustomPalette = nullptr;
    g_nCustomPalette = 0;
}

TEST(CDicomFileDisplay, GreyKinds)
{
    // MONOCHROME1 8-bit over 0..255: 0 is white, 255 black.
    std::vector<unsigned char> two = {0, 255};
    auto mono1 = FileWith(new MCImage(two.data(), 2, 1, 8, false, 0, 255, 127, 256), "MONOCHROME1");
    std::unique_ptr<MCImage> m1(mono1->Get24BitImage(0, false, false, 0));
    EXPECT_EQ(Pixel(m1.get(), 0, 0), (RGB{255, 255, 255}));
    EXPECT_EQ(Pixel(m1.get(), 1, 0), (RGB{0, 0, 0}));

    // Padding value -2000 shows black; the rest scales over the range.
    int16_t pad = -2000;
    auto padded = FileWith(Grey16({-2000, -1000, 1000}, 3, 1, true, -1000, 1000), "MONOCHROME2",
                           {Raw(0x0028, 0x0120, "SS", &pad, 2), Words(0x0028, 0x0103, "US", {1})});
    std::unique_ptr<MCImage> p(padded->Get24BitImage(0, false, false, 0));
    EXPECT_EQ(Pixel(p.get(), 0, 0), (RGB{0, 0, 0}));
    EXPECT_EQ(Pixel(p.get(), 2, 0), (RGB{255, 255, 255}));

    // A VOI LUT through Hotiron: the table's middle lands on entry 128, red.
    std::vector<uint16_t> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = (uint16_t)(i * 100);
    auto* hot = Grey16({0, 128, 255}, 3, 1, false, 0, 255);
    hot->SetPalette(8);
    auto voi = FileWith(hot, "MONOCHROME2",
                        {Sequence(0x0028, 0x3010,
                                  {Item({Words(0x0028, 0x3002, "US", {256, 0, 16}),
                                         Raw(0x0028, 0x3006, "OW", table.data(), 512)})})});
    std::unique_ptr<MCImage> v(voi->Get24BitImage(0, false, true, 0));
    EXPECT_EQ(Pixel(v.get(), 1, 0), (RGB{255, 0, 0}));
    EXPECT_EQ(Pixel(v.get(), 2, 0), (RGB{255, 255, 255}));
    std::unique_ptr<MCImage> inverted(voi->Get24BitImage(0, true, true, 0));
    EXPECT_EQ(Pixel(inverted.get(), 2, 0), (RGB{0, 0, 0}));

    // 32-bit grey over the whole unsigned range: levelled without a table of four billion entries.
    std::vector<uint32_t> wide = {0, 0x80000000u, 0xFFFFFFFFu};
    auto* g32 = new MCImage((unsigned int*)wide.data(), 3, 1, false, 0, -1, 0, 0);
    auto big = FileWith(g32, "MONOCHROME2");
    big->GetImage(0)->SetMinValue(INT32_MIN);
    big->GetImage(0)->SetMaxValue(INT32_MAX);
    // Signed view of the header range; the pixels read as signed too: the largest value is the middle one.
    big->GetImage(0)->SetSigned(true);
    std::unique_ptr<MCImage> b(big->Get24BitImage(0, false, false, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Pixel(b.get(), 0, 0), (RGB{128, 128, 128}));
    EXPECT_EQ(Pixel(b.get(), 1, 0), (RGB{0, 0, 0}));
}

TEST(CDicomFileDisplay, PaletteIndexPastTheEndIsClamped)
{
    std::vector<unsigned char> red = {10, 20, 30}, green = {1, 2, 3}, blue = {100, 110, 120};
    std::vector<int16_t> indices = {0, 2, 3, -1}; // 3 and 65535 lie past the three entries
    auto* image = new MCImage((short*)indices.data(), 4, 1, false, 3, red.data(), green.data(), blue.data());
    image->SetMinValue(0);
    image->SetMaxValue(255);
    auto f = FileWith(image, "PALETTE COLOR");
    std::unique_ptr<MCImage> rgb(f->Get24BitImage(0, false, false, 0));
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(Pixel(rgb.get(), 0, 0), (RGB{10, 1, 100}));
    EXPECT_EQ(Pixel(rgb.get(), 2, 0), (RGB{30, 3, 120}));
    EXPECT_EQ(Pixel(rgb.get(), 3, 0), (RGB{30, 3, 120}));
}

// A 24-bit image whose header still names the 32-bit grey mode holds three bytes a pixel: it is drawn
// as colour, reading no fourth byte (which ran past the buffer at its last pixel).
TEST(CDicomFileDisplay, TwentyFourBitImageIsNeverReadAsFourBytesAPixel)
{
    std::vector<unsigned char> rgb = {10, 20, 30, 40, 50, 60};
    auto* image = new MCImage(rgb.data(), 2, 1, 24, false, 0, 255, 127, 256);
    image->GetImageHeader()->nFileMode = MCImage::kMode32BitGray;
    auto f = FileWith(image, "RGB");
    std::unique_ptr<MCImage> shown(f->Get24BitImage(0, false, false, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Pixel(shown.get(), 0, 0), (RGB{10, 20, 30}));
    EXPECT_EQ(Pixel(shown.get(), 1, 0), (RGB{40, 50, 60}));
}

TEST(CDicomFileDisplay, ThumbnailIsCentredOnASquare)
{
    std::vector<unsigned char> white(512 * 256, 255);
    auto f = FileWith(new MCImage(white.data(), 512, 256, 8, false, 0, 255, 127, 256), "MONOCHROME2");
    std::unique_ptr<MCImage> thumb(f->GetThumbImage(0, 64, false, false, 0));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 64u);
    EXPECT_EQ(thumb->GetHeight(), 64u);
    EXPECT_EQ(Pixel(thumb.get(), 32, 15), (RGB{0, 0, 0}));
    EXPECT_EQ(Pixel(thumb.get(), 32, 16), (RGB{255, 255, 255}));
    EXPECT_EQ(Pixel(thumb.get(), 32, 47), (RGB{255, 255, 255}));
    EXPECT_EQ(Pixel(thumb.get(), 32, 48), (RGB{0, 0, 0}));
    std::unique_ptr<MCImage> preview(f->GetPreviewImage(32, false, false, 0));
    EXPECT_EQ(preview->GetWidth(), 32u);
}

TEST(CDicomFileImages, DataShorterThanTheDescriptionMakesNoImage)
{
    struct Case
    {
        const char* photometric;
        uint16_t bits, stored, samples;
        unsigned frameBytes; // present in the element, always short of a whole frame
    } cases[] = {
        {"MONOCHROME2", 16, 16, 1, 10}, {"MONOCHROME2", 8, 8, 1, 3},     {"RGB", 8, 8, 3, 20},
        {"YBR_FULL", 8, 8, 3, 47},      {"ARGB", 8, 8, 4, 63},           {"MONOCHROME2", 32, 32, 1, 60},
        {"MONOCHROME2", 12, 12, 1, 20}, {"PALETTE COLOR", 16, 16, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.photometric + std::to_string(c.bits));
        CDicomFile f;
        Add(f, Words(0x0028, 0x0002, "US", {c.samples}));
        Add(f, Text(0x0028, 0x0004, "CS", c.photometric));
        Add(f, Text(0x0028, 0x0008, "IS", "2"));
        Add(f, Words(0x0028, 0x0010, "US", {4}));
        Add(f, Words(0x0028, 0x0011, "US", {4}));
        Add(f, Words(0x0028, 0x0100, "US", {c.bits}));
        Add(f, Words(0x0028, 0x0101, "US", {c.stored}));
        f.SetPixelModule(f);
        auto* pixels = new CDicomTag7FE0(0x7FE0, 0x0010);
        pixels->AddFrame(static_cast<unsigned char*>(calloc(c.frameBytes, 1)), c.frameBytes);
        CDicomTag* owned = pixels;
        f.InsertTag(owned, true);
        EXPECT_TRUE(f.CreateImages());
        EXPECT_EQ(f.GetImage(0), nullptr);
        EXPECT_EQ(f.GetImage(1), nullptr); // declared but not present
        EXPECT_NE(f.GetTag(0x7FE0, 0x0010), nullptr);
        EXPECT_FALSE(f.RefreshImages()); // no pixel data that disagrees with the header
    }
    // A frame count no file could hold asks for no slots.
    CDicomFile huge;
    huge.m_nFrames = 1 << 30;
    huge.m_nRows = huge.m_nColumns = 1;
    huge.m_nBitsAllocated = huge.m_nBitsStored = 8;
    EXPECT_FALSE(huge.CreateImages());
    EXPECT_EQ(huge.GetImage(5), nullptr);
}

TEST(CDicomFileImages, OverlayPlaneAndTwelveBitHelpers)
{
    CDicomFile f;
    f.m_nRows = 2, f.m_nColumns = 8;
    unsigned char first[2] = {0xFF, 0x01}, second[2] = {0x0F, 0xF0};
    f.InsertOverlay(first, 2);
    f.InsertOverlay(second, 2); // replaces the values of the first call
    f.InsertOverlay(nullptr, 2);
    CDicomTag* data = f.GetTag(0x6000, 0x3000);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string((char*)data->GetData(), data->GetDataSize()), std::string("\x0F\xF0", 2));
    EXPECT_EQ(f.GetTag(0x6000, 0x0010)->GetUIntegerValue(), 2u);
    EXPECT_EQ(f.GetTag(0x6000, 0x0011)->GetUIntegerValue(), 8u);
    CStringA type = f.GetTag(0x6000, 0x0040)->GetAsciiString();
    EXPECT_STREQ(type, "G ");
    // The plane turns with the frames like any graphics overlay.
    f.FlipOverlaysHorizontal();
    EXPECT_EQ(std::string((char*)data->GetData(), 2), std::string("\xF0\x0F", 2));

    unsigned char packed[3] = {0x21, 0x43, 0x65};
    unsigned char* wide = f.Convert12To16Bits(packed, 3);
    ASSERT_NE(wide, nullptr);
    uint16_t s[2];
    memcpy(s, wide, 4);
    EXPECT_EQ(s[0], 0x321);
    EXPECT_EQ(s[1], 0x654);
    free(wide);
    unsigned char* freeForm = Convert12To16Bits(packed, 2, 1);
    memcpy(s, freeForm, 4);
    EXPECT_EQ(s[1], 0x654);
    free(freeForm);
}
