// The four transfer-syntax windows on fixture folders, their outputs read back by DCMTK and pydicom.
#include "BatchTestSupport.h"
#include "MacTestSupport.h"
#include "NSBatchConvertDICOM3ToNEMA2.h"
#include "NSBatchConvertNEMA2ToDICOM3.h"
#include "NSBatchConvertToCompressedDICOM.h"
#include "NSBatchConvertToUncompressedDICOM.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "TransferSyntaxConversion.h"
#include "ViewerTestSupport.h"

#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace
{
// dcmconv takes its options first, then input and output. A failed assertion leaves this helper
// alone, so the caller continues and meets the missing output later.
void Dcmconv(const QStringList& options, const std::string& in, const std::string& out)
{
    QProcess p;
    p.start(QStringLiteral("dcmconv"),
            options + QStringList{QString::fromStdString(in), QString::fromStdString(out)});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

std::vector<std::string> FilesEndingWith(const QString& folder, const std::string& suffix)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.toStdString()))
    {
        const std::string name = entry.path().string();
        // The length test comes first because the sizes are unsigned: for a name shorter than the
        // suffix the subtraction would wrap round to a huge position and compare() would throw. A
        // name equal to the suffix is left out as well.
        if (entry.is_regular_file() && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(name);
    }
    return files;
}

// Works where the output name is the whole source name plus the suffix, as "IM.001" gives
// "IM.001_jpg.dcm". It does not fit a source ending in .dcm: src.dcm becomes src_n2.dcm, and
// cutting the suffix would leave "src". The output must end in the suffix, as the names from
// FilesEndingWith do.
std::string SourceOf(const std::string& output, const std::string& suffix)
{
    return output.substr(0, output.size() - suffix.size());
}

// Gives the oracle's reply as text, "equal" for matching pixels, so that a failed expectation
// prints what the oracle said.
std::string SamePixels(const std::string& a, const std::string& b)
{
    return BatchOracle({QStringLiteral("same-pixels"), QString::fromStdString(a), QString::fromStdString(b)});
}

std::string Syntax(const std::string& path)
{
    return BatchOracle({QStringLiteral("syntax"), QString::fromStdString(path)});
}

// The last field decides where output goes: true writes a new file with a suffix beside the
// source, false replaces the source itself.
BatchOptions Options(const QString& folder, bool suffix = true)
{
    return BatchOptions{folder, true, false, suffix};
}
} // namespace

