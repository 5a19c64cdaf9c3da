// Merging a series into one multi-frame file: frames, per-frame positions and a new SOP Instance UID
// checked with pydicom and dcmdump; refused series.
#include "CDicomFile.h"
#include "FilesTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSPopUpView.h"
#include "SeriesMerging.h"

#include "NSTableView.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{
// Writes `count` CT files CT1.dcm ... into the folder, file k at z = 2.5 * k, with `rows` x `cols`
// pixels (a second size from file `other` on when given).
QStringList WriteCT(const QString& folder, int count, int rows, int other = 0)
{
    // The numbers are spliced into the script text, while the folder travels as an argument and
    // needs no quoting. An `other` of 0 is false in Python and leaves all files at one size; with
    // count 3, rows 8 and other 3, files 1 and 2 are 8 x 8 and file 3 is 16 x 16.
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
    // Counts from 1 to match the names the script wrote with range(1, count + 1).
    for (int k = 1; k <= count; ++k)
        paths << QStringLiteral("%1/CT%2.dcm").arg(folder).arg(k);
    return paths;
}

// Ultrasound files for the selected-series merge, written into the folder: "name:series:value[:ratio]"
// gives name.dcm, 12 x 16 8-bit pixels all of `value`, Image Type DERIVED\PRIMARY\AXIAL, the region
// (1,2)-(10,8) and, for names starting with B, the region (2,3)-(12,9) too; `ratio` is a Pixel Aspect
// Ratio such as "2/1". Other modalities and sizes: "name:series:value:ratio:modality:rows".
std::vector<std::unique_ptr<CDicomSeries>> WriteSeries(const QString& folder,
                                                       const std::vector<std::vector<std::string>>& series)
{
    // Builds the items of a Python list, each in single quotes with a trailing comma, which Python
    // accepts. A spec must therefore not contain a single quote itself.
    std::string specs;
    for (const auto& files : series)
        for (const std::string& file : files)
            specs += "'" + file + "',";
    // The slice fills in only the fields a spec leaves out: three fields gain no ratio, US and 12
    // rows, four gain US and 12, and six gain nothing. An empty ratio, as in "A1:1.2.3:10::CT",
    // writes no Pixel Aspect Ratio. The value is also used as the instance number and the z
    // position, so a higher value means a later file in each of these, and one pixel is enough to
    // tell which file a merged frame came from.
    RunPython("import sys\n"
              "sys.path.insert(0, '" QM_SOURCE_DIR "/tests/mac/viewer')\n"
              "import numpy as np, pydicom\n"
              "from pydicom.dataset import Dataset\n"
              "from viewer_fixtures import image\n"
              "def region(x0, y0, x1, y1):\n"
              "    r = Dataset()\n"
              "    r.RegionSpatialFormat, r.RegionDataType, r.RegionFlags = 1, 1, 0\n"
              "    r.RegionLocationMinX0, r.RegionLocationMinY0 = x0, y0\n"
              "    r.RegionLocationMaxX1, r.RegionLocationMaxY1 = x1, y1\n"
              "    r.PhysicalUnitsXDirection, r.PhysicalUnitsYDirection = 3, 3\n"
              "    r.PhysicalDeltaX, r.PhysicalDeltaY = 0.1, 0.1\n"
              "    return r\n"
              "for spec in [" + specs + "]:\n"
              "    f = spec.split(':')\n"
              "    f += ['', 'US', '12'][len(f) - 3:]\n"
              "    name, series, value, ratio, modality, rows = f[0], f[1], int(f[2]), f[3], f[4], int(f[5])\n"
              "    p = '%s/%s.dcm' % (sys.argv[1], name)\n"
              "    image(p, ['rows=%d' % rows, 'cols=16', 'bits=8', 'modality=' + modality, 'series=' + series,\n"
              "              'imagetype=DERIVED\\\\PRIMARY\\\\AXIAL', 'name=Doe^Jane'])\n"
              "    d = pydicom.dcmread(p)\n"
              "    d.PixelData = np.full((rows, 16), value, np.uint8).tobytes()\n"
              "    d.ImagePositionPatient, d.InstanceNumber = [0, 0, value], value\n"
              "    if modality == 'US':\n"
              "        d.SequenceOfUltrasoundRegions = [region(1, 2, 10, 8)] + "
              "([region(2, 3, 12, 9)] if name[0] == 'B' else [])\n"
              "    if ratio:\n"
              "        d.PixelAspectRatio = ratio.split('/')\n"
              "    d.save_as(p)\n",
              folder);
    std::vector<std::unique_ptr<CDicomSeries>> read;
    for (const auto& files : series)
    {
        QStringList paths;
        // The file name is the part of the spec before its first colon, the same part the script
        // takes as the name.
        for (const std::string& file : files)
            paths << QStringLiteral("%1/%2.dcm").arg(folder, QString::fromStdString(file.substr(0, file.find(':'))));
        read.push_back(ReadSeries(paths));
    }
    return read;
}

