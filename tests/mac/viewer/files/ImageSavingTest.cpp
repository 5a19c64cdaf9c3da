// The Image menu's Save As DICOM and Save As Zip File: proposed names, the one-frame file checked with
// dcmdump and pydicom, the archive read by Python's zipfile, and failures that are told.
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FilesTestSupport.h"
#include "ImageSaving.h"
#include "NSSelectAnnotations.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{
// Drives the ImageSaving commands with scripted user answers and judges the results with outside
// programs instead of the code under test. A test builds a small DICOM file, reads it as a series,
// queues panel answers in NSMacTestDriver and then calls the command, so the answers have to be
// queued first. The driver's panel and alert lists grow through a test, so the indexes and counts
// checked depend on the order of the calls. Dcmdump fetches three elements as text and Value picks
// one of them out.
QString Dcmdump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0028,0008"), QStringLiteral("+P"),
                                        QStringLiteral("0020,0013"), QStringLiteral("+P"), QStringLiteral("0008,0018"),
                                        path});
    // The result of the wait is not looked at: if dcmdump is not installed the output is empty,
    // Value then returns an empty string, and the comparisons in the test fail.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value dcmdump prints for one element ("[...]" or the plain number).
QString Value(const QString& dump, const char* tag)
{
    for (const QString& line : dump.split(u'\n'))
        if (line.startsWith(QLatin1Char('(') + QLatin1String(tag)))
        {
            // The tag "(0028,0008)" fills columns 0 to 10 and a space follows at 11, so a search
            // from column 12 finds the space after the two-letter VR. From "(0028,0008) IS [1]  #
            // ..." this leaves "[1]  # ...".
            const QString rest = line.mid(line.indexOf(u' ', 12)).trimmed();
            const qsizetype open = rest.indexOf(u'['), close = rest.indexOf(u']');
            // Text between brackets is returned without them; a value printed bare ends at the
            // first space, which cuts off dcmdump's trailing "#" remark.
            return open >= 0 && close > open ? rest.mid(open + 1, close - open - 1) : rest.section(u' ', 0, 0);
        }
    // An element missing from the dump gives an empty string, which is why the UID is checked for
    // being non-empty before it is compared.
    return {};
}
} // namespace

TEST(ImageSavingTest, SaveAsDICOMWritesTheActiveFrameAsAOneFrameFile)
{
    MacHomeScope home;
    QTemporaryDir src, out;
    const QString ct = src.filePath("CT0001.dcm");
    WriteImage(ct, {"frames=10", "rows=4", "cols=6", "sop=1.2.3.99"});
    const QByteArray original = Bytes(ct);
    auto series = ReadSeries({ct});
    // The index counts from 0 while names and instance numbers count from 1: index 4 is the fifth
    // frame, giving "_frame_5", Instance Number 5 and a[4] in the pixel check.
    series->SetActiveFrame(4);
    EXPECT_EQ(ImageSaving::proposedDICOMName(series.get()), "CT0001_frame_5.dcm");

    NSMacTestDriver driver;
    driver.panelAnswers.push_back(QStringList{out.filePath("CT0001_frame_5.dcm")});
    ImageSaving::saveAsDICOM(series.get());
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, "CT0001_frame_5.dcm");
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"dcm"});
    EXPECT_TRUE(driver.alerts.empty());

    const QString dump = Dcmdump(out.filePath("CT0001_frame_5.dcm"));
    EXPECT_EQ(Value(dump, "0028,0008"), "1") << dump.toStdString();
    EXPECT_EQ(Value(dump, "0020,0013"), "5");
    const QString uid = Value(dump, "0008,0018");
    EXPECT_FALSE(uid.isEmpty());
    // The new file is a different SOP instance, so it may not reuse the source's UID; the Python
    // check below also wants the same new UID in the file meta header.
    EXPECT_NE(uid, "1.2.3.99");
    // The pixels are those of the fifth frame; the source file is as it was.
    EXPECT_EQ(RunPython("import sys, pydicom, numpy\n"
                        "a = pydicom.dcmread(sys.argv[1].split('|')[0]).pixel_array\n"
                        "b = pydicom.dcmread(sys.argv[1].split('|')[1]).pixel_array\n"
                        "print(int(numpy.array_equal(a[4], b)), str(pydicom.dcmread(sys.argv[1].split('|')[1]).file_meta.MediaStorageSOPInstanceUID))\n",
                        ct + "|" + out.filePath("CT0001_frame_5.dcm")),
              "1 " + uid.toStdString());
    EXPECT_EQ(Bytes(ct), original);

    // A write that cannot happen (a file where the folder should be) is told.
    driver.panelAnswers.push_back(QStringList{ct + "/inside.dcm"});
    ImageSaving::saveAsDICOM(series.get());
    // The first save raised no alert, so this count of one belongs to the failed write alone.
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be saved.");

    // Cancel writes nothing.
    ImageSaving::saveAsDICOM(series.get());
    // The one file is the frame saved at the start; with no answer queued, the last call counts as
    // cancelled.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

