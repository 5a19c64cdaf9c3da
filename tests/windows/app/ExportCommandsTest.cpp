// The copy-to-folder commands: the folder question, the copies named as a file set allows (beside what
// the folder holds, never over it), the DICOMDIR of the folder and the report of failed writes.
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MCDlgQuestion.h"
#include "QtConvert.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
QString SeriesFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        QProcess p;
        p.start("/usr/bin/python3",
                {QM_SOURCE_DIR "/tests/windows/render/make_series_files.py", dir.path(), "CT", "2", "P7"});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        made = true;
    }
    return dir.path();
}

QString DicomdirRecords(const QString& dicomdir)
{
    QProcess p;
    p.start("dcmdump", {"-q", "+P", "0004,1430", "+P", "0010,0020", dicomdir});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}
} // namespace

TEST(CopyToFolder, CopiesTakeFreeNumberedNamesAndTheFolderGetsItsDicomdir)
{
    ProfileScope scope;
    CWinTestDriver driver;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(SeriesFolder() + "/CT0001.dcm")}));
    CMainFrame& frame = *app.GetMainFrame();
    ASSERT_TRUE(frame.IsCommandEnabled(ID_COPY_SERIES_TO_FOLDER));
    QTemporaryDir out;

    // Cancel in the folder question: nothing happens.
    EXPECT_TRUE(frame.RunCommand(ID_COPY_SERIES_TO_FOLDER));
    EXPECT_EQ(driver.folderRequests.size(), 1u);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());

    driver.folderAnswers.push_back(FromQString(out.path()));
    EXPECT_TRUE(frame.RunCommand(ID_COPY_SERIES_TO_FOLDER));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"DICOMDIR", "FILE0001"}));
    // The end says how many files were copied and where.
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(ToQString(driver.messages[0].text),
              "1 file(s) were copied to the folder:\n" + out.path() + "/");
    EXPECT_EQ(driver.messages[0].type & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));
    const QString records = DicomdirRecords(out.filePath("DICOMDIR"));
    EXPECT_TRUE(records.contains("[PATIENT]")) << records.toStdString();
    EXPECT_TRUE(records.contains("[P7]"));
    EXPECT_EQ(records.count("[IMAGE]"), 1);

    // Again, with a file of the user's on the next number: the copy of the same instance takes its
    // earlier copy's name (after the overwrite question, answered Yes); the user's file is not
    // written over.
    {
        QFile marked(out.filePath("FILE0002"));
        ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
        marked.write("kept");
    }
    CString question;
    driver.AnswerModal(
        [&question](CDialog& d)
        {
            question = static_cast<MCDlgQuestion&>(d).m_strQuestion;
            CWinTestDriver::Click(d.GetDlgItem(IDOK)->GetWidget());
        });
    driver.folderAnswers.push_back(FromQString(out.path()));
    EXPECT_TRUE(frame.RunCommand(ID_COPY_FILE_TO_FOLDER));
    EXPECT_EQ(question, CString(u"Overwrite the existing file\n") + FromQString(out.filePath("FILE0001")) +
                            CString(u"?\n"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"DICOMDIR", "FILE0001", "FILE0002"}));
    QFile kept(out.filePath("FILE0002"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    ASSERT_EQ(driver.messages.size(), 2u);
    EXPECT_EQ(ToQString(driver.messages[1].text), "1 file(s) were copied to the folder:\n" + out.path() + "/");
    // The copy equals its source but for the file meta information (pydicom); dciodvfy finds no error in
    // the DICOMDIR, its file IDs included.
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, pydicom\n"
                                  "s = pydicom.dcmread(sys.argv[1])\n"
                                  "print([[e for e in pydicom.dcmread(p)] == [e for e in s] for p in sys.argv[2:]])",
                                  SeriesFolder() + "/CT0001.dcm", out.filePath("FILE0001")});
    py.waitForFinished(60000);
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), "[True]")
        << py.readAllStandardError().toStdString();
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start("dciodvfy", {out.filePath("DICOMDIR")});
    check.waitForFinished(60000);
    const QString report = QString::fromUtf8(check.readAll());
    EXPECT_TRUE(report.contains("BasicDirectory")) << report.toStdString();
    EXPECT_FALSE(report.contains("Error")) << report.toStdString();

    // A folder that is gone: the failed copy is reported, and nothing passes for copied.
    driver.folderAnswers.push_back(FromQString(out.filePath("gone")));
    EXPECT_TRUE(frame.RunCommand(ID_COPY_SERIES_TO_FOLDER));
    ASSERT_EQ(driver.messages.size(), 3u);
    EXPECT_TRUE(driver.messages[2].text.ToUtf8().starts_with("The file could not be created\n"));
    EXPECT_NE(driver.messages[2].text.ToUtf8().find("gone/FILE0001"), std::string::npos);
    EXPECT_EQ(driver.messages[2].text.ToUtf8().find("copied"), std::string::npos);
}
