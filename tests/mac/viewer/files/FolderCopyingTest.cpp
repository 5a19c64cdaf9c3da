// Copies into a folder, plain and anonymised: UIDs, blanked elements and the DICOMDIR checked with
// pydicom and dciodvfy, the rectangles of multi-frame ultrasound with numpy, and the names the copies
// take (numbered as a file set allows, never over what the folder holds).
#include "CDicomFile.h"
#include "FilesTestSupport.h"
#include "FolderCopying.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"
#include "NSUserOptions.h"

#include <QDir>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <array>

namespace
{
// The anonymising switches are a global array shared with other tests, so this fixture saves them,
// sets a known state for each test and puts them back afterwards.
class Copies : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The copy must come before the fill, or TearDown would restore the test's own values.
        std::copy(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), saved.begin());
        std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
        g_uAnonOptions[36] = 0; // no automatic names unless a test asks
    }
    // Runs after a failed ASSERT too, so a test may change the switches freely without undoing it.
    void TearDown() override { std::copy(saved.begin(), saved.end(), std::begin(g_uAnonOptions)); }
    MacHomeScope home;
    // Must be as long as g_uAnonOptions, because std::copy writes through begin() without checking
    // the size.
    std::array<unsigned char, kAnonOptionCount> saved{};
};

// Prints one JSON object for a copied folder. `instances` counts what the DICOMDIR lists, while
// `files` comes from walking the folder, so the two can be compared. A row holds, by index: 0
// relative path, 1 study UID, 2 series UID, 3 SOP UID, 4 patient name, 5 institution, 6 whether
// the three UIDs are valid, 7 the writer's class UID and version name. The checks below use these
// indexes, so a new value belongs at the end.
const char* kStudy = R"(
import sys, os, json, pydicom
from pydicom.fileset import FileSet
root = sys.argv[1]
fs = FileSet(pydicom.dcmread(os.path.join(root, 'DICOMDIR')))
out = {'instances': len(fs), 'files': []}
for dirpath, _, names in sorted(os.walk(root)):
    for n in sorted(names):
        if n == 'DICOMDIR': continue
        d = pydicom.dcmread(os.path.join(dirpath, n))
        out['files'].append([os.path.relpath(os.path.join(dirpath, n), root), str(d.StudyInstanceUID),
            str(d.SeriesInstanceUID), str(d.SOPInstanceUID), str(d.PatientName), str(d.get('InstitutionName', '')),
            all(pydicom.uid.UID(u).is_valid for u in (d.StudyInstanceUID, d.SeriesInstanceUID, d.SOPInstanceUID)),
            str(d.file_meta.ImplementationClassUID) + ' ' + str(d.file_meta.ImplementationVersionName)])
print(json.dumps(out))
)";
} // namespace