TEST(ImageSavingTest, ProposedNamesKeepNumericExtensions)
{
    MacHomeScope home;
    QTemporaryDir src;
    // The ".5" that ends a UID-like name is part of the name, so ".dcm" is added after it, whereas
    // a real ".dcm" is not doubled. One frame gives the "copy of" form; several give the frame
    // form, here frame 1 because no active frame is set.
    const struct
    {
        const char* file;
        const char* frames;
        const char* name;
    } cases[] = {
        {"1.2.840.113619.2.5", "frames=1", "copy of 1.2.840.113619.2.5.dcm"},
        {"IM0007.dcm", "frames=1", "copy of IM0007.dcm"},
        {"CINE", "frames=3", "CINE_frame_1.dcm"},
    };
    for (const auto& c : cases)
    {
        WriteImage(src.filePath(c.file), {c.frames});
        auto series = ReadSeries({src.filePath(c.file)});
        EXPECT_EQ(ImageSaving::proposedDICOMName(series.get()), c.name) << c.file;
    }
}

TEST(ImageSavingTest, SaveAsZipFileHoldsTheOneFrameFile)
{
    MacHomeScope home;
    // The data folder the program makes at start.
    QDir().mkpath(home.path() + QStringLiteral("/Documents/Kelmo Data"));
    QTemporaryDir src, out;
    const QString ct = src.filePath("CT0001.dcm");
    WriteImage(ct, {"frames=3", "rows=4", "cols=4"});
    auto series = ReadSeries({ct});
    series->SetActiveFrame(2);

    NSMacTestDriver driver;
    QStringList staging;
    // Receives the staging folder from the command. The test only records it, so the folders can
    // still be looked at after both commands have returned.
    const auto later = [&](const NSString& folder) { staging << folder; };
    driver.panelAnswers.push_back(QStringList{out.filePath("one.zip")});
    driver.panelAnswers.push_back(QStringList{out.filePath("two.zip")});
    ImageSaving::saveAsZipFile(series.get(), later);
    // The same series is saved twice so that the two staging folders can be compared.
    ImageSaving::saveAsZipFile(series.get(), later);
    ASSERT_EQ(driver.panels.size(), 2u);
    // The proposed name has neither extension nor frame suffix, although the third of three frames
    // is active.
    EXPECT_EQ(driver.panels[0].nameField, "CT0001");
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"zip"});
    // Unlike the DICOM command, this one raises an alert on success too, so two saves make two
    // alerts and the failure below becomes the third.
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, "The zip file was created successfully");
    // Each command stages in a folder of its own, kept until the program ends.
    ASSERT_EQ(staging.size(), 2);
    EXPECT_NE(staging[0], staging[1]);
    EXPECT_TRUE(QDir(staging[0]).exists() && QDir(staging[1]).exists());

    EXPECT_EQ(RunPython("import sys, io, zipfile, pydicom\n"
                        "z = zipfile.ZipFile(sys.argv[1])\n"
                        "d = pydicom.dcmread(io.BytesIO(z.read('CT0001.dcm')))\n"
                        "print(z.namelist(), int(d.get('NumberOfFrames', 1)), d.InstanceNumber)\n",
                        out.filePath("one.zip")),
              "['CT0001.dcm'] 1 3");

    // New files cannot be created under /proc/self, so this write fails even for a user with full
    // rights.
    driver.panelAnswers.push_back(QStringList{QStringLiteral("/proc/self/three.zip")});
    ImageSaving::saveAsZipFile(series.get(), later);
    ASSERT_EQ(driver.alerts.size(), 3u);
    EXPECT_EQ(driver.alerts[2].messageText, "The zip file could not be created");
}

