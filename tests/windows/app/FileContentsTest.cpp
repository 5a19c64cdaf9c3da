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
#include "DialogText.h"
#include "GuiTestSupport.h"
#include "HexInspector.h"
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
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
// The report files and the loader files, made by the adapters' generators.
QString Files()
{
    // The folder lives for the whole test process, so the generators run once and the tests that
    // need their files share the output. QTemporaryDir removes it at exit.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        // Set before the scripts run, so a failing generator is reported by the first test that
        // gets here and is not started again by each later call.
        made = true;
        for (const char* script : {"make_sr_files.py", "make_loader_files.py"})
        {
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QM_SOURCE_DIR "/tests/windows/adapters/") + QLatin1String(script),
                     dir.path()});
            // Each script gets up to 60 seconds, and the exit code is read after that wait. What
            // the script wrote to standard error goes into the failure text.
            p.waitForFinished(60000);
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }
    return dir.path();
}

// Path of one generated file or folder. The first call in the process also pays for running both
// generators.
CString File(const char* name)
{
    return FromQString(Files() + QLatin1Char('/') + QLatin1String(name));
}

// Puts process-wide settings back when a test's scope ends. A destructor does this because a
// failed ASSERT returns from the test early and would skip any reset written at its end.
struct Guard
{
    ~Guard()
    {
        // The hook a test installs captures one of its locals by reference, so it must not outlive
        // that test.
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
    // Stays 0 when no dialog opens or when the dialog is neither kind, so a wrong route fails the
    // caller's comparison with a letter.
    char opened = 0;
    // The answer has to be registered before the command runs, because RunCommand comes back only
    // after the modal dialog has ended.
    driver.AnswerModal(
        [&](CDialog& d)
        {
            // The report viewer is recognised by its template number, the header viewer by its
            // class. m_bOwnHeader then tells the series form, 'S', from the single header form,
            // 'H'.
            if (d.GetTemplateId() == 124)
                opened = 'R';
            else if (auto* header = dynamic_cast<CDlgDicomHeader*>(&d))
                opened = header->m_bOwnHeader ? 'S' : 'H';
            // Ends the dialog without changing anything, which lets RunCommand return and leaves
            // the frame ready for the next call.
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
    // The hook reads shift by reference, so assigning the variable presses or releases the key
    // without installing a new hook.
    SetKeyStateHook([&](int key) { return key == VK_SHIFT && shift; });
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({File("report.dcm")}));
    CMainFrame& frame = *app.GetMainFrame();

    // Shift is up here, so the report goes to the report viewer.
    EXPECT_EQ(RunFileContents(driver, frame), 'R');
    shift = true;
    // One file: its header, even with Shift.
    EXPECT_EQ(RunFileContents(driver, frame), 'H');

    ASSERT_TRUE(app.OpenPath(File("pair")));
    // Series are filled by background threads. Counting files before they finish could miss the
    // series with two files.
    app.WaitForSeriesThreads();
    CDicomDoc* doc = app.GetDocument();
    // The series is picked by its file count and not by a position, so the order in which the
    // folder was read does not matter.
    for (int i = 0; i < doc->GetSeriesCount(); ++i)
        if (doc->GetSeries(i)->GetDicomFileCount() == 2) doc->SetActiveSeries(i, true);
    // Without a series of two files the loop would leave another one active, and the two checks
    // below would test the wrong case.
    ASSERT_EQ(doc->GetActiveSeries()->GetDicomFileCount(), 2u);
    // Shift is still held from above. With two files it selects the viewer on the series, and
    // without it the same series opens one header.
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
    // The name contains a space on purpose: it has to survive the file dialog, the editor's list
    // and the command lines below.
    const QString path = dir.filePath(QStringLiteral("ct small.dcm"));
    // The edit works on a copy. The installed original stays as it was and serves as the reference
    // in the comparison further down.
    ASSERT_TRUE(QFile::copy(original, path));
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));

