// Splitting a series into one-frame files: names, UIDs, instance numbers and each frame's own geometry,
// checked with pydicom; replaced targets, reported failures and Cancel.
#include "FilesTestSupport.h"
#include "FrameSplitting.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace
{
// Gives every frame of the file its own plane position in a per-frame functional group (z = 10 *
// (frame + 1) + offset) and a shared pixel spacing.
void AddPerFrameGroups(const QString& path, int offset)
{
    RunPython("import sys, pydicom\n"
              "from pydicom.dataset import Dataset\n"
              "d = pydicom.dcmread(sys.argv[1])\n"
              "items = []\n"
              "for f in range(int(d.NumberOfFrames)):\n"
              "    pos = Dataset(); pos.ImagePositionPatient = [1, 2, 10 * (f + 1) + " +
                  std::to_string(offset) +
                  "]\n"
                  "    item = Dataset(); item.PlanePositionSequence = [pos]; items.append(item)\n"
                  "d.PerFrameFunctionalGroupsSequence = items\n"
                  "m = Dataset(); m.PixelSpacing = [0.5, 0.5]\n"
                  "s = Dataset(); s.PixelMeasuresSequence = [m]\n"
                  "d.SharedFunctionalGroupsSequence = [s]\n"
                  "d.save_as(sys.argv[1])\n",
              path);
}

// Per output file, sorted by name: name, SOP Instance UID, instance number, z position, spacing, and
// whether the pixels equal the source frame (source path, frame index given by the name).
const char* kInspect = R"(
import sys, os, json, pydicom, numpy
folder = sys.argv[1]
out = []
for name in sorted(os.listdir(folder)):
    d = pydicom.dcmread(os.path.join(folder, name))
    out.append([name, str(d.SOPInstanceUID), int(d.InstanceNumber),
                float(d.ImagePositionPatient[2]) if 'ImagePositionPatient' in d else None,
                'PerFrameFunctionalGroupsSequence' in d, int(d.get('NumberOfFrames', 1)),
                str(d.file_meta.MediaStorageSOPInstanceUID) == str(d.SOPInstanceUID)])
print(json.dumps(out))
)";

QJsonArray Inspect(const QString& folder)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(RunPython(kInspect, folder))).array();
}
} // namespace

TEST(FrameSplittingTest, ACineFileGivesOneFilePerFrameWithItsOwnGeometryAndUID)
{
    MacHomeScope home;
    QTemporaryDir src, out;
    const QString cine = src.filePath("CINE.dcm");
    WriteImage(cine, {"frames=20", "rows=4", "cols=5"});
    AddPerFrameGroups(cine, 0);
    auto series = ReadSeries({cine});
    ASSERT_EQ(series->GetFrameCount(), 20u);
    // A file of the same name is replaced.
    Overwrite(out.filePath("CINE-frame007.dcm"), "old");

    NSMacTestDriver driver;
    QUrl last = QUrl::fromLocalFile(src.path());
    driver.panelAnswers.push_back(QStringList{out.path()});
    FrameSplitting::splitToIndividualFiles(series.get(), last);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_TRUE(driver.panels[0].open && driver.panels[0].canChooseDirectories && !driver.panels[0].canChooseFiles);
    EXPECT_EQ(driver.panels[0].title, "Select Folder");
    EXPECT_EQ(last, QUrl::fromLocalFile(out.path()));
    EXPECT_TRUE(driver.alerts.empty());

    const QJsonArray files = Inspect(out.path());
    ASSERT_EQ(files.size(), 20);
    const QString base = files[0].toArray()[1].toString().section('.', 0, -2);
    for (int i = 0; i < 20; ++i)
    {
        const QJsonArray f = files[i].toArray();
        EXPECT_EQ(f[0].toString(), QString::asprintf("CINE-frame%03d.dcm", i + 1));
        EXPECT_EQ(f[1].toString(), base + "." + QString::number(i + 1));
        EXPECT_EQ(f[2].toInt(), i + 1);
        EXPECT_DOUBLE_EQ(f[3].toDouble(), 10.0 * (i + 1)); // the frame's own per-frame group
        EXPECT_FALSE(f[4].toBool());
        EXPECT_EQ(f[5].toInt(), 1);
        EXPECT_TRUE(f[6].toBool());
    }
    EXPECT_LE(files[19].toArray()[1].toString().size(), 64);
    // Each file holds its frame's pixels.
    EXPECT_EQ(RunPython("import sys, pydicom, numpy\n"
                        "a = pydicom.dcmread('" + cine.toStdString() + "').pixel_array\n"
                        "print(all(numpy.array_equal(pydicom.dcmread(sys.argv[1] + '/CINE-frame%03d.dcm' % (k + 1))"
                        ".pixel_array, a[k]) for k in range(20)))",
                        out.path()),
              "True");
}

