// "Open St&udy..." over the sample disc, driven as the user would: the study's four series join two open
// ones, Cancel stops between series, a protected study asks again after a wrong password; which series
// reach the series view.
#include "CDialog.h"
#include "CDicomDir.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomSeriesView.h"
#include "CDlgOpenStudy.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CUserOptions.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "PasswordContainer.h"
#include "QtConvert.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
// Builds a sample disc in a temporary folder, starts the application and works the study dialog
// from inside the answers queued for modal dialogs. The file answer and the modal answers are
// queued before the command runs, since the dialogs come and go within RunCommand. Results are
// read from the document, mostly as frame counts per series, which show how many series were added
// and in what order. The disc's folder is deleted with its object, so each test declares it before
// AppScope and the application shuts down while the files still exist.
std::unique_ptr<QTemporaryDir> SampleDisc()
{
    auto disc = std::make_unique<QTemporaryDir>();
    QProcess p;
    p.start(QStringLiteral(QM_SAMPLE_DISC_TOOL), {disc->path()});
    p.waitForFinished(120000);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return disc;
}

// Starts the application without files and shuts it down however the test ends, a failed ASSERT
// included.
struct AppScope
{
    AppScope()
    {
        EXPECT_TRUE(app.InitInstance({}));
        pDoc = app.GetDocument();
    }
    ~AppScope()
    {
        app.ExitInstance();
        // These two are static and would otherwise carry over into the next test of the process.
        CDicomDir::m_bOneSeriesPerMGFile = true;
        CDicomDir::m_bOneSeriesPerUSFile = false;
    }
    CKelmoDicomApp app;
    CDicomDoc* pDoc = nullptr;
};

// The tree item whose text starts so.
QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& start)
{
    // The iterator goes down the tree parent before children, so the topmost match wins; null when
    // nothing matches.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(start)) return *it;
    return nullptr;
}

// The Cancel button of the visible progress window, found by its template number 118 and the child
// named "2", the value of IDCANCEL. Null when no such window is up.
QWidget* ProgressCancel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("qm_template").toInt() == 118 && w->isVisible())
            return w->findChild<QWidget*>(QStringLiteral("2"));
    return nullptr;
}

// One number per series in document order, so a single comparison catches a missing, extra or
// misplaced series.
std::vector<unsigned long> FrameCounts(CDicomDoc* pDoc)
{
    std::vector<unsigned long> counts;
    for (int i = 0; i < pDoc->GetSeriesCount(); ++i)
        counts.push_back(pDoc->GetSeries(i)->GetFrameCount());
    return counts;
}

// The closure keeps only the pointer, so the text must live until the dialog is answered; the
// string literals passed here do.
std::function<void(CDialog&)> TypePassword(const char* text)
{
    return [text](CDialog& d)
    {
        qobject_cast<QLineEdit*>(d.GetDlgItem(4502)->GetWidget())->setText(QString::fromUtf8(text));
        d.SendMessage(WM_COMMAND, IDOK);
    };
}
} // namespace