    // A failed ASSERT inside the handler returns from the lambda only, not from the test. This
    // flag is set on the handler's last line, so checking it afterwards shows that the handler ran
    // to its end.
    bool saved = false;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* editor = dynamic_cast<MCDlgHexEditor*>(&d);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->m_nMode, MCDlgHexEditor::EditMode);
            // Edit mode has to show these controls, which the steps here and in the following
            // tests click or read.
            for (int id : {3055, 3366, 3364, 3368, 3369})
                EXPECT_TRUE(d.GetDlgItem(id)->IsWindowVisible()) << id;
            EXPECT_EQ(ToQString(d.GetDlgItem(IDOK)->GetWindowText()), QStringLiteral("Save"));
            // The answer is queued before the click, since the click opens the file dialog and
            // waits for its result.
            driver.fileAnswers.push_back(FromQString(path));
            CWinTestDriver::Click(d.GetDlgItem(3366)->GetWidget());
            ASSERT_EQ(editor->m_strFilePath, FromQString(path));
            // A copy of the buffer, used for the size check and the search. The checks after each
            // edit read m_pBuffer directly, so they see the changed bytes.
            const QByteArray bytes(reinterpret_cast<const char*>(editor->m_pBuffer),
                                   static_cast<qsizetype>(editor->m_nBufferSize));
            ASSERT_EQ(bytes.size(), QFileInfo(path).size());
            // Offset of the patient's name in the file. Its first letter is the byte that gets
            // edited, so the length of the value and the position of everything after it stay the
            // same.
            const qsizetype at = bytes.indexOf("CompressedSamples^CT1");
            ASSERT_GT(at, 0);
            MCWndHexEditor& grid = editor->m_wndHex;
            QWidget* w = grid.GetWidget();
            grid.m_nCaret = static_cast<uint64_t>(at), grid.m_nCaretLine = grid.m_nCaret / 16;
            // Two hex digits make one byte: 58 is the code of 'X'.
            CWinTestDriver::TypeText(w, QStringLiteral("58"));
            EXPECT_EQ(editor->m_pBuffer[at], 'X');
            // One Ctrl+Z takes back the whole byte, although two digits were typed for it.
            CWinTestDriver::PressKey(w, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(editor->m_pBuffer[at], 'C');
            // Placed again, so the second edit does not depend on where the typing and the undo
            // left the caret.
            grid.m_nCaret = static_cast<uint64_t>(at);
            CWinTestDriver::TypeText(w, QStringLiteral("5A"));
            EXPECT_EQ(editor->m_pBuffer[at], 'Z');
            CWinTestDriver::Click(d.GetDlgItem(IDOK)->GetWidget());
            saved = true;
        });
    // The handler above runs inside this call, while the editor is modal.
    app.GetMainFrame()->RunCommand(ID_FILE_HEX_EDITOR);
    ASSERT_TRUE(saved);
    // The edited file is still readable DICOM, so the save neither asks nor reports anything.
    EXPECT_TRUE(driver.messages.empty());

    QProcess dump;
    // Prints just the patient's name element. The arguments go to the program without a shell, so
    // the space in the path needs no quoting.
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+P"),
                                            QStringLiteral("0010,0010"), path});
    ASSERT_TRUE(dump.waitForFinished(60000));
    EXPECT_EQ(dump.exitCode(), 0);
    EXPECT_TRUE(dump.readAllStandardOutput().contains("[ZompressedSamples^CT1]"));
    QProcess compare;
    // The script first checks the new name, then sets it back to the original's and compares the
    // file meta group and each element's value. Equal lengths rule out an added element, which the
    // loop over the original would not meet. A failed assert ends Python with a non-zero code and
    // its message on standard error.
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
    // findText gives -1 for a path that is not listed, and listed also keeps -1 when the control
    // is no combo box. The check for at least 0 covers both.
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

namespace
{
// The tests that save work on a copy of this file, and its bytes serve them as the expected
// original.
const QString kCtSmall =
    QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm");

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A deep copy of the editor's bytes, which stays valid after the editor changes or frees its
// buffer. An editor without a buffer gives an empty array.
QByteArray Shown(const MCDlgHexEditor& editor)
{
    return editor.m_pBuffer ? QByteArray(reinterpret_cast<const char*>(editor.m_pBuffer),
                                         static_cast<qsizetype>(editor.m_nBufferSize))
                            : QByteArray();
}

// Runs "File HEX Editor..." over the image shown; the handler gets the editor.
void RunHexEditor(CWinTestDriver& driver, CKelmoDicomApp& app,
                  const std::function<void(MCDlgHexEditor&)>& handler)
{
    // Set once the dialog has proved to be the editor, so a command that opens nothing, or
    // something else, fails the check at the end.
    bool ran = false;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* editor = dynamic_cast<MCDlgHexEditor*>(&d);
            ASSERT_NE(editor, nullptr);
            ran = true;
            handler(*editor);
            // A handler that saved successfully has already closed the editor. One that left it
            // open, or returned early from a failed ASSERT, gets it closed here, so the command
            // can return.
            if (d.GetSafeHwnd() && d.GetWidget()->isVisible()) d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    app.GetMainFrame()->RunCommand(ID_FILE_HEX_EDITOR);
    EXPECT_TRUE(ran);
}
} // namespace

