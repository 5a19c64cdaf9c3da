// The open folder window: its lists of studies and series, opening the last chosen row, copies into
// numbered folders under numbered names with their DICOMDIR (checked with cmp, pydicom and dciodvfy), a
// failed copy that keeps what it would have replaced, and the DICOMDIR written into the folder itself.
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSOpenFolder.h"
#include "OpeningDelegate.h"
#include "ViewerTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <csignal>
#include <sys/resource.h>

namespace
{
// Builds the tree from the folder's files as the shell does, and records what it is asked to open.
struct Opener : OpeningDelegate
{
    CDicomDir dir;
    std::vector<std::tuple<unsigned long, unsigned long, std::vector<NSUInteger>>> opened;
    void openStudyFromDICOMDIR_ofPatient_andStudy(CDicomDir*, unsigned long, unsigned long) override {}
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(CDicomDir* tree, unsigned long p,
                                                                  unsigned long s,
                                                                  const NSIndexSet& indexes) override
    {
        EXPECT_EQ(tree, &dir);
        opened.emplace_back(p, s, std::vector<NSUInteger>(indexes.begin(), indexes.end()));
    }
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir*, unsigned long, unsigned long,
                                                             unsigned long) override
    {
    }
    CDicomDir* createDICOMDIRFromPath(const NSString& path) override
    {
        dir.CreateFromPath(CStringA(QFile::encodeName(path).constData()), true, CStringA(), false);
        return &dir;
    }
};

void Copy(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

// cmp's exit code for the two files.
int Cmp(const QString& a, const QString& b)
{
    QProcess p;
    p.start(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
    p.waitForFinished(30000);
    return p.exitCode();
}

// A folder of two studies: "a" with two series of three files, "b" with one of four.
struct Folder
{
    std::unique_ptr<QTemporaryDir> first = MakeGeneratedDisc(6, 2), second = MakeGeneratedDisc(4, 1);
    QTemporaryDir work;
    QString path = work.filePath(QStringLiteral("scan"));
    Folder()
    {
        for (const auto& [disc, name] : {std::pair{first.get(), "a"}, std::pair{second.get(), "b"}})
        {
            QDir dicom(disc->filePath(QStringLiteral("DICOM")));
            for (const QString& series : dicom.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QString& file : QDir(dicom.filePath(series)).entryList(QDir::Files))
                    Copy(dicom.filePath(series + QLatin1Char('/') + file),
                         path + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/') + series +
                             QLatin1Char('/') + file);
        }
    }
};

struct Window
{
    Opener opener;
    NSOpenFolder folder;
    explicit Window(const QString& path)
    {
        folder.setFolderName(path);
        folder.setOpener(&opener);
        folder.window();
    }
    NSTableView* table() { return folder.outlet<NSTableView>("tableView"); }
    QPushButton* button(const char* name) { return folder.outlet<QPushButton>(name); }
    QStringList row(NSInteger r)
    {
        QStringList cells;
        for (NSInteger c = 0; c < table()->numberOfColumns(); ++c)
            cells << table()->textAtColumn_row(c, r);
        return cells;
    }
};
} // namespace

TEST(OpenFolderTest, ListsStudiesOrSeriesAndOpensTheLastChosenRow)
{
    Folder f;
    NSMacTestDriver driver;
    Window w(f.path);
    EXPECT_EQ(w.folder.getFolderName(), f.path + QLatin1Char('/'));
    ASSERT_EQ(w.table()->numberOfRows(), 2);
    EXPECT_EQ(w.table()->columnTitles(),
              (QStringList{"Patient Name", "Study Description", "Study Date", "Number of series", "", ""}));
    QStringList counts{w.row(0)[3], w.row(1)[3]};
    counts.sort();
    EXPECT_EQ(counts, (QStringList{"1", "2"}));
    EXPECT_EQ(w.row(0)[0], QStringLiteral("BENCH^DISC"));
    EXPECT_EQ(w.row(0)[4], QString());
    EXPECT_TRUE(w.button("buttonOpen")->isEnabled());
    EXPECT_FALSE(w.button("buttonPreview")->isEnabled()) << "previews need series";

    // A study opens every series it holds.
    const NSInteger two = w.row(0)[3] == QStringLiteral("2") ? 0 : 1;
    w.table()->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(two)), false);
    w.button("buttonOpen")->click();
    ASSERT_EQ(w.opener.opened.size(), 1u);
    EXPECT_EQ(std::get<2>(w.opener.opened[0]), (std::vector<NSUInteger>{0, 1}));

    // Series: other titles, the first row chosen, and with several rows the last one counts.
    w.folder.outlet<QComboBox>("comboMode")->setCurrentIndex(1);
    EXPECT_EQ(w.table()->columnTitles(), (QStringList{"Patient Name", "Study Description", "Study Date",
                                                      "Series Description", "Modality", "Files"}));
    ASSERT_EQ(w.table()->numberOfRows(), 3);
    EXPECT_EQ(w.table()->selectedRowIndexes().count(), 1u);
    EXPECT_TRUE(w.table()->isRowSelected(0));
    EXPECT_TRUE(w.button("buttonPreview")->isEnabled());
    QStringList files;
    for (NSInteger r = 0; r < 3; ++r)
    {
        EXPECT_EQ(w.row(r)[4], QStringLiteral("CT"));
        files << w.row(r)[5];
    }
    files.sort();
    EXPECT_EQ(files, (QStringList{"3", "3", "4"}));
    w.table()->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 2}, false);
    w.button("buttonOpen")->click();
    ASSERT_EQ(w.opener.opened.size(), 2u);
    unsigned long p = 0, s = 0, r = 0;
    ASSERT_TRUE(w.folder.tableFolderContents()->recordOfRow(2, p, s, r));
    EXPECT_EQ(w.opener.opened[1], std::make_tuple(p, s, std::vector<NSUInteger>{r}));

    // A folder without DICOM files: an empty list, nothing to choose, and nothing to index.
    QTemporaryDir empty;
    Window none(empty.path());
    EXPECT_EQ(none.table()->numberOfRows(), 0);
    for (const char* name : {"buttonOpen", "buttonPreview", "buttonCopyToFolder"})
        EXPECT_FALSE(none.button(name)->isEnabled()) << name;
    none.button("buttonCreateDICOMDIR")->click();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText,
              QStringLiteral("Nothing to do.\r\nThere are no DICOM files in this folder."));
    EXPECT_FALSE(QFileInfo::exists(empty.filePath(QStringLiteral("DICOMDIR"))));
}

