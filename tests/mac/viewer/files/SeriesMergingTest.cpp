// Merging a series into one multi-frame file: frames, per-frame positions and a new SOP Instance UID
// checked with pydicom and dcmdump; refused series.
#include "CDicomFile.h"
#include "FilesTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSPopUpView.h"
#include "SeriesMerging.h"

#include <QDir>
#include <QTemporaryDir>

namespace
{
// Writes `count` CT files CT1.dcm ... into the folder, file k at z = 2.5 * k, with `rows` x `cols`
// pixels (a second size from file `other` on when given).
QStringList WriteCT(const QString& folder, int count, int rows, int other = 0)
{
    RunPython("import sys\n"
              "sys.path.insert(0, '" QM_SOURCE_DIR "/tests/mac/viewer')\n"
              "import pydicom\n"
              "from viewer_fixtures import image\n"
              "count, rows, other = " +
                  std::to_string(count) + ", " + std::to_string(rows) + ", " + std::to_string(other) +
                  "\n"
                  "for k in range(1, count + 1):\n"
                  "    r = rows * 2 if other and k >= other else rows\n"
                  "    p = '%s/CT%d.dcm' % (sys.argv[1], k)\n"
                  "    image(p, ['rows=%d' % r, 'cols=%d' % r, 'modality=CT', 'name=Doe^Jane'])\n"
                  "    d = pydicom.dcmread(p)\n"
                  "    d.ImagePositionPatient = [0, 0, 2.5 * k]\n"
                  "    d.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]\n"
                  "    d.InstanceNumber = k\n"
                  "    d.save_as(p)\n",
              folder);
    QStringList paths;
    for (int k = 1; k <= count; ++k)
        paths << QStringLiteral("%1/CT%2.dcm").arg(folder).arg(k);
    return paths;
}

std::string Dump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0008,0018"), QStringLiteral("+P"),
                                        QStringLiteral("0028,0008"), path});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}
} // namespace

TEST(SeriesMergingTest, TwentyFiveCTFilesBecomeOneFileWithTheirPositionsAndANewUID)
{
    MacHomeScope home;
    QTemporaryDir src;
    const QStringList paths = WriteCT(src.path(), 25, 8);
    auto series = ReadSeries(paths);
    ASSERT_EQ(series->GetFrameCount(), 25u);
    const QString target = src.filePath("merged.dcm");
    NSMacTestDriver driver;
    driver.panelAnswers.push_back(QStringList{target});
    SeriesMerging::mergeToSingleFile(series.get());
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"dcm"});
    EXPECT_TRUE(driver.alerts.empty());
    NSApp->sendPendingEvents();
    EXPECT_EQ(thePopUpMessage, "The file was saved successfully");

    const std::string dump = Dump(target);
    EXPECT_NE(dump.find("(0028,0008) IS [25]"), std::string::npos) << dump;
    const std::string merged = RunPython(
        "import sys, glob, pydicom, numpy\n"
        "d = pydicom.dcmread(sys.argv[1])\n"
        "src = [pydicom.dcmread(sys.argv[1].replace('merged', 'CT%d' % k)) for k in range(1, 26)]\n"
        "uids = set(str(s.SOPInstanceUID) for s in src)\n"
        "pos = [[float(v) for v in f.PlanePositionSequence[0].ImagePositionPatient] for f in "
        "d.PerFrameFunctionalGroupsSequence]\n"
        "print(str(d.SOPInstanceUID) not in uids, d.SOPInstanceUID.is_valid,"
        " str(d.file_meta.MediaStorageSOPInstanceUID) == str(d.SOPInstanceUID),"
        " pos == [[0.0, 0.0, 2.5 * k] for k in range(1, 26)],"
        " all(numpy.array_equal(d.pixel_array[k], src[k].pixel_array) for k in range(25)),"
        " 'ImagePositionPatient' in d)",
        target);
    EXPECT_EQ(merged, "True True True True True False");
    // The open files are not changed.
    EXPECT_EQ(series->GetFileAt(0)->m_nFrames, 1);
}

TEST(SeriesMergingTest, OneFileOrFramesOfDifferentSizesAreRefusedWithAMessage)
{
    MacHomeScope home;
    QTemporaryDir src;
    struct Case
    {
        int count, other;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, "The series contains only one file."},
        {3, 3, "The frames have different sizes and cannot be merged into one file."},
    };
    for (const Case& c : cases)
    {
        QTemporaryDir dir;
        auto series = ReadSeries(WriteCT(dir.path(), c.count, 8, c.other));
        NSMacTestDriver driver;
        SeriesMerging::mergeToSingleFile(series.get());
        EXPECT_TRUE(driver.panels.empty());
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_EQ(driver.alerts[0].messageText, c.message);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.count);
    }
}