// The pointers are borrowed, so the vector passed in must outlive the merge that uses the list.
std::vector<CDicomSeries*> Pointers(const std::vector<std::unique_ptr<CDicomSeries>>& series)
{
    std::vector<CDicomSeries*> list;
    for (const auto& s : series)
        list.push_back(s.get());
    return list;
}

// Answers the series choice with the rows given (all rows when empty), then, when `sort` is set, the
// order panel after moving its last row first.
void AnswerChoiceAndOrder(NSMacTestDriver& driver, std::vector<unsigned long> rows, bool sort)
{
    // The rows are captured by value because the answer runs later, when this function has already
    // returned.
    driver.answerModal(
        [rows](QWidget* w)
        {
            auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
            // With no rows given the selection is left as the panel set it up, so those tests also
            // rely on all series being selected at the start.
            if (!rows.empty())
            {
                // The first row replaces whatever was selected and the others extend it. Extending
                // from the first row on would keep the preselected rows and choose too many.
                table->selectRowIndexes_byExtendingSelection(NSIndexSet{rows[0]}, false);
                for (size_t i = 1; i < rows.size(); ++i)
                    table->selectRowIndexes_byExtendingSelection(NSIndexSet{rows[i]}, true);
            }
            w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    // A merge refused at the choice never reaches the order panel, so no second answer is queued
    // for it.
    if (!sort) return;
    driver.answerModal(
        [](QWidget* w)
        {
            auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
            // The last row goes to the top and the others keep their order: A, B, C becomes C, A,
            // B. The table must have a row, as the index is unsigned.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{(unsigned long)table->numberOfRows() - 1}, false);
            w->findChild<QPushButton*>(QStringLiteral("buttonFirst"))->click();
            w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
}

// Prints just the SOP Instance UID and the number of frames. If dcmdump cannot be started the text
// is empty, and a search for a tag in it fails the test.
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
    // The save panel takes its answer during the merge call, so the path has to be queued before
    // it.
    driver.panelAnswers.push_back(QStringList{target});
    SeriesMerging::mergeToSingleFile(series.get());
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"dcm"});
    EXPECT_TRUE(driver.alerts.empty());
    // Success is reported here by a pop-up message and not by an alert, so the alert list stays
    // empty and the text is read after the pending events have run.
    NSApp->sendPendingEvents();
    EXPECT_EQ(thePopUpMessage, "The file was saved successfully");

    const std::string dump = Dump(target);
    EXPECT_NE(dump.find("(0028,0008) IS [25]"), std::string::npos) << dump;
    // The source paths come from replacing 'merged' in the target path with CT1 to CT25, so
    // sources and target must share a folder. Besides pixels and positions this checks that the
    // UID in the file meta header equals the one in the data set, since the two are stored
    // separately.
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
    // The last value is False on purpose: the positions belong to the per-frame groups, and one
    // left at the top level would claim a single place for all 25 frames.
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
        // `other` is the number of the first file written at twice the size, or 0 for none.
        int count, other;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, "The series contains only one file."},
        {3, 3, "The frames have different sizes and cannot be merged into one file."},
    };
    for (const Case& c : cases)
    {
        // A folder for each case lets the file count at the end prove that nothing was written
        // besides the sources.
        QTemporaryDir dir;
        auto series = ReadSeries(WriteCT(dir.path(), c.count, 8, c.other));
        NSMacTestDriver driver;
        SeriesMerging::mergeToSingleFile(series.get());
        // Both refusals come before a target is asked for, so no panel answer is queued. Merging
        // selected series differs: there the size check follows the save panel.
        EXPECT_TRUE(driver.panels.empty());
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_EQ(driver.alerts[0].messageText, c.message);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.count);
    }
}

