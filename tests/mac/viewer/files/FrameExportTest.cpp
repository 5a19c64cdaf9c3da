// Frames written as picture files and 16-bit TIFFs: names and sizes checked with ImageMagick, TIFF
// directories with libtiff's tools, stored values with numpy; the closing messages of the commands.
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FilesTestSupport.h"
#include "FrameExport.h"
#include "MCImage.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSPopUpView.h"
#include "NSSelectAnnotations.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace
{
// The bridge is installed before the series is built, because the exports need frames as pictures.
// release() ends the unique_ptr's ownership and hands the series to the DICOMSeries. Callers pass
// Open(...).get() straight to an export: the temporary lives until that full expression ends, so
// the pointer is valid for the call but must not be kept.
std::unique_ptr<DICOMSeries> Open(const QStringList& paths)
{
    DicomImage::installImageBridge();
    return std::make_unique<DICOMSeries>(ReadSeries(paths).release());
}

// Lists plain files sorted by name, which lets the tests compare whole folders without depending
// on the order on disk.
QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Runs a program directly, without a shell, so arguments such as "%m %wx%h\n" arrive unchanged. A
// failing exit code is recorded with the error output, but the text is still returned and the test
// goes on.
std::string Tool(const QStringList& command)
{
    QProcess p;
    p.start(command[0], command.mid(1));
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// A signed CT frame of stored values -1024 to 3071 (a ramp), its smallest value -1024, and, when asked,
// a padding value of -2000 in its first row.
QString WriteCT(const QString& path, bool padded)
{
    // 64 x 64 gives 4096 samples, exactly one pass of the ramp, so -1024 and 3071 both occur. The
    // padding of -2000 lies below the smallest image value: a shift taken from the lowest stored
    // sample would be 2000 instead of 1024 and would move the whole frame.
    RunPython(SignedCTScript(64, 1, 0) +
              "a = (numpy.arange(64 * 64) % 4096 - 1024).astype(numpy.int16).reshape(64, 64)\n"
              "a[0, 0] = -1024; a[63, 63] = 3071\n" +
                  std::string(padded ? "a[0, 1:9] = -2000\nd.PixelPaddingValue = -2000\n" : "") +
                  "d.SmallestImagePixelValue = -1024\n"
                  "d.PixelData = a.tobytes()\n"
                  "d.is_little_endian, d.is_implicit_VR = True, False\n"
                  "d.save_as(sys.argv[1], write_like_original=False)\n",
              path);
    return path;
}

// Reads the samples of an 11-entry TIFF written by the export and compares them with the CT frame
// raised by 1024 (padded pixels, when the file has them, at 0): "ok", or what differs.
const char* kCompare = R"(
import sys, numpy, pydicom
tif, dcm = sys.argv[1].split('|')
raw = open(tif, 'rb').read()
got = numpy.frombuffer(raw[150:], dtype='<u2').reshape(64, 64).astype(int)
src = pydicom.dcmread(dcm)
want = src.pixel_array.astype(int)
if 'PixelPaddingValue' in src:
    want[want == int(src.PixelPaddingValue)] = -1024
want = want + 1024
print('ok' if (got == want).all() and got.min() == 0 and got.max() == 4095 else
      'differs: min %d max %d, %d samples' % (got.min(), got.max(), int((got != want).sum())))
)";

// Queues the answer for the next annotation panel, so it must be called before the code that shows
// the panel.
void AnswerAnnotationPanel(NSMacTestDriver& driver, bool ok)
{
    driver.answerModal(
        [ok](QWidget* window)
        {
            // Closing the window when the button is not found ends the modal loop, so the test
            // fails on its result instead of hanging.
            if (auto* button = window->findChild<QPushButton*>(ok ? "buttonOK" : "buttonCancel")) button->click();
            else window->close();
        });
}
} // namespace

