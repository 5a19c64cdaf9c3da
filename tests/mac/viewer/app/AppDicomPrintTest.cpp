// DICOM print from the File menu: the print window's stored settings, frame choice, page estimate and
// question, the refused range, Configure; printing to DCMTK's print server (films, image boxes and the
// printed frames read back with pydicom), a colour series to our own print provider, and a printer
// that is gone.
#include "AppTestSupport.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "DicomPrintPages.h"
#include "MCServiceData.h"
#include "MCServicePool.h"
#include "NSComboBox.h"
#include "NSDicomPrint.h"
#include "NSMenu.h"
#include "NSSelectAnnotations.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NetworkFolders.h"
#include "PanelTestSupport.h"
#include "PrintTestSupport.h"
#include "PrinterListFile.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// A grey series of `frames` frames, frame k holding the value 10 k everywhere, shown as stored
// (window 127.5 / 256), or an RGB one.
std::string MakeSeries(const testsupport::TempDir& dir, int frames, bool rgb = false)
{
    // The name depends only on the kind, so a second grey series made in the same folder
    // overwrites the first, while a grey and an RGB one can lie side by side.
    const std::string path = dir.File(rgb ? "rgb.dcm" : "grey.dcm");
    // With "-c" the script's own arguments begin at sys.argv[1]: path, frame count, then '1' for
    // RGB. Samples are 8 bits, so the value 10 k fits up to frame 25 (250); the longest series
    // used here has 24 frames and ends at 230. Only the grey branch writes a window, and RGB
    // frames all hold red 200.
    const std::string script =
        "import sys, numpy as np, pydicom\n"
        "from pydicom.dataset import Dataset, FileMetaDataset\n"
        "from pydicom.uid import ExplicitVRLittleEndian, generate_uid\n"
        "n, rgb = int(sys.argv[2]), sys.argv[3] == '1'\n"
        "ds = Dataset(); ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'; ds.SOPInstanceUID = generate_uid()\n"
        "ds.StudyInstanceUID = generate_uid(); ds.SeriesInstanceUID = generate_uid()\n"
        "ds.PatientName = 'PRINT^TEST'; ds.PatientID = 'P1'; ds.Modality = 'OT'\n"
        "ds.Rows, ds.Columns, ds.BitsAllocated, ds.BitsStored, ds.HighBit = 48, 64, 8, 8, 7\n"
        "ds.PixelRepresentation = 0; ds.NumberOfFrames = n\n"
        "if rgb:\n"
        "    ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, 'RGB', 0\n"
        "    px = np.zeros((n, 48, 64, 3), np.uint8); px[..., 0] = 200\n"
        "else:\n"
        "    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, 'MONOCHROME2'\n"
        "    ds.WindowCenter, ds.WindowWidth = '127.5', '256'\n"
        "    px = np.stack([np.full((48, 64), 10 * k, np.uint8) for k in range(n)])\n"
        "ds.PixelData = px.tobytes()\n"
        "m = FileMetaDataset(); m.MediaStorageSOPClassUID = ds.SOPClassUID\n"
        "m.MediaStorageSOPInstanceUID = ds.SOPInstanceUID; m.TransferSyntaxUID = ExplicitVRLittleEndian\n"
        "ds.file_meta = m; ds.is_little_endian = True; ds.is_implicit_VR = False\n"
        "ds.save_as(sys.argv[1], write_like_original=False)\n";
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and can't be used in a
    // function that returns a string. The path is returned even if the script failed.
    EXPECT_EQ(testsupport::Run({testsupport::kPython, "-c", script, path, std::to_string(frames), rgb ? "1" : "0"}).exitCode, 0);
    return path;
}

// Starts the application and then writes the printer list into its configuration folder, so this
// must run before a print window is opened. The ASSERTs leave only this function: the calling test
// goes on after a failure here.
void Launch(apptest::Shell& shell, const std::vector<_SERVERLIST>& printers)
{
    shell.launch();
    // The network view may be absent, hence the test for null. Its timer is stopped so that it
    // does not fire while a test runs.
    if (shell.delegate.viewNetwork) shell.delegate.viewNetwork->killTimer();
    ASSERT_TRUE(EnsureConfigurationFolder());
    ASSERT_TRUE(SavePrinterListToFolder(ConfigurationFolderPath().toStdString(), printers));
}

