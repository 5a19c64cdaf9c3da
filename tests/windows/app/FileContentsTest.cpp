// "&File Contents..." routing between the report viewer and the header viewer, and File Open of the
// pictures the viewer reads itself.
#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CDlgDicomHeader.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MCDlgHexEditor.h"
#include "MCFileDialog.h"
#include "MCImage.h"
#include "QtConvert.h"
#include "WinInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QAbstractProxyModel>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// The report files and the loader files, made by the adapters' generators.
QString Files()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        for (const char* script : {"make_sr_files.py", "make_loader_files.py"})
        {
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QM_SOURCE_DIR "/tests/windows/adapters/") + QLatin1String(script),
                     dir.path()});
            p.waitForFinished(60000);
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }
    return dir.path();
}

CString File(const char* name)
{
    return FromQString(Files() + QLatin1Char('/') + QLatin1String(name));
}

struct Guard
{
    ~Guard()
    {
        SetKeyStateHook(nullptr);
        CLocale::SetCurrentLocale(CLocale::English);
        CDicomDir::m_bOneSeriesPerMGFile = true;
        CDicomDir::m_bOneSeriesPerUSFile = false;
        g_DisplaySwitches = CDisplaySwitches();
    }
};

// What the command opened: 'R' the report viewer, 'S' the header viewer on the series, 'H' on one header.
char RunFileContents(CWinTestDriver& driver, CMainFrame& frame)
{
    char opened = 0;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            if (d.GetTemplateId() == 124)
                opened = 'R';
            else if (auto* header = dynamic_cast<CDlgDicomHeader*>(&d))
                opened = header->m_bOwnHeader ? 'S' : 'H';
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    frame.RunCommand(ID_FILE_CONTENTS);
    return opened;
}
} // namespace

TEST(TarnwickFileContents, ReportsOpenTheViewerUnlessShiftIsHeld)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    bool shift = false;
    SetKeyStateHook([&](int key) { return key == VK_SHIFT && shift; });
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({File("report.dcm")}));
    CMainFrame& frame = *app.GetMainFrame();

    EXPECT_EQ(RunFileContents(driver, frame), 'R');
    shift = true;
    // One file: its header, even with Shift.
    EXPECT_EQ(RunFileContents(driver, frame), 'H');

    ASSERT_TRUE(app.OpenPath(File("pair")));
    app.WaitForSeriesThreads();
    CDicomDoc* doc = app.GetDocument();
    for (int i = 0; i < doc->GetSeriesCount(); ++i)
        if (doc->GetSeries(i)->GetDicomFileCount() == 2) doc->SetActiveSeries(i, true);
    ASSERT_EQ(doc->GetActiveSeries()->GetDicomFileCount(), 2u);
    EXPECT_EQ(RunFileContents(driver, frame), 'S');
    shift = false;
    EXPECT_EQ(RunFileContents(driver, frame), 'H');
    app.ExitInstance();
    EXPECT_EQ(driver.unansweredModals, 0);
}

// "File HEX Editor..." edits a file another tool wrote: the user browses to it, overwrites a byte of the
// patient's name, takes it back with Ctrl+Z, types another and saves. dcmdump reads the new name, and
// pydicom finds every other element as it was; the editor lists the file when it opens again.
TEST(TarnwickFileHexEditor, OverwritesUndoesAndSavesAFileThatDcmdumpReads)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    QTemporaryDir dir;
    const QString original =
        QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm");
    const QString path = dir.filePath(QStringLiteral("ct small.dcm"));
    ASSERT_TRUE(QFile::copy(original, path));
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));

    bool saved = false;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* editor = dynamic_cast<MCDlgHexEditor*>(&d);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->m_nMode, MCDlgHexEditor::EditMode);
            for (int id : {3055, 3366, 3364, 3368, 3369})
                EXPECT_TRUE(d.GetDlgItem(id)->IsWindowVisible()) << id;
            EXPECT_EQ(ToQString(d.GetDlgItem(IDOK)->GetWindowText()), QStringLiteral("Save"));
            driver.fileAnswers.push_back(FromQString(path));
            CWinTestDriver::Click(d.GetDlgItem(3366)->GetWidget());
            ASSERT_EQ(editor->m_strFilePath, FromQString(path));
            const QByteArray bytes(reinterpret_cast<const char*>(editor->m_pBuffer),
                                   static_cast<qsizetype>(editor->m_nBufferSize));
            ASSERT_EQ(bytes.size(), QFileInfo(path).size());
            const qsizetype at = bytes.indexOf("CompressedSamples^CT1");
            ASSERT_GT(at, 0);
            MCWndHexEditor& grid = editor->m_wndHex;
            QWidget* w = grid.GetWidget();
            grid.m_nCaret = static_cast<uint64_t>(at), grid.m_nCaretLine = grid.m_nCaret / 16;
            CWinTestDriver::TypeText(w, QStringLiteral("58"));
            EXPECT_EQ(editor->m_pBuffer[at], 'X');
            CWinTestDriver::PressKey(w, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(editor->m_pBuffer[at], 'C');
            grid.m_nCaret = static_cast<uint64_t>(at);
            CWinTestDriver::TypeText(w, QStringLiteral("5A"));
            EXPECT_EQ(editor->m_pBuffer[at], 'Z');
            CWinTestDriver::Click(d.GetDlgItem(IDOK)->GetWidget());
            saved = true;
        });
    app.GetMainFrame()->RunCommand(ID_FILE_HEX_EDITOR);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(driver.messages.empty());

    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+P"),
                                            QStringLiteral("0010,0010"), path});
    ASSERT_TRUE(dump.waitForFinished(60000));
    EXPECT_EQ(dump.exitCode(), 0);
    EXPECT_TRUE(dump.readAllStandardOutput().contains("[ZompressedSamples^CT1]"));
    QProcess compare;
    compare.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, pydicom\n"
                                  "a, b = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])\n"
                                  "assert str(b.PatientName) == 'ZompressedSamples^CT1', b.PatientName\n"
                                  "b.PatientName = a.PatientName\n"
                                  "assert a.file_meta == b.file_meta\n"
                                  "for e in a:\n"
                                  "    assert b[e.tag].value == e.value, e.tag\n"
                                  "assert len(a) == len(b)\n"),
                   original, path});
    ASSERT_TRUE(compare.waitForFinished(60000));
    EXPECT_EQ(compare.exitCode(), 0) << compare.readAllStandardError().toStdString();

    // Opened again, the editor offers the file it saved.
    int listed = -1;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            if (auto* box = qobject_cast<QComboBox*>(d.GetDlgItem(3055)->GetWidget()))
                listed = box->findText(path);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    app.GetMainFrame()->RunCommand(ID_FILE_HEX_EDITOR);
    EXPECT_GE(listed, 0);
    app.ExitInstance();
    EXPECT_EQ(driver.unansweredModals, 0);
}

