// An allocation that fails inside a codec library ends in that decoder's failure, never a crash or a
// hang (CharLS unwinding its exception, OpenJPEG and libjpeg returning through their error paths):
// each request of a decode fails in turn, and every later one with it, as when memory runs out.
#include "AllocationWatch.h"
#include "CDicomFile.h"
#include "Jpeg2000Codec.h"
#include "JpegCodec.h"
#include "JpegLsCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
FrameLayout Grey(unsigned bits)
{
    FrameLayout f;
    f.rows = 48;
    f.columns = 64;
    f.bitsAllocated = bits;
    return f;
}

std::vector<unsigned char> Gradient(const FrameLayout& f)
{
    std::vector<unsigned char> pixels(f.FrameBytes());
    for (size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = (unsigned char)((k * 7) ^ (k >> 5));
    if (f.bitsAllocated == 16)
        for (size_t k = 1; k < pixels.size(); k += 2)
            pixels[k] &= 0x0F;
    return pixels;
}

struct Case
{
    std::string name;
    FrameLayout frame;
    std::vector<unsigned char> stream;
    std::function<bool(const std::vector<unsigned char>&, const FrameLayout&, std::vector<unsigned char>&)>
        decode;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    auto jls = [](const std::vector<unsigned char>& s, const FrameLayout& f, std::vector<unsigned char>& out)
    { return JpegLsDecode(s.data(), s.size(), f, out.data(), out.size()); };
    auto j2k = [](const std::vector<unsigned char>& s, const FrameLayout& f, std::vector<unsigned char>& out)
    { return Jpeg2000Decode(s.data(), s.size(), f, out.data(), out.size(), nullptr); };
    auto jpeg = [](const std::vector<unsigned char>& s, const FrameLayout& f, std::vector<unsigned char>& out)
    {
        FrameLayout decoded;
        return JPEG_Decompress(s.data(), s.size(), f.bitsAllocated == 8 ? 8 : 16, out.data(), out.size(),
                               &decoded);
    };
    for (unsigned bits : {8u, 16u})
    {
        const FrameLayout f = Grey(bits);
        const std::vector<unsigned char> pixels = Gradient(f);
        Case ls{"JPEG-LS " + std::to_string(bits), f, {}, jls};
        EXPECT_TRUE(JpegLsEncode(pixels.data(), pixels.size(), f, 0, ls.stream));
        cases.push_back(ls);
        // The same stream cut in its scan: CharLS throws from inside its decoding loop.
        Case cut = ls;
        cut.name += " cut";
        cut.stream.resize(cut.stream.size() / 2);
        cases.push_back(cut);
        Case jp2{"JPEG 2000 " + std::to_string(bits), f, {}, j2k};
        EXPECT_TRUE(Jpeg2000Encode(pixels.data(), pixels.size(), f, 100, jp2.stream));
        cases.push_back(jp2);
        unsigned char* coded = nullptr;
        size_t codedSize = 0;
        // Lossy 8-bit (libjpeg-turbo) and lossless 16-bit (the 16-bit IJG build).
        EXPECT_TRUE(JPEG_Compress(pixels.data(), pixels.size(), f.columns, f.rows, int(bits),
                                  bits == 8 ? 90 : 0, &coded, &codedSize));
        Case jp{"JPEG " + std::to_string(bits), f, std::vector<unsigned char>(coded, coded + codedSize),
                jpeg};
        free(coded);
        cases.push_back(jp);
    }
    return cases;
}
} // namespace

TEST(DecoderAllocationFailure, EndsInTheDecodersFailure)
{
    if (!allocationwatch::Available()) GTEST_SKIP() << "the sanitizer owns the allocator";
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.stream.empty());
        std::vector<unsigned char> reference(c.frame.FrameBytes());
        allocationwatch::FailFrom(0);
        const bool decodes = c.decode(c.stream, c.frame, reference);
        const size_t requests = allocationwatch::Requests();
        ASSERT_GT(requests, 0u);
        ASSERT_LT(requests, 20000u);
        // Every request of the decode fails in turn; one that the library survives still gives the
        // image it gives with memory to spare.
        for (size_t nth = 1; nth <= requests; ++nth)
        {
            std::vector<unsigned char> out(c.frame.FrameBytes());
            allocationwatch::FailFrom(nth);
            const bool ok = c.decode(c.stream, c.frame, out);
            allocationwatch::FailFrom(0);
            if (ok)
            {
                EXPECT_TRUE(decodes) << "request " << nth;
                EXPECT_TRUE(out == reference) << "request " << nth;
            }
        }
    }
}

// The same through the file object's frame decoders, as single-frame opening and the encoders call
// them, on files other tools wrote: their joined streams and staging copies fail as the codecs do.
TEST(DecoderAllocationFailure, EndsInTheFramesFailureThroughTheFileObject)
{
    if (!allocationwatch::Available()) GTEST_SKIP() << "the sanitizer owns the allocator";
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    using Decoder = bool (CDicomFile::*)(unsigned int, unsigned char**, unsigned int&);
    const struct
    {
        const char* file;
        Decoder decoder;
    } cases[] = {{"MR_small_jpeg_ls_lossless.dcm", &CDicomFile::DecompressJPEG_LSFrame},
                 {"MR_small_RLE.dcm", &CDicomFile::DecompressRLEFrame},
                 {"SC_rgb_rle_16bit.dcm", &CDicomFile::DecompressRLEFrame},
                 {"JPEG2000.dcm", &CDicomFile::DecompressJPEG2000Frame},
                 {"SC_rgb_jpeg_dcmtk.dcm", &CDicomFile::DecompressJPEGFrame},
                 {"JPEG-lossy.dcm", &CDicomFile::DecompressJPEGFrame}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA((corpus + "/" + c.file).c_str()), false));
        unsigned char* reference = nullptr;
        unsigned int referenceSize = 0;
        allocationwatch::FailFrom(0);
        ASSERT_TRUE((file.*c.decoder)(0, &reference, referenceSize));
        const size_t requests = allocationwatch::Requests();
        ASSERT_LT(requests, 20000u);
        const std::vector<unsigned char> expected(reference, reference + referenceSize);
        free(reference);
        for (size_t nth = 1; nth <= requests; ++nth)
        {
            unsigned char* out = nullptr;
            unsigned int size = 0;
            allocationwatch::FailFrom(nth);
            const bool ok = (file.*c.decoder)(0, &out, size);
            allocationwatch::FailFrom(0);
            if (ok)
                EXPECT_TRUE(std::vector<unsigned char>(out, out + size) == expected) << "request " << nth;
            else
                EXPECT_EQ(out, nullptr) << "request " << nth;
            free(out);
        }
    }
}