// Two series of two files are copied as one study, and the sets of UIDs found in the copies show
// how the new ones were shared out.
TEST_F(Copies, AnAnonymisedStudyGetsOneNewStudyUIDNewSeriesAndSOPUIDsAndADICOMDIR)
{
    QTemporaryDir src, dest;
    QStringList a, b;
    for (int i = 1; i <= 2; ++i)
    {
        a << src.filePath(QStringLiteral("A%1.dcm").arg(i));
        WriteImage(a.back(), {"name=Doe^Jane", "id=7", "series=1.2.3.4.5.1", "modality=CT"});
        b << src.filePath(QStringLiteral("B%1.dcm").arg(i));
        WriteImage(b.back(), {"name=Doe^Jane", "id=7", "series=1.2.3.4.5.2", "modality=CT"});
    }
    auto s1 = ReadSeries(a), s2 = ReadSeries(b);
    // Each source pairs a series with the folder it came from.
    const std::vector<FolderCopying::Source> group = {{s1.get(), src.path()}, {s2.get(), src.path()}};
    NSMacTestDriver driver;
    // The last argument selects the anonymised copy; the plain copies in the tests below pass
    // false.
    FolderCopying::copySeries(group, {s1.get(), s2.get()}, SeriesScope::Study, dest.path(), true);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "All series copied successfully");

    // If the script fails and prints no JSON, the object is empty and `instances` reads as 0, so
    // the test fails at the counts instead of crashing.
    const QJsonObject out =
        QJsonDocument::fromJson(QByteArray::fromStdString(RunPython(kStudy, dest.path()))).object();
    EXPECT_EQ(out["instances"].toInt(), 4);
    const QJsonArray files = out["files"].toArray();
    ASSERT_EQ(files.size(), 4);
    // Sets drop repeated values, so their final sizes give the number of distinct UIDs: 1 study, 2
    // series and 4 instances for the 4 files.
    QSet<QString> studies, series, sops;
    for (const QJsonValue& v : files)
    {
        const QJsonArray f = v.toArray();
        studies << f[1].toString();
        series << f[2].toString();
        sops << f[3].toString();
        // The value is trimmed because a name blanked with spaces counts as empty too.
        EXPECT_EQ(f[4].toString().trimmed(), "") << "the name is blanked";
        EXPECT_TRUE(f[6].toBool());
        // Folder and file are numbered: neither the source's UIDs nor its file names appear.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^SER000[12]/FILE000[12]$")).match(f[0].toString()).hasMatch())
            << f[0].toString().toStdString();
        // The writer named is this system, not the program that wrote the source.
        EXPECT_EQ(f[7].toString(), "1.2.999.80261734.0.1 Quillmere V3.0");
    }
    EXPECT_EQ(studies.size(), 1);
    EXPECT_FALSE(studies.contains("1.2.3.4"));
    EXPECT_EQ(series.size(), 2);
    // A new count of two series is not enough: keeping the source UIDs would give two as well, so
    // both old values must be absent.
    EXPECT_FALSE(series.contains("1.2.3.4.5.1") || series.contains("1.2.3.4.5.2"));
    EXPECT_EQ(sops.size(), 4);
    // The open files are not changed.
    EXPECT_EQ(QString::fromUtf8(s1->GetDicomFile(0)->GetPatientName().GetString()), "Doe^Jane");

    // dciodvfy finds nothing wrong in the DICOMDIR, its file IDs included.
    ExpectDicomdirWithoutErrors(dest.filePath(QStringLiteral("DICOMDIR")));
}

// A plain copy changes only the names: every copied data set equals its source (pydicom). Copied again
// into the same destination, each series and instance replaces its earlier copy (listed once); an
// anonymised copy, other instances, goes beside them.
TEST_F(Copies, APlainStudyCopyKeepsEveryValueAndACopyAgainReplacesTheEarlierOne)
{
    QTemporaryDir src, dest;
    QStringList a, b;
    for (int i = 1; i <= 2; ++i)
    {
        // The spaces and the length rule this name out as a DICOM file ID, whose components have
        // at most 8 characters. The copy has to take a numbered name such as FILE0001.
        a << src.filePath(QStringLiteral("a long name %1.dcm").arg(i));
        WriteImage(a.back(), {"name=Doe^Jane", "id=7", "series=1.2.3.4.5.1", "modality=CT"});
        b << src.filePath(QStringLiteral("b%1.dcm").arg(i));
        // The second series has 8-bit pixels, the case in which a copy may change the value
        // representation of the pixel data but not its bytes.
        WriteImage(b.back(), {"name=Doe^Jane", "id=7", "series=1.2.3.4.5.2", "modality=MR", "bits=8"});
    }
    auto s1 = ReadSeries(a), s2 = ReadSeries(b);
    const std::vector<FolderCopying::Source> group = {{s1.get(), src.path()}, {s2.get(), src.path()}};
    NSMacTestDriver driver;
    // The second pass copies the same instances again, so the folder and DICOMDIR checks after the
    // loop must see the result of one copy, not of two.
    for (int run = 0; run < 2; ++run)
    {
        FolderCopying::copySeries(group, {s1.get(), s2.get()}, SeriesScope::Study, dest.path(), false);
        // back() on an empty list is undefined, so the test stops here if no message was shown.
        ASSERT_FALSE(driver.alerts.empty());
        EXPECT_EQ(driver.alerts.back().messageText, "All series copied successfully");
    }
    EXPECT_EQ(QDir(dest.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"SER0001", "SER0002"}));
    // 2 series of 2 files give 4 entries. Had the second run added its copies instead of replacing
    // the first, there would be 8.
    EXPECT_EQ(DcmtkFileIDs(dest.filePath(QStringLiteral("DICOMDIR"))),
              (QStringList{"SER0001/FILE0001", "SER0001/FILE0002", "SER0002/FILE0001", "SER0002/FILE0002"}));
    ExpectDicomdirWithoutErrors(dest.filePath(QStringLiteral("DICOMDIR")));
    // The one argument carries both folders, joined by '|'. Copies are matched to sources by SOP
    // Instance UID, since the file names differ; a UID the sources lack raises a KeyError and no
    // count is printed. `same` adds up the comparisons, so "4" means that all four data sets
    // agree.
    EXPECT_EQ(RunPython(R"(import sys, os, pydicom
src, dest = sys.argv[1].split('|')
sources = {}
for n in os.listdir(src):
    d = pydicom.dcmread(os.path.join(src, n))
    sources[str(d.SOPInstanceUID)] = d
same = 0
for dirpath, _, names in os.walk(dest):
    for n in names:
        if n == 'DICOMDIR': continue
        c = pydicom.dcmread(os.path.join(dirpath, n))
        s = sources[str(c.SOPInstanceUID)]
        # Every value but the file meta information, which names the writer. (8-bit pixel data may
        # go from OB to OW, which holds the same bytes.)
        same += [(e.tag, e.value) for e in c] == [(e.tag, e.value) for e in s]
print(same)
)",
                        src.path() + u'|' + dest.path()),
              "4");
    // Anonymised copies have new UIDs and therefore replace nothing: the numbering goes on at
    // SER0003, and the DICOMDIR grows from 4 entries to 8.
    FolderCopying::copySeries(group, {s1.get(), s2.get()}, SeriesScope::Study, dest.path(), true);
    EXPECT_EQ(driver.alerts.back().messageText, "All series copied successfully");
    EXPECT_EQ(QDir(dest.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"SER0001", "SER0002", "SER0003", "SER0004"}));
    EXPECT_EQ(DcmtkFileIDs(dest.filePath(QStringLiteral("DICOMDIR"))).size(), 8);
    ExpectDicomdirWithoutErrors(dest.filePath(QStringLiteral("DICOMDIR")));
}