// "File HEX Editor..." over a file shown opens with that file's bytes. A save that fails says where and
// why: a file the user may not write (as every file of a read-only file system is) is named with the
// system's reason, and stays as it was.
TEST(TarnwickFileHexEditor, OpensTheShownFileAndAFailedSaveSaysWhereAndWhy)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shown.dcm"));
    ASSERT_TRUE(QFile::copy(kCtSmall, path));
    // Mode 0440: for an ordinary user, opening the file for writing fails with EACCES, the reason
    // the message is checked for.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray before = Contents(path);
    CKelmoDicomApp app;
    // The file is passed at start so that it is the one shown. The editor then has to open with
    // it, without any browsing.
    ASSERT_TRUE(app.InitInstance({FromQString(path)}));

    CString message;
    RunHexEditor(driver, app,
                 [&](MCDlgHexEditor& editor)
                 {
                     EXPECT_EQ(editor.m_strFilePath, FromQString(path));
                     EXPECT_EQ(Shown(editor), before);
                     CWinTestDriver::Click(editor.GetDlgItem(IDOK)->GetWidget());
                     // If there is no message, this returns from the handler with message still
                     // empty, and the text checks after the dialog fail as well.
                     ASSERT_EQ(driver.messages.size(), 1u);
                     message = driver.messages.front().text;
                     // The editor stays open with the bytes.
                     EXPECT_TRUE(editor.GetWidget()->isVisible());
                 });
    const QString text = ToQString(message);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file could not be saved"))) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    // The reason is compared with strerror's own text for the error number, so its wording is not
    // fixed in the test.
    EXPECT_TRUE(text.contains(QString::fromUtf8(std::strerror(EACCES)))) << text.toStdString();
    EXPECT_EQ(Contents(path), before);
    app.ExitInstance();
}