TEST(OpenFolderTest, CopiesAStudyIntoNumberedFoldersWithADICOMDIRAndAFailedCopyKeepsTheOldTarget)
{
    Folder f;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(dest));
    NSMacTestDriver driver;
    Window w(f.path);
    const NSInteger two = w.row(0)[3] == QStringLiteral("2") ? 0 : 1;
    w.table()->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(two)), false);
    unsigned long p = 0, s = 0, r = 0;
    ASSERT_TRUE(w.folder.tableFolderContents()->recordOfRow(two, p, s, r));
    CDicomDirStudy* study = w.opener.dir.GetPatient(p)->GetStudy(s);

    // The scanned folder itself, here through a link, is refused.
    const QString link = out.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(f.path, link));
    driver.panelAnswers.push_back(QStringList{link});
    w.button("buttonCopyToFolder")->click();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText,
              QStringLiteral("The source and the destination folders are the same"));
    EXPECT_EQ(driver.panels.back().title, QStringLiteral("Select Folder"));

    driver.panelAnswers.push_back(QStringList{dest});
    w.button("buttonCopyToFolder")->click();
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("The study was copied successfully!"));
    QStringList expected;
    for (unsigned long i = 0; i < study->GetSeriesCount(); ++i)
    {
        CDicomDirSeries* series = study->GetSeries(i);
        for (unsigned long k = 0; k < series->GetFileCount(); ++k)
        {
            // Numbered in numbered folders: the destination's DICOMDIR names them as DICOM allows.
            const QString name = QString::fromUtf8(series->GetFileName(k).GetString());
            const QString target = QString::asprintf("SE%04lu/FILE%04lu", i + 1, k + 1);
            expected << target;
            EXPECT_EQ(Cmp(f.path + QLatin1Char('/') + name, dest + QLatin1Char('/') + target), 0)
                << target.toStdString();
        }
    }
    ASSERT_EQ(expected.size(), 6);
    expected.sort();
    // pydicom reads the new DICOMDIR's file set with every copy in it.
    const std::string listed = RunPython(R"(
import os, sys
from pydicom import dcmread
from pydicom.fileset import FileSet
root = os.path.dirname(sys.argv[1])
fs = FileSet(dcmread(sys.argv[1]))
print(','.join(sorted(os.path.relpath(i.path, root) for i in fs)))
)",
                                         dest + QStringLiteral("/DICOMDIR"));
    EXPECT_EQ(QString::fromStdString(listed), expected.join(QLatin1Char(',')));
    ExpectDicomdirWithoutErrors(dest + QStringLiteral("/DICOMDIR"));

    // Again, with a write that fails half way: the old target stays as it was, no success is told.
    const QString first = dest + QLatin1Char('/') + expected[0];
    Write(first, "old one");
    driver.panelAnswers.push_back(QStringList{dest});
    driver.alertAnswers = {NSAlertFirstButtonReturn};
    {
        FileSizeLimit limit(4);
        w.button("buttonCopyToFolder")->click();
    }
    ASSERT_EQ(driver.alerts.size(), 4u) << "one question, then the failure";
    EXPECT_EQ(driver.alerts[2].messageText, QStringLiteral("Replace the existing file?"));
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Some series were not copied!"));
    EXPECT_EQ(FileBytes(first), QByteArray("old one"));
    // Nothing is left beside the targets.
    EXPECT_EQ(QDir(QFileInfo(first).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // NO keeps the file and goes on; CANCEL stops at once without a message.
    QFile::remove(dest + QStringLiteral("/DICOMDIR"));
    driver.panelAnswers.push_back(QStringList{dest});
    driver.alertAnswers = {NSAlertSecondButtonReturn};
    for (int i = 1; i < 6; ++i)
        driver.alertAnswers.push_back(NSAlertFirstButtonReturn);
    w.button("buttonCopyToFolder")->click();
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("The study was copied successfully!"));
    EXPECT_EQ(FileBytes(first), QByteArray("old one"));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/DICOMDIR")));
    QFile::remove(dest + QStringLiteral("/DICOMDIR"));
    const size_t shown = driver.alerts.size();
    driver.panelAnswers.push_back(QStringList{dest});
    driver.alertAnswers = {NSAlertThirdButtonReturn};
    w.button("buttonCopyToFolder")->click();
    EXPECT_EQ(driver.alerts.size(), shown + 1);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/DICOMDIR")));
}

