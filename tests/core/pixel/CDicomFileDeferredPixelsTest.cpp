// Files read up to their pixel data, the pixels read from the file when first needed: where the reader
// finds them (checked against pydicom), that images and writes are those of a whole read, and that a file
// changed or removed after the read gives an error instead of another file's pixels.
#include "CDicomFile.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;
namespace fs = std::filesystem;

namespace
{
// Plain files of several encodings and codecs; one without pixels, one deflated (read whole at once).
const char* const kCorpus[] = {
    "CT_small.dcm", "MR_small_bigendian.dcm", "MR_small_implicit.dcm",  "MR_small_padded.dcm",
    "JPEG2000.dcm", "SC_rgb_rle_2frame.dcm",  "JPEG-lossy.dcm",         "MR_small_jpeg_ls_lossless.dcm",
    "rtplan.dcm",   "image_dfl.dcm",          "ExplVR_BigEndNoMeta.dcm"};

struct PeerLocation
{
    bool pixels = false;
    long long valueTell = 0, length = 0, items = 0;
};

// pydicom's view of the pixel data element: where its value starts, its length and, for encapsulated
// data, its items with the offset table.
PeerLocation PydicomLocation(const std::string& path)
{
    const char* script = R"(import sys, pydicom
from pydicom.encaps import generate_pixel_data_fragment
from pydicom.filebase import DicomBytesIO
ds = pydicom.dcmread(sys.argv[1], force=True)
raw = ds.get_item('PixelData')
if raw is None:
    print('none')
else:
    items = 0
    if raw.length == 0xFFFFFFFF:
        b = DicomBytesIO(raw.value); b.is_little_endian = True
        items = len(list(generate_pixel_data_fragment(b)))
    print(raw.value_tell, raw.length, items)
)";
    const CommandResult r = Run({kPython, "-c", script, path});
    PeerLocation at;
    if (r.exitCode != 0 || r.out.rfind("none", 0) == 0) return at;
    std::istringstream in(r.out);
    in >> at.valueTell >> at.length >> at.items;
    at.pixels = bool(in);
    return at;
}

std::vector<unsigned char> ImageBytes(MCImage* image)
{
    if (!image || !image->GetImage()) return {};
    const size_t n = size_t(image->GetLineWidth()) * image->GetHeight();
    const unsigned char* p = image->GetImage();
    return std::vector<unsigned char>(p, p + n);
}

// pydicom's comparison of two files: every element of the data set and the meta group's transfer
// syntax equal, pixel data included. Prints what differs.
std::string PydicomDifferences(const std::string& a, const std::string& b)
{
    const char* script = R"(import sys, pydicom
x = pydicom.dcmread(sys.argv[1], force=True); y = pydicom.dcmread(sys.argv[2], force=True)
out = []
ts = x.file_meta.get('TransferSyntaxUID') if 'file_meta' in dir(x) else None
# The writer keeps no deflated encoding: that a whole read writes alike is checked byte for byte.
if ts and ts != '1.2.840.10008.1.2.1.99' and ts != y.file_meta.get('TransferSyntaxUID'): out.append('syntax')
for e in x:
    if e.tag not in y or y[e.tag].value != e.value: out.append(str(e.tag))
for e in y:
    if e.tag not in x: out.append('added ' + str(e.tag))
print(' '.join(out))
)";
    const CommandResult r = Run({kPython, "-c", script, a, b});
    return r.exitCode == 0 ? r.out.substr(0, r.out.find_last_not_of("\n") + 1) : "pydicom failed: " + r.err;
}
} // namespace

TEST(DeferredPixels, ReaderFindsThePixelDataWherePydicomDoes)
{
    const std::string corpus = PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    for (const char* name : kCorpus)
    {
        SCOPED_TRACE(name);
        const std::string path = corpus + "/" + name;
        const PeerLocation peer = PydicomLocation(path);
        CDicomHeader header;
        ASSERT_TRUE(header.ReadHeader(CStringA(path.c_str()), true, CDicomHeader::HeaderFrames::Bounded,
                                      CDicomHeader::HeaderEnd::PixelData));
        const auto& at = header.GetPixelDataLocation();
        EXPECT_EQ(at.found, peer.pixels);
        EXPECT_EQ(header.IsPixelDataDeferred(), peer.pixels);
        EXPECT_EQ(header.GetTag(0x7FE0, 0x0010), nullptr);
        if (!peer.pixels) continue;
        EXPECT_EQ((long long)at.length, peer.length);
        // A deflated set's offsets lie in its inflated bytes, which each reader counts from elsewhere.
        if (!at.deflated)
        {
            EXPECT_EQ((long long)at.valueOffset, peer.valueTell);
            EXPECT_EQ((long long)at.fragments.size(), peer.items);
        }

        // Every element before the pixel data is there, as a whole read has it.
        CDicomHeader whole;
        ASSERT_TRUE(whole.ReadFile(CStringA(path.c_str()), true));
        size_t before = 0;
        for (CDicomTag* e : whole)
            if (e->GetGroup() < 0x7FE0 || (e->GetGroup() == 0x7FE0 && e->GetElement() < 0x0010)) ++before;
        EXPECT_EQ(header.GetTagCount(), before);
    }
}