// File > Open File first shows what a disc holds: files without extension and the DICOMDIR beside .dcm
// files and folders, not the other files; each filter names its patterns once.
TEST(TarnwickFileOpen, TheFirstFilterShowsDiscFilesWithoutExtensionAndTheDicomdir)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    QTemporaryDir dir;
    for (const char* name : {"IM000001", "DICOMDIR", "a.dcm", "notes.txt", "disc.zip"})
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DICOM")));
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QStringList shown, filters;
    CFileDialog::SetAnswerHook(
        [&](CFileDialog& f)
        {
            auto* dialog = dynamic_cast<MCFileDialog*>(&f);
            if (!dialog) return INT_PTR(IDCANCEL);
            dialog->m_strInitialFolder = FromQString(dir.path());
            dialog->Create();
            auto* files = qobject_cast<QFileDialog*>(dialog->m_wndDialog.GetWidget());
            auto* proxy = files ? files->proxyModel() : nullptr;
            auto* model = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
            if (!model) return INT_PTR(IDCANCEL);
            filters = files->nameFilters();
            const QModelIndex folder = model->index(dir.path());
            // The kit reads the folder on a thread of its own.
            for (int i = 0; i < 1000 && model->rowCount(folder) < 6; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const QModelIndex shownFolder = proxy->mapFromSource(folder);
            for (int r = 0; r < proxy->rowCount(shownFolder); ++r)
                shown << proxy->index(r, 0, shownFolder).data().toString();
            return INT_PTR(IDCANCEL);
        });
    app.GetMainFrame()->RunCommand(ID_FILE_OPEN);
    CFileDialog::SetAnswerHook(nullptr);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"DICOM", "DICOMDIR", "IM000001", "a.dcm"}));
    ASSERT_FALSE(filters.isEmpty());
    for (const QString& filter : filters)
        EXPECT_EQ(filter.count(QLatin1Char('(')), 1) << filter.toStdString();
    app.ExitInstance();
}

TEST(TarnwickFileOpen, Jpeg2000AndTiffPicturesBecomeOneFrameSeries)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    struct Case
    {
        const char* name;
        unsigned width, height;
    } cases[] = {{"IMAGE.J2K", 37, 23}, {"codestream.jp2", 37, 23}, {"grey16.tif", 40, 25}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(app.OpenPath(File(c.name))) << c.name;
        CDicomSeries* series = app.GetDocument()->GetActiveSeries();
        ASSERT_NE(series, nullptr);
        ASSERT_EQ(series->GetFrameCount(), 1u) << c.name;
        MCImage* image = series->GetFrame(0)->GetImage();
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->GetWidth(), c.width) << c.name;
        EXPECT_EQ(image->GetHeight(), c.height) << c.name;
    }
    // A JPEG 2000 file under another extension is not tried, and is no DICOM file either.
    EXPECT_FALSE(app.OpenPath(File("image.jpf")));
    ASSERT_EQ(driver.messages.size(), 1u);
    app.ExitInstance();
}