TEST(SeriesMergingTest, SelectedSeriesMergeInTheirOrderWithJoinedRegionsAndIdentitiesOfTheirOwn)
{
    MacHomeScope home;
    QTemporaryDir src;
    // A, B and C reordered to C, A, B: C's frames, then A's, then B's, named after C's first file.
    auto series = WriteSeries(src.path(), {{"A1:1.2.3.4.5.1:10", "A2:1.2.3.4.5.1:11"},
                                           {"B1:1.2.3.4.5.2:20"},
                                           {"C1:1.2.3.4.5.3:30", "C2:1.2.3.4.5.3:31"}});
    const QString target = src.filePath("merged.dcm");
    NSMacTestDriver driver;
    // Answers are queued in the order the merge asks: series choice, order panel, then the save
    // panel below.
    AnswerChoiceAndOrder(driver, {}, true);
    driver.panelAnswers.push_back(QStringList{target});
    SeriesMerging::mergeSelectedSeries(Pointers(series));
    EXPECT_EQ(driver.unansweredModals, 0);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, "C1 (combined).dcm");
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"dcm"});
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file was created successfully");

    // Each source is filled with one value, so the first pixel of every frame gives the merged
    // order. src[2] is C1, the first file after reordering, and the merged object keeps its study
    // UID while its series and instance UIDs must be new.
    const std::string merged = RunPython(
        "import sys, pydicom\n"
        "d = pydicom.dcmread(sys.argv[1])\n"
        "src = [pydicom.dcmread(sys.argv[1].replace('merged', n)) for n in ('A1', 'B1', 'C1')]\n"
        "print([int(f[0][0]) for f in d.pixel_array], d.NumberOfFrames,\n"
        "      [(r.RegionLocationMinX0, r.RegionLocationMinY0, r.RegionLocationMaxX1, r.RegionLocationMaxY1)\n"
        "       for r in d.SequenceOfUltrasoundRegions],\n"
        "      '\\\\'.join(d.ImageType), d.SOPInstanceUID.is_valid, d.SeriesInstanceUID.is_valid,\n"
        "      d.SOPInstanceUID not in [s.SOPInstanceUID for s in src],\n"
        "      d.SeriesInstanceUID not in [s.SeriesInstanceUID for s in src],\n"
        "      d.StudyInstanceUID == src[2].StudyInstanceUID,\n"
        "      [k for k in ('ImagePositionPatient', 'PixelAspectRatio') if k in d], d.InstanceNumber)",
        target);
    // The sources' instance numbers go; the merged object is the first of its new series.
    EXPECT_EQ(merged, "[30, 31, 10, 11, 20] 5 [(1, 2, 10, 8), (2, 3, 12, 9)] DERIVED\\SECONDARY\\AXIAL "
                      "True True True True True [] 1");
    // The open series are not changed.
    EXPECT_EQ(series[0]->GetFileAt(0)->m_nFrames, 1);
    // The merged file gets its own instance number, so this fails if the merge strips the tag from
    // the open data set instead of from a copy.
    EXPECT_NE(series[2]->GetFileAt(0)->GetTag(0x0020, 0x0013), nullptr);

    // A pixel aspect ratio of 2 makes rows twice as many, regions following, and the ratio goes.
    QTemporaryDir tall;
    auto stretched = WriteSeries(tall.path(), {{"D1:1.2.3.4.6.1:40:2/1"}, {"E1:1.2.3.4.6.2:50:2/1"}});
    const QString tallTarget = tall.filePath("merged.dcm");
    // A new driver starts with empty lists, so the count of one alert belongs to this merge alone.
    NSMacTestDriver second;
    AnswerChoiceAndOrder(second, {}, true);
    second.panelAnswers.push_back(QStringList{tallTarget});
    SeriesMerging::mergeSelectedSeries(Pointers(stretched));
    ASSERT_EQ(second.alerts.size(), 1u);
    EXPECT_EQ(second.alerts[0].messageText, "The file was created successfully");
    // The 12 rows become 24 and the region's 2 to 8 becomes 4 to 16. The row spacing halves from
    // 0.1 to 0.05, so the region keeps its physical height: 6 x 0.1 equals 12 x 0.05. Both files
    // carry the same region, which is why one is left.
    EXPECT_EQ(RunPython("import sys, pydicom\n"
                        "d = pydicom.dcmread(sys.argv[1])\n"
                        "r = d.SequenceOfUltrasoundRegions\n"
                        "print(d.Rows, d.Columns, d.pixel_array.shape, 'PixelAspectRatio' in d, len(r),\n"
                        "      (r[0].RegionLocationMinY0, r[0].RegionLocationMaxY1), float(r[0].PhysicalDeltaY))",
                        tallTarget),
              "24 16 (2, 24, 16) False 1 (4, 16) 0.05");
}