// Joins two checks on one file: which rectangle of the panel is applied to a multi-frame image,
// and where the copy lands when the series UID looks like a path.
TEST_F(Copies, MultiFrameUltrasoundUsesRectangleFiveAndAnUnsafeUIDNamesASafeFolder)
{
    QTemporaryDir src, dest;
    const QString us = src.filePath("US.dcm");
    // Used as a folder name, "../x" would lead out of the destination.
    WriteImage(us, {"modality=US", "frames=3", "rows=16", "cols=16", "bits=8", "series=../x"});
    auto series = ReadSeries({us});
    NSMacTestDriver driver;
    // The handler is registered before copySeries, which shows the panel and waits for it within
    // the call. Both rectangles are filled in with different corners, so blanking the wrong one
    // changes other pixels and fails the comparison.
    driver.answerModal(
        [](QWidget* w)
        {
            // Rectangle 1 would be used for a one-frame file; this file has three frames.
            for (const auto& [f, v] : {std::pair{"textField1X2", "15"}, {"textField1Y2", "15"}, {"textField5X1", "2"},
                                       {"textField5Y1", "3"}, {"textField5X2", "6"}, {"textField5Y2", "5"}})
                w->findChild<NSTextField*>(f)->typeStringValue(v);
            // OK is clicked last, once the fields hold their values, because it ends the panel.
            w->findChild<QPushButton*>("buttonOK")->click();
        });
    FolderCopying::copySeries({{series.get(), src.path()}}, {series.get()}, SeriesScope::Series, dest.path(), true);
    EXPECT_EQ(driver.unansweredModals, 0);
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText, "The series copied successfully");
    // The folder stays inside the destination, whatever the UID says.
    const QStringList folders = QDir(dest.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // For a single series the DICOMDIR lies inside the series folder, unlike the study copies
    // above, which have it at the top of the destination.
    ASSERT_EQ(folders, QStringList{QStringLiteral("SER0001")});
    QStringList copies = QDir(dest.filePath(folders[0])).entryList(QDir::Files);
    // The DICOMDIR is a plain file beside the images, so it is taken out of the list before the
    // copies are compared.
    copies.removeAll(QStringLiteral("DICOMDIR"));
    ASSERT_EQ(copies, QStringList{QStringLiteral("FILE0001")});
    ExpectDicomdirWithoutErrors(dest.filePath(QStringLiteral("SER0001/DICOMDIR")));
    const QString copy = dest.filePath(folders[0] + "/" + copies[0]);
    // The corners (2,3) and (6,5) are inclusive, so columns 2 to 6 and rows 3 to 5 are covered,
    // which numpy writes as [3:6, 2:7]. Each frame is filled with its own source value at row 3,
    // column 2, and the pixels outside must be unchanged. The second True shows that the rectangle
    // altered the picture at all; on a flat area the first check would pass without any blanking.
    EXPECT_EQ(RunPython("import sys, pydicom, numpy\n"
                        "a = pydicom.dcmread('" + us.toStdString() + "').pixel_array.astype(int)\n"
                        "b = pydicom.dcmread(sys.argv[1]).pixel_array.astype(int)\n"
                        "ok = True\n"
                        "for k in range(3):\n"
                        "    e = a[k].copy(); e[3:6, 2:7] = a[k][3, 2]\n"
                        "    ok = ok and numpy.array_equal(b[k], e)\n"
                        "print(ok, not numpy.array_equal(a, b))",
                        copy),
              "True True");
}