TEST(OpenStudy, FourSeriesJoinTwoOpenOnesAndCancelStopsBetweenSeries)
{
    ProfileScope scope;
    CWinTestDriver driver;
    const auto disc = SampleDisc();
    AppScope s;
    // Two series open first: the MR study's two series, opened as files.
    ASSERT_TRUE(s.app.OpenFile(FromQString(disc->filePath("DICOM/P0002/S0001/SE0002/IM000001"))));
    ASSERT_TRUE(s.app.OpenFile(FromQString(disc->filePath("DICOM/P0003/S0001/SE0002/IM000001"))));
    const std::vector<unsigned long> before = FrameCounts(s.pDoc);
    CDicomSeries* pFirst = s.pDoc->GetSeries(0);
    // The CT study: a scout, the 64-slice volume and its two compressed copies of 16 slices.
    const std::vector<unsigned long> ct = {1, 64, 16, 16};

    auto status = s.pDoc->m_fnUpdateSeriesStatus;
    CDlgOpenStudy* pOpen = nullptr;
    bool bClosedWhileOpening = false;
    size_t nCancelAfter = 0;
    // Wraps the document's status callback to act in the middle of loading, while the command that
    // started it has not returned. The original is called first, so the application still updates
    // as usual.
    s.pDoc->m_fnUpdateSeriesStatus = [&](bool b)
    {
        status(b);
        // The callback can also come when no dialog is open or nothing is loading; those calls
        // must not touch pOpen.
        if (!pOpen || !pOpen->m_bOpening) return;
        // Close is refused while series load.
        pOpen->SendMessage(WM_COMMAND, IDCANCEL);
        // Collected with |= so that one closing is remembered even if later calls find the window
        // visible.
        bClosedWhileOpening |= !pOpen->IsWindowVisible();
        // nCancelAfter is 0 in the first opening, which switches the cancel off and lets all four
        // series load.
        if (nCancelAfter && static_cast<size_t>(s.pDoc->GetSeriesCount()) == nCancelAfter)
            CWinTestDriver::PostClick(ProgressCancel());
    };

    driver.fileAnswers.push_back(FromQString(disc->filePath("DICOMDIR")));
    driver.AnswerModal(
        [&](CDialog& d)
        {
            pOpen = dynamic_cast<CDlgOpenStudy*>(&d);
            ASSERT_NE(pOpen, nullptr);
            auto* tree = qobject_cast<QTreeWidget*>(d.GetDlgItem(3000)->GetWidget());
            QWidget* open = d.GetDlgItem(8002)->GetWidget();
            // Patients and studies only; a patient leaves Open Study disabled, a study enables it.
            EXPECT_EQ(FindItem(tree, "Series "), nullptr);
            tree->setCurrentItem(FindItem(tree, "Patient "));
            EXPECT_FALSE(open->isEnabled());
            QTreeWidgetItem* study = FindItem(tree, "Study 1: CT Chest Phantom");
            ASSERT_NE(study, nullptr);
            tree->setCurrentItem(study);
            EXPECT_TRUE(open->isEnabled());
            d.SendMessage(WM_COMMAND, 8002);
            // SendMessage returns after the button's handler has run, so loading is over here and
            // the results can be compared at once.
            EXPECT_FALSE(pOpen->m_bOpening);
            std::vector<unsigned long> expected = before;
            expected.insert(expected.end(), ct.begin(), ct.end());
            EXPECT_EQ(FrameCounts(s.pDoc), expected);
            // The same object as before: series already open are kept, not loaded anew.
            EXPECT_EQ(s.pDoc->GetSeries(0), pFirst);

            // Again, cancelled while the second series loads: two more, the dialog stays.
            nCancelAfter = expected.size() + 2;
            // Two series were open and four were added, so nCancelAfter is 6 + 2 = 8; the click
            // comes when the count reaches 8, and only the scout and the 64-slice volume are
            // added.
            d.SendMessage(WM_COMMAND, 8002);
            expected.insert(expected.end(), ct.begin(), ct.begin() + 2);
            EXPECT_EQ(FrameCounts(s.pDoc), expected);
            EXPECT_TRUE(d.IsWindowVisible());
            EXPECT_FALSE(pOpen->m_bOpening);
            // Cleared before the dialog closes, so that later status calls leave it alone.
            pOpen = nullptr;
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    s.app.GetMainFrame()->RunCommand(ID_OPEN_STUDY);
    EXPECT_FALSE(bClosedWhileOpening);
    EXPECT_EQ(driver.unansweredModals, 0);
    ASSERT_EQ(driver.fileRequests.size(), 1u);
    // The series keep their directory after the dialog has gone.
    ASSERT_EQ(s.pDoc->GetSeriesCount(), 8);
    // Series 0 and 1 came from files, 2 to 5 from the first opening, 6 and 7 from the cancelled
    // one. Series 2 and 7 thus show that both openings share one directory object.
    EXPECT_EQ(s.pDoc->GetSeries(7)->GetDicomDir(), s.pDoc->GetSeries(2)->GetDicomDir());
    EXPECT_NE(s.pDoc->GetSeries(7)->GetDicomDir(), nullptr);
    EXPECT_EQ(s.pDoc->GetSeries(7)->GetDicomDir()->GetPatientCount(), 3u);
    // The wrapper refers to locals declared after s, which are gone when the destructor of s shuts
    // the application down; the original has to be back by then.
    s.pDoc->m_fnUpdateSeriesStatus = status;

    // The DICOMDIR pane follows the active series: its directory with the series, without images.
    s.pDoc->SetActiveSeries(2, true);
    s.app.GetMainFrame()->UpdateSeriesStatus(false);
    MCTreeDicomDir& pane = s.app.GetMainFrame()->m_wndDicomDirTree;
    EXPECT_EQ(pane.m_pDicomDir, s.pDoc->GetSeries(2)->GetDicomDir());
    EXPECT_TRUE(pane.m_bShowSeries);
    EXPECT_FALSE(pane.m_bShowImages);
    auto* paneTree = qobject_cast<QTreeWidget*>(pane.GetWidget());
    ASSERT_NE(paneTree, nullptr);
    EXPECT_EQ(paneTree->topLevelItem(0)->text(0), "DICOMDIR");
    EXPECT_NE(FindItem(paneTree, "Series 4: "), nullptr);
    EXPECT_EQ(FindItem(paneTree, "Image "), nullptr);
    s.pDoc->CloseAllSeries();
    s.app.GetMainFrame()->UpdateSeriesStatus(false);
    // With the last series closed the pane must let go of the directory too, not just empty its
    // tree.
    EXPECT_EQ(pane.m_pDicomDir, nullptr);
    EXPECT_EQ(paneTree->topLevelItemCount(), 0);
}

TEST(OpenStudy, SeriesGoToTheSeriesViewIntoAnEmptyDocumentOrWhenLoadedAutomatically)
{
    ProfileScope scope;
    CWinTestDriver driver;
    const auto disc = SampleDisc();
    for (const bool bAutoLoad : {false, true})
    {
        // Built anew in each pass, so both start with an empty document.
        AppScope s;
        // Set once InitInstance has run, and put back below before the destructor calls
        // ExitInstance.
        g_pUserOptions->m_bAutoLoadSeries = bAutoLoad;
        driver.fileAnswers.push_back(FromQString(disc->filePath("DICOMDIR")));
        driver.AnswerModal(
            [](CDialog& d)
            {
                auto* tree = qobject_cast<QTreeWidget*>(d.GetDlgItem(3000)->GetWidget());
                tree->setCurrentItem(FindItem(tree, "Study 1: CT Chest Phantom"));
                d.SendMessage(WM_COMMAND, 8002);
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        s.app.GetMainFrame()->RunCommand(ID_OPEN_STUDY);
        ASSERT_EQ(s.pDoc->GetSeriesCount(), 4);
        CDicomSeriesView* pView = s.app.GetSeriesView();
        std::vector<CDicomSeries*> shown;
        // Empty tiles are skipped, while the order of the filled ones is kept and compared: one
        // series without automatic loading, all four in document order with it.
        for (int t = 0; t < pView->GetTileCount(); ++t)
            if (CDicomSeries* pSeries = pView->GetTileSeries(t)) shown.push_back(pSeries);
        // The first series found the document empty; the others follow only when loaded automatically.
        std::vector<CDicomSeries*> expected = {s.pDoc->GetSeries(0)};
        if (bAutoLoad)
            for (int i = 1; i < 4; ++i)
                expected.push_back(s.pDoc->GetSeries(i));
        EXPECT_EQ(shown, expected) << bAutoLoad;
        g_pUserOptions->m_bAutoLoadSeries = FALSE;
    }
}

TEST(OpenStudy, ProtectedStudyAsksAgainUntilThePasswordOpensIt)
{
    ProfileScope scope;
    CWinTestDriver driver;
    const auto disc = SampleDisc();
    // The CT study's scout is sealed after the DICOMDIR was written; the DICOMDIR stays plain.
    for (QDirIterator it(disc->filePath("DICOM/P0001/S0001/SE0001"), QDir::Files); it.hasNext();)
    {
        const QByteArray path = it.next().toUtf8();
        // Source and target are the same path, so the file is sealed in place under the name the
        // DICOMDIR refers to.
        ASSERT_TRUE(EncryptFile(path.constData(), path.constData(), "s3cret"));
    }
    AppScope s;
    driver.fileAnswers.push_back(FromQString(disc->filePath("DICOMDIR")));
    // Answers are queued in the order the dialogs are expected: the wrong password, the right one,
    // then the study dialog.
    driver.AnswerModal(TypePassword("wrong"));
    driver.AnswerModal(TypePassword("s3cret"));
    CDicomDir* pDir = nullptr;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* tree = qobject_cast<QTreeWidget*>(d.GetDlgItem(3000)->GetWidget());
            tree->setCurrentItem(FindItem(tree, "Study 1: CT Chest Phantom"));
            d.SendMessage(WM_COMMAND, 8002);
            pDir = dynamic_cast<CDlgOpenStudy&>(d).m_pDicomDir;
            // Still held after the series have loaded; it is checked again, and must be empty,
            // once the command has ended.
            EXPECT_EQ(pDir->GetPassword(), CStringA("s3cret"));
            d.SendMessage(WM_COMMAND, IDOK);
        });
    s.app.GetMainFrame()->RunCommand(ID_OPEN_STUDY);
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(FrameCounts(s.pDoc), (std::vector<unsigned long>{1, 64, 16, 16}));
    // Used and wiped.
    ASSERT_NE(pDir, nullptr);
    // Shows that the pointer taken inside the dialog is still the live directory, kept by the
    // series, before its password is read.
    EXPECT_EQ(s.pDoc->GetSeries(0)->GetDicomDir(), pDir);
    EXPECT_TRUE(pDir->GetPassword().IsEmpty());
    // A wrong password leads to another prompt, not to a message box.
    EXPECT_TRUE(driver.messages.empty());
}

TEST(OpenStudy, AFileThatIsNoDicomdirIsRefused)
{
    ProfileScope scope;
    CWinTestDriver driver;
    const auto disc = SampleDisc();
    AppScope s;
    driver.fileAnswers.push_back(FromQString(disc->filePath("DICOM/P0002/S0001/SE0002/IM000001")));
    // No modal answer is queued, as the refusal must come before the study dialog would open; the
    // count of unanswered modals below confirms it.
    s.app.GetMainFrame()->RunCommand(ID_OPEN_STUDY);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, CString(u"Invalid DICOMDIR File"));
    EXPECT_EQ(s.pDoc->GetSeriesCount(), 0);
    EXPECT_EQ(driver.unansweredModals, 0);
}