TEST(DeferredPixels, ImagesAndWritesAreThoseOfAWholeRead)
{
    const std::string corpus = PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    TempDir dir;
    for (const char* name : kCorpus)
    {
        SCOPED_TRACE(name);
        const std::string path = corpus + "/" + name;
        CDicomFile whole, lazy;
        ASSERT_TRUE(whole.ReadFile(CStringA(path.c_str()), false));
        ASSERT_TRUE(lazy.ReadFileDeferringPixels(CStringA(path.c_str())));
        EXPECT_EQ(lazy.m_nFrames, whole.m_nFrames);
        for (int k = 0; k < whole.m_nFrames; ++k)
        {
            EXPECT_EQ(ImageBytes(lazy.GetImage(unsigned(k))), ImageBytes(whole.GetImage(unsigned(k))))
                << "frame " << k;
            // Given back and read again, the frame is the same.
            lazy.DiscardImages();
            lazy.ReleaseDeferredPixelData();
        }

        // Written untouched after the pixels went back, the file holds what it was read from.
        CDicomFile untouched;
        ASSERT_TRUE(untouched.ReadFileDeferringPixels(CStringA(path.c_str())));
        const std::string out = dir.File(std::string("written-") + name);
        ASSERT_TRUE(untouched.WriteFile(CStringA(out.c_str())));
        EXPECT_EQ(PydicomDifferences(path, out), "");
        const std::string wholeOut = dir.File(std::string("whole-") + name);
        ASSERT_TRUE(whole.WriteFile(CStringA(wholeOut.c_str())));
        EXPECT_TRUE(ReadWholeFile(out) == ReadWholeFile(wholeOut)) << "not the bytes a whole read writes";
        // A copy with pixels, made before they were read, writes them too.
        CDicomFile source;
        ASSERT_TRUE(source.ReadFileDeferringPixels(CStringA(path.c_str())));
        CDicomFile copy(&source, true);
        const std::string copied = dir.File(std::string("copied-") + name);
        ASSERT_TRUE(copy.WriteFile(CStringA(copied.c_str())));
        EXPECT_EQ(PydicomDifferences(path, copied), "");
    }
}

TEST(DeferredPixels, AFileChangedOrRemovedAfterTheReadGivesAnError)
{
    const std::string corpus = PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    TempDir dir;
    const std::string original = ReadWholeFile(corpus + "/CT_small.dcm");
    std::string other = original;
    other[other.size() - 1] ^= 0x55; // same size, another last pixel
    const struct Case
    {
        const char* what;
        const char* problem;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"removed", "no longer there", [](const std::string& p) { fs::remove(p); }},
        {"rewritten with other pixels of the same size", "changed on disc",
         [&](const std::string& p)
         {
             // The clock must move on for the change to show in the file's time as well as its inode.
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             const std::string fresh = p + ".new";
             WriteWholeFile(fresh, other);
             fs::rename(fresh, p);
         }},
        {"cut short", "changed on disc",
         [&](const std::string& p) { fs::resize_file(p, original.size() - 100); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("ct.dcm");
        ASSERT_TRUE(WriteWholeFile(path, original));
        CDicomFile file;
        ASSERT_TRUE(file.ReadFileDeferringPixels(CStringA(path.c_str())));
        c.change(path);
        EXPECT_EQ(file.GetImage(0), nullptr);
        EXPECT_NE(std::string(file.GetDecodeProblem().GetString()).find(c.problem), std::string::npos)
            << file.GetDecodeProblem().GetString();
        // No write leaves the pixels out, nor a copy's.
        EXPECT_FALSE(file.WriteFile(CStringA(dir.File("out.dcm").c_str())));
        CDicomFile withPixels(&file, true);
        EXPECT_FALSE(withPixels.WriteFile(CStringA(dir.File("copy.dcm").c_str())));
        EXPECT_FALSE(fs::exists(dir.File("out.dcm")));
        EXPECT_FALSE(fs::exists(dir.File("copy.dcm")));
        fs::remove(path);
    }
}