NSMenuItem* FileItem(NSInteger tag)
{
    return NSApp->mainMenu()->itemWithTitle(QStringLiteral("File"))->submenu()->itemWithTag(tag);
}

// `from` and `to` are item indexes counted from 0, while `step` is the interval itself, whose list
// begins at 1. For example (0, 9, 3) picks item 2 of the interval list and gives nFrom 0, nTo 9,
// nInterval 3. The radio button is clicked first because the range boxes are disabled while the
// current image is chosen.
void ChooseRange(QWidget* w, int from, int to, int step)
{
    Child<QRadioButton>(w, "radioImageRange")->click();
    Child<NSComboBox>(w, "comboFrom")->clickItemAtIndex(from);
    Child<NSComboBox>(w, "comboTo")->clickItemAtIndex(to);
    Child<NSComboBox>(w, "comboInterval")->clickItemAtIndex(step - 1);
}

// The records of our print user's jobs (role "SCU"), or of the providers that answered (role "SCP",
// named after their last request).
std::vector<MCServiceData> Records(const char* role)
{
    // The pool is reached through static calls and shared by the whole process, so the records
    // come in pool order and callers who want the latest job take the last one. A record that
    // can't be fetched is skipped.
    std::vector<MCServiceData> found;
    unsigned long n = 0;
    MCServicePool::GetServiceDataSize(n);
    for (unsigned long k = 0; k < n; ++k)
    {
        MCServiceData d;
        // The service name is tested for the user role only; a provider's name changes with its
        // requests, so asking for "PRINT" there could miss it.
        if (MCServicePool::GetServiceData(k, d) && d.GetRole() == role &&
            (d.GetService() == "PRINT" || d.GetRole() == "SCP"))
            found.push_back(d);
    }
    return found;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Occurrences(const CStringA& text, const char* what)
{
    int n = 0;
    for (int at = text.Find(what); at != -1; at = text.Find(what, at + 1)) ++n;
    return n;
}

// Mean values of the hardcopy images the print server filed, in tens, sorted, and the number of its
// stored prints, once it has filed the expected number of objects (or after 10 seconds).
std::string Filed(const printtest::PrintServer& server, size_t expectedFiles)
{
    std::vector<std::string> files;
    // The first look is immediate and up to 99 more follow, 100 ms apart. The list is rebuilt on
    // each pass, so no file is counted twice. When time runs out the files found so far are still
    // evaluated, and the caller's comparison shows what is lacking.
    for (int i = 0; i < 100 && files.size() < expectedFiles; ++i)
    {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        files.clear();
        for (const std::string& f : testsupport::ListFiles(server.Database(), true))
            if (f.find("index.dat") == std::string::npos) files.push_back(f);
    }
    // Without this the script would print "0 []", which is harder to tell from a server that filed
    // objects of other classes.
    if (files.empty()) return "nothing filed";
    // The two UIDs are Hardcopy Grayscale Image Storage and Stored Print Storage. A frame of value
    // 230 gives 23; rounding absorbs small deviations of the mean, and sorting makes the result
    // independent of the order in which the files are listed. The print call ends the text with a
    // newline, which the expected strings must include.
    return dbtest::Python(
        "import sys, pydicom\n"
        "ds = [pydicom.dcmread(p) for p in sys.argv[1:]]\n"
        "hg = sorted(round(float(d.pixel_array.mean()) / 10) for d in ds if d.SOPClassUID == '1.2.840.10008.5.1.1.29')\n"
        "sp = sum(1 for d in ds if d.SOPClassUID == '1.2.840.10008.5.1.1.27')\n"
        "print(sp, hg)\n",
        files);
}

// Turns the print provider on for the lifetime of the object. The destructor switches it off even
// when an ASSERT ends the test early; it does not bring back an earlier setting.
struct PrintAnswering
{
    PrintAnswering() { DNL_SetEnablePrintSCP(true); }
    ~PrintAnswering() { DNL_SetEnablePrintSCP(false); }
};
} // namespace