TEST(TransferSyntaxConversion, SampleDiscDecodesToTheSamePixelsAsDcmdjpegAndPydicom)
{
    NSMacTestDriver driver;
    auto disc = MakeSampleDisc();
    NSBatchConvertToUncompressedDICOM window;
    window.setOptions(Options(disc->path()));
    window.onButtonConvert();
    const std::vector<std::string> outputs = FilesEndingWith(disc->path(), "_uc.dcm");
    // Later steps use outputs[0] and expect two different source syntaxes, which takes at least
    // two files.
    ASSERT_GE(outputs.size(), 2u);
    // No fixed clock is set on this window, so the elapsed time at the end of the summary is left
    // out of the comparison.
    EXPECT_TRUE(
        window.lastSummary().startsWith(QStringLiteral("%1 files were converted").arg(outputs.size())));

    // The other two choices in place, on copies of the sources.
    std::vector<QTemporaryDir> copies(2);
    // The window above ran with its preselected choice, item 0. Items 1 and 2 each get their own
    // folder, since an in-place run overwrites its input.
    for (long item : {1L, 2L})
    {
        const QTemporaryDir& dir = copies[size_t(item - 1)];
        // Copies are named by their index, 0.dcm, 1.dcm and so on, so that outputs[i] and both of
        // its counterparts can be paired again below.
        for (size_t i = 0; i < outputs.size(); ++i)
            fs::copy_file(SourceOf(outputs[i], "_uc.dcm"),
                          dir.filePath(QStringLiteral("%1.dcm").arg(i)).toStdString());
        NSBatchConvertToUncompressedDICOM inPlace;
        inPlace.setOptions(Options(dir.path(), false));
        inPlace.setSelectedTransferSyntax(item);
        inPlace.onButtonConvert();
    }

    // JPEG sources are decoded by dcmdjpeg, JPEG 2000 ones by pydicom through Pillow.
    QStringList pairs;
    // Each source adds three pairs in a fixed order: item 0, item 1, item 2. The check by n % 3
    // below depends on this order.
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const QString source = QString::fromStdString(SourceOf(outputs[i], "_uc.dcm"));
        pairs << source << QString::fromStdString(outputs[i]);
        for (const QTemporaryDir& dir : copies)
            pairs << source << dir.filePath(QStringLiteral("%1.dcm").arg(i));
    }
    const QStringList lines =
        QString::fromStdString(BatchOracle(QStringList{QStringLiteral("pairs")} + pairs))
            .split(QLatin1Char('\n'));
    // The oracle answers with one line for each pair, and a pair takes two entries of the list. A
    // missing line would shift every later comparison, so the test stops here.
    ASSERT_EQ(lines.size(), pairs.size() / 2);
    std::set<QString> sourceSyntaxes;
    const char* targets[] = {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2", "1.2.840.10008.1.2"};
    for (qsizetype n = 0; n < lines.size(); ++n)
    {
        const QStringList fields = lines[n].split(QLatin1Char(' '));
        // A line holds the source syntax, the output syntax and the verdict. The verdict may be
        // several words, so all fields from the third on are joined again and a mismatch is shown
        // in full.
        ASSERT_GE(fields.size(), 3) << lines[n].toStdString();
        sourceSyntaxes.insert(fields[0]);
        EXPECT_EQ(fields[1], QLatin1String(targets[n % 3])) << pairs[2 * n + 1].toStdString();
        EXPECT_EQ(fields.mid(2).join(QLatin1Char(' ')), QStringLiteral("equal"))
            << pairs[2 * n + 1].toStdString();
    }
    // Both the JPEG and the JPEG 2000 series were among them.
    EXPECT_TRUE(sourceSyntaxes.count(QStringLiteral("1.2.840.10008.1.2.4.70")));
    EXPECT_TRUE(sourceSyntaxes.count(QStringLiteral("1.2.840.10008.1.2.4.90")));

    // A folder of JPEG files gives the compressed window nothing to do.
    QTemporaryDir jpegOnly;
    fs::copy_file(SourceOf(outputs[0], "_uc.dcm"), jpegOnly.filePath(QStringLiteral("a.dcm")).toStdString());
    // Earlier runs may have left alerts in the driver, and the count below is exact.
    driver.alerts.clear();
    NSBatchConvertToCompressedDICOM compress;
    compress.setOptions(Options(jpegOnly.path()));
    compress.onButtonConvert();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Nothing to do."));
}

