// Compressed pixel data through the file object, against DCMTK's decompressors, pydicom and OpenJPEG.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "CodecTestSupport.h"
#include "FrameCases.h"
#include "MCImage.h"
#include "ScriptCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
struct Case : FrameCase
{
    int lossy = 0;
};

std::istream& operator>>(std::istream& in, Case& c)
{
    return in >> static_cast<FrameCase&>(c) >> c.lossy;
}

class CodecCases : public ScriptCases<CodecCases, Case>
{
  public:
    static constexpr const char* kScript = "codec_cases.py";
};

// Gives an element a malloc'ed copy of the bytes (the element takes its value over).
void SetValue(CDicomTag* e, const unsigned char* bytes, unsigned length)
{
    auto* copy = static_cast<unsigned char*>(malloc(length));
    memcpy(copy, bytes, length);
    ASSERT_TRUE(e->ReplaceValue(copy, length));
}

codectest::Bytes AsBytes(const std::string& s)
{
    return codectest::Bytes(s.begin(), s.end());
}

// Colour of more than 8 bits a sample and 32-bit grey are compared by PeerCorpus below, which lays out
// their expected frames as the image holds them.
bool HasImageForm(const Case& c)
{
    return c.bpp != 4 && c.name.find("bit") == std::string::npos;
}
} // namespace

