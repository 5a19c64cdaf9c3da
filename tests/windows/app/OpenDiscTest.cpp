// "Open DICOM &CD/DVD" over drives a test sets up: no disc is reported, one disc opens without the
// picker, several are picked from, and a disc without a DICOMDIR is reported.
#include "CDicomDoc.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "DiscDrives.h"
#include "GuiTestSupport.h"
#include "QtConvert.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace
{
// Runs the open-disc command against an invented list of drives, so the outcome does not hang on
// the machine's own hardware. A test fills the fake's list, queues an answer if it expects the
// picker, and calls Run, which returns only once the series threads are done, so the document and
// the messages can be checked straight after.
QString DriveFiles()
{
    return ScriptFiles("tests/windows/app/make_drive_files.py");
}

// Installs itself as the process-wide drive source while it lives and takes itself out on
// destruction, so no pointer to a dead object stays behind.
struct FakeDrives : IDiscDrives
{
    FakeDrives() { CDiscDrives::SetDrives(this); }
    ~FakeDrives() override { CDiscDrives::SetDrives(nullptr); }
    std::vector<DiscVolume> Volumes() override { return volumes; }
    std::vector<DiscVolume> volumes;
};

DiscVolume Disc(const char* folder, const char* label)
{
    return {(DriveFiles() + "/" + folder).toStdString(), label, "iso9660", true, 700u << 20};
}

DiscVolume EmptyDrive()
{
    // No label and zero in the last field, where Disc has 700 << 20 = 734,003,200.
    return {"/media/cdrom9", "", "udf", true, 0};
}

class OpenDisc : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(app.InitInstance({})); }
    void Run()
    {
        ASSERT_TRUE(app.GetMainFrame()->IsCommandEnabled(ID_OPEN_CD_DVD));
        EXPECT_TRUE(app.GetMainFrame()->RunCommand(ID_OPEN_CD_DVD));
        app.WaitForSeriesThreads();
    }
    QString Message(size_t i) const
    {
        return i < driver.messages.size() ? ToQString(driver.messages[i].text) : "";
    }

    // Members are built in this order and destroyed in reverse: the driver and the fake drives are
    // in place before the application and go only after it.
    ProfileScope profile;
    CWinTestDriver driver;
    FakeDrives drives;
    CKelmoDicomApp app;
};
} // namespace

TEST_F(OpenDisc, OneDiscOpensWithoutThePicker)
{
    drives.volumes = {EmptyDrive(), Disc("disc", "STUDY")};
    Run();
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_TRUE(driver.messages.empty()) << Message(0).toStdString();
    ASSERT_EQ(app.GetDocument()->GetSeriesCount(), 1);
}

TEST_F(OpenDisc, NoDiscIsReported)
{
    drives.volumes = {EmptyDrive()};
    Run();
    EXPECT_EQ(Message(0), "A CD/DVD drive was not found, or the drive is empty");
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 0);
}

TEST_F(OpenDisc, SeveralDiscsArePickedFromAndADiscWithoutDicomdirIsReported)
{
    // The empty drive is not offered, so the picker's two entries are nodir at index 0 and disc at
    // index 1.
    drives.volumes = {Disc("nodir", ""), EmptyDrive(), Disc("disc", "STUDY")};
    driver.AnswerModal(
        [](CDialog& d)
        {
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(3052)->GetWidget());
            ASSERT_EQ(combo->count(), 2);
            EXPECT_TRUE(combo->itemText(1).endsWith("/disc [STUDY]")) << combo->itemText(1).toStdString();
            combo->setCurrentIndex(1);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    Run();
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_TRUE(driver.messages.empty()) << Message(0).toStdString();
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 1);

    // The first disc has no DICOMDIR; Cancel in the picker opens nothing.
    driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); });
    Run();
    EXPECT_EQ(Message(0), "The CD/DVD does not contain a DICOMDIR file");
    driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL); });
    Run();
    // Still the one message of the run before: cancelling adds none.
    EXPECT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 1);
}