TEST(TransferSyntaxConversion, LosslessRoundTripAndLossyTwelveBitLabels)
{
    NSMacTestDriver driver;
    auto disc = MakeGeneratedDisc(2, 1);
    const QString folder = disc->path() + QStringLiteral("/DICOM");

    // An uncompressed folder gives the uncompressed window nothing to do.
    NSBatchConvertToUncompressedDICOM decode;
    decode.setOptions(Options(folder));
    decode.onButtonConvert();
    // The assertion on the count guards the access to alerts[0].
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Nothing to do."));

    NSBatchConvertToCompressedDICOM compress;
    compress.setOptions(Options(folder));
    compress.onButtonConvert();
    std::vector<std::string> lossless = FilesEndingWith(folder, "_jpg.dcm");
    ASSERT_EQ(lossless.size(), 2u);
    for (const std::string& output : lossless)
    {
        EXPECT_EQ(Syntax(output), "1.2.840.10008.1.2.4.70");
        EXPECT_EQ(SamePixels(SourceOf(output, "_jpg.dcm"), output), "equal");
        // Back to uncompressed: the same samples again.
        ASSERT_TRUE(TransferSyntaxConversion::ConvertToUncompressed(output, output + ".uc", 0));
        // The comparison goes back to the first source and not to the JPEG file, so it covers both
        // the encoding and the decoding.
        EXPECT_EQ(SamePixels(SourceOf(output, "_jpg.dcm"), output + ".uc"), "equal");
        // Already lossless JPEG: left alone.
        EXPECT_FALSE(TransferSyntaxConversion::ConvertToCompressed(output, output + ".again", false, 96));
        // The refusal must leave no file behind, not even an empty one.
        EXPECT_FALSE(fs::exists(output + ".again"));
    }

    // Lossy on 12-bit samples: the extended process, declared lossy.
    const std::string source = SourceOf(lossless[0], "_jpg.dcm");
    // The source is uncompressed, so this call does encode, unlike the refused one above. The
    // pixels are not compared afterwards because lossy coding may change them.
    const std::string lossy = source + "_lossy.dcm";
    ASSERT_TRUE(TransferSyntaxConversion::ConvertToCompressed(source, lossy, true, 90));
    const std::string dump = DcmDump(lossy);
    // Baseline JPEG holds 8-bit samples, so 12-bit data needs the extended process,
    // 1.2.840.10008.1.2.4.51. The value 01 in (0028,2110) states that the image has undergone
    // lossy compression.
    EXPECT_NE(dump.find("(0002,0010) UI =JPEGExtended:Process2+4"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0028,2110) CS [01]"), std::string::npos) << dump;
    EXPECT_EQ(Syntax(lossy), "1.2.840.10008.1.2.4.51");
}

TEST(TransferSyntaxConversion, Nema2ToPart10AndBack)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string part10 = BatchFixtureImage(dir.filePath(QStringLiteral("src.dcm")),
                                                 {QStringLiteral("rows=16"), QStringLiteral("cols=8")});
    // DCMTK writes the ACR-NEMA form: the data set alone, implicit VR little endian.
    const std::string nema = dir.filePath(QStringLiteral("IM.001")).toStdString();
    // -F writes the data set without meta header and +ti selects implicit little endian. The
    // folder then gains an explicit big-endian file (+tb) and an implicit Part 10 file, so the
    // scans below have four forms to tell apart.
    Dcmconv({QStringLiteral("-F"), QStringLiteral("+ti")}, part10, nema);
    const std::string bigEndian = dir.filePath(QStringLiteral("big.dcm")).toStdString();
    Dcmconv({QStringLiteral("+tb")}, part10, bigEndian);
    const std::string implicitPart10 = dir.filePath(QStringLiteral("implicit.dcm")).toStdString();
    Dcmconv({QStringLiteral("+ti")}, part10, implicitPart10);

    NSBatchConvertNEMA2ToDICOM3 toPart10;
    toPart10.setOptions(Options(dir.path()));
    // The three Part 10 files beside it are passed over, the implicit one too: the missing meta
    // header is what counts, not the encoding of the data set.
    EXPECT_EQ(toPart10.scanFolder(), std::vector<std::string>{nema});
    toPart10.onButtonConvert();
    // An extension other than .dcm stays in the name, so IM.001 becomes IM.001_p10.dcm.
    const std::string converted = nema + "_p10.dcm";
    ASSERT_TRUE(fs::exists(converted));
    const std::string dump = DcmDump(converted);
    // The data set keeps its implicit encoding; the conversion adds the meta group that names it.
    EXPECT_NE(dump.find("(0002,0010) UI =LittleEndianImplicit"), std::string::npos) << dump;
    // A Part 10 file starts with a 128-byte preamble followed by the four letters DICM.
    EXPECT_EQ(ReadAll(converted).mid(128, 4), QByteArray("DICM"));
    EXPECT_EQ(SamePixels(part10, converted), "equal");

    // Compressed straight from ACR-NEMA, the output is a Part 10 file too.
    const std::string jpeg = nema + "_jpg.dcm";
    ASSERT_TRUE(TransferSyntaxConversion::ConvertToCompressed(nema, jpeg, false, 96));
    EXPECT_EQ(ReadAll(jpeg).mid(128, 4), QByteArray("DICM"));
    EXPECT_EQ(Syntax(jpeg), "1.2.840.10008.1.2.4.70");
    EXPECT_EQ(SamePixels(part10, jpeg), "equal");
    // The outputs are removed so that the folder holds just src.dcm, big.dcm and implicit.dcm when
    // the opposite direction scans it.
    fs::remove(jpeg);

    // Back to ACR-NEMA from the explicit files: the implicit Part 10 file is not offered.
    fs::remove(nema);
    fs::remove(converted);
    NSBatchConvertDICOM3ToNEMA2 toNema;
    // A clock that stands still keeps the summary's whole seconds at zero however busy the machine is.
    toNema.setClock([] { return 0.0; });
    toNema.setOptions(Options(dir.path()));
    std::vector<std::string> offered = toNema.scanFolder();
    // The directory walk promises no order. Sorted, big.dcm comes before src.dcm, as in the
    // expected list.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{bigEndian, part10}));
    toNema.onButtonConvert();
    for (const std::string& source : {part10, bigEndian})
    {
        // For a source ending in .dcm the suffix takes the place of the extension: src.dcm gives
        // src_n2.dcm.
        const std::string output = fs::path(source).replace_extension().string() + "_n2.dcm";
        const std::string nemaDump = DcmDump(output);
        EXPECT_EQ(nemaDump.find("(0002,"), std::string::npos) << nemaDump;
        EXPECT_NE(nemaDump.find("# Used TransferSyntax: Little Endian Implicit"), std::string::npos)
            << nemaDump;
        // Without preamble and prefix, the bytes at this offset belong to the data set itself.
        EXPECT_NE(ReadAll(output).mid(128, 4), QByteArray("DICM"));
        // big.dcm was made from src.dcm, so both outputs can be compared with the same reference.
        // For the big-endian source this also shows that the sample bytes were swapped correctly.
        EXPECT_EQ(SamePixels(part10, output), "equal") << output;
    }
    EXPECT_EQ(toNema.lastSummary(), QStringLiteral("2 files were converted in 0 min and 0 sec"));
}

