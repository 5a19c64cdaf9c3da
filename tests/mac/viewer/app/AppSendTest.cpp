// The File menu's sends to a storage node: the study command collects the active study's open series
// (and no other) into one job whose copies carry the shown, edited pixels, which storescp receives
// (pydicom reads them); the commands open no dialog without series and queue nothing when a dialog is
// cancelled; Send Folder asks for the destination first.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCImage.h"
#include "NSMenu.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"
#include "network/services/MixedSyntaxes.h"

#include <QComboBox>
#include <QPushButton>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
// The port has to be stored before launch(), since start-up reads it for the listener. With the
// network view's timer stopped, a test advances the queue itself, so a job can be counted before
// it is sent. The job list outlives a shell, so it is emptied here of anything an earlier test
// left.
void Launch(apptest::Shell& shell)
{
    shell.defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
    shell.launch();
    if (shell.delegate.viewNetwork) shell.delegate.viewNetwork->killTimer();
    DNL_DeleteAllNetJobs();
}

// Queues one button press for the next modal window, so it has to be called before the command
// that opens the dialog, and once per dialog in the order they appear. The handler runs after this
// function has returned, hence the capture by value. The dialog must contain a button of that
// object name, as the result of findChild is used directly.
void Answer(apptest::Shell& shell, const char* button)
{
    shell.driver.answerModal([=](QWidget* window)
                             { window->findChild<QPushButton*>(QString::fromLatin1(button))->click(); });
}

// Gives a snapshot of the queue; a test that wants a later state has to call it again.
std::vector<MCNetJob> Jobs()
{
    std::vector<MCNetJob> jobs;
    DNL_GetAllNetJobs(jobs);
    return jobs;
}

// Shared by the datasets that belong to one study; a dataset made without it falls outside that
// study.
const char* kStudy = "study=1.2.826.0.1.3680043.10.963.63.1";
} // namespace