// Bytes that were a DICOM file and would be saved as something the reader no longer takes ("DICM" moved by
// a deleted or an added preamble byte) are saved only when the user says so; "No" keeps the editor open
// and the file as it was. Bytes that never were DICOM, and an edit that keeps the file readable, save
// without a question.
TEST(TarnwickFileHexEditor, SavingBytesThatAreNoLongerDicomAsksFirst)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.dcm"));
    const QByteArray original = Contents(kCtSmall);
    CKelmoDicomApp app;
    // Started without a file. Each case browses to its own fresh copy inside the editor.
    ASSERT_TRUE(app.InitInstance({}));

    // One edit with its outcome. The expected bytes are built from the original file and not read
    // from the editor, so they check the editor's work independently.
    struct Case
    {
        const char* name;
        // Edits the bytes through the editor's window; what the file should then hold.
        std::function<QByteArray(MCDlgHexEditor&, CWinTestDriver&)> edit;
        bool asks;
    };
    const Case cases[] = {
        {"preamble byte deleted",
         [](MCDlgHexEditor& e, CWinTestDriver&)
         {
             // Home puts the caret on the first byte, so the delete removes byte 0, which is what
             // mid(1) leaves out. The 128-byte preamble shrinks to 127, and "DICM" starts at 127
             // instead of 128.
             CWinTestDriver::PressKey(e.m_wndHex.GetWidget(), Qt::Key_Home);
             CWinTestDriver::Click(e.GetDlgItem(3364)->GetWidget());
             return Contents(kCtSmall).mid(1);
         },
         true},
        {"preamble byte added",
         [](MCDlgHexEditor& e, CWinTestDriver& d)
         {
             // A second modal dialog opens while the editor's own handler is still running. Its
             // answer must be in place before the click on 3369 opens it.
             d.AnswerModal(
                 [](CDialog& add)
                 {
                     // One byte is to be added.
                     add.GetDlgItem(2716)->SetWindowText(u"1");
                     add.SendMessage(WM_COMMAND, IDOK);
                 });
             CWinTestDriver::PressKey(e.m_wndHex.GetWidget(), Qt::Key_Home);
             CWinTestDriver::Click(e.GetDlgItem(3369)->GetWidget());
             QByteArray bytes = Contents(kCtSmall);
             // The new zero byte goes after the byte under the caret, so with the caret on byte 0
             // it lands at index 1 and "DICM" moves from 128 to 129.
             bytes.insert(1, '\0');
             return bytes;
         },
         true},
        {"a byte of the name typed",
         [](MCDlgHexEditor& e, CWinTestDriver&)
         {
             // The offset found in the editor also holds for the file's contents, because the two
             // were compared before the edit was called.
             const qsizetype at = Shown(e).indexOf("CompressedSamples^CT1");
             e.m_wndHex.m_nCaret = static_cast<uint64_t>(at),
             e.m_wndHex.m_nCaretLine = e.m_wndHex.m_nCaret / 16;
             CWinTestDriver::TypeText(e.m_wndHex.GetWidget(), QStringLiteral("5A"));
             QByteArray bytes = Contents(kCtSmall);
             bytes[at] = 'Z';
             return bytes;
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // QFile::copy does not overwrite, so the file saved by the previous case has to go first.
        // In the first round there is nothing to remove, and the result is not looked at.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(kCtSmall, path));
        // The copy takes over the permissions of the installed file, which may not allow writing.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        driver.messages.clear();
        QByteArray expected;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                // The cast to a reference throws for any other dialog, so no null check follows.
                auto& editor = dynamic_cast<MCDlgHexEditor&>(d);
                driver.fileAnswers.push_back(FromQString(path));
                CWinTestDriver::Click(d.GetDlgItem(3366)->GetWidget());
                ASSERT_EQ(Shown(editor), original);
                expected = c.edit(editor, driver);
                // Checked before the save, so that a difference found on disk later points to the
                // saving and not to the edit.
                ASSERT_EQ(Shown(editor), expected);
                if (c.asks)
                {
                    // The answer is queued before the click, because the question comes up inside
                    // it.
                    driver.messageAnswers.push_back(IDNO);
                    CWinTestDriver::Click(d.GetDlgItem(IDOK)->GetWidget());
                    ASSERT_EQ(driver.messages.size(), 1u);
                    EXPECT_EQ(driver.messages[0].type & MB_YESNO, UINT(MB_YESNO));
                    EXPECT_TRUE(d.GetWidget()->isVisible());
                    EXPECT_EQ(Contents(path), original);
                    // For the second save, made by the click below. The same edit is still in the
                    // editor, since "No" did not close it.
                    driver.messageAnswers.push_back(IDYES);
                }
                CWinTestDriver::Click(d.GetDlgItem(IDOK)->GetWidget());
            });
        app.GetMainFrame()->RunCommand(ID_FILE_HEX_EDITOR);
        // Two questions, one answered "No" and one "Yes". The case that keeps the file readable
        // must bring none.
        EXPECT_EQ(driver.messages.size(), c.asks ? 2u : 0u);
        if (c.asks)
        {
            const QString text = ToQString(driver.messages[0].text);
            EXPECT_TRUE(text.contains(QStringLiteral("no longer a DICOM file"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("DICM"))) << text.toStdString();
        }
        EXPECT_EQ(Contents(path), expected);
    }

    // Bytes that were no DICOM file before are saved as they are.
    const QString other = dir.filePath(QStringLiteral("notes.bin"));
    {
        // The inner scope closes the file, so its 200 bytes are on disk before the editor reads
        // them.
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200, 'a'));
    }
    driver.messages.clear();
    driver.AnswerModal(
        [&](CDialog& d)
        {
            driver.fileAnswers.push_back(FromQString(other));
            CWinTestDriver::Click(d.GetDlgItem(3366)->GetWidget());
            // One deletion from 200 equal bytes leaves 199. No answer is queued, as no question is
            // expected.
            CWinTestDriver::PressKey(static_cast<MCDlgHexEditor&>(d).m_wndHex.GetWidget(), Qt::Key_Home);
            CWinTestDriver::Click(d.GetDlgItem(3364)->GetWidget());
            CWinTestDriver::Click(d.GetDlgItem(IDOK)->GetWidget());
        });
    app.GetMainFrame()->RunCommand(ID_FILE_HEX_EDITOR);
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_EQ(Contents(other), QByteArray(199, 'a'));
    app.ExitInstance();
    EXPECT_EQ(driver.unansweredModals, 0);
}

