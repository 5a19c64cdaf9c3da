// Changing a file object between the uncompressed transfer syntaxes writes its stored samples.
#include "CDicomFile.h"
#include "MCImage.h"
#include "PeerChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
// Runs one of the fixture scripts (by its name) that turn pydicom's corpus into inputs in the folder.
void MakeFixtures(const char* script, const TempDir& dir)
{
    const auto made = Run({kPython, std::string(QM_SOURCE_DIR) + "/tests/core/fixtures/" + script,
                           PydicomTestFiles(), dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
}

// Reads the file with its frames decoded, as the conversions that rebuild pixel data read it, and
// writes it to `copy` in the syntax, its frames coded anew.
void WriteRebuilt(const std::string& input, const char* syntax, const std::string& copy)
{
    CDicomFile file;
    ASSERT_TRUE(file.ReadFileForSerialization(CStringA(input.c_str()), true));
    file.SetTransferSyntax(syntax);
    ASSERT_TRUE(file.RefreshImages());
    ASSERT_TRUE(file.WriteFile(CStringA(copy.c_str())));
}

// The head of the pydicom checks over "source\tcopy" lines: pairs() gives each pair's paths and data sets.
const char* const kEachPair = R"(
import sys, pydicom
bad = 0
def pairs():
    for line in sys.stdin.read().splitlines():
        a, b = line.split('\t')
        yield a, b, pydicom.dcmread(a), pydicom.dcmread(b)
)";

// The stored samples of a copy as an independent decoder gives them: DCMTK for JPEG (no colour
// conversion) and JPEG-LS, pydicom for the rest.
const char* const kPeerSamples = R"(
import os, subprocess, tempfile, pydicom
def samples(path, syntax):
    tool = {'1.2.840.10008.1.2.4.70': ['dcmdjpeg', '+cn'], '1.2.840.10008.1.2.4.80': ['dcmdjpls']}.get(syntax)
    if not tool:
        return pydicom.dcmread(path).pixel_array
    with tempfile.TemporaryDirectory() as tmp:
        plain = os.path.join(tmp, 'plain.dcm')
        subprocess.run(tool + [path, plain], check=True, capture_output=True)
        return pydicom.dcmread(plain).pixel_array
)";
} // namespace

// Read without images and given another uncompressed syntax, a file goes out with the samples it
// held, as pydicom reads them: big-endian inputs (32-bit dose, 8-bit OB colour, 1-bit), and 16-bit
// RGB, which images made for display cannot give back. The Pixel Data VR stays as stored.
TEST(CDicomFileSyntax, UncompressedSyntaxChangesKeepTheStoredSamples)
{
    if (PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom's corpus missing";
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeFixtures("native_rgb16.py", dir));
    std::vector<std::string> inputs;
    for (const char* name : {"rtdose_expb.dcm", "ExplVR_BigEnd.dcm", "MR_small_expb.dcm",
                             "liver_expb_1frame.dcm", "SC_rgb_small_odd.dcm"})
        inputs.push_back(PydicomTestFiles() + "/" + name);
    for (const char* name : {"SC_rgb_rle_16bit", "SC_rgb_rle_16bit_2frame"})
        for (const char* tag : {"ile", "ele", "ebe"})
            inputs.push_back(dir.File(std::string(name) + "_" + tag + ".dcm"));
    std::string pairs;
    int n = 0;
    for (const std::string& input : inputs)
        for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2", "1.2.840.10008.1.2.2"})
        {
            // 8-bit samples in OW go big endian as words, as DCMTK writes them; pydicom reads them as
            // bytes, so that pair is left to the header tests, which compare with DCMTK.
            if (input.ends_with("SC_rgb_small_odd.dcm") && std::string(syntax) == "1.2.840.10008.1.2.2")
                continue;
            SCOPED_TRACE(input + " to " + syntax);
            CDicomFile file;
            ASSERT_TRUE(file.ReadFile(CStringA(input.c_str()), false));
            file.SetTransferSyntax(syntax);
            const std::string copy = dir.File("out" + std::to_string(n++) + ".dcm");
            ASSERT_TRUE(file.WriteFile(CStringA(copy.c_str())));
            pairs += input + "\t" + copy + "\n";
        }
    const std::string script = kEachPair + std::string(R"(
for a, b, x, y in pairs():
    if len(y.PixelData) != len(x.PixelData):
        print('pixel data length', b, a, len(x.PixelData), len(y.PixelData)); bad += 1; continue
    if not (x.pixel_array == y.pixel_array).all():
        print('pixels differ', b, a); bad += 1
    if not x.is_implicit_VR and not y.is_implicit_VR and x['PixelData'].VR != y['PixelData'].VR:
        print('pixel VR', b, a, x['PixelData'].VR, y['PixelData'].VR); bad += 1
print('bad', bad)
)");
    ASSERT_NO_FATAL_FAILURE(ExpectPairsAgree(script, pairs));
}