// One file is copied four times: anonymised, plain beside the first copy, into its own folder, and
// with the switches off. Only the first two may write anything.
TEST_F(Copies, ASingleFileGetsNewStudyAndSeriesUIDsAndNothingIsDoneWithoutAttributeSwitches)
{
    QTemporaryDir src, dest;
    const QString path = src.filePath("CT1.dcm");
    WriteImage(path, {"name=Doe^Jane", "modality=CT"});
    auto series = ReadSeries({path});
    NSMacTestDriver driver;
    FolderCopying::copyFile({series.get(), src.path()}, dest.path(), true);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file copied successfully");
    // The copy is numbered, not named by the source's file name.
    EXPECT_EQ(RunPython("import sys, os, pydicom\n"
                        "names = [n for n in os.listdir(sys.argv[1]) if n != 'DICOMDIR']\n"
                        "d = pydicom.dcmread(os.path.join(sys.argv[1], names[0]))\n"
                        "print(str(d.StudyInstanceUID) != '1.2.3.4', str(d.SeriesInstanceUID) != '1.2.3.4.5',"
                        " os.path.exists(os.path.join(sys.argv[1], 'DICOMDIR')), names == ['FILE0001'])",
                        dest.path()),
              "True True True True");
    // A second copy into the folder keeps the first; the DICOMDIR lists both.
    FolderCopying::copyFile({series.get(), src.path()}, dest.path(), false);
    EXPECT_EQ(driver.alerts.back().messageText, "The file copied successfully");
    // A single file goes straight into the destination without a series folder. FILE0001 is taken,
    // so the second copy becomes FILE0002.
    EXPECT_EQ(
        QDir(dest.path()).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("DICOMDIR"), QStringLiteral("FILE0001"), QStringLiteral("FILE0002")}));
    EXPECT_EQ(DcmtkFileIDs(dest.filePath(QStringLiteral("DICOMDIR"))),
              (QStringList{QStringLiteral("FILE0001"), QStringLiteral("FILE0002")}));
    ExpectDicomdirWithoutErrors(dest.filePath(QStringLiteral("DICOMDIR")));
    // Into its own folder: refused.
    FolderCopying::copyFile({series.get(), src.path()}, src.path(), false);
    EXPECT_EQ(driver.alerts.back().messageText, "he source and the destination path are the same");

    // Clears the switches 0 to 35. The one at 36 is already 0 from SetUp, so nothing is left for
    // an anonymised copy to do.
    std::fill(g_uAnonOptions, g_uAnonOptions + 36, 0);
    QTemporaryDir none;
    FolderCopying::copyFile({series.get(), src.path()}, none.path(), true);
    EXPECT_EQ(driver.alerts.back().messageText, "Nothing to do.\nPlease check the anonymizing options");
    // The refusal must come before any output: not even a DICOMDIR may be left in the folder.
    EXPECT_TRUE(QDir(none.path()).isEmpty());
}

