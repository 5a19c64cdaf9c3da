// The DICOMDIR outline and its series table, against labels pydicom reads from the same records: a
// file set dcmmkdir indexed (Latin-1 texts, files in sub-folders and at the top) and pydicom's own
// DICOMDIR test set.
#include "CDicomDir.h"
#include "MacTestSupport.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "TableSeries.h"
#include "TreeDICOMDIR.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sstream>

namespace
{
// Builds an outline and a series table over a DICOM directory and compares the rows with labels a
// Python script prints, so the expected text comes from an independent reader. MadeSet prepares
// one file set per process, which two of the tests share. In Outline, Show must run before Labels,
// because Labels walks the patients and studies of the tree that Show filled. Each test declares
// the directory before the Outline, so the directory outlives the tree that was given its address.
const std::string kScript = QM_SOURCE_DIR "/tests/mac/framework/dicomdir_labels.py";

// Waits at most two minutes. A non-zero exit code is recorded with the script's error text but
// does not stop the caller, which still gets whatever was printed, with the surrounding white
// space removed.
std::string RunScript(const QString& mode, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QString::fromStdString(kScript), mode, path});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

// The file set of dcmmkdir's, made once.
const QTemporaryDir* MadeSet()
{
    // Static, so the folder lasts until the process ends and the returned pointer stays valid from
    // one test to the next.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        // Set before the attempt, so a missing tool or a failed script is not tried again; later
        // calls go straight to the check for the DICOMDIR file.
        made = true;
        if (QStandardPaths::findExecutable(QStringLiteral("dcmmkdir")).isEmpty()) return nullptr;
        RunScript(QStringLiteral("make"), dir.path());
    }
    return QFile::exists(dir.filePath(QStringLiteral("DICOMDIR"))) ? &dir : nullptr;
}

QString PydicomDicomdirFolder()
{
    // The installed package is asked for its own folder, because its place differs between
    // systems.
    return QString::fromStdString(
        RunPython("import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), "
                  "'data/test_files/dicomdirtests'))",
                  QString()));
}

struct Outline
{
    Outline()
    {
        // The order of the columns matters: the tests address the check box as column 0 and the
        // name as column 1.
        auto* check = new NSTableColumn(QStringLiteral("check"), QStringLiteral("Selected"));
        check->setCheckBoxCell(true);
        view.addTableColumn(check);
        view.addTableColumn(new NSTableColumn(QStringLiteral("name"), QStringLiteral("DICOMDIR")));
        view.setOutlineColumn(QStringLiteral("name"));
        series.addTableColumn(new NSTableColumn(QStringLiteral("#")));
        series.addTableColumn(new NSTableColumn(QStringLiteral("Series")));
        series.addTableColumn(new NSTableColumn(QStringLiteral("Other")));
    }
    void Show(CDicomDir* dir, bool showSeries, bool showFiles)
    {
        // The tree is filled before the view gets it as data source. The null item then expands
        // everything from the top, so that the row counts include all levels.
        tree.setDICOMDIR_ShowSeries_ShowFiles(dir, showSeries, showFiles);
        view.setDataSource(&tree);
        view.expandItem(nullptr, true);
    }
    // Every row's label below the root, then each study's series table.
    std::string Labels()
    {
        std::ostringstream out;
        // Row 0 is the root, which the tests check on their own.
        for (NSInteger r = 1; r < view.numberOfRows(); ++r)
            out << view.textAtColumn_row(1, r).toStdString() << "\n";
        series.setDataSource(&table);
        // The patient array is null when the tree was given no directory.
        if (tree.getArrayPatient())
            for (const auto& patient : *tree.getArrayPatient())
                for (const auto& study : *patient->getStudy())
                {
                    // One table serves all studies in turn, so the view must be reloaded after
                    // each change or it would keep the rows of the study before.
                    table.setStudyNode_ofDICOMDIR(study, tree.getDicomDir());
                    series.reloadData();
                    for (NSInteger r = 0; r < series.numberOfRows(); ++r)
                    {
                        EXPECT_TRUE(series.textAtColumn_row(2, r).isEmpty());
                        out << "T " << series.textAtColumn_row(0, r).toStdString() << " "
                            << series.textAtColumn_row(1, r).toStdString() << "\n";
                    }
                }
        return QString::fromStdString(out.str()).trimmed().toStdString();
    }
    // Members are destroyed in reverse order, so each view goes before the data source it points
    // to.
    TreeDICOMDIR tree;
    NSOutlineView view;
    TableSeries table;
    NSTableView series;
};
} // namespace