TEST(SeriesMergingTest, SelectedSeriesMergeRefusals)
{
    MacHomeScope home;
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::string>> series;
        std::vector<unsigned long> rows; // chosen rows, all when empty
        // True when the merge gets as far as the order and save panels. It decides both which
        // answers are queued and how many panels are expected.
        bool sortAndSave;
        const char* message;
    };
    // Each case breaks one rule only. The CT and MR files both have the default 12 rows, so the
    // modality alone can refuse them, and the two sizes are both CT with 12 and 24 rows. Row 1 is
    // the second series, chosen without the first.
    const Case cases[] = {
        {"one chosen", {{"A1:1.2.3.4.7.1:10"}, {"B1:1.2.3.4.7.2:20"}}, {1}, false,
         "Please select more than one file/series"},
        {"CT and MR", {{"A1:1.2.3.4.7.1:10::CT"}, {"B1:1.2.3.4.7.2:20::MR"}}, {}, false,
         "The series must be of the same modality"},
        {"two sizes", {{"A1:1.2.3.4.7.1:10::CT:12"}, {"B1:1.2.3.4.7.2:20::CT:24"}}, {}, true,
         "The frames have different sizes and cannot be merged into one file."},
    };
    for (const Case& c : cases)
    {
        QTemporaryDir dir;
        auto series = WriteSeries(dir.path(), c.series);
        NSMacTestDriver driver;
        AnswerChoiceAndOrder(driver, c.rows, c.sortAndSave);
        if (c.sortAndSave) driver.panelAnswers.push_back(QStringList{dir.filePath("merged.dcm")});
        SeriesMerging::mergeSelectedSeries(Pointers(series));
        EXPECT_EQ(driver.unansweredModals, 0) << c.what;
        EXPECT_EQ(driver.panels.size(), c.sortAndSave ? 1u : 0u) << c.what;
        ASSERT_EQ(driver.alerts.size(), 1u) << c.what;
        EXPECT_EQ(driver.alerts[0].messageText, c.message) << c.what;
        // Matters most for the two sizes, where a target was already chosen: the refusal must not
        // leave a file there.
        EXPECT_FALSE(QFile::exists(dir.filePath("merged.dcm"))) << c.what;
    }
}