// The plain conversion of a coded file: read without images, given an uncompressed syntax and written.
// Its frames go out as the decoder gives them, in every depth (8-, 16- and 32-bit RGB run-length, one
// frame and two, 16- and 32-bit grey, JPEG 2000 and JPEG-LS), equal to an independent decode of the
// source: pydicom's, or DCMTK's where pydicom has no decoder here.
TEST(CDicomFileSyntax, CodedFilesReadWithoutImagesConvertToUncompressedWithTheirSamples)
{
    if (PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom's corpus missing";
    TempDir dir;
    std::string pairs;
    int n = 0;
    for (const char* name :
         {"SC_rgb_rle.dcm", "SC_rgb_rle_2frame.dcm", "SC_rgb_rle_16bit.dcm", "SC_rgb_rle_16bit_2frame.dcm",
          "SC_rgb_rle_32bit.dcm", "SC_rgb_rle_32bit_2frame.dcm", "MR_small_RLE.dcm", "rtdose_rle.dcm",
          "MR_small_jp2klossless.dcm", "MR_small_jpeg_ls_lossless.dcm"})
        for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2"})
        {
            const std::string input = PydicomTestFiles() + "/" + name;
            SCOPED_TRACE(input + " to " + syntax);
            CDicomFile file;
            ASSERT_TRUE(file.ReadFile(CStringA(input.c_str()), false));
            file.SetTransferSyntax(syntax);
            const std::string copy = dir.File("plain" + std::to_string(n++) + ".dcm");
            ASSERT_TRUE(file.WriteFile(CStringA(copy.c_str())));
            pairs += input + "\t" + copy + "\n";
        }
    const std::string script = kEachPair + std::string(kPeerSamples) + R"(
for a, b, x, y in pairs():
    if y.file_meta.TransferSyntaxUID not in ('1.2.840.10008.1.2.1', '1.2.840.10008.1.2'):
        print('syntax', b, a, y.file_meta.TransferSyntaxUID); bad += 1; continue
    want = samples(a, x.file_meta.TransferSyntaxUID)
    got = y.pixel_array
    if x.PhotometricInterpretation != y.PhotometricInterpretation:
        print('photometric', b, a, x.PhotometricInterpretation, y.PhotometricInterpretation); bad += 1
    elif want.shape != got.shape or want.dtype != got.dtype or not (want == got).all():
        print('pixels differ', b, a, want.shape, got.shape, want.dtype, got.dtype); bad += 1
print('bad', bad)
)";
    ASSERT_NO_FATAL_FAILURE(ExpectPairsAgree(script, pairs));
}

// Read with its frames decoded (as the conversions that rebuild pixel data read them) and given
// another syntax, a file whose frames nobody changed goes out with its samples and its colour model:
// 1-bit big endian, YBR_FULL_422 in both byte orders, YBR_FULL coded run-length (whose decoded
// frames are the stored samples, so decoding it is lossless). pydicom reads the copy with the
// source's values.
TEST(CDicomFileSyntax, RebuildingUnchangedFramesKeepsTheirSamplesAndColourModel)
{
    if (PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom's corpus missing";
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeFixtures("colour_as_stored.py", dir));
    const std::vector<std::string> inputs = {PydicomTestFiles() + "/liver_expb_1frame.dcm",
                                             PydicomTestFiles() + "/SC_ybr_full_422_uncompressed.dcm",
                                             dir.File("ybr_full_422_ebe.dcm"), dir.File("ybr_full_rle.dcm")};
    std::string pairs;
    int n = 0;
    for (const std::string& input : inputs)
        for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2", "1.2.840.10008.1.2.2"})
        {
            SCOPED_TRACE(input + " to " + syntax);
            const std::string copy = dir.File("rebuilt" + std::to_string(n++) + ".dcm");
            ASSERT_NO_FATAL_FAILURE(WriteRebuilt(input, syntax, copy));
            pairs += input + "\t" + copy + "\n";
        }
    const std::string script = kEachPair + std::string(R"(
for a, b, x, y in pairs():
    if x.PhotometricInterpretation != y.PhotometricInterpretation:
        print('photometric', b, a, x.PhotometricInterpretation, y.PhotometricInterpretation); bad += 1
    elif x.pixel_array.shape != y.pixel_array.shape or not (x.pixel_array == y.pixel_array).all():
        print('pixels differ', b, a); bad += 1
print('bad', bad)
)");
    ASSERT_NO_FATAL_FAILURE(ExpectPairsAgree(script, pairs));
}