TEST(FrameSplittingTest, TwoMultiFrameFilesTakeEachFramesGeometryFromItsOwnFile)
{
    MacHomeScope home;
    QTemporaryDir src, out;
    const QString a = src.filePath("A.dcm"), b = src.filePath("B.dcm");
    WriteImage(a, {"frames=3", "rows=4", "cols=4"});
    WriteImage(b, {"frames=3", "rows=4", "cols=4"});
    AddPerFrameGroups(a, 0);
    AddPerFrameGroups(b, 1000);
    auto series = ReadSeries({a, b});
    ASSERT_EQ(series->GetFrameCount(), 6u);
    NSMacTestDriver driver;
    const FrameSplitting::Report report = FrameSplitting::splitSeries(series.get(), out.path());
    EXPECT_EQ(report.written, 6u);
    const QJsonArray files = Inspect(out.path());
    ASSERT_EQ(files.size(), 6);
    const std::vector<std::pair<QString, double>> expected = {
        {"A-frame001.dcm", 10}, {"A-frame002.dcm", 20}, {"A-frame003.dcm", 30},
        {"B-frame001.dcm", 1010}, {"B-frame002.dcm", 1020}, {"B-frame003.dcm", 1030}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(files[i].toArray()[0].toString(), expected[size_t(i)].first);
        EXPECT_DOUBLE_EQ(files[i].toArray()[3].toDouble(), expected[size_t(i)].second) << i;
        // Instance numbers follow the frame positions in the series.
        EXPECT_EQ(files[i].toArray()[2].toInt(), i + 1);
    }
}

TEST(FrameSplittingTest, FailedWritesAreToldAndCancelKeepsWhatWasWritten)
{
    MacHomeScope home;
    QTemporaryDir src, out, later;
    const QString cine = src.filePath("CINE.dcm");
    WriteImage(cine, {"frames=6", "rows=4", "cols=4"});
    auto series = ReadSeries({cine});
    // A folder in the way of one target: that frame fails, the others are written.
    QDir(out.path()).mkpath("CINE-frame002.dcm/inside");
    NSMacTestDriver driver;
    QUrl last;
    driver.panelAnswers.push_back(QStringList{out.path()});
    FrameSplitting::splitToIndividualFiles(series.get(), last);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText,
              QStringLiteral("1 of the frame files could not be written:\n%1/CINE-frame002.dcm").arg(out.path()));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 5);
    EXPECT_TRUE(QFileInfo(out.filePath("CINE-frame002.dcm/inside")).isDir());

    // Cancel pressed while the bar reaches the fourth frame: three files stay.
    driver.onSession = [](QWidget* window)
    {
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
        QObject::connect(window->findChild<QProgressBar*>(QStringLiteral("progressBar")), &QProgressBar::valueChanged,
                         cancel,
                         [cancel](int value)
                         {
                             if (value == 3) cancel->click();
                         });
    };
    const FrameSplitting::Report report = FrameSplitting::splitSeries(series.get(), later.path());
    EXPECT_TRUE(report.canceled);
    EXPECT_EQ(QDir(later.path()).entryList(QDir::Files),
              (QStringList{"CINE-frame001.dcm", "CINE-frame002.dcm", "CINE-frame003.dcm"}));
}