// Checks the same eleven choices twice: as item indexes in the window, then as numbers in the
// defaults after Print. The stored number is the index plus one, so A4 at index 11 is stored as 12
// and medium type 2 as 3. `defaults` and `keys` list the choices in the same order, which the
// joined string relies on.
TEST(AppDicomPrint, FirstUseShowsTheDefaultChoicesAndPrintStoresThem)
{
    apptest::Shell shell;
    // The port is a free one with no server behind it, so the job fails after the window has
    // closed and the settings can be checked without a printer.
    Launch(shell, {MakeServerRecord("NOBODY", "127.0.0.1", uint32_t(apptest::FreePort()))});
    testsupport::TempDir dir;
    ASSERT_NE(shell.delegate.openFile(QString::fromStdString(MakeSeries(dir, 1))), nullptr);
    const std::pair<const char*, int> defaults[] = {
        {"comboMediumType", 2}, {"comboImageDisplayFormat", 0}, {"comboFilmDestination", 1}, {"comboFilmOrientation", 0},
        {"comboFilmSize", 11},  {"comboMagnificationType", 3},  {"comboTrim", 0},            {"comboColorMode", 0},
        {"comboBorderColor", 0}, {"comboEmptyImageColor", 0},   {"comboPrintPriority", 0},
    };
    // The answer is queued before the menu action, since sendAction does not return until the
    // modal window has been closed.
    shell.driver.answerModal(
        [&](QWidget* w)
        {
            for (const auto& [name, choice] : defaults)
                EXPECT_EQ(Child<NSComboBox>(w, name)->indexOfSelectedItem(), choice) << name;
            EXPECT_EQ(Child<NSComboBox>(w, "comboFilmSize")->itemObjectValueAtIndex(11), QStringLiteral("A4"));
            EXPECT_TRUE(Child<QRadioButton>(w, "radioCurrentImage")->isChecked());
            EXPECT_FALSE(Child<NSComboBox>(w, "comboFrom")->isEnabled());
            EXPECT_EQ(Child<NSTextField>(w, "textFieldNumberOfCopies")->stringValue(), QStringLiteral("1"));
            Child<QPushButton>(w, "buttonPrint")->click();
        });
    ASSERT_NE(FileItem(1240), nullptr);
    EXPECT_TRUE(FileItem(1240)->sendAction());
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    const char* keys[] = {"Medium Type", "Image Display Format", "Film Destination", "Film Orientation", "Film Size",
                          "Magnification Type", "Trim", "Color Mode", "Border Density", "Empty Image Density",
                          "Print Priority"};
    std::string stored;
    for (const char* key : keys)
        stored += std::to_string(shell.defaults().integerForKey(QStringLiteral("Print Settings - ") + key)) + ",";
    EXPECT_EQ(stored, "3,1,2,1,12,4,1,1,1,1,1,");
    // Nobody listens at the printer's port.
    ASSERT_FALSE(shell.driver.alerts.empty());
    EXPECT_EQ(shell.driver.alerts.back().messageText, QStringLiteral("The images couldn't be printed!"));
}