// Exports a series of single-frame files and one multi-frame file, whose names must tell both the
// frame's place in the series and the file it came from.
TEST(FrameExportTest, PicturesAreNamedByFrameAndFileAtTheFrameSize)
{
    MacHomeScope home;
    QTemporaryDir src, out, cine;
    const QStringList abc = {src.filePath("A.dcm"), src.filePath("B.dcm"), src.filePath("C.dcm")};
    for (const QString& path : abc) WriteImage(path, {"rows=6", "cols=10"});
    WriteImage(src.filePath("M.dcm"), {"rows=5", "cols=7", "frames=40"});
    NSMacTestDriver driver;

    FrameExport::Report report;
    FrameExport::exportSeriesFrames(Open(abc).get(), out.path(), FrameExport::Format::JPEG, report);
    EXPECT_EQ(report.written, 3u);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(Names(out.path()), QStringList({"0001-A.jpg", "0002-B.jpg", "0003-C.jpg"}));
    EXPECT_EQ(Tool({"identify", "-format", "%m %wx%h\n", out.filePath("0001-A.jpg"), out.filePath("0003-C.jpg")}),
              "JPEG 10x6\nJPEG 10x6\n");

    // One report is passed to three exports and adds up: 40 frames in 3 formats give 120.
    FrameExport::Report many;
    for (const auto format : {FrameExport::Format::PNG, FrameExport::Format::BMP, FrameExport::Format::TIFF})
        FrameExport::exportSeriesFrames(Open({src.filePath("M.dcm")}).get(), cine.path(), format, many);
    EXPECT_EQ(many.written, 120u);
    const QStringList names = Names(cine.path());
    ASSERT_EQ(names.size(), 120);
    // The list is sorted and filter() keeps its order. Names padded with zeros sort in frame
    // order, so the first and last are frames 1 and 40.
    EXPECT_EQ(names.filter(".png").first(), "0001-M.png");
    EXPECT_EQ(names.filter(".png").last(), "0040-M.png");
    EXPECT_EQ(Tool({"identify", "-format", "%m %wx%h\n", cine.filePath("0040-M.bmp"), cine.filePath("0040-M.png"),
                   cine.filePath("0040-M.tif")}),
              "BMP3 7x5\nPNG 7x5\nTIFF 7x5\n");
    // More than 9999 frames print all their digits.
    EXPECT_EQ(FrameExport::framePath("Out", 12344, CStringA("/x/IM0003.dcm"), "png"), "Out/12345-IM0003.png");
    // The frame index counts from 0 and the name from 1, so 11 gives 0012.
    EXPECT_EQ(FrameExport::framePath("Out", 11, CStringA("/x/IM0003.dcm"), "png"), "Out/0012-IM0003.png");
}