// A save keeps the file's hard links: every name of the file shows the saved bytes (the same inode), no
// copy is left beside it, and dcmdump reads the edited name through the other link.
TEST(TarnwickFileHexEditor, ASaveKeepsTheFilesHardLinks)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("linked.dcm"));
    const QString link = dir.filePath(QStringLiteral("other name.dcm"));
    ASSERT_TRUE(QFile::copy(kCtSmall, path));
    // Mode 0640 differs from the usual 0644 of a newly made file, so a save that created the file
    // anew would show in the mode comparison below.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Gives the same inode a second name. From here the link count is 2.
    ASSERT_EQ(::link(path.toUtf8().constData(), link.toUtf8().constData()), 0);
    // The word struct is required, because stat is also the name of the function. The empty braces
    // zero the fields.
    struct stat before
    {
    };
    ASSERT_EQ(::stat(path.toUtf8().constData(), &before), 0);
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(path)}));
    QByteArray expected;
    RunHexEditor(driver, app,
                 [&](MCDlgHexEditor& editor)
                 {
                     ASSERT_EQ(editor.m_strFilePath, FromQString(path));
                     const qsizetype at = Shown(editor).indexOf("CompressedSamples^CT1");
                     ASSERT_GT(at, 0);
                     editor.m_wndHex.m_nCaret = static_cast<uint64_t>(at);
                     editor.m_wndHex.m_nCaretLine = editor.m_wndHex.m_nCaret / 16;
                     CWinTestDriver::TypeText(editor.m_wndHex.GetWidget(), QStringLiteral("5A"));
                     // Taken before the click, because the save closes the editor.
                     expected = Shown(editor);
                     CWinTestDriver::Click(editor.GetDlgItem(IDOK)->GetWidget());
                 });
    EXPECT_TRUE(driver.messages.empty());
    struct stat after
    {
    };
    ASSERT_EQ(::stat(path.toUtf8().constData(), &after), 0);
    // The same inode means the bytes were written into the existing file. Writing a new file and
    // renaming it over this one would change the number and leave the other name with the old
    // bytes.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Contents(path), expected);
    EXPECT_EQ(Contents(link), expected);
    // The two names and nothing else: no temporary or backup file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"),
               {QStringLiteral("-q"), QStringLiteral("+P"), QStringLiteral("0010,0010"), link});
    ASSERT_TRUE(dump.waitForFinished(60000));
    EXPECT_TRUE(dump.readAllStandardOutput().contains("[ZompressedSamples^CT1]"));
    app.ExitInstance();
}

// In German the inspector names its rows and the size in German where the table has them, and every name
// and value fits its column, the columns the list.
TEST(TarnwickFileHexEditor, TheInspectorSpeaksTheLanguageAndFitsItsTexts)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(kCtSmall)}));
    for (const int locale : {int(CLocale::English), int(CLocale::German)})
    {
        SCOPED_TRACE(locale);
        // Set before the editor opens, so its texts are made in this language. The guard returns
        // the process to English.
        CLocale::SetCurrentLocale(locale);
        RunHexEditor(
            driver, app,
            [&](MCDlgHexEditor& editor)
            {
                auto* tree = qobject_cast<QTreeWidget*>(editor.m_listTypes.GetWidget());
                ASSERT_NE(tree, nullptr);
                const QFontMetrics metrics(tree->font());
                // Caret on a float of four bytes with the widest values a row shows.
                editor.m_wndHex.m_nCaret = 0;
                // Writing the caret field changes nothing on screen, so the inspector is refreshed
                // by hand.
                editor.UpdateTypeInspector();
                int used = 0;
                // Both columns together must fit the visible width, otherwise the list would have
                // to scroll sideways.
                for (int column = 0; column < 2; ++column)
                    used += tree->header()->sectionSize(column);
                EXPECT_LE(used, tree->viewport()->width());
                for (int row = 0; row < tree->topLevelItemCount(); ++row)
                {
                    const QString name = tree->topLevelItem(row)->text(0);
                    // Row names and tree rows share one index. An empty key marks a row without a
                    // name, whose first column has to be empty too.
                    const CString key = HexInspector::RowNames()[size_t(row)];
                    EXPECT_EQ(name, key.IsEmpty() ? QString() : ToQString(DialogText::Find(locale, key)));
                    EXPECT_LT(metrics.horizontalAdvance(name), tree->header()->sectionSize(0)) << row;
                }
                // The longest texts the value column has to hold: the lowest and highest 32-bit
                // integers and a double with sign, seven digits and a three-digit exponent.
                for (const char* widest : {"-2.225074e-308", "-2147483648", "4294967295"})
                    EXPECT_LT(metrics.horizontalAdvance(QString::fromLatin1(widest)),
                              tree->header()->sectionSize(1));
                // The list stays inside the window.
                const QRect list = tree->geometry();
                EXPECT_LE(list.right(), editor.GetWidget()->width());
                auto* size = qobject_cast<QLabel*>(editor.GetDlgItem(3097)->GetWidget());
                ASSERT_NE(size, nullptr);
                // The number is filled in by hand: a size of 512 turns the English text into "Size
                // : 512".
                CString expected = DialogText::Find(locale, u"Size : %d");
                expected.Replace(u"%d", CString::FromUtf8(std::to_string(editor.m_nBufferSize).c_str()));
                EXPECT_EQ(size->text(), ToQString(expected));
                // The comparisons above take their expected text from the same lookup table, so
                // they alone would not show that German came out. These fixed words do.
                if (locale == CLocale::German)
                {
                    EXPECT_TRUE(size->text().startsWith(QStringLiteral("Größe")))
                        << size->text().toStdString();
                    EXPECT_EQ(tree->topLevelItem(3)->text(0), QStringLiteral("Short mit Vorzeichen (SS)"));
                }
            });
    }
    app.ExitInstance();
}