// Drives the print window directly instead of through the menu, so nothing is sent: each block
// reads the choices left in the window object after runModal, which returns 1 for Print and 0 for
// Cancel. The blocks share one driver, and its list of alerts grows from block to block.
TEST(AppDicomPrint, RangesQuestionsAndConfigure)
{
    apptest::Shell shell;
    Launch(shell, {MakeServerRecord("FIRST", "127.0.0.1", 104), MakeServerRecord("SECOND", "127.0.0.2", 105)});
    testsupport::TempDir dir;
    DICOMSeries* wrapper = shell.delegate.openFile(QString::fromStdString(MakeSeries(dir, 10)));
    ASSERT_NE(wrapper, nullptr);

    // 1 to 10 step 3: four frames, four pages at one image a page, no question.
    {
        NSDicomPrint window;
        window.setSeries(wrapper->getDICOMSeries());
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                ChooseRange(w, 0, 9, 3);
                Child<QPushButton>(w, "buttonPrint")->click();
            });
        EXPECT_EQ(window.runModal(), 1);
        EXPECT_EQ(window.nFrom, 0u);
        EXPECT_EQ(window.nTo, 9u);
        EXPECT_EQ(window.nInterval, 3u);
        EXPECT_TRUE(shell.driver.alerts.empty());
        std::vector<uint64_t> printed;
        // Both ends are counted from 0 and included: 0 to 9 by 3 gives 0, 3, 6 and 9.
        DicomPrintPages::makePages(*wrapper, window.nFrom, window.nTo, window.nInterval, false, &printed);
        EXPECT_EQ(printed, (std::vector<uint64_t>{0, 3, 6, 9}));
    }
    // A range whose end lies before its start is refused and the window stays open.
    {
        NSDicomPrint window;
        window.setSeries(wrapper->getDICOMSeries());
        bool stillOpen = false;
        // The window's state is taken between the two clicks, as it can't be seen after runModal.
        // The Cancel click is needed to end the modal loop, because the refused Print does not.
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                ChooseRange(w, 5, 2, 1);
                Child<QPushButton>(w, "buttonPrint")->click();
                stillOpen = w->isVisible();
                Child<QPushButton>(w, "buttonCancel")->click();
            });
        EXPECT_EQ(window.runModal(), 0);
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(shell.driver.alerts.size(), 1u);
        EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("The last frame of the range lies before its first frame!"));
    }
    // All ten frames at one a page: the question names 10 pages; NO keeps the window, YES closes it.
    {
        NSDicomPrint window;
        window.setSeries(wrapper->getDICOMSeries());
        // Answers are used in order: 1001 is the second button (NO) and 1000 the first (YES), as
        // the button list below shows.
        shell.driver.alertAnswers = {1001, 1000};
        bool stillOpen = false;
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                Child<QRadioButton>(w, "radioAllImages")->click();
                Child<QPushButton>(w, "buttonPrint")->click();
                stillOpen = w->isVisible();
                Child<QPushButton>(w, "buttonPrint")->click();
            });
        EXPECT_EQ(window.runModal(), 1);
        EXPECT_TRUE(stillOpen);
        // One refusal from the block before plus two questions, one for each Print click; the
        // first question is therefore at index 1.
        ASSERT_EQ(shell.driver.alerts.size(), 3u);
        EXPECT_EQ(shell.driver.alerts[1].title, QStringLiteral("Kelmo DICOM Application"));
        EXPECT_EQ(shell.driver.alerts[1].messageText, QStringLiteral("Are you sure you want to print 10 pages?"));
        EXPECT_EQ(shell.driver.alerts[1].buttons, (QStringList{QStringLiteral("YES"), QStringLiteral("NO")}));
        EXPECT_EQ(window.nTo, 9u);
    }
    // Configure: the setup window removes the first printer; the combo box lists what the file holds.
    {
        NSDicomPrint window;
        window.setSeries(wrapper->getDICOMSeries());
        // Two answers are queued, the first for the print window and the second for the setup
        // window. The Configure click opens the setup window and returns only after it is closed,
        // so the second answer runs in the middle of the first, and the printer list can be
        // checked on the next line.
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                EXPECT_EQ(Child<NSComboBox>(w, "comboDicomPrinters")->numberOfItems(), 2);
                Child<QPushButton>(w, "buttonConfigure")->click();
                NSComboBox* combo = Child<NSComboBox>(w, "comboDicomPrinters");
                ASSERT_EQ(combo->numberOfItems(), 1);
                EXPECT_EQ(combo->itemObjectValueAtIndex(0), QStringLiteral("SECOND"));
                Child<QPushButton>(w, "buttonPrint")->click();
            });
        shell.driver.answerModal(
            [&](QWidget* setup)
            {
                Child<QPushButton>(setup, "buttonDelete")->click();
                Child<QPushButton>(setup, "buttonOK")->click();
            });
        EXPECT_EQ(window.runModal(), 1);
        EXPECT_EQ(window.strCalledAETitle, CStringA("SECOND"));
        EXPECT_EQ(window.strHost, CStringA("127.0.0.2"));
        EXPECT_EQ(window.nPort, 105u);
    }
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