// Lossless syntaxes decode bit-exact to the independent decoder; lossy ones within 40 dB of it (the
// same IJG arithmetic usually makes them exact too).
TEST_F(CodecCases, EveryFrameMatchesTheReferenceDecoder)
{
    ASSERT_GE(s_cases.size(), 40u);
    for (const Case& c : s_cases)
    {
        if (!HasImageForm(c)) continue;
        SCOPED_TRACE(c.name);
        CDicomFile file;
        // JPEG-lossy's scan header has parameters a sequential stream should not set; the library warns
        // but decodes the whole image, as DCMTK does.
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        ASSERT_NO_FATAL_FAILURE(ExpectFrames(
            file, c, Expected(c),
            [&c](MCImage* image, const std::string& want, int f)
            {
                if (!c.lossy)
                    EXPECT_TRUE(Bits(image) == want) << "frame " << f;
                else
                {
                    const size_t sample = c.bpp == 2 ? 2 : 1;
                    const double peak = sample == 2 ? 4095 : 255;
                    EXPECT_GE(codectest::Psnr(AsBytes(Bits(image)), AsBytes(want), sample, peak), 40.0)
                        << "frame " << f;
                    // 8-bit samples come from another decoder than DCMTK's; their IDCTs differ by
                    // rounding alone.
                    if (sample == 1)
                    {
                        const std::string got = Bits(image);
                        int worst = 0;
                        for (size_t k = 0; k < got.size(); ++k)
                            worst = std::max(
                                worst, std::abs(int((unsigned char)got[k]) - int((unsigned char)want[k])));
                        EXPECT_LE(worst, 1) << "frame " << f;
                    }
                }
            }));
        // The single-frame route gives the same frames as the whole-file route.
        CDicomFile lazy;
        ASSERT_TRUE(lazy.ReadFile(CStringA(c.path.c_str()), false));
        MCImage* last = lazy.GetImage((unsigned)c.frames - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(Bits(last) == Bits(file.GetImage((unsigned)c.frames - 1)));
    }
}

// Grey 8- and 16-bit frames read as a whole file decode straight into their images; one frame read on
// its own goes through a buffer of its own. Both give the same samples, value range, window, palette and
// polarity, and a range that leaves out the padding value: the padded cases' range is that of DCMTK's
// samples without it.
TEST_F(CodecCases, WholeFileAndSingleFrameReadsMeasureFramesAlike)
{
    size_t grey16 = 0, grey8 = 0;
    for (const Case& c : s_cases)
    {
        if ((c.bpp != 2 && c.bpp != 1) || !HasImageForm(c)) continue;
        SCOPED_TRACE(c.name);
        ++(c.bpp == 2 ? grey16 : grey8);
        CDicomFile whole, lazy;
        ASSERT_TRUE(whole.ReadFile(CStringA(c.path.c_str()), true));
        ASSERT_TRUE(lazy.ReadFile(CStringA(c.path.c_str()), false));
        const bool padded = c.name.find("_padded") != std::string::npos;
        const std::string expected = Expected(c);
        const size_t frameBytes = (size_t)c.rows * c.cols * 2;
        for (int f = 0; f < c.frames; ++f)
        {
            SCOPED_TRACE("frame " + std::to_string(f));
            MCImage* a = whole.GetImage((unsigned)f);
            MCImage* b = lazy.GetImage((unsigned)f);
            ASSERT_NO_FATAL_FAILURE(ExpectSameImage(a, b));
            if (!padded) continue;
            int lo = INT32_MAX, hi = INT32_MIN;
            for (size_t k = f * frameBytes; k < (f + 1) * frameBytes; k += 2)
            {
                const int v =
                    int16_t(uint16_t((unsigned char)expected[k] | (unsigned char)expected[k + 1] << 8));
                if (v == -2000) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            EXPECT_TRUE(a->IsSigned());
            EXPECT_EQ(a->GetMinValue(), lo);
            EXPECT_EQ(a->GetMaxValue(), hi);
        }
    }
    EXPECT_GE(grey16, 9u);
    EXPECT_GE(grey8, 5u);
}

// Grey frames decoded straight into their images are fingerprinted on the way. Written unchanged, a file
// keeps every stored fragment (pydicom compares them with the input's); after the last sample of frame 1
// is changed in its image, that frame alone is coded again, and for the lossless syntaxes DCMTK's decoder
// gives back the edited image exactly.
TEST_F(CodecCases, FramesDecodedInPlaceKeepTheirCodeUntilEdited)
{
    const char* script = "import sys,subprocess,pydicom\n"
                         "from pydicom.encaps import generate_pixel_data_frame as frames\n"
                         "src,out,tool,plain=sys.argv[1:5]\n"
                         "a=pydicom.dcmread(src);b=pydicom.dcmread(out)\n"
                         "n=int(getattr(a,'NumberOfFrames',1))\n"
                         "fa=list(frames(a.PixelData,n));fb=list(frames(b.PixelData,n))\n"
                         "same=b.file_meta.TransferSyntaxUID==a.file_meta.TransferSyntaxUID\n"
                         "print(' '.join('same' if same and x==y else 'new' for x,y in zip(fa,fb)))\n"
                         "if tool!='-':\n"
                         "  subprocess.run([tool,out,plain],check=True,capture_output=True)\n"
                         "  sys.stdout.buffer.write(pydicom.dcmread(plain).pixel_array[1].astype('<'+"
                         "pydicom.dcmread(plain).pixel_array.dtype.str[1:]).tobytes())\n";
    struct Edit
    {
        const char* name;
        const char* decoder; // DCMTK's decoder for an exact check of the edited frame, or "-"
    };
    const Edit cases[] = {{"dcmtk_baseline_grey8", "-"},
                          {"dcmtk_sv1_grey8", "dcmdjpeg"},
                          {"dcmtk_jls_grey8", "dcmdjpls"},
                          {"dcmtk_rle_grey8", "dcmdrle"},
                          {"dcmtk_sv1_grey16", "dcmdjpeg"},
                          {"dcmtk_sv1_signed16_padded", "dcmdjpeg"},
                          // A frame of no whole number of the fingerprint's blocks: the edit is in its tail.
                          {"dcmtk_sv1_grey8_45x51", "dcmdjpeg"}};
    for (const Edit& e : cases)
    {
        SCOPED_TRACE(e.name);
        const Case& c = Get(e.name);
        ASSERT_GE(c.frames, 2);
        std::string kept, oneNew;
        for (int f = 0; f < c.frames; ++f)
        {
            kept += f ? " same" : "same";
            oneNew += std::string(f ? " " : "") + (f == 1 ? "new" : "same");
        }
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        const std::string unchanged = s_dir->File(std::string(e.name) + "-unchanged.dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(unchanged.c_str())));
        CommandResult r = testsupport::Run({kPython, "-c", script, c.path, unchanged, "-", "-"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, kept + "\n");

        MCImage* image = file.GetImage(1);
        ASSERT_NE(image, nullptr);
        // The frame's last byte: a fingerprint that stops short of the end would miss it.
        image->GetImageBits()[Bits(image).size() - 1] ^= 0x01;
        const std::string edited = s_dir->File(std::string(e.name) + "-edited.dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(edited.c_str())));
        r = testsupport::Run({kPython, "-c", script, c.path, edited, e.decoder,
                              s_dir->File(std::string(e.name) + "-edited-plain.dcm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const size_t line = r.out.find('\n');
        ASSERT_NE(line, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(0, line), oneNew);
        if (std::string(e.decoder) != "-")
        {
            EXPECT_TRUE(r.out.substr(line + 1) == Bits(image));
        }
    }
}

TEST_F(CodecCases, JpegTwoThousandCodecChoiceIsRecorded)
{
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(Get("opj_grey8").path.c_str()), true));
    EXPECT_EQ(file.GetJPEG2000Codec(), 0); // a bare codestream
}

// A damaged frame keeps its place: the others still decode at their own index, the read reports the
// failure, and the damaged frame has no image rather than a black one.
TEST_F(CodecCases, DamagedFrameFailsWithoutMovingTheOthers)
{
    for (const char* name : {"dcmtk_sv1_grey8", "dcmtk_jls_grey8", "dcmtk_rle_grey8", "opj_grey8"})
    {
        SCOPED_TRACE(name);
        const Case& c = Get(name);
        CDicomFile reference;
        ASSERT_TRUE(reference.ReadFile(CStringA(c.path.c_str()), true));

        CDicomFile damaged;
        ASSERT_TRUE(damaged.ReadFile(CStringA(c.path.c_str()), false));
        CDicomTag* pixels = damaged.GetTag(0x7FE0, 0x0010);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(pixels->GetSQTagCount(), 4ul);
        // Frame 1's fragment cut to its first 20 bytes.
        CDicomTag* fragment = pixels->GetSQTag(2);
        SetValue(fragment, fragment->GetData(), 20);
        const std::string path = s_dir->File(std::string(name) + "-damaged.dcm");
        ASSERT_TRUE(damaged.WriteFile(CStringA(path.c_str())));

        CDicomFile strict;
        EXPECT_FALSE(strict.ReadFile(CStringA(path.c_str()), true));
        CDicomFile serial;
        EXPECT_FALSE(serial.ReadFileForSerialization(CStringA(path.c_str()), true));

        CDicomFile lazy;
        ASSERT_TRUE(lazy.ReadFile(CStringA(path.c_str()), false));
        EXPECT_EQ(lazy.GetImage(1), nullptr);
        EXPECT_NE(std::string(lazy.GetDecodeProblem()).find("frame 1 could not be decoded"),
                  std::string::npos)
            << lazy.GetDecodeProblem();
        ASSERT_NE(lazy.GetImage(2), nullptr);
        EXPECT_TRUE(Bits(lazy.GetImage(2)) == Bits(reference.GetImage(2)));
        bool (CDicomFile::*whole)() = c.name.find("jls") != std::string::npos ? &CDicomFile::DecompressJPEG_LS
                                      : c.name.find("rle") != std::string::npos ? &CDicomFile::DecompressRLE
                                      : c.name.find("opj") != std::string::npos
                                          ? &CDicomFile::DecompressJPEG2000
                                          : &CDicomFile::DecompressJPEG;
        EXPECT_FALSE((lazy.*whole)());
        auto* element = dynamic_cast<CDicomTag7FE0*>(lazy.GetTag(0x7FE0, 0x0010));
        ASSERT_NE(element, nullptr);
        ASSERT_EQ(element->GetFrameCount(), 3ul);
        EXPECT_EQ(element->GetFrame(1), nullptr);
        EXPECT_NE(element->GetFrame(2), nullptr);
    }
}

// One frame split over two fragments with an offset table: the fragments are joined by the table.
TEST_F(CodecCases, FramesSplitOverFragmentsFollowTheOffsetTable)
{
    const Case& c = Get("dcmtk_sv1_grey8");
    CDicomFile reference;
    ASSERT_TRUE(reference.ReadFile(CStringA(c.path.c_str()), true));
    CDicomFile split;
    ASSERT_TRUE(split.ReadFile(CStringA(c.path.c_str()), false));
    CDicomTag* pixels = split.GetTag(0x7FE0, 0x0010);
    ASSERT_EQ(pixels->GetSQTagCount(), 4ul);
    // Frame 1 becomes two fragments of 30 bytes and the rest.
    std::vector<CDicomTag*>& items = pixels->GetSQSubTag();
    CDicomTag* second = items[2];
    const unsigned length = second->GetDataSize();
    auto* tail = new CDicomTag((unsigned short)0xFFFE, (unsigned short)0xE000);
    tail->SetVR(CStringA("OB"));
    SetValue(tail, second->GetData() + 30, length - 30);
    SetValue(second, second->GetData(), 30);
    items.insert(items.begin() + 3, tail);
    tail->SetParentTag(pixels);
    const uint32_t table[3] = {0, 8 + items[1]->GetDataSize(),
                               16 + items[1]->GetDataSize() + 30 + tail->GetDataSize()};
    SetValue(items[0], (const unsigned char*)table, sizeof table);
    const std::string path = s_dir->File("split.dcm");
    ASSERT_TRUE(split.WriteFile(CStringA(path.c_str())));

    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), true));
    for (unsigned f = 0; f < 3; ++f)
    {
        ASSERT_NE(file.GetImage(f), nullptr) << f;
        EXPECT_TRUE(Bits(file.GetImage(f)) == Bits(reference.GetImage(f))) << f;
    }
}

namespace
{
struct PeerCase : FrameCase
{
    int lossy = 0, display = 0;
};

std::istream& operator>>(std::istream& in, PeerCase& c)
{
    return in >> static_cast<FrameCase&>(c) >> c.lossy >> c.display;
}

// Every file of the peers' corpora that pydicom (or DCMTK for syntaxes pydicom cannot decode here)
// decodes, and palette and wide RGB files made by pydicom; made once for the tests below. The script
// names the files it left out on its error stream.
class PeerCorpus : public ScriptCases<PeerCorpus, PeerCase>
{
  public:
    static constexpr const char* kScript = "peer_corpus_cases.py";
};

// The largest difference of two buffers of samples of `bytes` bytes (little endian); SIZE_MAX when the
// sizes differ.
size_t MaxSampleDifference(const std::string& a, const std::string& b, int bytes)
{
    if (a.size() != b.size()) return SIZE_MAX;
    size_t worst = 0;
    for (size_t k = 0; k + bytes <= a.size(); k += bytes)
    {
        int64_t x = 0, y = 0;
        for (int i = bytes - 1; i >= 0; --i)
        {
            x = x << 8 | (unsigned char)a[k + i];
            y = y << 8 | (unsigned char)b[k + i];
        }
        worst = std::max<size_t>(worst, (size_t)std::llabs(x - y));
    }
    return worst;
}
} // namespace

// Lossless frames equal the peer's exactly, lossy ones within 1 of it, and every file the peer decodes
// gives an image for every frame.
TEST_F(PeerCorpus, EveryFrameEqualsThePeersDecoding)
{
    if (s_cases.empty()) GTEST_SKIP() << "no peer corpus found: " << s_scriptErr;
    std::cout << "files no peer decodes, left out:\n" << s_scriptErr;
    for (const PeerCase& c : s_cases)
    {
        SCOPED_TRACE(c.name);
        // The frames as decoded, before non-square pixels are stretched for display.
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), false));
        file.m_dSpacingRatio = file.m_dAspectRatio = 1;
        ASSERT_TRUE(file.CreateImages());
        ASSERT_NO_FATAL_FAILURE(ExpectFrames(file, c, Expected(c, ".raw"),
                                             [&c](MCImage* image, const std::string& want, int)
                                             {
                                                 const size_t difference = MaxSampleDifference(
                                                     Bits(image), want, c.bpp == 3 ? 1 : c.bpp);
                                                 EXPECT_LE(difference, c.lossy ? 1u : 0u);
                                             }));
        // A read that makes its images at once makes them too; the frame-by-frame route gives the same.
        CDicomFile whole, lazy;
        ASSERT_TRUE(whole.ReadFile(CStringA(c.path.c_str()), true));
        ASSERT_TRUE(lazy.ReadFile(CStringA(c.path.c_str()), false));
        for (int f = 0; f < c.frames; ++f)
        {
            ASSERT_NE(whole.GetImage((unsigned)f), nullptr) << "frame " << f;
            ASSERT_NE(lazy.GetImage((unsigned)f), nullptr) << "frame " << f;
            EXPECT_TRUE(Bits(lazy.GetImage((unsigned)f)) == Bits(whole.GetImage((unsigned)f)))
                << "frame " << f;
        }
    }
}