// Files whose samples are not RGB or whole bytes go to ACR-NEMA and back with the header that
// describes their data: YBR_FULL_422 (kept subsampled, little endian as read and big endian as
// decoded) and a 1-bit big-endian image. pydicom reads each output, without file meta information too,
// with the source's photometric interpretation and values.
TEST(TransferSyntaxConversion, YbrFull422AndOneBitFilesGoToAcrNemaAndBackWithTheirValues)
{
    const QString corpus = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files");
    if (!QFile::exists(corpus)) GTEST_SKIP() << "pydicom's corpus missing";
    NSMacTestDriver driver;
    QTemporaryDir dir;
    Python3Output(
        {QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/colour_as_stored.py"), corpus, dir.path()});
    // The script's RLE file is taken out so that exactly three sources remain, which both
    // summaries below count on.
    fs::remove(dir.filePath(QStringLiteral("ybr_full_rle.dcm")).toStdString());
    const std::string little = dir.filePath(QStringLiteral("ybr422.dcm")).toStdString();
    fs::copy_file((corpus + QStringLiteral("/SC_ybr_full_422_uncompressed.dcm")).toStdString(), little);
    const std::string big = dir.filePath(QStringLiteral("ybr_full_422_ebe.dcm")).toStdString();
    const std::string bits = dir.filePath(QStringLiteral("liver.dcm")).toStdString();
    fs::copy_file((corpus + QStringLiteral("/liver_expb_1frame.dcm")).toStdString(), bits);

    NSBatchConvertDICOM3ToNEMA2 toNema;
    toNema.setClock([] { return 0.0; });
    toNema.setOptions(Options(dir.path()));
    toNema.onButtonConvert();
    EXPECT_EQ(toNema.lastSummary(), QStringLiteral("3 files were converted in 0 min and 0 sec"));
    NSBatchConvertNEMA2ToDICOM3 toPart10;
    toPart10.setClock([] { return 0.0; });
    // This is the same folder, now holding sources and _n2 outputs. The sources have a meta header
    // and are passed over, so the count is again 3, and ybr422_n2.dcm becomes ybr422_n2_p10.dcm.
    toPart10.setOptions(Options(dir.path()));
    toPart10.onButtonConvert();
    EXPECT_EQ(toPart10.lastSummary(), QStringLiteral("3 files were converted in 0 min and 0 sec"));

    // force=True lets pydicom read a file without preamble. Such a file names no transfer syntax,
    // so the script sets implicit little endian, the form the ACR-NEMA outputs have; without it
    // pixel_array could not decode them. Shapes are compared before values, so arrays of different
    // shape count as a mismatch.
    QStringList args{QStringLiteral("-c"), QStringLiteral(R"(
import sys, pydicom
from pydicom.uid import ImplicitVRLittleEndian
def read(path):
    ds = pydicom.dcmread(path, force=True)
    if 'TransferSyntaxUID' not in getattr(ds, 'file_meta', {}):
        ds.file_meta = pydicom.dataset.FileMetaDataset()
        ds.file_meta.TransferSyntaxUID = ImplicitVRLittleEndian
    return ds
for source in sys.argv[1:]:
    a = read(source)
    for out in (source[:-4] + '_n2.dcm', source[:-4] + '_n2_p10.dcm'):
        b = read(out)
        same = a.pixel_array.shape == b.pixel_array.shape and (a.pixel_array == b.pixel_array).all()
        print(out.split('/')[-1], b.PhotometricInterpretation == a.PhotometricInterpretation, same)
)")};
    for (const std::string& source : {little, big, bits})
        args << QString::fromStdString(source);
    // Two lines for each source, in the order of the arguments: first the ACR-NEMA file, then the
    // Part 10 file made from it. The first True stands for the photometric interpretation, the
    // second for the pixels.
    EXPECT_EQ(Python3Output(args),
              "ybr422_n2.dcm True True\nybr422_n2_p10.dcm True True\n"
              "ybr_full_422_ebe_n2.dcm True True\nybr_full_422_ebe_n2_p10.dcm True True\n"
              "liver_n2.dcm True True\nliver_n2_p10.dcm True True");
}

TEST(TransferSyntaxConversion, UnreadableFilesSkippedAndFailedWriteInPlaceKeepsTheSource)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string a = BatchFixtureImage(dir.filePath(QStringLiteral("a.dcm")));
    const std::string b = dir.filePath(QStringLiteral("b.dcm")).toStdString();
    // a.dcm and b.dcm have identical content, so the write failure injected for b.dcm is the one
    // difference between their results.
    fs::copy_file(a, b);
    const QString cut = dir.filePath(QStringLiteral("cut.dcm"));
    const QByteArray cutBefore = WriteTruncatedCopy(a, cut);
    const QByteArray before = ReadAll(b);

    // The hook is static and outlives the window, and its lambda refers to the local b. It is
    // therefore reset right after the run, before other tests can meet it.
    BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == b; });
    NSBatchConvertToCompressedDICOM window;
    window.setClock([] { return 0.0; });
    window.setOptions(Options(dir.path(), false));
    window.onButtonConvert();
    BatchFrame::setWriteFailureForTests({});
    EXPECT_EQ(ReadAll(b), before);
    EXPECT_EQ(ReadAll(cut.toStdString()), cutBefore);
    // The failure on b.dcm and the unreadable cut.dcm do not end the run: a.dcm is converted, and
    // it alone is counted and listed.
    EXPECT_EQ(Syntax(a), "1.2.840.10008.1.2.4.70");
    EXPECT_EQ(window.lastSummary(), QStringLiteral("1 files were converted in 0 min and 0 sec"));
    EXPECT_EQ(window.processedFiles(), QString::fromStdString(a));
    // Three entries are the three starting files, so neither the failed write nor the skipped file
    // left a temporary file behind.
    EXPECT_EQ(EntriesIn(dir.path()), 3u);
}

