// The Image menu's Save As DICOM and Save As Zip File: proposed names, the one-frame file checked with
// dcmdump and pydicom, the archive read by Python's zipfile, and failures that are told.
#include "FilesTestSupport.h"
#include "ImageSaving.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
QString Dcmdump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0028,0008"), QStringLiteral("+P"),
                                        QStringLiteral("0020,0013"), QStringLiteral("+P"), QStringLiteral("0008,0018"),
                                        path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value dcmdump prints for one element ("[...]" or the plain number).
QString Value(const QString& dump, const char* tag)
{
    for (const QString& line : dump.split(u'\n'))
        if (line.startsWith(QLatin1Char('(') + QLatin1String(tag)))
        {
            const QString rest = line.mid(line.indexOf(u' ', 12)).trimmed();
            const qsizetype open = rest.indexOf(u'['), close = rest.indexOf(u']');
            return open >= 0 && close > open ? rest.mid(open + 1, close - open - 1) : rest.section(u' ', 0, 0);
        }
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
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be saved.");

    // Cancel writes nothing.
    ImageSaving::saveAsDICOM(series.get());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

TEST(ImageSavingTest, ProposedNamesKeepNumericExtensions)
{
    MacHomeScope home;
    QTemporaryDir src;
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
    const auto later = [&](const NSString& folder) { staging << folder; };
    driver.panelAnswers.push_back(QStringList{out.filePath("one.zip")});
    driver.panelAnswers.push_back(QStringList{out.filePath("two.zip")});
    ImageSaving::saveAsZipFile(series.get(), later);
    ImageSaving::saveAsZipFile(series.get(), later);
    ASSERT_EQ(driver.panels.size(), 2u);
    EXPECT_EQ(driver.panels[0].nameField, "CT0001");
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"zip"});
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, "The zip file created successfully");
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

    driver.panelAnswers.push_back(QStringList{QStringLiteral("/proc/self/three.zip")});
    ImageSaving::saveAsZipFile(series.get(), later);
    ASSERT_EQ(driver.alerts.size(), 3u);
    EXPECT_EQ(driver.alerts[2].messageText, "The zip file could not be created");
}