TEST(TreeDICOMDIRTest, LabelsEqualPydicomsRecordsOnADcmmkdirSetAndPydicomsTestSet)
{
    std::vector<QString> folders;
    // A set that could not be made fails this test but leaves pydicom's own set to be compared;
    // the next test is skipped instead.
    if (const QTemporaryDir* made = MadeSet())
        folders.push_back(made->path());
    else
        ADD_FAILURE() << "dcmmkdir set not made";
    folders.push_back(PydicomDicomdirFolder());
    for (const QString& folder : folders)
    {
        SCOPED_TRACE(folder.toStdString());
        CDicomDir dir;
        ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(folder.toUtf8().constData()), CStringA("DICOMDIR")));
        Outline o;
        o.Show(&dir, true, false);
        EXPECT_EQ(o.view.textAtColumn_row(1, 0), QStringLiteral("DICOMDIR"));
        EXPECT_EQ(o.view.checkStateAtColumn_row(0, 0), 0);
        const std::string expected =
            RunScript(QStringLiteral("labels"), folder + QStringLiteral("/DICOMDIR"));
        // Two empty texts would compare as equal, so an empty answer from the script is ruled out
        // first.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(o.Labels(), expected);
    }
}

TEST(TreeDICOMDIRTest, LevelsFollowTheSwitchesAndARebuildClearsTheCheckBoxes)
{
    const QTemporaryDir* made = MadeSet();
    if (!made) GTEST_SKIP() << "no dcmmkdir";
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(made->path().toUtf8().constData()), CStringA("DICOMDIR")));
    Outline o;
    // With both switches off there are 7 rows: the root, 3 patients and 3 studies.
    o.Show(&dir, false, false);
    // Patients and studies only: studies are leaves.
    EXPECT_EQ(o.view.numberOfRows(), 1 + 3 + 3);
    auto* study = (*(*o.tree.getArrayPatient())[0]->getStudy())[0].get();
    EXPECT_FALSE(o.view.isExpandable(study));
    EXPECT_EQ(study->getContent()->nType, 2);

    // Files asked for while series are hidden stay hidden.
    o.tree.setShowFiles(true);
    EXPECT_FALSE(o.tree.getShowFiles());
    // The node is fetched again after the switch call instead of relying on a pointer taken before
    // it.
    study = (*(*o.tree.getArrayPatient())[0]->getStudy())[0].get();
    // The selection is written into the nodes, past the view, which therefore has to be reloaded
    // before it shows the checks.
    study->getContent()->bSelected = true;
    o.tree.getDataDICOMDIR()->setSelected(true);
    o.view.reloadData();
    o.view.expandItem(nullptr, true);
    EXPECT_EQ(o.view.checkStateAtColumn_row(0, 0), 1);
    EXPECT_EQ(o.view.checkStateAtColumn_row(0, o.view.rowForItem(study)), 1);

    // Series come first, since a request for files is ignored while series are hidden.
    o.tree.setShowSeries(true);
    o.tree.setShowFiles(true);
    o.view.reloadData();
    o.view.expandItem(nullptr, true);
    EXPECT_EQ(o.view.checkStateAtColumn_row(0, 0), 0);
    for (NSInteger r = 0; r < o.view.numberOfRows(); ++r)
        EXPECT_EQ(o.view.checkStateAtColumn_row(0, r), 0);
    const auto& series = *(*(*o.tree.getArrayPatient())[0]->getStudy())[0]->getSeries();
    ASSERT_EQ(series.size(), 2u);
    const auto& images = *series[0]->getImage();
    ASSERT_EQ(images.size(), 2u);
    // The name counts from 1 while nImage counts from 0: the second image is "Image 2" with nImage
    // 1. The path joins the folder of the DICOMDIR and the file ID.
    EXPECT_EQ(images[1]->getName(), QStringLiteral("Image 2: DATA/P1/S1/IM2"));
    EXPECT_EQ(images[1]->getPath(), made->path() + QStringLiteral("/DATA/P1/S1/IM2"));
    EXPECT_EQ(images[1]->getContent()->nImage, 1u);
    EXPECT_EQ(images[1]->getContent()->nType, 4);
    // Levels count from the root at 0 through patient, study and series to the image at 4.
    EXPECT_EQ(o.view.levelForItem(images[1].get()), 4);
    EXPECT_FALSE(o.view.isExpandable(images[1].get()));

    // Hiding series hides files too.
    o.tree.setShowSeries(false);
    EXPECT_FALSE(o.tree.getShowFiles());
}

// A directory with nothing loaded and a null directory look the same in the view. They differ in
// the patient array, which is empty for the first and null for the second.
TEST(TreeDICOMDIRTest, AnEmptyDirectoryShowsOneEmptyRootRow)
{
    for (bool withDir : {true, false})
    {
        CDicomDir dir;
        Outline o;
        o.Show(withDir ? &dir : nullptr, true, false);
        ASSERT_EQ(o.view.numberOfRows(), 1);
        EXPECT_EQ(o.view.textAtColumn_row(1, 0), QStringLiteral("DICOMDIR (empty)"));
        EXPECT_EQ(o.view.checkStateAtColumn_row(0, 0), 0);
        EXPECT_FALSE(o.view.isExpandable(o.view.itemAtRow(0)));
        EXPECT_EQ(o.tree.getArrayPatient() == nullptr, !withDir);
        o.series.setDataSource(&o.table);
        EXPECT_EQ(o.series.numberOfRows(), 0);
    }
}