// A signed CT frame (stored -1024 to 3071, slope 2, intercept 10) is saved raised by 1024, and the
// intercept becomes 10 + 2 * -1024, so the values read back through the TIFF's rescale are the frame's.
TEST(ImageSavingTest, SaveAsTIFF16StoresTheShiftedIntercept)
{
    MacHomeScope home;
    QTemporaryDir src, out;
    const QString ct = src.filePath("CT.dcm");
    // The ramp has 1024 pixels in steps of 4 and runs from -1024 to 3068. The last pixel is
    // therefore set to 3071 by hand, so that both ends of the stored range occur.
    RunPython(SignedCTScript(32, 2, 10) +
              "a = (numpy.arange(32 * 32) * 4 % 4096 - 1024).astype(numpy.int16).reshape(32, 32)\n"
              "a[31, 31] = 3071\n"
              "d.PixelData = a.tobytes()\n"
              "d.is_little_endian, d.is_implicit_VR = True, False\n"
              "d.save_as(sys.argv[1], write_like_original=False)\n",
              ct);
    auto series = ReadSeries({ct});
    NSMacTestDriver driver;
    const QString tif = out.filePath("CT.tif");
    driver.panelAnswers.push_back(QStringList{tif});
    // Traced at both ends: stored -1024 becomes sample 0, and 0 * 2 - 2038 = -2038, equal to -1024
    // * 2 + 10. Stored 3071 becomes 4095, and 4095 * 2 - 2038 = 6152, equal to 3071 * 2 + 10.
    ImageSaving::saveAsTIFF16(series.get());
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, "CT");
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"tif"});
    EXPECT_TRUE(driver.alerts.empty());

    QProcess dump;
    dump.start(QStringLiteral("tiffdump"), {tif});
    dump.waitForFinished(30000);
    const QString text = QString::fromUtf8(dump.readAllStandardOutput());
    EXPECT_TRUE(text.contains("65000 (0xfde8) SHORT (3) 1<2>")) << text.toStdString();
    // Only the start of the line is matched, because the intercept is negative and a SHORT is
    // unsigned. The script below reads the entry's whole four-byte value field as signed and
    // expects -2038. It relies on the directory starting at byte 8, with 12-byte entries from byte
    // 10 and each value 8 bytes into its entry.
    EXPECT_TRUE(text.contains("65001 (0xfde9) SHORT (3) 1<")) << text.toStdString();
    EXPECT_TRUE(text.contains("65003 (0xfdeb) SHORT (3) 1<400>")) << text.toStdString();
    // The value fields hold the whole numbers; the samples times the slope plus the intercept are the
    // frame's rescaled values.
    EXPECT_EQ(RunPython("import sys, struct, numpy, pydicom\n"
                        "tif, dcm = sys.argv[1].split('|')\n"
                        "raw = open(tif, 'rb').read()\n"
                        "n = struct.unpack_from('<H', raw, 8)[0]\n"
                        "tags = {struct.unpack_from('<H', raw, 10 + 12 * k)[0]: struct.unpack_from('<i', raw, 18 + 12 * k)[0] for k in range(n)}\n"
                        "got = numpy.frombuffer(raw[18 + 12 * n:], dtype='<u2').reshape(32, 32).astype(int)\n"
                        "want = pydicom.dcmread(dcm).pixel_array.astype(int) * 2 + 10\n"
                        "print(tags[65000], tags[65001], int(got.min()), int((got * tags[65000] + tags[65001] == want).all()))\n",
                        tif + "|" + ct),
              "2 -2038 0 1");

    // An 8-bit frame makes no 16-bit TIFF, and that is told.
    WriteImage(src.filePath("E.dcm"), {"rows=4", "cols=4", "bits=8"});
    auto eight = ReadSeries({src.filePath("E.dcm")});
    driver.panelAnswers.push_back(QStringList{out.filePath("E.tif")});
    ImageSaving::saveAsTIFF16(eight.get());
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be saved.");
    // A panel answer was given for this path, so the missing file shows that the refusal leaves
    // nothing behind.
    EXPECT_FALSE(QFileInfo::exists(out.filePath("E.tif")));
}

// The picture goes out in the format its extension names, whatever its case; another extension
// writes nothing and is told.
TEST(ImageSavingTest, SaveAsImageWritesTheFormatOfTheExtension)
{
    MacHomeScope home;
    DicomImage::installImageBridge();
    QTemporaryDir src, out;
    WriteImage(src.filePath("IM.dcm"), {"rows=12", "cols=20"});
    DICOMSeries series(ReadSeries({src.filePath("IM.dcm")}).release());
    NSMacTestDriver driver;
    // Accepts the annotation panel. A window without that button is closed instead, so an
    // unexpected one cannot keep the test waiting.
    const auto ok = [](QWidget* window)
    {
        if (auto* button = window->findChild<QPushButton*>("buttonOK")) button->click();
        else window->close();
    };
    const struct
    {
        const char* name;
        const char* format; // identify's, empty: nothing written
    } cases[] = {{"a.PNG", "PNG"}, {"b.jpeg", "JPEG"}, {"c.tif", "TIFF"}, {"d.bmp", "BMP3"}, {"e.gif", ""}};
    for (const auto& c : cases)
    {
        // Each run uses up two answers, the annotation panel's and then the save panel's, so both
        // are queued anew for every case.
        driver.answerModal(ok);
        driver.panelAnswers.push_back(QStringList{out.filePath(c.name)});
        ImageSaving::saveAsImage(&series);
        // The refused extension has no file to identify; its alert and the missing file are
        // checked after the loop.
        if (!*c.format) continue;
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), out.filePath(c.name)});
        identify.waitForFinished(30000);
        // Identify prints width before height, so 12 rows by 20 columns read as 20x12.
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()), QString(c.format) + " 20x12") << c.name;
    }
    EXPECT_EQ(driver.panels.back().nameField, "IM");
    EXPECT_EQ(driver.panels.back().allowedFileTypes, (QStringList{"jpg", "png", "tif", "bmp"}));
    // One alert over five runs means that the four written pictures raised none.
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be saved.");
    EXPECT_FALSE(QFileInfo::exists(out.filePath("e.gif")));

    // Cancel in the annotation panel ends the command before the save panel.
    driver.answerModal([](QWidget* window) { window->close(); });
    ImageSaving::saveAsImage(&series);
    // Still the five panels of the loop; a sixth would mean that the save panel opened despite the
    // cancel.
    EXPECT_EQ(driver.panels.size(), 5u);
    series.clear();
}