// File > Open File first shows what a disc holds: files without extension and the DICOMDIR beside .dcm
// files and folders, not the other files; each filter names its patterns once.
TEST(TarnwickFileOpen, TheFirstFilterShowsDiscFilesWithoutExtensionAndTheDicomdir)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    QTemporaryDir dir;
    // These five empty files and the folder made below give the six entries the wait in the hook
    // counts.
    for (const char* name : {"IM000001", "DICOMDIR", "a.dcm", "notes.txt", "disc.zip"})
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DICOM")));
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QStringList shown, filters;
    // The hook stands in for the user. It builds the real dialog, reads what it lists and then
    // cancels.
    CFileDialog::SetAnswerHook(
        [&](CFileDialog& f)
        {
            auto* dialog = dynamic_cast<MCFileDialog*>(&f);
            // Leaving early keeps shown and filters empty, so the checks after the command fail.
            if (!dialog) return INT_PTR(IDCANCEL);
            dialog->m_strInitialFolder = FromQString(dir.path());
            dialog->Create();
            auto* files = qobject_cast<QFileDialog*>(dialog->m_wndDialog.GetWidget());
            // The source model holds what is in the folder, while the proxy passes on just the
            // rows the current filter accepts. The test needs both: the first to know that reading
            // is done, the second for what the user sees.
            auto* proxy = files ? files->proxyModel() : nullptr;
            auto* model = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
            if (!model) return INT_PTR(IDCANCEL);
            filters = files->nameFilters();
            // The wait below ends at six rows or after 1000 rounds, so a folder that never fills
            // up fails the comparison and does not hang the test.
            const QModelIndex folder = model->index(dir.path());
            // The kit reads the folder on a thread of its own.
            for (int i = 0; i < 1000 && model->rowCount(folder) < 6; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // An index belongs to one model, so the folder has to be mapped before the proxy can
            // list its rows.
            const QModelIndex shownFolder = proxy->mapFromSource(folder);
            for (int r = 0; r < proxy->rowCount(shownFolder); ++r)
                shown << proxy->index(r, 0, shownFolder).data().toString();
            return INT_PTR(IDCANCEL);
        });
    app.GetMainFrame()->RunCommand(ID_FILE_OPEN);
    // The hook refers to locals of this test and is global, so it is removed as soon as the
    // command is done.
    CFileDialog::SetAnswerHook(nullptr);
    // Sorting makes the result independent of the dialog's order. Capitals sort before small
    // letters, which puts a.dcm last.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"DICOM", "DICOMDIR", "IM000001", "a.dcm"}));
    // With no filters at all, the loop below would check nothing and pass.
    ASSERT_FALSE(filters.isEmpty());
    // A filter reads "Name (patterns)", so a second bracket would mean the patterns were appended
    // twice.
    for (const QString& filter : filters)
        EXPECT_EQ(filter.count(QLatin1Char('(')), 1) << filter.toStdString();
    app.ExitInstance();
}

// Each picture is opened in the same running application, and the active series is fetched anew
// after each, since it belongs to the file just opened.
TEST(TarnwickFileOpen, Jpeg2000AndTiffPicturesBecomeOneFrameSeries)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The sizes expected of the generated pictures. Width and height differ in each, so swapped
    // dimensions would be noticed.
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
    // Exactly one message over the whole test: the three pictures opened silently and the refused
    // file was reported once.
    ASSERT_EQ(driver.messages.size(), 1u);
    app.ExitInstance();
}