// Unchanged YBR_FULL (planes, run-length) and YBR_FULL_422 frames coded by each lossless process keep
// their stored samples, labelled YBR_FULL (4:2:2 pairs widened to both pixels): the independent
// decoder (DCMTK for JPEG and JPEG-LS with no colour conversion, pydicom for run-length and JPEG 2000)
// gives the source's values as pydicom reads them; the JPEG 2000 stream has no component transform;
// dciodvfy reports no error the source lacks; and this system shows the copy as it shows the source.
TEST(CDicomFileSyntax, LosslessCodingsOfUnchangedYbrFramesKeepTheStoredSamples)
{
    if (PydicomTestFiles().empty() || !HaveProgram("dciodvfy")) GTEST_SKIP() << "pydicom's corpus or dciodvfy missing";
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeFixtures("colour_as_stored.py", dir));
    const std::vector<std::string> inputs = {PydicomTestFiles() + "/SC_ybr_full_422_uncompressed.dcm",
                                             dir.File("ybr_full_rle.dcm")};
    std::string pairs;
    int n = 0;
    for (const std::string& input : inputs)
        for (const char* syntax : {"1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.80",
                                   "1.2.840.10008.1.2.4.90"})
        {
            SCOPED_TRACE(input + " to " + syntax);
            // Run-length to run-length is no new coding.
            if (input.ends_with("_rle.dcm") && std::string(syntax) == "1.2.840.10008.1.2.5") continue;
            const std::string copy = dir.File("coded" + std::to_string(n++) + ".dcm");
            ASSERT_NO_FATAL_FAILURE(WriteRebuilt(input, syntax, copy));
            pairs += input + "\t" + syntax + "\t" + copy + "\n";

            CDicomFile source, coded;
            ASSERT_TRUE(source.ReadFile(CStringA(input.c_str()), true));
            ASSERT_TRUE(coded.ReadFile(CStringA(copy.c_str()), true));
            ASSERT_EQ(source.m_nFrames, coded.m_nFrames);
            for (unsigned f = 0; f < (unsigned)source.m_nFrames; ++f)
            {
                MCImage* a = source.GetImage(f);
                MCImage* b = coded.GetImage(f);
                ASSERT_TRUE(a && b);
                const size_t bytes = size_t(a->GetLineWidth()) * a->GetHeight();
                ASSERT_EQ(bytes, size_t(b->GetLineWidth()) * b->GetHeight());
                EXPECT_EQ(std::memcmp(a->GetImageBits(), b->GetImageBits(), bytes), 0) << "frame " << f;
            }
        }
    const std::string script = kPeerSamples + std::string(R"(
import sys, pydicom
from pydicom.encaps import generate_pixel_data_frame
bad = 0
for line in sys.stdin.read().splitlines():
    a, syntax, b = line.split('\t')
    x = pydicom.dcmread(a); y = pydicom.dcmread(b)
    if y.file_meta.TransferSyntaxUID != syntax or y.PhotometricInterpretation != 'YBR_FULL':
        print('label', syntax, a, y.file_meta.TransferSyntaxUID, y.PhotometricInterpretation); bad += 1
        continue
    if syntax == '1.2.840.10008.1.2.4.90':
        for frame in generate_pixel_data_frame(y.PixelData, int(y.get('NumberOfFrames', 1))):
            cod = frame.find(b'\xff\x52')
            if cod < 0 or frame[cod + 8] != 0:
                print('component transform', a); bad += 1
    p, q = x.pixel_array, samples(b, syntax)
    if p.shape != q.shape or not (p == q).all():
        print('samples differ', syntax, a); bad += 1
print('bad', bad)
)");
    ASSERT_NO_FATAL_FAILURE(ExpectPairsAgree(script, pairs));
    ExpectWrittenCopiesPass(dir.File("verify.txt"), pairs, {"dciodvfy_new_errors.py"});
}

// JPEG 2000 frames labelled YBR_FULL, coded by OpenJPEG's own encoder: one stream used the component
// transform anyway (it decodes to RGB, and pydicom takes it as such), the other holds YBR samples as
// its label says. Each is shown as pydicom shows it (the YBR one through its conversion to RGB, within
// a level of rounding), by the whole-file and the frame-by-frame reads alike; and each coded or
// uncompressed copy, decoded by an independent decoder and read by its own label (and stream), shows
// the same colours; the copies of the YBR stream keep its stored samples, labelled YBR_FULL, and the
// others are labelled as what they hold.
TEST(CDicomFileSyntax, JpegTwoThousandYbrLabelsAreReadByWhatTheStreamHolds)
{
    if (PydicomTestFiles().empty() || !HaveProgram("opj_compress")) GTEST_SKIP() << "pydicom's corpus or opj_compress missing";
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeFixtures("j2k_colour_labels.py", dir));
    // What pydicom shows: the decoded samples, turned from YBR to RGB where the stream has no transform.
    const char* shownScript = R"(