TEST(OpenFolderTest, CreateDICOMDIRKeepsTheOldOneBesideTheNewOne)
{
    Folder f;
    NSMacTestDriver driver;
    Write(f.path + QStringLiteral("/DICOMDIR"), "the old index");
    Window w(f.path);
    w.button("buttonCreateDICOMDIR")->click();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(
        driver.alerts[0].messageText,
        QStringLiteral(
            "The DICOMDIR was created successfully.\r\nThe old DICOMDIR has been renamed to DICOMDIR.old."));
    // The files keep their names; the alert says which a strict reader may refuse, and offers a copy.
    EXPECT_TRUE(driver.alerts[0].informativeText.startsWith(QStringLiteral("10 of the files keep names")))
        << driver.alerts[0].informativeText.toStdString();
    EXPECT_EQ(driver.alerts[0].buttons,
              (QStringList{QStringLiteral("OK"), QStringLiteral("Write Conforming Copy...")}));
    EXPECT_EQ(FileBytes(f.path + QStringLiteral("/DICOMDIR.old")), QByteArray("the old index"));
    // pydicom reads every file of the folder from the new one.
    const std::string count = RunPython(R"(
import sys
from pydicom import dcmread
from pydicom.fileset import FileSet
print(len(FileSet(dcmread(sys.argv[1]))))
)",
                                        f.path + QStringLiteral("/DICOMDIR"));
    EXPECT_EQ(count, "10");
}