TEST(TransferSyntaxConversion, WindowsControlsAndQuality)
{
    NSMacTestDriver driver;
    NSBatchConvertToCompressedDICOM compress;
    ASSERT_TRUE(compress.window());
    EXPECT_FALSE(compress.outlet<QPushButton>("buttonConvert")->isEnabled());
    EXPECT_TRUE(compress.outlet<QRadioButton>("radioJPEGLossless")->isChecked());
    EXPECT_FALSE(compress.isLossy());
    // Quality has no meaning for lossless coding, so its controls stay disabled until the lossy
    // button is chosen.
    for (const char* name : {"sliderQuality", "stepperQuality", "textFieldQuality", "textFieldSmallerFile"})
        EXPECT_FALSE(compress.outlet<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(compress.outlet<NSSlider>("sliderQuality")->intValue(), 96);
    EXPECT_EQ(compress.outlet<NSStepper>("stepperQuality")->intValue(), 96);
    EXPECT_EQ(compress.outlet<NSTextField>("textFieldQuality")->stringValue(), QStringLiteral("96"));

    NSMacTestDriver::click(compress.outlet<QRadioButton>("radioJPEGLossy"));
    EXPECT_TRUE(compress.isLossy());
    EXPECT_FALSE(compress.outlet<QRadioButton>("radioJPEGLossless")->isChecked());
    EXPECT_TRUE(compress.outlet<QWidget>("sliderQuality")->isEnabled());
    // Slider, stepper and text field show one value. The change is made once from the stepper and
    // once from the slider to check that it travels both ways.
    compress.outlet<NSStepper>("stepperQuality")->setValue(80);
    EXPECT_EQ(compress.outlet<NSSlider>("sliderQuality")->intValue(), 80);
    EXPECT_EQ(compress.outlet<NSTextField>("textFieldQuality")->stringValue(), QStringLiteral("80"));
    compress.outlet<NSSlider>("sliderQuality")->setValue(70);
    EXPECT_EQ(compress.outlet<NSStepper>("stepperQuality")->intValue(), 70);
    // The slider's fractional value is rounded to the nearest whole number: 95.5 gives 96 and 95.4
    // gives 95.
    EXPECT_EQ(NSBatchConvertToCompressedDICOM::qualityOfSliderValue(95.5), 96);
    EXPECT_EQ(NSBatchConvertToCompressedDICOM::qualityOfSliderValue(95.4), 95);

    NSBatchConvertToUncompressedDICOM decode;
    ASSERT_TRUE(decode.window());
    EXPECT_EQ(decode.selectedTransferSyntax(), 0);
    EXPECT_EQ(decode.outlet<NSComboBox>("comboTransferSyntax")->numberOfItems(), 3);
    // An index of -1, as a combo box reports with nothing selected, falls back to explicit little
    // endian, the same syntax as item 0.
    EXPECT_EQ(std::string(TransferSyntaxConversion::UncompressedSyntax(-1)), "1.2.840.10008.1.2.1");

    // Choosing a folder enables the action; closing the window ends its modal run with 1.
    QTemporaryDir dir;
    driver.panelAnswers.push_back(QStringList{dir.path()});
    NSMacTestDriver::click(decode.outlet<QPushButton>("buttonBrowse"));
    EXPECT_TRUE(decode.outlet<QPushButton>("buttonConvert")->isEnabled());
    EXPECT_EQ(decode.options().folder, dir.path());
    // runModalForWindow does not return until the window's run ends, so the click on the close
    // button has to be arranged before it starts.
    driver.answerModal(
        [](QWidget* window)
        { NSMacTestDriver::click(window->findChild<QPushButton*>(QStringLiteral("buttonClose"))); });
    EXPECT_EQ(NSApp->runModalForWindow(decode.window()), 1);
}
