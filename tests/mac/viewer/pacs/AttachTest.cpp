// Attach of the PACS page: a PDF attached to a study found on dcmqrscp arrives there as an object that
// dciodvfy accepts and from which dcm2pdf gives back the PDF's bytes; NO to several studies asks for no
// file; an empty PDF is refused.
#include "NSViewNetwork.h"

#include "DatabaseTestSupport.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NetTestSupport.h"
#include "NetworkFolders.h"
#include "PacsTestSupport.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <fstream>

// Skipped where dcmqrscp is absent. The dciodvfy check is left out when that tool is missing, but
// dcm2pdf has no such escape: without it the test fails.
TEST(Attach, PdfReachesTheArchiveAsAValidObject)
{
    if (!testsupport::HaveProgram("dcmqrscp")) GTEST_SKIP() << "dcmqrscp missing";
    MacHomeScope home;
    testsupport::TempDir dir;
    // Two patients with a study each: the search by ID must narrow to one row, and the later
    // search with cleared fields needs two rows to select.
    dbtest::MakeDatasets({{dir.File("a.dcm"), "modality=CT", "name=ATTACH^ME", "id=AT1",
                           "study=1.2.826.0.1.3680043.10.963.30", "series=1.2.826.0.1.3680043.10.963.30.1"},
                          {dir.File("b.dcm"), "modality=CT", "name=OTHER^ONE", "id=AT2",
                           "study=1.2.826.0.1.3680043.10.963.31", "series=1.2.826.0.1.3680043.10.963.31.1"}});
    usertest::QRArchive qr(nettest::FreePort(), {"--no-check-find"});
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({dir.File("a.dcm"), dir.File("b.dcm")}));
    // These are 45 bytes, an odd length, which matters for the comparison at the end.
    const std::string pdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    std::ofstream(dir.File("report.pdf"), std::ios::binary) << pdf;
    // Opening the stream is enough to create the file; nothing is written, so it has zero bytes.
    std::ofstream(dir.File("empty.pdf"), std::ios::binary).flush();
    DNL_SetAETitle("QMATTACH");
    // The record carries the port the archive listens on, and the file has to exist before the
    // view is built, because the view fills its node chooser while it is constructed.
    pacstest::WriteNodeFile({MakeServerRecord("ARCHIVE", "127.0.0.1", uint32_t(qr.peer.port))});
    NSMacTestDriver driver;
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    view.outlet<QLineEdit>("textFieldPatientID")->setText(QStringLiteral("AT1"));
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    ASSERT_EQ(view.tableQueryStudy().getTableView()->numberOfRows(), 1);
    ASSERT_EQ(view.seriesResults().size(), 1u);

    // An empty file is refused.
    driver.panelAnswers.push_back(QStringList{QString::fromStdString(dir.File("empty.pdf"))});
    // The queued panel answer is consumed during the click, so it must be pushed first. Alerts add
    // up over the whole test: one after this click, two after the next.
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonAttach"));
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The file does not contain data"));

    driver.panelAnswers.push_back(QStringList{QString::fromStdString(dir.File("report.pdf"))});
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonAttach"));
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("The file is inserted in the queue for sending"));
    EXPECT_EQ(driver.panels.back().allowedFileTypes, QStringList{QStringLiteral("pdf")});
    // The alert only says that the file is queued. With the timer stopped, the ticks must be made
    // by hand, and the jobs must have ended before the archive's folder is read.
    pacstest::TickUntilIdle(view);
    ASSERT_TRUE(usertest::WaitJobsIdle(30));
    // The archive holds the new object beside the two images.
    const auto found = testsupport::Run(
        {testsupport::kPython, "-c",
         "import pydicom,sys,glob,os\n"
         "for f in glob.glob(os.path.join(sys.argv[1],'**','*'),recursive=True):\n"
         "  if os.path.isfile(f) and not f.endswith('index.dat'):\n"
         "    try: d=pydicom.dcmread(f)\n"
         "    except Exception: continue\n"
         "    if d.get('SOPClassUID')=='1.2.840.10008.5.1.4.1.1.104.1': print(f, d.SeriesNumber, d.PatientName)",
         qr.dir + "/store"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    // The script prints path, series number and patient name with blanks between them, so the path
    // is what stands before the first blank. This holds as long as the folder's path has no blank
    // itself.
    const std::string line = found.out.substr(0, found.out.find('\n'));
    const std::string object = line.substr(0, line.find(' '));
    ASSERT_FALSE(object.empty()) << found.out;
    // The PDF holds no patient data, so the name can only come from the study that was selected.
    EXPECT_NE(line.find(" 2 ATTACH^ME"), std::string::npos) << line;
    if (testsupport::HaveProgram("dciodvfy"))
    {
        const auto check = testsupport::Run({"dciodvfy", object});
        // The verdict is taken from the printed text, on either stream, and not from the exit
        // code.
        EXPECT_EQ((check.out + check.err).find("Error"), std::string::npos) << check.out << check.err;
    }
    ASSERT_EQ(testsupport::Run({"dcm2pdf", object, dir.File("back.pdf")}).exitCode, 0);
    std::ifstream back(dir.File("back.pdf"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(back)), {});
    // DICOM values have even length, so the 45 bytes are stored with a pad byte that may come back
    // too. Only the first pdf.size() bytes are compared.
    EXPECT_EQ(bytes.substr(0, pdf.size()), pdf);

    // Two studies selected and NO: no file is asked for.
    view.buttonClearFields();
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    view.tableQueryStudy().getTableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 1}, false);
    const size_t panels = driver.panels.size();
    // The first button's code plus one is the second button, here NO.
    driver.alertAnswers.push_back(NSAlertFirstButtonReturn + 1);
    view.buttonAttach();
    EXPECT_EQ(driver.panels.size(), panels);
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("You have selected multiple studies"));
    // The server list belongs to the process and not to the view, so it is emptied for the tests
    // that follow.
    DNL_SetServerList({});
}
