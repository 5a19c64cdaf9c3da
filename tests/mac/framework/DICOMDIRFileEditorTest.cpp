// The DICOMDIR file editor on a dcmmkdir file set: a patient record edited through the record sequence's
// editor and saved leaves ".old" and a DICOMDIR that dciodvfy accepts and pydicom opens as a FileSet;
// OK with pending changes asks, saves and stays open; a write that fails says so and keeps the change.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "HeaderDump.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSDICOMDIRFileEditor.h"
#include "NSIndexSet.h"
#include "NSMacTestDriver.h"
#include "PanelTestSupport.h"
#include "NSTableView.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace
{
bool MakeFileSet(const QString& folder)
{
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), folder,
                QStringLiteral("DATA/P1/IM1|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1"),
                QStringLiteral("DATA/P2/IM1|PatientID=P2|PatientName=Roe^Ann|StudyUID=1.2.2|SeriesUID=1.2.2.1")});
    make.waitForFinished(60000);
    if (make.exitCode() != 0) return false;
    QProcess mkdir;
    mkdir.start(QStringLiteral("dcmmkdir"), {QStringLiteral("-q"), QStringLiteral("+id"), folder, QStringLiteral("+D"),
                                             folder + QStringLiteral("/DICOMDIR"), QStringLiteral("+r"),
                                             QStringLiteral("+I"), QStringLiteral("DATA")});
    mkdir.waitForFinished(60000);
    return mkdir.exitCode() == 0;
}

// Answers the record sequence's editor: the first record's Patient's Name becomes the name.
void RenameFirstRecord(NSMacTestDriver& driver, const char* name)
{
    driver.answerModal(
        [](QWidget* sq)
        {
            EXPECT_EQ(sq->objectName(), QLatin1String("NSTagSQEditor"));
            Child<NSComboBox>(sq, "comboBlock")->clickItemAtIndex(0);
            SelectElement(sq, 0x0010, 0x0010);
            Press(sq, "buttonEditTag");
            Press(sq, "buttonOK");
        });
    driver.answerModal(
        [name](QWidget* pn)
        {
            Child<NSTextField>(pn, "textFieldFamilyName")->typeStringValue(QString::fromLatin1(name));
            Press(pn, "buttonOK");
        });
}
} // namespace

// The editor on a new file set's DICOMDIR, as read before the edit.
class DICOMDIRFileEditorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeFileSet(dir.path()));
        path = dir.filePath(QStringLiteral("DICOMDIR"));
        original = FileBytes(path);
        ASSERT_TRUE(file.ReadDICOMDIR(CStringA(path.toUtf8().constData()), CStringA()));
        editorScope = std::make_unique<NSDICOMDIRFileEditor>();
        editorScope->setDicomDirFile_withPathFile(&file, path);
        w = editorScope->window();
        ASSERT_NE(w, nullptr);
    }

    MacHomeScope home;
    NSMacTestDriver driver;
    QTemporaryDir dir;
    QString path;
    QByteArray original;
    CDicomFile file;
    std::unique_ptr<NSDICOMDIRFileEditor> editorScope;
    QWidget* w = nullptr;
};

TEST_F(DICOMDIRFileEditorTest, EditedPatientRecordIsSavedWithABackup)
{
    NSDICOMDIRFileEditor& editor = *editorScope;
    const int errorsBefore = DciodvfyErrorCount(path);
    EXPECT_FALSE(Child<QAbstractButton>(w, "buttonSave")->isEnabled());

    RenameFirstRecord(driver, "Edited");
    SelectElement(w, 0x0004, 0x1220);
    Press(w, "buttonEditTag");
    EXPECT_TRUE(editor.isEdited);
    EXPECT_TRUE(Child<QAbstractButton>(w, "buttonSave")->isEnabled());

    // OK with a pending change asks; YES saves and the editor stays open.
    driver.answerModal(
        [&](QWidget* running)
        {
            Press(running, "buttonOK");
            EXPECT_TRUE(running->isVisible());
            EXPECT_FALSE(editor.isEdited);
            Press(running, "buttonOK"); // nothing pending: closes
        });
    EXPECT_EQ(editor.runModal(), 1);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Do you wish to save the modified file?"));
    EXPECT_EQ(FileBytes(path + QStringLiteral(".old")), original);
    EXPECT_LE(DciodvfyErrorCount(path), errorsBefore);
    EXPECT_EQ(RunPython("import sys\n"
                        "from pydicom.fileset import FileSet\n"
                        "fs = FileSet(sys.argv[1])\n"
                        "print(len(fs), sorted(str(i.PatientName) for i in fs))",
                        path),
              "2 ['Edited^Jane', 'Roe^Ann']");
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(DICOMDIRFileEditorTest, AFailedWriteKeepsTheFileAndTheChange)
{
    NSDICOMDIRFileEditor& editor = *editorScope;
    RenameFirstRecord(driver, "A^Much^Longer^Name^Than^The^One^Before");
    SelectElement(w, 0x0004, 0x1220);
    Press(w, "buttonEditTag");

    {
        FileSizeLimit limit(rlim_t(original.size()));
        ASSERT_TRUE(limit.applied());
        Press(w, "buttonSave");
    }

    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The DICOMDIR file could not be saved."));
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_TRUE(editor.isEdited);
    EXPECT_TRUE(Child<QAbstractButton>(w, "buttonSave")->isEnabled());
}