// Writes the same image with different window and rescale values and checks the directory with
// libtiff's tools as well as byte by byte.
TEST(FrameExportTest, TiffDirectoriesCarryTheWindowAndRescaleWhole)
{
    MacHomeScope home;
    QTemporaryDir dir;
    std::vector<uint16_t> samples(6 * 4);
    // 24 samples from 0 to 23000 in steps of 1000 take 48 bytes. Each is distinct, so a shifted or
    // swapped sample shows in the memcmp below.
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = uint16_t(k * 1000);
    MCImage image(reinterpret_cast<unsigned char*>(samples.data()), 6, 4, 16, false, 0, 23000, 0, 0);
    struct Case
    {
        int centre, width, slope, intercept;
        int entries, offset;
    };
    // 65535 marks a value as not given. The window pair and the rescale pair add two entries each,
    // and a pair is left out when either of its values is 65535: 11 + 2 + 2 = 15, 13 with one
    // pair, 11 with none. An entry takes 12 bytes, so the pixel offset is 18 + 12 x entries: 198,
    // 174 and 150.
    const Case cases[] = {{40, 400, 1, -1024, 15, 198},
                          {65535, 65535, 65535, 65535, 11, 150},
                          {40, 400, 65535, -1024, 13, 174},
                          {65535, 400, 2, -1024, 13, 174}};
    // umask can be read only by setting it, so the second call puts the old mask back at once.
    const mode_t mask = umask(022);
    umask(mask);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entries);
        // Two cases have 13 entries, so the centre is added to keep their files apart.
        const QString path = dir.filePath(QString::number(c.entries) + "-" + QString::number(c.centre) + ".tif");
        ASSERT_TRUE(WriteTiff16Image(CStringA(path.toUtf8().constData()), &image, c.centre, c.width, c.slope,
                                     c.intercept));
        const std::string dump = Tool({"tiffdump", path});
        EXPECT_NE(dump.find("Directory 0: offset 8 (0x8) next 0 (0)"), std::string::npos) << dump;
        // Compares two booleans, so the entry must be there when both rescale values are given and
        // absent otherwise. The text stops at "1<" because the slope differs between the cases.
        EXPECT_EQ(dump.find("65000 (0xfde8) SHORT (3) 1<") != std::string::npos, c.slope != 65535 && c.intercept != 65535)
            << dump;
        EXPECT_EQ(dump.find("65003 (0xfdeb) SHORT (3) 1<400>") != std::string::npos, c.centre != 65535 && c.width != 65535)
            << dump;
        const std::string info = Tool({"tiffinfo", "-s", path});
        EXPECT_NE(info.find("Image Width: 6 Image Length: 4"), std::string::npos) << info;
        EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
        // The numbers are padded to 8 places as tiffinfo prints them. A single strip holds the 48
        // bytes of samples.
        EXPECT_NE(info.find(QString::asprintf("0: [%8d, %8d]", c.offset, 48).toStdString()), std::string::npos) << info;
        const QByteArray bytes = Bytes(path);
        // The samples end the file. The size is asserted before the bytes are indexed, as a
        // shorter file would be read past its end.
        ASSERT_EQ(bytes.size(), c.offset + 48);
        EXPECT_EQ(uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8, c.entries);
        EXPECT_EQ(memcmp(bytes.constData() + c.offset, samples.data(), 48), 0);
        // The private entries keep the whole 32-bit value: -1024 reads back as itself.
        if (c.entries == 15)
        {
            int32_t intercept = 0;
            // The directory starts after the 8-byte header and its 2-byte count. Twelve entries of
            // 12 bytes precede this one, whose value lies 8 bytes in: 10 + 144 + 8 = 162. memcpy
            // is used because that position is not a multiple of 4.
            memcpy(&intercept, bytes.constData() + 10 + 12 * 12 + 8, 4);
            EXPECT_EQ(intercept, -1024);
        }
        struct stat st{};
        ASSERT_EQ(stat(path.toUtf8().constData(), &st), 0);
        // A new file gets the usual rights under the user's mask, for example 0644 with 022, not
        // the narrower ones of a private temporary file.
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    }
    // An 8-bit image is refused before a file is created, so the caller finds neither a picture
    // nor an empty file.
    unsigned char grey[4] = {1, 2, 3, 4};
    MCImage eight(grey, 2, 2, 8, false, 0, 255, 0, 0);
    EXPECT_FALSE(WriteTiff16Image(CStringA(dir.filePath("eight.tif").toUtf8().constData()), &eight, 40, 400, 1, 0));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("eight.tif")));
}

TEST(FrameExportTest, SixteenBitTiffsOfCtFramesHoldNoWrappedValues)
{
    MacHomeScope home;
    QTemporaryDir src, out;
    NSMacTestDriver driver;
    for (const bool padded : {false, true})
    {
        SCOPED_TRACE(padded);
        const QString ct = WriteCT(src.filePath(padded ? "PAD.dcm" : "CT.dcm"), padded);
        FrameExport::Report report;
        FrameExport::exportSeriesFrames(Open({ct}).get(), out.path(), FrameExport::Format::TIFF16, report);
        EXPECT_EQ(report.written, 1u);
        const QString tif = out.filePath(padded ? "0001-PAD.tif" : "0001-CT.tif");
        // The script reads the samples from byte 150, which holds for a directory of 11 entries.
        // An export that added window or rescale entries would move them and fail here.
        EXPECT_EQ(RunPython(kCompare, tif + "|" + ct), "ok");
        EXPECT_NE(Tool({"tiffinfo", tif}).find("Bits/Sample: 16"), std::string::npos);
    }
    // The shifted copy names the shift the callers store in the intercept.
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(src.filePath("CT.dcm").toUtf8().constData()), true));
    int shift = 0;
    ASSERT_TRUE(file.GetImage(0u));
    // The shift is the smallest image value with its sign turned: -1024 becomes 0 and 3071 becomes
    // 4095, so the copy can be unsigned without wrapping.
    auto copy = FrameExport::Tiff16Copy(file, *file.GetImage(0u), shift);
    ASSERT_TRUE(copy);
    EXPECT_EQ(shift, 1024);
    EXPECT_FALSE(copy->IsSigned());

    // 8-bit frames give no 16-bit TIFF: nothing is written, and the closing message says so.
    QTemporaryDir none;
    WriteImage(src.filePath("E.dcm"), {"rows=4", "cols=4", "bits=8"});
    FrameExport::Report eight;
    FrameExport::exportSeriesFrames(Open({src.filePath("E.dcm")}).get(), none.path(), FrameExport::Format::TIFF16,
                                    eight);
    EXPECT_EQ(eight.written, 0u);
    EXPECT_TRUE(Names(none.path()).isEmpty());
    // The pop-up text is a global that keeps its last value, so it is cleared to make an empty
    // string mean that no success was told.
    thePopUpMessage.clear();
    FrameExport::showCompletion(eight);
    NSApp->sendPendingEvents();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].style, NSAlertStyleWarning);
    EXPECT_TRUE(thePopUpMessage.isEmpty());
}