// Palette colour through the tables and their first mapped value, and RGB of more than 8 bits scaled
// to 8, on the display image and on the exported picture alike.
TEST_F(PeerCorpus, PaletteAndWideColourShowThePeersColours)
{
    int checked = 0;
    for (const PeerCase& c : s_cases)
    {
        if (!c.display) continue;
        SCOPED_TRACE(c.name);
        ++checked;
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        const std::string expected = Expected(c, ".rgb");
        const size_t frameBytes = (size_t)c.rows * c.cols * 3;
        ASSERT_EQ(expected.size(), frameBytes * c.frames);
        for (int f = 0; f < c.frames; ++f)
        {
            const std::string want = expected.substr(f * frameBytes, frameBytes);
            std::unique_ptr<MCImage> shown(file.Get24BitImage((unsigned)f, false, false, 0));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(MaxSampleDifference(Bits(shown.get()), want, 1), 0u) << "display, frame " << f;
            unsigned char* tiff = nullptr;
            unsigned long size = 0;
            ASSERT_TRUE(file.GetImage((unsigned)f)->GetTIFFImage(tiff, size));
            ASSERT_GE(size, frameBytes);
            const std::string picture(reinterpret_cast<char*>(tiff) + (size - frameBytes), frameBytes);
            free(tiff);
            // The exported picture levels every channel through the image's window, whose default for
            // 0..255 spans 0..256, as for every 8-bit channel: within 1, never the few levels of a
            // 0..0 range.
            EXPECT_LE(MaxSampleDifference(picture, want, 1), 1u) << "export, frame " << f;
        }
    }
    EXPECT_GE(checked, 8);
}