// Checks that replacement names and IDs are given per patient, not per series or per copy.
TEST_F(Copies, AllSeriesWithAutomaticNamesGiveEachPatientItsOwnNameAndID)
{
    // Two patients, the first with two series: the copy must not merge them into one patient.
    g_uAnonOptions[36] = 1;
    QTemporaryDir src, dest;
    // Each entry is one series. The first two share name, ID and study; the third differs in all
    // of them.
    const std::vector<QStringList> patients = {{"name=Doe^Jane", "id=7", "series=1.2.3.4.5.1", "study=1.2.3.4"},
                                               {"name=Doe^Jane", "id=7", "series=1.2.3.4.5.2", "study=1.2.3.4"},
                                               {"name=Roe^Rick", "id=8", "series=1.2.3.9.5.3", "study=1.2.3.9"}};
    std::vector<std::unique_ptr<CDicomSeries>> owned;
    std::vector<FolderCopying::Source> group;
    std::vector<CDicomSeries*> open;
    // Each series has a single file, so the script below needs to read just one file from each
    // copied folder.
    for (size_t i = 0; i < patients.size(); ++i)
    {
        const QString path = src.filePath(QStringLiteral("S%1.dcm").arg(i));
        WriteImage(path, patients[i] + QStringList{"modality=CT"});
        owned.push_back(ReadSeries({path}));
        group.push_back({owned.back().get(), src.path()});
        open.push_back(owned.back().get());
    }
    NSMacTestDriver driver;
    FolderCopying::copySeries(group, open, SeriesScope::All, dest.path(), true);
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText, "All series copied successfully");
    // The script prints one "name|ID" pair per series. os.listdir has no fixed order, so the rows
    // are sorted by how often their study UID occurs: the pair with count 2 comes first and the
    // single series last. This relies on the two series of one study still sharing a UID after the
    // copy.
    const QString out = QString::fromStdString(
        RunPython("import sys, os, pydicom\n"
                  "# The two series of one source study share\n"
                  "# their new Study Instance UID and come first.\n"
                  "found = []\n"
                  "for f in os.listdir(sys.argv[1]):\n"
                  "    if f == 'DICOMDIR': continue\n"
                  "    d = pydicom.dcmread(os.path.join(sys.argv[1], f, "
                  "sorted(os.listdir(os.path.join(sys.argv[1], f)))[0]))\n"
                  "    found.append((str(d.StudyInstanceUID), str(d.PatientName) + '|' + str(d.PatientID)))\n"
                  "studies = [s for s, _ in found]\n"
                  "found.sort(key=lambda r: -studies.count(r[0]))\n"
                  "print(' '.join(r for _, r in found))",
                  dest.path()));
    const QStringList rows = out.split(QLatin1Char(' '));
    // The rows are split at spaces, so a replacement name with a space in it would also give a
    // count other than 3 and stop the test here.
    ASSERT_EQ(rows.size(), 3) << out.toStdString();
    EXPECT_EQ(rows[0].toStdString(), rows[1].toStdString()) << "one patient, one pair";
    // Section 0 is the name and section 1 the ID. Both must differ between the patients, since
    // either one alone could still let them be merged.
    EXPECT_NE(rows[0].section('|', 0, 0).toStdString(), rows[2].section('|', 0, 0).toStdString()) << out.toStdString();
    EXPECT_NE(rows[0].section('|', 1, 1).toStdString(), rows[2].section('|', 1, 1).toStdString()) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Doe")) || out.contains(QStringLiteral("Roe"))) << out.toStdString();
}

// Tests the mapping by itself, without copying: it is keyed by the old study UID and gives the new
// one.
TEST(MapNewStudyUIDsTest, SeriesOfOneStudyShareANewUIDAndOtherStudiesGetOthers)
{
    QTemporaryDir src;
    std::vector<std::unique_ptr<CDicomSeries>> owned;
    std::vector<CDicomSeries*> open;
    // The repeated "1.1" is not next to its twin, so a mapping that compares a series just with
    // the one before it would fail.
    for (const char* study : {"1.1", "1.2", "1.1"})
    {
        // Files are named by position (0, 1, 2), because naming them by study would let the third
        // overwrite the first.
        const QString p = src.filePath(QStringLiteral("%1.dcm").arg(open.size()));
        WriteImage(p, {QStringLiteral("study=") + study});
        owned.push_back(ReadSeries({p}));
        open.push_back(owned.back().get());
    }
    FolderCopying::StudyUIDMap map;
    FolderCopying::MapNewStudyUIDs(open, map);
    // Three series of two studies give two entries. The size is checked before the lookups, so
    // that they are known to concern a map of the right size.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_NE(map["1.1"], map["1.2"]);
    EXPECT_NE(map["1.1"], "1.1");
}