// Checks the report of an export that fails throughout, and that the closing message follows the
// report.
TEST(FrameExportTest, FailedWritesAreReportedNotFollowedBySuccess)
{
    MacHomeScope home;
    QTemporaryDir src, out;
    WriteImage(src.filePath("A.dcm"), {"rows=6", "cols=10", "frames=3"});
    // A file where the folder should be: nothing can be written into it.
    Overwrite(out.filePath("file"), "x");
    NSMacTestDriver driver;
    FrameExport::Report report;
    FrameExport::exportSeriesFrames(Open({src.filePath("A.dcm")}).get(), out.filePath("file"),
                                    FrameExport::Format::PNG, report);
    EXPECT_EQ(report.written, 0u);
    // Each of the 3 frames is listed, so the export goes on after a failure instead of stopping at
    // the first.
    EXPECT_EQ(report.failed.size(), 3);
    thePopUpMessage.clear();
    FrameExport::showCompletion(report);
    NSApp->sendPendingEvents();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_TRUE(driver.alerts[0].messageText.contains("3 of the exported files could not be written"))
        << driver.alerts[0].messageText.toStdString();
    EXPECT_TRUE(thePopUpMessage.isEmpty());

    // A report filled in by hand, with no failures, takes the other branch: a pop-up and no
    // further alert, so the count stays at 1.
    FrameExport::Report fine;
    fine.written = 2;
    FrameExport::showCompletion(fine);
    NSApp->sendPendingEvents();
    EXPECT_EQ(thePopUpMessage, "The series was exported successfully");
    EXPECT_EQ(driver.alerts.size(), 1u);
}

// Covers the two questions asked before an export, each with a cancelled and an accepted answer.
TEST(FrameExportTest, TheSharedStepsAskForTheBurnInAndTheFolder)
{
    MacHomeScope home;
    QTemporaryDir src;
    NSMacTestDriver driver;
    // Measurements start switched on, so the false read after OK comes from the box unchecked in
    // the panel and not from an earlier state.
    g_arSelectAnnotations[2] = true;
    AnswerAnnotationPanel(driver, false);
    EXPECT_FALSE(FrameExport::chooseBurnIn());
    driver.answerModal(
        [](QWidget* window)
        {
            window->findChild<QCheckBox*>("checkMeasurements")->setChecked(false);
            window->findChild<QPushButton*>("buttonOK")->click();
        });
    EXPECT_TRUE(FrameExport::chooseBurnIn());
    EXPECT_FALSE(NSSelectAnnotations::getDrawMeasurements());
    // The switch is global and outlives this test, so it is turned on again for those that follow.
    g_arSelectAnnotations[2] = true;

    QUrl last = QUrl::fromLocalFile(QDir::tempPath());
    // A cancelled panel gives an empty path and must leave `last` alone, so the folder remembered
    // from before is not lost.
    driver.panelAnswers.push_back(std::nullopt);
    EXPECT_TRUE(FrameExport::chooseFolder(last).isEmpty());
    EXPECT_EQ(last, QUrl::fromLocalFile(QDir::tempPath()));
    // The folder is answered with a trailing slash, which the returned path must not have. `last`
    // is compared through absolutePath(), so a slash kept in the URL makes no difference there.
    driver.panelAnswers.push_back(QStringList{src.path() + "/"});
    EXPECT_EQ(FrameExport::chooseFolder(last), src.path());
    EXPECT_EQ(QDir(last.toLocalFile()).absolutePath(), QDir(src.path()).absolutePath());
    ASSERT_EQ(driver.panels.size(), 2u);
    EXPECT_EQ(driver.panels[1].title, "Select Folder");
    EXPECT_EQ(driver.panels[1].prompt, "Select Folder");
    EXPECT_TRUE(driver.panels[1].canChooseDirectories && !driver.panels[1].canChooseFiles &&
                !driver.panels[1].allowsMultipleSelection);
}