// One-bit values keep their 0 and 1 and show black and white on the display and the exported picture,
// whatever the byte order of the file.
TEST_F(PeerCorpus, OneBitFramesShowBlackAndWhite)
{
    int checked = 0;
    for (const PeerCase& c : s_cases)
    {
        if (c.name.find("liver") == std::string::npos) continue;
        SCOPED_TRACE(c.name);
        ++checked;
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        MCImage* image = file.GetImage(0);
        ASSERT_NE(image, nullptr);
        std::unique_ptr<MCImage> shown(file.Get24BitImage(0, false, false, 0));
        ASSERT_NE(shown, nullptr);
        unsigned char* tiff = nullptr;
        unsigned long size = 0;
        ASSERT_TRUE(image->GetTIFFImage(tiff, size));
        const size_t n = (size_t)c.rows * c.cols;
        const unsigned char* picture = tiff + (size - 3 * n);
        const unsigned char* bits = image->GetImageBits();
        size_t ones = 0, wrong = 0;
        for (size_t k = 0; k < n; ++k)
        {
            ones += bits[k];
            const unsigned char level = bits[k] ? 255 : 0;
            for (int s = 0; s < 3; ++s)
                wrong += shown->GetImageBits()[3 * k + s] != level || picture[3 * k + s] != level;
        }
        free(tiff);
        EXPECT_EQ(ones, 36233u); // pydicom's count of set pixels
        EXPECT_EQ(wrong, 0u);
    }
    EXPECT_EQ(checked, 2);
}

