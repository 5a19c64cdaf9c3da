// The DICOMDIR tree over a directory that DCMTK's dcmmkdir wrote for the sample disc, read back by
// pydicom for the expected records; the empty directory, the levels shown and the selection.
#include "CDicomDir.h"
#include "CWinTestDriver.h"
#include "MCTreeDicomDir.h"
#include "QtConvert.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
QString RunTool(const QString& program, const QStringList& args, const QString& folder = QString())
{
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, args);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sample disc's files under a DICOMDIR of dcmmkdir's, made once.
const QTemporaryDir& Disc()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        RunTool(QStringLiteral(QM_SAMPLE_DISC_TOOL), {dir.path()});
        QFile::remove(dir.filePath(QStringLiteral("DICOMDIR")));
        RunTool(QStringLiteral("dcmmkdir"),
                {QStringLiteral("-q"), QStringLiteral("-Pfl"), QStringLiteral("+r"), QStringLiteral("+I"),
                 QStringLiteral("DICOM")},
                dir.path());
    }
    return dir;
}

std::vector<std::string> Lines(const QString& text)
{
    std::vector<std::string> out;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.push_back(line.toStdString());
    return out;
}

// The tree's items below the root, depth first, as texts.
void Collect(QTreeWidgetItem* item, std::vector<std::string>& out)
{
    for (int i = 0; i < item->childCount(); ++i)
    {
        out.push_back(item->child(i)->text(0).toStdString());
        Collect(item->child(i), out);
    }
}

struct TreeHost
{
    TreeHost()
    {
        owner.Attach(new QWidget);
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                    owner.GetWidget(), 3000);
        owner.MapNotify(3000, TVN_SELCHANGED,
                        [this](NMHDR* nm, LRESULT*)
                        { selections.push_back(reinterpret_cast<NMTREEVIEW*>(nm)->hItemNew); });
    }
    ~TreeHost()
    {
        tree.SetDicomDir(nullptr, true, true);
        delete owner.Detach();
    }
    QTreeWidget* Widget() { return qobject_cast<QTreeWidget*>(tree.GetWidget()); }
    CWnd owner;
    MCTreeDicomDir tree;
    std::vector<HTREEITEM> selections;
};
} // namespace

TEST(MCTreeDicomDir, ShowsDcmmkdirDirectoryLevelByLevel)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmmkdir")).isEmpty()) GTEST_SKIP() << "no dcmmkdir";
    CWinTestDriver driver;
    CDicomDir dir;
    ASSERT_TRUE(
        dir.CreateFromDICOMDIR(CStringA((Disc().path() + "/").toUtf8().constData()), CStringA("DICOMDIR")));
    const std::vector<std::string> records =
        Lines(RunTool(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(QM_SOURCE_DIR "/tests/windows/dialogs/dicomdir_tree_lines.py"),
                       Disc().filePath(QStringLiteral("DICOMDIR"))}));
    ASSERT_FALSE(records.empty());

    TreeHost host;
    host.tree.SetDicomDir(&dir, true, false);
    QTreeWidget* w = host.Widget();
    ASSERT_EQ(w->topLevelItemCount(), 1);
    EXPECT_EQ(w->topLevelItem(0)->text(0), "DICOMDIR");
    std::vector<std::string> shown;
    Collect(w->topLevelItem(0), shown);

    // pydicom's records turned into the tree's texts: numbers per level, the folder part last.
    const std::string folder = dir.GetPath().GetString();
    std::vector<std::string> expected;
    int patient = 0, study = 0, series = 0;
    for (const std::string& r : records)
    {
        const std::string body = r.substr(2);
        if (r[0] == 'P')
        {
            expected.push_back("Patient " + std::to_string(++patient) + ": " + body);
            study = 0;
        }
        else if (r[0] == 'S')
        {
            const size_t bar = body.find('|');
            expected.push_back("Study " + std::to_string(++study) + ": " + body.substr(0, bar) + " (" +
                               body.substr(bar + 1) + ", " + folder + ")");
            series = 0;
        }
        else
        {
            const size_t a = body.find('|'), b = body.find('|', a + 1);
            const std::string id = body.substr(b + 1);
            expected.push_back("Series " + std::to_string(++series) + ":  (" + body.substr(0, a) + ", " +
                               body.substr(a + 1, b - a - 1) + ", " + id.substr(0, id.find('\\') + 1) + ")");
        }
    }
    EXPECT_EQ(shown, expected);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1].rfind("Study 1: ", 0), 0u);
    EXPECT_NE(shown[2].find(", DICOM\\)"), std::string::npos);

    // Every item knows its record; the first patient's first series is chosen and the owner is told.
    QTreeWidgetItem* firstSeries = w->topLevelItem(0)->child(0)->child(0)->child(0);
    EXPECT_EQ(host.tree.GetSelectedItem(), firstSeries);
    ASSERT_EQ(host.selections.size(), 1u);
    EXPECT_EQ(host.selections[0], firstSeries);
    const _MTREEITEM* item = host.tree.GetItemRecord(firstSeries);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->nLevel, 3);
    EXPECT_EQ(*item->ppHeader, dir.GetPatient(0)->GetStudy(0)->GetSeries(0)->m_pHeader);
    EXPECT_EQ(host.tree.m_vItems.size(), host.tree.GetCount());
    for (QTreeWidgetItem* it : {w->topLevelItem(0), w->topLevelItem(0)->child(0)})
        EXPECT_TRUE(it->isExpanded());

    // The same directory again changes nothing, other levels included; null empties the tree.
    host.tree.SetDicomDir(&dir, false, true);
    EXPECT_TRUE(host.tree.m_bShowSeries);
    EXPECT_EQ(host.tree.GetCount(), shown.size() + 1);
    host.tree.SetDicomDir(nullptr, false, false);
    EXPECT_EQ(host.tree.GetCount(), 0u);
    EXPECT_TRUE(host.tree.m_vItems.empty());

    // Images are numbered from 0 under their series; without series the first study is chosen.
    host.tree.SetDicomDir(&dir, true, true);
    QTreeWidgetItem* image = w->topLevelItem(0)->child(0)->child(0)->child(0)->child(0);
    ASSERT_NE(image, nullptr);
    const CStringA firstID = dir.GetPatient(0)->GetStudy(0)->GetSeries(0)->GetFileName(0);
    CStringA shownID = firstID;
    shownID.Replace('/', '\\');
    EXPECT_EQ(image->text(0).toStdString(), std::string("Image 0: ") + shownID.GetString());
    EXPECT_EQ(host.tree.GetItemRecord(image)->nLevel, 4);
    CDicomDir copy(dir);
    host.tree.SetDicomDir(&copy, false, false);
    EXPECT_EQ(host.tree.GetSelectedItem(), w->topLevelItem(0)->child(0)->child(0));
    EXPECT_EQ(host.tree.GetItemRecord(host.tree.GetSelectedItem())->nLevel, 2);
    EXPECT_EQ(w->topLevelItem(0)->child(0)->child(0)->childCount(), 0);
}