TEST(AppSend, TheStudyCommandSendsTheActiveStudysShownSeriesToStorescp)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    apptest::Shell shell;
    Launch(shell);
    AppDelegate& d = shell.delegate;
    testsupport::TempDir dir, out;
    dbtest::MakeDatasets({{dir.File("a1.dcm"), "modality=CT", "name=SEND^A", "id=SA", "rows=8", "columns=8", kStudy,
                           "series=1.2.826.0.1.3680043.10.963.63.1.1", "sop=1.2.826.0.1.3680043.10.963.63.1.1.1"},
                          {dir.File("b.dcm"), "modality=CT", "name=OTHER^B", "id=OB", "rows=8", "columns=8",
                           "sop=1.2.826.0.1.3680043.10.963.63.2.1.1"},
                          {dir.File("a2.dcm"), "modality=CT", "name=SEND^A", "id=SA", "rows=8", "columns=8", kStudy,
                           "series=1.2.826.0.1.3680043.10.963.63.1.2", "sop=1.2.826.0.1.3680043.10.963.63.1.2.1"}});
    // The order matters: OTHER^B lands at index 1, between the two SEND^A series at 0 and 2. The
    // study command therefore has to choose by study, as a run of neighbouring series would take
    // the wrong one along.
    for (const char* name : {"a1.dcm", "b.dcm", "a2.dcm"})
        ASSERT_NE(d.openFile(QString::fromStdString(dir.File(name))), nullptr) << name;
    ASSERT_EQ(d.getDocument()->getActiveSeries(), 2);
    // The shown image of the active series is edited: every sample becomes 1234.
    MCImage* image = d.getDocument()->getSeries()->getDICOMSeries()->GetFrame(0ul)->GetImage();
    ASSERT_NE(image, nullptr);
    // Only the 8 x 8 = 64 samples in memory change, while a2.dcm on disk keeps its own. Finding
    // 1234 at the receiver thus proves that the sent copy was made from the shown image and not
    // from the file.
    auto* bits = reinterpret_cast<uint16_t*>(image->GetImageBits());
    for (unsigned int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) bits[i] = 1234;

    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORESCP", "-od", out.Path()}));
    // The peer's port is known only after Start, so the server list is filled afterwards.
    DNL_SetServerList({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port))});
    // Queued first because the destination dialog runs inside sendAction().
    Answer(shell, "buttonOK");
    NSMenu* file = NSApp->mainMenu()->itemWithTitle(QStringLiteral("File"))->submenu();
    NSMenuItem* study = file->itemWithTitle(QStringLiteral("Send To C-STORE SCP"))->submenu()->itemWithTag(1126);
    ASSERT_NE(study, nullptr);
    EXPECT_TRUE(study->sendAction());
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    const std::vector<MCNetJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // One job holds a1.dcm and a2.dcm; a count of 3 would mean that the other patient's series was
    // collected too.
    EXPECT_EQ(jobs[0].m_vFiles.size(), 2u);

    // Each round steps the queue and then sleeps 25 ms, so 400 rounds give the transfer about 10
    // seconds. The loop ends early as soon as the output folder holds two entries.
    for (int i = 0; i < 400 && std::distance(std::filesystem::directory_iterator(out.Path()), {}) < 2; ++i)
    {
        DNL_NextNetJob();
        QThread::msleep(25);
    }
    // Two entries in the folder do not mean that the second file is complete, so the jobs have to
    // be idle before pydicom reads them.
    ASSERT_TRUE(usertest::WaitJobsIdle(30));
    // Sorting by SOP Instance UID makes the printed order independent of the names storescp gives
    // its files. The last column tells whether the value 1234 occurs among the pixels: False for
    // the untouched a1.dcm, True for the edited a2.dcm.
    const auto read = testsupport::Run(
        {testsupport::kPython, "-c",
         "import pydicom,sys,glob,os\n"
         "for d in sorted((pydicom.dcmread(f) for f in glob.glob(os.path.join(sys.argv[1],'*'))),"
         " key=lambda d: d.SOPInstanceUID):\n"
         "  print(d.SOPInstanceUID, d.PatientName, 1234 in set(d.pixel_array.ravel().tolist()))",
         out.Path()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "1.2.826.0.1.3680043.10.963.63.1.1.1 SEND^A False\n"
                        "1.2.826.0.1.3680043.10.963.63.1.2.1 SEND^A True\n");
    // The server list belongs to the process and not to the shell, so it is emptied for the tests
    // that follow.
    DNL_SetServerList({});
}

TEST(AppSend, CancelledOrEmptyScopesQueueNothing)
{
    apptest::Shell shell;
    Launch(shell);
    AppDelegate& d = shell.delegate;
    // A node has to exist here, otherwise the sends would stop at the alert about a missing node
    // and never reach the dialogs under test.
    DNL_SetServerList({MakeServerRecord("NODE", "127.0.0.1", 104)});
    using Command = void (AppDelegate::*)(NSObject*);
    // Without open series no command opens a dialog (a modal run without an answer would be counted).
    for (Command command : {&AppDelegate::onMenuFileSendTheActiveSeriesToCStoreSCP,
                            &AppDelegate::onMenuFileSendTheActiveStudyToCStoreSCP,
                            &AppDelegate::onMenuFileSendTheActivePatientToCStoreSCP,
                            &AppDelegate::onMenuFileSendAllSeriesToCStoreSCP,
                            &AppDelegate::onMenuFileSendSelectedSeriesToCStoreSCP})
        (d.*command)(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);

    testsupport::TempDir dir;
    dbtest::MakeDatasets({{dir.File("one.dcm"), "modality=CT", "name=ONE^SERIES", "id=O1", "rows=4", "columns=4"}});
    ASSERT_NE(d.openFile(QString::fromStdString(dir.File("one.dcm"))), nullptr);
    struct Case
    {
        const char* what;
        Command command;
        std::vector<const char*> buttons; // pressed in the dialogs, in order
    } cases[] = {
        {"destination cancelled", &AppDelegate::onMenuFileSendAllSeriesToCStoreSCP, {"buttonCancel"}},
        {"chooser cancelled, no destination asked", &AppDelegate::onMenuFileSendSelectedSeriesToCStoreSCP,
         {"buttonCancel"}},
        {"chooser OK, destination cancelled", &AppDelegate::onMenuFileSendSelectedSeriesToCStoreSCP,
         {"buttonOK", "buttonCancel"}},
        {"folder: destination cancelled, no folder asked", &AppDelegate::onMenuFileSendFolderToCStoreSCP,
         {"buttonCancel"}},
    };
    for (const Case& c : cases)
    {
        // All answers of a case are queued before its command runs. For {"buttonOK",
        // "buttonCancel"} the first goes to the series chooser and the second to the destination
        // dialog that follows it.
        for (const char* button : c.buttons) Answer(shell, button);
        (d.*c.command)(nullptr);
        EXPECT_EQ(shell.driver.unansweredModals, 0) << c.what;
        // A folder chooser would be recorded here, so for Send Folder an empty list proves that
        // the destination is asked first and that cancelling it ends the command.
        EXPECT_TRUE(shell.driver.panels.empty()) << c.what;
        EXPECT_TRUE(Jobs().empty()) << c.what;
    }
    DNL_SetServerList({});
}