import sys, pydicom
from pydicom.pixel_data_handlers.util import convert_color_space
for path in sys.argv[1:]:
    a = pydicom.dcmread(path).pixel_array
    if path.endswith('_plain.dcm'):
        a = convert_color_space(a, 'YBR_FULL', 'RGB')
    open(path + '.rgb', 'wb').write(a.astype('uint8').tobytes())
)";
    const std::vector<std::string> inputs = {dir.File("ybr_full_mct.dcm"), dir.File("ybr_full_plain.dcm")};
    const auto shown = testsupport::Run({kPython, "-c", shownScript, inputs[0], inputs[1]});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    std::string pairs;
    int n = 0;
    for (const std::string& input : inputs)
    {
        SCOPED_TRACE(input);
        std::ifstream in(input + ".rgb", std::ios::binary);
        const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int tolerance = input.ends_with("_plain.dcm") ? 1 : 0;
        CDicomFile whole, lazy;
        ASSERT_TRUE(whole.ReadFile(CStringA(input.c_str()), true));
        ASSERT_TRUE(lazy.ReadFile(CStringA(input.c_str()), false));
        ASSERT_EQ(whole.m_nFrames, 2);
        const size_t frameBytes = want.size() / 2;
        for (CDicomFile* file : {&whole, &lazy})
            for (unsigned f = 0; f < 2; ++f)
            {
                MCImage* image = file->GetImage(f);
                ASSERT_TRUE(image) << "frame " << f;
                ASSERT_EQ(size_t(image->GetLineWidth()) * image->GetHeight(), frameBytes);
                const unsigned char* bits = image->GetImageBits();
                int worst = 0;
                for (size_t k = 0; k < frameBytes; ++k)
                    worst = std::max(worst, std::abs(int(bits[k]) - int((unsigned char)want[f * frameBytes + k])));
                EXPECT_LE(worst, tolerance) << (file == &whole ? "whole file" : "frame by frame") << ", frame " << f;
            }
        for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.70",
                                   "1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.90"})
        {
            SCOPED_TRACE(syntax);
            const std::string copy = dir.File("copy" + std::to_string(n++) + ".dcm");
            ASSERT_NO_FATAL_FAILURE(WriteRebuilt(input, syntax, copy));
            pairs += input + "\t" + syntax + "\t" + copy + "\n";
        }
    }
    const std::string script = kPeerSamples + std::string(R"(
import sys, numpy, pydicom
from pydicom.encaps import generate_pixel_data_frame
from pydicom.pixel_data_handlers.util import convert_color_space
bad = 0
def transformed(ds):
    if not ds.file_meta.TransferSyntaxUID.startswith('1.2.840.10008.1.2.4.9'):
        return False
    frame = next(generate_pixel_data_frame(ds.PixelData, int(ds.get('NumberOfFrames', 1))))
    return frame[frame.find(b'\xff\x52') + 8] != 0
for line in sys.stdin.read().splitlines():
    a, syntax, b = line.split('\t')
    x = pydicom.dcmread(a); y = pydicom.dcmread(b)
    if y.file_meta.TransferSyntaxUID != syntax:
        print('syntax', syntax, a, y.file_meta.TransferSyntaxUID); bad += 1; continue
    p, q = x.pixel_array, samples(b, syntax)
    if y.PhotometricInterpretation == 'YBR_FULL' and not transformed(y):
        q = convert_color_space(q, 'YBR_FULL', 'RGB')
    elif y.PhotometricInterpretation not in ('RGB', 'YBR_FULL', 'YBR_RCT'):
        print('label', syntax, a, y.PhotometricInterpretation); bad += 1; continue
    if a.endswith('_plain.dcm'):
        p = convert_color_space(p, 'YBR_FULL', 'RGB')
    worst = numpy.abs(p.astype(int) - q.astype(int)).max()
    if worst > 1:
        print('colours differ', syntax, a, y.PhotometricInterpretation, worst); bad += 1
    # Decoding and lossless codings keep the stored YBR samples of the stream that holds them.
    if a.endswith('_plain.dcm') and (
            y.PhotometricInterpretation != 'YBR_FULL' or not (x.pixel_array == samples(b, syntax)).all()):
        print('stored samples not kept', syntax, a, y.PhotometricInterpretation); bad += 1
print('bad', bad)
)");
    ASSERT_NO_FATAL_FAILURE(ExpectPairsAgree(script, pairs));
    ExpectWrittenCopiesPass(dir.File("verify.txt"), pairs, {"dciodvfy_new_errors.py"});
}