// A pixel layout no image is made of gives no frame image, never a blank one, and the file says which
// feature it lacks.
TEST_F(PeerCorpus, UnsupportedLayoutsSayWhatIsMissing)
{
    const struct
    {
        const char* name;
        const char* feature;
    } cases[] = {{"odd_onebit_frames", "one-bit frames that do not end on a byte"},
                 {"odd_ybr16", "YBR_FULL of 16 bits a sample"},
                 {"odd_bits24", "24 bits allocated"}};
    std::istringstream list(ReadWholeFile(s_dir->File("unsupported.txt")));
    std::string name, path;
    int checked = 0;
    while (list >> name >> path)
        for (const auto& c : cases)
        {
            if (name != c.name) continue;
            SCOPED_TRACE(name);
            ++checked;
            for (bool whole : {true, false})
            {
                CDicomFile file;
                file.ReadFile(CStringA(path.c_str()), whole);
                EXPECT_EQ(file.GetImage(0), nullptr);
                EXPECT_NE(std::string(file.GetDecodeProblem()).find(c.feature), std::string::npos)
                    << file.GetDecodeProblem();
            }
        }
    EXPECT_EQ(checked, 3);
}

// Frames shown in a form that cannot give the stored samples back (one-bit values as bytes, wide RGB
// scaled to 8 bits) keep the stored pixel data: a file read and written unchanged holds what pydicom
// read from the input.
TEST_F(PeerCorpus, DisplayFormsKeepTheStoredSamplesWhenWritten)
{
    int checked = 0;
    for (const PeerCase& c : s_cases)
    {
        const bool oneBit = c.name.find("liver") != std::string::npos;
        // Native and RLE files; keeping unchanged JPEG 2000 fragments is the series writers' concern.
        const bool wide = c.name == "made_rgb16_p0" || c.name == "made_rgb12_p1" ||
                          c.name.find("rle_32bit") != std::string::npos ||
                          c.name.find("rle_16bit") != std::string::npos;
        if (!oneBit && !wide) continue;
        SCOPED_TRACE(c.name);
        ++checked;
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        ASSERT_NE(file.GetImage(0), nullptr);
        const std::string out = s_dir->File(c.name + "-written.dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(out.c_str())));
        CommandResult r = testsupport::Run(
            {kPython, "-c",
             "import sys,pydicom,numpy as np\n"
             "a=pydicom.dcmread(sys.argv[1]).pixel_array;b=pydicom.dcmread(sys.argv[2]).pixel_array\n"
             "print(int(a.shape==b.shape and (a==b).all()))",
             c.path, out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "1\n");
    }
    EXPECT_GE(checked, 6);
}