// With no node set up, a send says so and offers the network setup instead of an empty picker; a node
// added there is the one the picker then offers.
TEST(AppSend, WithNoNodeTheSendSaysSoAndOffersTheNetworkSetup)
{
    apptest::Shell shell;
    Launch(shell);
    AppDelegate& d = shell.delegate;
    DNL_SetServerList({});
    testsupport::TempDir dir;
    dbtest::MakeDatasets({{dir.File("one.dcm"), "modality=CT", "name=ONE^SERIES", "id=O1", "rows=4", "columns=4"}});
    ASSERT_NE(d.openFile(QString::fromStdString(dir.File("one.dcm"))), nullptr);

    // Cancel: nothing else opens, nothing is queued.
    shell.driver.alertAnswers.push_back(NSAlertSecondButtonReturn);
    d.onMenuFileSendTheActiveSeriesToCStoreSCP(nullptr);
    // Stops the test on a mismatch, because the next checks read alerts[0].
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("No DICOM node is set up."));
    EXPECT_EQ(shell.driver.alerts[0].buttons, (QStringList{QStringLiteral("Network Setup..."), QStringLiteral("Cancel")}));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_TRUE(Jobs().empty());

    // Network Setup: its window runs; a node added meanwhile is listed by the picker, cancelled here.
    shell.driver.alertAnswers.push_back(NSAlertFirstButtonReturn);
    QString setupWindow;
    QStringList offered;
    // The two handlers are used in the order they are queued: this one for the setup window, the
    // next for the destination picker.
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            setupWindow = window->objectName();
            // The node is added while the setup window is open, and that window is then cancelled.
            // The picker can list ADDED only if the command reads the server list again after the
            // setup has closed.
            DNL_SetServerList({MakeServerRecord("ADDED", "127.0.0.1", 104)});
            window->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
        });
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            // If the window has no such combo box, the list stays empty and the comparison below
            // fails, instead of the handler crashing on a null pointer.
            if (auto* combo = window->findChild<QComboBox*>(QStringLiteral("comboAETitle")))
                for (int i = 0; i < combo->count(); ++i)
                    offered << combo->itemText(i);
            window->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
        });
    d.onMenuFileSendTheActiveSeriesToCStoreSCP(nullptr);
    // One alert per send: with a node present after the setup, the second send goes on to the
    // picker without asking again.
    EXPECT_EQ(shell.driver.alerts.size(), 2u);
    EXPECT_EQ(setupWindow, QStringLiteral("NSNetworkSetup"));
    EXPECT_EQ(offered, QStringList{QStringLiteral("ADDED")});
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_TRUE(Jobs().empty());
    DNL_SetServerList({});
}