TEST(MCTreeDicomDir, EmptyDirectoryShowsOneRootAndNoSelection)
{
    CWinTestDriver driver;
    CDicomDir empty;
    TreeHost host;
    host.tree.SetDicomDir(&empty, true, true);
    ASSERT_EQ(host.tree.GetCount(), 1u);
    EXPECT_EQ(host.Widget()->topLevelItem(0)->text(0), "DICOMDIR (empty)");
    EXPECT_EQ(host.tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(host.selections.empty());
    EXPECT_EQ(host.tree.GetItemRecord(host.tree.GetRootItem())->ppHeader, nullptr);
}

// A patient's name of megabytes (in UTF-8, with characters of two and four bytes) shows as the start of
// the name pydicom reads, cut to one screen line's worth with an ellipsis and never inside a character.
TEST(MCTreeDicomDir, AHugeNameShowsItsStartOnly)
{
    CWinTestDriver driver;
    QTemporaryDir dir;
    RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from pydicom.uid import generate_uid
sys.path.insert(0, sys.argv[2])
from dicom_fixtures import grey_pixels, new_instance
ds = new_instance(path=sys.argv[1])
ds.SpecificCharacterSet = "ISO_IR 192"
ds.PatientName = "Big^" + "\u00e9" * 495 + "\U0001F600" * 600000
ds.PatientID, ds.Modality = "H1", "OT"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
grey_pixels(ds, 4, 4, 8, bytes(16))
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(sys.argv[1], write_like_original=False)
)"),
                                                 dir.filePath(QStringLiteral("big.dcm")),
                                                 QStringLiteral(QM_SOURCE_DIR "/tests")});
    CDicomDir set;
    ASSERT_TRUE(set.CreateFromFile(CStringA((dir.path() + "/").toUtf8().constData()), CStringA("big.dcm")));
    TreeHost host;
    host.tree.SetDicomDir(&set, true, false);
    QTreeWidget* w = host.Widget();
    ASSERT_EQ(w->topLevelItemCount(), 1);
    ASSERT_GE(w->topLevelItem(0)->childCount(), 1);
    const QString text = w->topLevelItem(0)->child(0)->text(0);
    // "Patient 1: " and the name up to its first four-byte character, whose two units the cut would have
    // split, then the ellipsis.
    const QString shown = QStringLiteral("Patient 1: Big^") + QString(495, QChar(0xE9));
    EXPECT_EQ(text, shown + QChar(0x2026));
}