// Sends 24 frames to a real print server at six a film, hence 24 / 6 = 4 films, and checks both
// ends: the job's own log and the objects the server filed. A second server then receives a
// stepped range from the same open series.
TEST(AppDicomPrint, TwentyFourFramesGoToDcmprscpAsFourFilmsOfSix)
{
    if (!testsupport::HaveProgram("dcmprscp")) GTEST_SKIP() << "dcmprscp missing";
    apptest::Shell shell;
    // The timeout is a global of the process, so it is set back to 60 once the large job has been
    // checked.
    g_nTimeOut = 10;
    printtest::PrintServer server;
    Launch(shell, {MakeServerRecord("IHEFULL", "127.0.0.1", uint32_t(server.Port()))});
    shell.defaults().setInteger_forKey(5, QStringLiteral("Print Settings - Image Display Format")); // STANDARD\2,3
    shell.defaults().setInteger_forKey(1, QStringLiteral("Print Settings - Film Size"));            // 8INX10IN
    testsupport::TempDir dir;
    ASSERT_NE(shell.delegate.openFile(QString::fromStdString(MakeSeries(dir, 24))), nullptr);
    shell.driver.answerModal(
        [&](QWidget* w)
        {
            // Clears the annotations, which would otherwise be drawn into the pixels and could
            // shift the mean values that identify the frames.
            Child<QPushButton>(w, "buttonDeselectAll")->click();
            Child<QRadioButton>(w, "radioAllImages")->click();
            Child<QPushButton>(w, "buttonPrint")->click();
        });
    EXPECT_TRUE(FileItem(1240)->sendAction());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(shell.driver.alerts.empty()) << shell.driver.alerts.front().messageText.toStdString();
    const std::vector<MCServiceData> jobs = Records("SCU");
    ASSERT_FALSE(jobs.empty());
    const CStringA log = jobs.back().GetLogMessage();
    EXPECT_EQ(jobs.back().GetServiceResult(), "Succeeded") << log.GetString();
    // One N-SET for each image box and one N-ACTION for each film printed.
    EXPECT_EQ(Occurrences(log, "N-SET-RSP was received"), 24);
    EXPECT_EQ(Occurrences(log, "N-ACTION-RSP was received"), 4);
    EXPECT_EQ(Occurrences(log, "reported the failure"), 0);
    // Four stored prints and the 24 frames, 10 k each, nothing burnt in.
    std::string means;
    for (int k = 0; k < 24; ++k) means += (k ? ", " : "") + std::to_string(k);
    // 28 objects are expected: 4 stored prints and 24 hardcopy images.
    EXPECT_EQ(Filed(server, 28), "4 [" + means + "]\n");
    g_nTimeOut = 60;

    // 1 to 10 step 3 on one STANDARD\2,2 film: the frames of values 0, 30, 60 and 90.
    printtest::PrintServer second;
    // The new server has its own port and its own folder, so the list is written again before the
    // next window opens, and the objects filed earlier are not counted.
    ASSERT_TRUE(SavePrinterListToFolder(ConfigurationFolderPath().toStdString(),
                                        std::vector<_SERVERLIST>{MakeServerRecord("IHEFULL", "127.0.0.1", uint32_t(second.Port()))}));
    shell.defaults().setInteger_forKey(4, QStringLiteral("Print Settings - Image Display Format"));
    shell.driver.answerModal(
        [&](QWidget* w)
        {
            Child<QPushButton>(w, "buttonDeselectAll")->click();
            ChooseRange(w, 0, 9, 3);
            Child<QPushButton>(w, "buttonPrint")->click();
        });
    EXPECT_TRUE(FileItem(1240)->sendAction());
    // Four frames fill one film of 2 by 2, so 1 stored print and 4 images make 5 objects.
    EXPECT_EQ(Filed(second, 5), "1 [0, 3, 6, 9]\n");
    // The burn-in choice outlives the window.
    EXPECT_FALSE(NSSelectAnnotations::getDrawAnnotations());
    // The flags are global, so they are switched on again for the tests that follow in this
    // process.
    for (bool& flag : g_arSelectAnnotations) flag = true;
}