namespace
{
// How often storescp's verbose log says this (the port probe of the start is a connection, not an
// association it acknowledges).
int Count(const std::string& log, const char* what)
{
    int n = 0;
    // The search resumes one character after the start of each hit, so the loop always advances;
    // overlapping hits would count separately, "aa" occurring twice in "aaa".
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

// Opened as a user opens them, objects of every stored coding go to a peer that takes every syntax as
// they are stored, by All Series; and Active Series sends the active one once, on one association.
TEST(AppSend, OpenedObjectsOfEveryCodingGoAsStoredAndTheActiveSeriesOnce)
{
    mixedtest::MixedSources mixed;
    std::string why;
    if (!mixed.Make(why)) GTEST_SKIP() << why;
    apptest::Shell shell;
    Launch(shell);
    AppDelegate& d = shell.delegate;
    for (const std::string& path : mixed.Paths())
        ASSERT_NE(d.openFile(QString::fromStdString(path)), nullptr) << path;
    // Every source has to open as a series of its own, since the number of store requests is later
    // compared with the number of sources.
    ASSERT_EQ(d.getDocument()->getSeriesCount(), mixed.sources.size());
    NSMenu* file = NSApp->mainMenu()->itemWithTitle(QStringLiteral("File"))->submenu();
    NSMenu* send = file->itemWithTitle(QStringLiteral("Send To C-STORE SCP"))->submenu();

    testsupport::TempDir out, logs;
    {
        usertest::Peer scp;
        // The log is counted below, which needs -v. With +xa the peer accepts every transfer
        // syntax it supports, so no object has to be converted for it, and +B writes the data
        // exactly as received, which lets the files be compared with their sources.
        ASSERT_TRUE(scp.Start({"storescp", "-v", "+xa", "+B", "-aet", "STORESCP", "-od", out.Path()}, true,
                              logs.File("all.log")));
        DNL_SetServerList({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port))});
        Answer(shell, "buttonOK");
        ASSERT_TRUE(send->itemWithTag(1128)->sendAction());
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        ASSERT_EQ(Jobs().size(), 1u);
        ASSERT_TRUE(usertest::RunJobsUntilIdle());
    }
    mixedtest::CheckReceived(mixed, out.Path(), 0, "all series");
    std::string log = testsupport::ReadWholeFile(logs.File("all.log"));
    EXPECT_EQ(Count(log, "Association Acknowledged"), 1) << log;
    // Together with the single association above, this shows that all objects travelled over one
    // connection, each of them once.
    EXPECT_EQ(Count(log, "Received Store Request"), (int)mixed.sources.size()) << log;

    // A folder of its own keeps the files of the first send out of the count of received files.
    testsupport::TempDir one;
    {
        usertest::Peer scp;
        ASSERT_TRUE(scp.Start({"storescp", "-v", "+xa", "+B", "-aet", "STORESCP", "-od", one.Path()}, true,
                              logs.File("active.log")));
        // The second peer has been started anew, so the list has to name its port instead of the
        // first one's.
        DNL_SetServerList({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port))});
        Answer(shell, "buttonOK");
        ASSERT_TRUE(send->itemWithTag(1125)->sendAction());
        ASSERT_TRUE(usertest::RunJobsUntilIdle());
    }
    const std::vector<std::string> received = testsupport::ListFiles(one.Path(), true);
    ASSERT_EQ(received.size(), 1u);
    CDicomFile* shown = d.getDocument()->getSeries()->getDICOMSeries()->GetDicomFile(0ul);
    ASSERT_NE(shown, nullptr);
    const std::string active = mixedtest::SopInstanceOf(shown->GetPathFileName().GetString());
    // The received file's name carries the SOP Instance UID, so looking for the active object's
    // UID in it tells which series was sent.
    EXPECT_NE(received[0].find(active), std::string::npos) << received[0];
    log = testsupport::ReadWholeFile(logs.File("active.log"));
    EXPECT_EQ(Count(log, "Association Acknowledged"), 1) << log;
    EXPECT_EQ(Count(log, "Received Store Request"), 1) << log;
    DNL_SetServerList({});
}