// The application prints to itself: the printer in the list has the same port and AE title as its
// own provider. The log examined is therefore the provider's, which shows what the print user
// asked for.
TEST(AppDicomPrint, AColourSeriesAsksOurProviderForTheColourService)
{
    // Declared before the shell, so printing is enabled before the launch and switched off only
    // after the shell is destroyed.
    PrintAnswering on;
    apptest::Shell shell;
    const int port = apptest::FreePort();
    // Port and title are set before Launch, so that they are in place when the application starts.
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.defaults().setObject_forKey(QStringLiteral("PELLUCOR"), QStringLiteral("Client AE Title"));
    Launch(shell, {MakeServerRecord("PELLUCOR", "127.0.0.1", uint32_t(port))});
    shell.defaults().setInteger_forKey(2, QStringLiteral("Print Settings - Color Mode"));
    shell.defaults().setInteger_forKey(4, QStringLiteral("Print Settings - Image Display Format")); // STANDARD\2,2
    testsupport::TempDir dir;
    ASSERT_NE(shell.delegate.openFile(QString::fromStdString(MakeSeries(dir, 3, true))), nullptr);
    shell.driver.answerModal(
        [&](QWidget* w)
        {
            EXPECT_EQ(Child<NSComboBox>(w, "comboColorMode")->indexOfSelectedItem(), 1);
            Child<QRadioButton>(w, "radioAllImages")->click();
            Child<QPushButton>(w, "buttonPrint")->click();
        });
    EXPECT_TRUE(FileItem(1240)->sendAction());
    EXPECT_TRUE(shell.driver.alerts.empty()) << shell.driver.alerts.front().messageText.toStdString();
    std::vector<MCServiceData> providers;
    // The provider's record may still be open when the menu action returns, so it is polled for up
    // to about 5 seconds until it reads "Disconnected" and its log is complete. The loop stops
    // after the first pass that finds one, so a record is not added twice.
    for (int i = 0; i < 100 && providers.empty(); ++i)
    {
        for (const MCServiceData& d : Records("SCP"))
            if (d.GetConnectionStatus() == "Disconnected") providers.push_back(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(providers.size(), 1u);
    const CStringA log = providers[0].GetLogMessage();
    EXPECT_EQ(providers[0].GetServiceResult(), "Succeeded") << log.GetString();
    // The UIDs are the Basic Color and the Basic Grayscale Print Management Meta SOP Classes. The
    // line end in the second search keeps it from matching a longer UID that begins with the same
    // digits.
    EXPECT_NE(log.Find("1.2.840.10008.5.1.1.18"), -1) << log.GetString();
    EXPECT_EQ(log.Find("1.2.840.10008.5.1.1.9\r\n"), -1);
    // Three colour image boxes set on one film.
    EXPECT_EQ(Occurrences(log, "# N-SET-RQ was received"), 3);
    // Basic Color Image Box SOP Class. Three frames leave the fourth place of the 2 by 2 film
    // without an N-SET.
    EXPECT_GT(Occurrences(log, "\t 1.2.840.10008.5.1.1.4.1\r\n"), 0);
}

// Calls the page maker directly, without a window or a printer, hence the empty printer list. The
// last but one argument decides between one sample a pixel and three.
TEST(AppDicomPrint, PageImagesAreOneFrameImagesOfOneNewSeries)
{
    apptest::Shell shell;
    Launch(shell, {});
    testsupport::TempDir dir;
    DICOMSeries* grey = shell.delegate.openFile(QString::fromStdString(MakeSeries(dir, 3)));
    ASSERT_NE(grey, nullptr);
    // A frame the series does not have gives no page and ends nothing.
    std::vector<uint64_t> printed;
    // Steps to 0, 2 and 4, but the series has only frames 0 to 2, so 4 is passed over and
    // `printed` names just the frames that gave a page.
    const auto pages = DicomPrintPages::makePages(*grey, 0, 4, 2, false, &printed);
    EXPECT_EQ(printed, (std::vector<uint64_t>{0, 2}));
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& page : pages)
    {
        EXPECT_EQ(page->m_nSamplesPerPixel, 1);
        // Implicit VR Little Endian, although the source file was written with explicit VR.
        EXPECT_EQ(page->GetTransferSyntax(), CStringA("1.2.840.10008.1.2"));
    }
    // The pages of one call share a series UID, while each needs a SOP Instance UID of its own to
    // count as a separate image.
    EXPECT_EQ(pages[0]->GetSeriesInstanceUID(), pages[1]->GetSeriesInstanceUID());
    EXPECT_NE(pages[0]->GetSOPInstanceUID(), pages[1]->GetSOPInstanceUID());
    DICOMSeries* rgb = shell.delegate.openFile(QString::fromStdString(MakeSeries(dir, 1, true)));
    ASSERT_NE(rgb, nullptr);
    const auto colour = DicomPrintPages::makePages(*rgb, 0, 0, 1, true);
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(colour[0]->m_nSamplesPerPixel, 3);
}
