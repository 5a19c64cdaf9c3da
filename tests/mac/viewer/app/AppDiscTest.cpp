// Patient discs burnt through the burn library's "stdio:" drive into an image file: xorriso lists and
// extracts the image, dciodvfy checks its DICOMDIR, dcmdump and dcmdjpeg its files. Cancelling the
// writing or the burn setup removes the disc folder; files that were not written are reported before
// the burn setup; bad input gets its warning.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DRBurnProgressPanel.h"
#include "DatabaseDisc.h"
#include "DatabaseImport.h"
#include "DatabaseSchema.h"
#include "DicomNetSettings.h"
#include "DiscBurners.h"
#include "DiscCreation.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace
{
// One burner: an image file that stands in for the drive.
struct ImageBurner : IDiscBurners
{
    // Also the switch for the no-drive case: with an empty path Burners() returns an empty list.
    std::string image;
    // Registers this object for as long as it lives, and the destructor takes it out again. It
    // must therefore outlive each call that looks for a drive and any burn that is still running.
    explicit ImageBurner(std::string path) : image(std::move(path)) { CDiscBurners::SetBurners(this); }
    ~ImageBurner() override { CDiscBurners::SetBurners(nullptr); }
    std::vector<DiscBurner> Burners() override
    {
        if (image.empty()) return {};
        return {{"stdio:" + image, "Image file"}};
    }
    std::vector<int> WriteSpeeds(const std::string&) override { return {}; }
};

// The bundle the program is built into: its CDRFiles are the ones every disc starts from.
struct ProgramBundle
{
    // Set before a disc is made and reset on destruction, so the path does not leak into the next
    // test of the same process.
    ProgramBundle() { NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE)); }
    ~ProgramBundle() { NSBundle::setMainBundlePath(QString()); }
};

// The ASSERT returns from this function only. A missing button is reported, but the caller carries
// on with the dialog still open.
void Press(QWidget* window, const char* button)
{
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// Queues one answer for a dialog that opens later. The queue order has to match the order in which
// the dialogs appear. The lambda keeps only the pointer to the name, so pass a string literal.
void AnswerPress(apptest::Shell& shell, const char* button)
{
    shell.driver.answerModal([=](QWidget* window) { Press(window, button); });
}

// The defaults hold each choice plus 3: Choose(shell, 1, 2) stores 4 and 5. As the tests below
// check, compression 0 gives JPEG 2000, 1 gives JPEG lossless, and 2 leaves the files as they are.
void Choose(apptest::Shell& shell, long autorun, long compression)
{
    shell.defaults().setInteger_forKey(autorun + 3, QStringLiteral("CD Autorun Behavior"));
    shell.defaults().setInteger_forKey(compression + 3, QStringLiteral("CD Compression Method"));
}

QString TempFolder()
{
    return NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data/Temp");
}

// A Temp folder that does not exist gives an empty list too, so an empty result means that no disc
// folder is left, whether or not one was ever made.
QStringList DiscFolders()
{
    return QDir(TempFolder()).entryList({QStringLiteral("CDR*")}, QDir::Dirs);
}

std::set<std::string> ImagePaths(const std::string& image)
{
    // A failed listing is only an EXPECT, because a function that returns a value cannot use
    // ASSERT. The caller then gets whatever paths were printed.
    const auto r = testsupport::Run({"xorriso", "-indev", image, "-find", "/"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> paths;
    std::istringstream lines(r.out);
    // xorriso prints each path in single quotes, and other lines are passed over. The line '/DATA'
    // with its quotes has 7 characters, so substr(1, 5) leaves /DATA.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.front() == '\'') paths.insert(line.substr(1, line.size() - 2));
    return paths;
}

// Opens the sample disc and burns its open series with the given choices; the extracted image's folder.
struct BurntSample
{
    // Members are built in this order and destroyed in reverse: the shell exists before everything
    // else here and goes last.
    apptest::Shell shell;
    ProgramBundle bundle;
    // Has to stay above image and extracted, whose initialisers call it.
    testsupport::TempDir work;
    std::unique_ptr<QTemporaryDir> disc = MakeSampleDisc();
    std::map<std::string, std::string> sources; // SOP Instance UID -> source file
    std::string image = work.File("disc.iso");
    std::string extracted = work.File("extracted");
    // Stays false when no burn was started or the burn failed. A constructor cannot use ASSERT, so
    // each test has to check this before it reads the image or the extracted files.
    bool burnt = false;

    explicit BurntSample(long compression)
    {
        shell.launch();
        AppDelegate& d = shell.delegate;
        d.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
        DICOMDocument* doc = d.getDocument();
        // Keyed by UID, so size() is the number of distinct instances on the sample disc. The
        // tests compare it with the number of files on the burnt disc and look up each copy's
        // source here.
        for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
        {
            // An entry without a DICOM series gives a null pointer, and the inner loop then ends
            // at once. The UID is trimmed so that padding spaces cannot make the key differ from
            // the one pydicom reads.
            CDicomSeries* s = doc->getSeries(i)->getDICOMSeries();
            for (unsigned long k = 0; s && k < s->GetDicomFileCount(); ++k)
                sources[QString::fromUtf8(s->GetDicomFile(k)->GetSOPInstanceUID().GetString())
                            .trimmed()
                            .toStdString()] = s->GetDicomFile(k)->GetPathFileName().GetString();
        }
        // Local to the constructor, so the burn has to be waited for below, before this goes out
        // of scope and is unregistered.
        ImageBurner burner(image);
        Choose(shell, 0, compression);
        // All three answers are queued before the menu call, because that call runs the dialogs
        // itself and the count of unanswered ones is checked as soon as it returns.
        AnswerPress(shell, "buttonOK"); // every series
        AnswerPress(shell, "buttonOK"); // first series at start, the compression chosen
        AnswerPress(shell, "burn");
        d.onMenuFileCreateDicomCD(nullptr);
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        CDiscBurn* burn = DRBurnProgressPanel::progressPanel().currentBurn();
        // Without a burn there is no image to extract. Leaving here keeps burnt false and the
        // failure shows in the test's own ASSERT.
        if (!burn) return;
        // Wait comes first and refresh second, so that the status text read below is that of the
        // finished burn.
        burnt = burn->Wait();
        DRBurnProgressPanel::progressPanel().refresh();
        EXPECT_TRUE(burnt) << burn->Status().error;
        EXPECT_EQ(DRBurnProgressPanel::progressPanel().statusText(),
                  QStringLiteral("The disc was burnt successfully."));
        // xorriso does not write to the local file system until -osirrox is switched on.
        const auto x =
            testsupport::Run({"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", extracted});
        EXPECT_EQ(x.exitCode, 0) << x.err;
    }
};
} // namespace

TEST(AppDisc, OpenSeriesBurntWithJpeg2000HoldTheViewerFilesFileIDsAndAValidDICOMDIR)
{
    // The skip has to come before BurntSample, whose constructor already runs xorriso.
    for (const char* tool : {"xorriso", "dciodvfy", "dcmdump"})
        if (!testsupport::HaveProgram(tool)) GTEST_SKIP() << tool << " missing";
    BurntSample sample(0);
    ASSERT_TRUE(sample.burnt);
    const std::set<std::string> paths = ImagePaths(sample.image);
    for (const char* p :
         {"/Autorun.inf", "/Autorun - f.inf", "/Autorun - a.inf", "/Ostrane.app/Contents/MacOS/ostrane", "/DICOMDIR",
          "/DATA/SER0001/FILE0001", "/DATA/SER0002/FILE0001", "/DATA/SER0002/FILE0002"})
        EXPECT_TRUE(paths.count(p)) << p;
    for (const std::string& p : paths)
        EXPECT_EQ(p.find(".dcm"), std::string::npos) << p; // every staged name became a file ID
    // Behaviour 0: the disc starts with the first series.
    EXPECT_EQ(testsupport::ReadWholeFile(sample.extracted + "/Autorun.inf"),
              testsupport::ReadWholeFile(sample.extracted + "/Autorun - f.inf"));
    // Each autorun file names only programs and icons the disc carries (a Windows path, '\\'-separated).
    for (const char* inf : {"/Autorun.inf", "/Autorun - f.inf", "/Autorun - a.inf"})
    {
        // Example: the line Icon=prog\view.ico,0 becomes the key icon and the value prog/view.ico,
        // and /prog/view.ico must then be among the image's paths.
        std::istringstream lines(testsupport::ReadWholeFile(sample.extracted + inf));
        for (std::string line; std::getline(lines, line);)
        {
            const auto eq = line.find('=');
            // Section headers and blank lines have no '=' and name no file.
            if (eq == std::string::npos) continue;
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            // The parameter is unsigned char because std::tolower is undefined for negative
            // values, which a plain char can hold.
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            if (key != "open" && key != "icon" && key != "shellexecute") continue;
            // Cuts off an icon index after the comma, or the carriage return that getline leaves
            // on a CRLF line. With neither present, find_first_of gives npos and the whole value
            // stays.
            value = value.substr(0, value.find_first_of(",\r"));
            std::replace(value.begin(), value.end(), '\\', '/');
            EXPECT_TRUE(paths.count("/" + value)) << inf << ": " << line;
        }
    }

    // The report is searched in both output streams, so it does not matter which one the tool
    // writes to. BasicDirectory must appear as well: without it, a run that checked nothing would
    // also contain no "Error".
    const auto check = testsupport::Run({"dciodvfy", sample.extracted + "/DICOMDIR"});
    EXPECT_NE((check.err + check.out).find("BasicDirectory"), std::string::npos) << check.err;
    EXPECT_EQ((check.err + check.out).find("Error"), std::string::npos) << check.err;
    // Every Referenced File ID names a file of the disc, in upper case.
    const auto ids = testsupport::Run(
        {testsupport::kPython, "-c",
         "import pydicom,sys,os\n"
         "d=pydicom.dcmread(os.path.join(sys.argv[1],'DICOMDIR'))\n"
         "ids=[r.ReferencedFileID for r in d.DirectoryRecordSequence if 'ReferencedFileID' in r]\n"
         "print(len(ids), all(os.path.isfile(os.path.join(sys.argv[1],*i)) for i in ids))\n"
         "for i in ids: print('/'.join(i), "
         "pydicom.dcmread(os.path.join(sys.argv[1],*i)).file_meta.TransferSyntaxUID)",
         sample.extracted});
    ASSERT_EQ(ids.exitCode, 0) << ids.err;
    // The first line of output is the number of file IDs and whether each one is a file. The count
    // matters because Python's all() is True for an empty list.
    EXPECT_EQ(ids.out.substr(0, ids.out.find('\n')), std::to_string(sample.sources.size()) + " True");
    // Uncompressed sources became JPEG 2000 lossless; the JPEG series kept its own syntax (dcmdump).
    std::istringstream lines(ids.out);
    std::string line;
    // Drops the summary line checked above. The rest have the form DATA/SER0001/FILE0001, a space
    // and the transfer syntax.
    std::getline(lines, line);
    int j2k = 0;
    for (; std::getline(lines, line);)
    {
        const std::string file = sample.extracted + "/" + line.substr(0, line.find(' '));
        // -Un makes dcmdump print the UID as a number instead of a name, which the searches below
        // depend on. 1.2.840.10008.1.2.4.90 is JPEG 2000 lossless and .70 is JPEG lossless.
        const auto dump = testsupport::Run({"dcmdump", "-s", "-Un", "+P", "0002,0010", file});
        if (dump.out.find("1.2.840.10008.1.2.4.90") != std::string::npos)
            ++j2k;
        else
            EXPECT_NE(dump.out.find("1.2.840.10008.1.2.4.70"), std::string::npos) << line << dump.out;
    }
    // The loop accepts either syntax for each file, so this is what proves that something was
    // coded as JPEG 2000.
    EXPECT_GT(j2k, 0);

    // The disc folder stays until the program quits, then goes.
    ASSERT_EQ(DiscFolders().size(), 1u);
    sample.shell.terminate();
    EXPECT_TRUE(DiscFolders().isEmpty());
}

TEST(AppDisc, JpegLosslessCopiesDecodeToTheSourcesPixels)
{
    for (const char* tool : {"xorriso", "dcmdjpeg"})
        if (!testsupport::HaveProgram(tool)) GTEST_SKIP() << tool << " missing";
    BurntSample sample(1);
    ASSERT_TRUE(sample.burnt);
    // Each copy of an uncompressed source is JPEG lossless; dcmdjpeg decodes it to the source's samples
    // (pydicom). Files with non-square pixels are left out: their copies come from display images.
    std::string map;
    // One line per source, UID and path parted by a tab, which the script splits into the pairs of
    // its dictionary.
    for (const auto& [uid, path] : sample.sources)
        map += uid + "\t" + path + "\n";
    ASSERT_TRUE(testsupport::WriteWholeFile(sample.work.File("sources.txt"), map));
    const auto cmp = testsupport::Run(
        {testsupport::kPython, "-c",
         "import pydicom,sys,numpy,glob,os,subprocess\n"
         "src=dict(l.split('\\t') for l in open(sys.argv[2]).read().splitlines())\n"
         "jpeg=kept=same=differ=0\n"
         "for f in sorted(glob.glob(os.path.join(sys.argv[1],'DATA','*','*'))):\n"
         "  c=pydicom.dcmread(f); s=pydicom.dcmread(src[c.SOPInstanceUID])\n"
         "  if s.file_meta.TransferSyntaxUID.is_compressed:\n"
         "    kept+=c.file_meta.TransferSyntaxUID==s.file_meta.TransferSyntaxUID; continue\n"
         "  if c.file_meta.TransferSyntaxUID!='1.2.840.10008.1.2.4.70': print('not jpeg',f); continue\n"
         "  jpeg+=1\n"
         "  if 'PixelAspectRatio' in s or ('PixelSpacing' in s and s.PixelSpacing[0]!=s.PixelSpacing[1]): "
         "continue\n"
         "  subprocess.run(['dcmdjpeg',f,sys.argv[3]],check=True)\n"
         "  d=pydicom.dcmread(sys.argv[3])\n"
         "  if numpy.array_equal(d.pixel_array,s.pixel_array): same+=1\n"
         "  else: differ+=1; print('differs',f)\n"
         "print(jpeg>0, same>0, differ, kept>0)",
         sample.extracted, sample.work.File("sources.txt"), sample.work.File("plain.dcm")});
    // The script ends with an error when a copy's UID is not in the table, or when dcmdjpeg fails,
    // since it is run with check=True.
    ASSERT_EQ(cmp.exitCode, 0) << cmp.err;
    // The whole output is compared, so a single "not jpeg" or "differs" line before the summary
    // also fails the test. The summary asks for at least one coded file, one equal file and one
    // kept file, so an empty disc cannot pass.
    EXPECT_EQ(cmp.out, "True True 0 True\n");
}

TEST(AppDisc, CancelInTheSecondSeriesOrInTheBurnSetupRemovesTheDiscFolder)
{
    apptest::Shell shell;
    ProgramBundle bundle;
    testsupport::TempDir work;
    // Neither run gets as far as the burn; the last line of the test checks that this file was
    // never made.
    ImageBurner burner(work.File("never.iso"));
    shell.launch();
    AppDelegate& d = shell.delegate;
    auto disc = MakeSampleDisc();
    d.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
    // Cancel is to fall in the second series, so one series would not do.
    ASSERT_GT(d.getDocument()->getSeriesCount(), 1u);
    Choose(shell, 1, 2);

    // The progress window is pumped once per file: while it shows the second series, Cancel is pressed.
    QTimer watch;
    // With an interval of 0 the timer fires whenever the event loop has nothing else to do, so
    // each pumping of the progress window gives the check below a turn.
    watch.setInterval(0);
    // Null until onSession hands over the progress window.
    QWidget* progress = nullptr;
    bool pressed = false;
    QObject::connect(
        &watch, &QTimer::timeout,
        [&]
        {
            auto* text = progress ? progress->findChild<QLabel*>(QStringLiteral("textFieldSeries")) : nullptr;
            // The flag makes this a single press, although the timer may fire again while the text
            // is still that of series 2.
            if (!pressed && text && text->text().startsWith(QStringLiteral("Writing series 2 of")))
            {
                pressed = true;
                Press(progress, "buttonCancel");
            }
        });
    // The progress window is shown as a session, not as a modal dialog to be answered, so it is
    // caught by this hook and the timer starts only once it exists.
    shell.driver.onSession = [&](QWidget* window)
    {
        progress = window;
        watch.start();
    };
    AnswerPress(shell, "buttonOK");
    AnswerPress(shell, "buttonOK");
    d.onMenuFileCreateDicomCD(nullptr);
    watch.stop();
    // Without this the test could pass when the text never matched and Cancel was never pressed.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(shell.driver.unansweredModals, 0); // no burn setup was shown
    EXPECT_TRUE(DiscFolders().isEmpty());

    // Cancel in the burn setup.
    shell.driver.onSession = nullptr;
    // With the hook cleared, this run's progress window starts no timer. Its writing runs to the
    // end and the third answer cancels the burn setup.
    AnswerPress(shell, "buttonOK");
    AnswerPress(shell, "buttonOK");
    AnswerPress(shell, "cancel");
    d.onMenuFileCreateDicomCD(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_TRUE(DiscFolders().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(work.File("never.iso"))));
}

TEST(AppDisc, EverySeriesDeselectedStillGivesTheDiscFilesAndAnEmptyDataFolder)
{
    apptest::Shell shell;
    ProgramBundle bundle;
    testsupport::TempDir work;
    ImageBurner burner(work.File("disc.iso"));
    shell.launch();
    auto disc = MakeSampleDisc();
    shell.delegate.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
    Choose(shell, 2, 2);
    shell.driver.answerModal(
        [](QWidget* window)
        {
            auto* table = window->findChild<NSTableView*>();
            ASSERT_NE(table, nullptr);
            // An empty index set with extending switched off replaces the selection, so nothing
            // stays selected.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{}, false);
            Press(window, "buttonOK");
        });
    AnswerPress(shell, "buttonOK"); // the behaviour panel still opens
    // Filled by reference from inside the third dialog, which runs during the menu call below,
    // while this variable is in scope.
    QStringList staged;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            // Read while the burn setup is still open, because cancelling it removes the folder.
            // Directories are listed as well, otherwise the empty DATA folder would not show.
            QDirIterator it(TempFolder(), QDir::AllEntries | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                staged << QDir(TempFolder()).relativeFilePath(it.next());
            Press(window, "cancel");
        });
    shell.delegate.onMenuFileCreateDicomCD(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // QDirIterator gives no fixed order, so the list is sorted before it is compared.
    staged.sort();
    // The disc viewer's bundle counts as one entry here; its content is the build's.
    staged.removeIf([](const QString& path) { return path.startsWith(QStringLiteral("CDR0001/Ostrane.app/")); });
    // There is no DICOMDIR in this list, since no series was written.
    EXPECT_EQ(staged, (QStringList{"CDR0001", "CDR0001/Autorun - a.inf", "CDR0001/Autorun - f.inf",
                                   "CDR0001/Autorun.inf", "CDR0001/DATA", "CDR0001/Ostrane.app"}));
}

TEST(AppDisc, AFileThatCouldNotBeCopiedIsReportedBeforeTheBurnSetup)
{
    apptest::Shell shell;
    ProgramBundle bundle;
    testsupport::TempDir work;
    ImageBurner burner(work.File("disc.iso"));
    shell.launch();
    // Six files in two series, three in each, as the alert text and the expected list below show.
    auto source = MakeGeneratedDisc(6, 2);
    // The DICOMDIR still lists a file that is gone.
    ASSERT_TRUE(QFile::remove(source->filePath(QStringLiteral("DICOM/S0002/IM000002"))));
    Choose(shell, 2, 2);
    // Answers the file panel that the menu call opens to ask for a DICOMDIR.
    shell.driver.panelAnswers.push_back(QStringList{source->filePath(QStringLiteral("DICOMDIR"))});
    shell.driver.answerModal(
        [](QWidget* window)
        {
            auto* outline = window->findChild<NSOutlineView*>(QStringLiteral("outlineView"));
            ASSERT_NE(outline, nullptr);
            // Clicks the check box in the first row, in viewport coordinates as the mouse would.
            // That one click is enough to get the files of both series written.
            const QRect box =
                outline->checkBoxFrameAtColumn_row(outline->columnWithTitle(QStringLiteral("Selected")), 0);
            NSMacTestDriver::click(outline->viewport(), box.center());
            Press(window, "buttonCreateCD");
        });
    AnswerPress(shell, "buttonOK");
    size_t alertsAtSetup = 0;
    QStringList staged;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            // Counted inside the dialog: a count taken after the menu call could not tell an alert
            // before the burn setup from one after it.
            alertsAtSetup = shell.driver.alerts.size();
            // Only files this time, so the folders do not appear in the expected list.
            QDirIterator it(TempFolder(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                staged << QDir(TempFolder()).relativeFilePath(it.next());
            Press(window, "cancel");
        });
    shell.delegate.onMenuUtilitiesCreateDicomCDFromDICOMDIR(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // An ASSERT, because the next check reads alerts[0].
    ASSERT_EQ(alertsAtSetup, 1u);
    EXPECT_EQ(
        shell.driver.alerts[0].messageText,
        QStringLiteral(
            "1 of 6 files could not be written to the CD/DVD folder.\nThey will be missing from the disc."));
    // The five that were copied have their file IDs, numbered in each series as they were written.
    staged.sort();
    staged.removeIf([](const QString& path) { return path.startsWith(QStringLiteral("CDR0001/Ostrane.app/")); });
    // The second series lost one of its three files. The two that are left are FILE0001 and
    // FILE0002, so the loss leaves no gap in the numbers.
    const QStringList expected = {
        "CDR0001/Autorun - a.inf",       "CDR0001/Autorun - f.inf",       "CDR0001/Autorun.inf",
        "CDR0001/DATA/SER0001/FILE0001", "CDR0001/DATA/SER0001/FILE0002", "CDR0001/DATA/SER0001/FILE0003",
        "CDR0001/DATA/SER0002/FILE0001", "CDR0001/DATA/SER0002/FILE0002", "CDR0001/DICOMDIR"};
    EXPECT_EQ(staged, expected);
    EXPECT_TRUE(DiscFolders().isEmpty());
}

TEST(AppDisc, StoredSeriesGoOnTheDiscByteForByteWithCompressionTwo)
{
    for (const char* tool : {"xorriso", "sqlite3", "cmp"})
        if (!testsupport::HaveProgram(tool)) GTEST_SKIP() << tool << " missing";
    apptest::Shell shell;
    ProgramBundle bundle;
    shell.launch();
    testsupport::TempDir work;
    const std::string db = work.File("KelmoDBv3.db");
    // The tables and the image folder have to exist before DNL_InitDBase is given their paths, and
    // the import further down needs that database.
    ASSERT_TRUE(DatabaseSchema::CreateMainDatabase(db.c_str()));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(work.File("images"))));
    DNL_InitDBase(db.c_str(), work.File("images").c_str());
    DNL_SetCreateDICOMDIR(false);
    auto disc = MakeSampleDisc();
    ASSERT_TRUE(ImportDICOMDIRFileToDatabase(disc->filePath(QStringLiteral("DICOMDIR")), true));
    // Two series, the second one first: the disc numbers them in list order.
    const auto keys = testsupport::Run(
        {"sqlite3", db, "SELECT SERIES_PRKEY FROM SERIES ORDER BY SERIES_PRKEY DESC LIMIT 2"});
    std::vector<NSDBSeries> series;
    std::istringstream lines(keys.out);
    for (std::string key; std::getline(lines, key);)
    {
        // Only the primary key is filled in, so the files to write have to be found through it.
        series.emplace_back();
        series.back().record.nSeriesPrKey = std::stoi(key);
    }
    ASSERT_EQ(series.size(), 2u);
    const std::string image = work.File("disc.iso");
    ImageBurner burner(image);
    Choose(shell, 1, 2);
    // Two answers are enough here: the series are passed in, so no dialog asks for them.
    AnswerPress(shell, "buttonOK");
    AnswerPress(shell, "burn");
    // Receives the path passed to the callback. The test asks only that it was called with one
    // that is not empty.
    NSString kept;
    WriteDatabaseSeriesToDisc(series, [&](const NSString& path) { kept = path; });
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_TRUE(shell.driver.alerts.empty());
    EXPECT_FALSE(kept.isEmpty());
    ASSERT_NE(DRBurnProgressPanel::progressPanel().currentBurn(), nullptr);
    // The image is complete only after Wait, so the extraction must not start earlier.
    ASSERT_TRUE(DRBurnProgressPanel::progressPanel().currentBurn()->Wait());
    const std::string out = work.File("out");
    ASSERT_EQ(testsupport::Run({"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out}).exitCode,
              0);
    // The list is in descending key order, so series[0], with the highest key, is expected in
    // SER0001.
    for (size_t k = 0; k < series.size(); ++k)
    {
        // Sorted by image number, the order in which the files on the disc are expected to be
        // numbered.
        const auto stored =
            testsupport::Run({"sqlite3", db,
                              "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SERIES_PRKEY = " +
                                  std::to_string(series[k].record.nSeriesPrKey) + " ORDER BY IMAGE_NUMBER"});
        std::istringstream paths(stored.out);
        int j = 0;
        for (std::string path; std::getline(paths, path);)
        {
            char name[64];
            // For k = 0 the first path gives /DATA/SER0001/FILE0001, the next one FILE0002.
            std::snprintf(name, sizeof name, "/DATA/SER%04zu/FILE%04d", k + 1, ++j);
            // cmp exits with 0 only when both files hold the same bytes.
            EXPECT_EQ(testsupport::Run({"cmp", path, out + name}).exitCode, 0) << path << " " << name;
        }
        // A query without rows would leave the inner loop empty and compare nothing.
        EXPECT_GT(j, 0);
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out + "/DICOMDIR")));
}

TEST(AppDisc, BadInputGetsItsWarning)
{
    apptest::Shell shell;
    ProgramBundle bundle;
    shell.launch();
    testsupport::TempDir work;
    ASSERT_TRUE(testsupport::WriteWholeFile(work.File("DICOMDIR"), "not a DICOMDIR"));
    // Queued before the menu call, whose file panel takes it. No dialog answer is queued in this
    // test, so any dialog that opens is counted as unanswered.
    shell.driver.panelAnswers.push_back(QStringList{QString::fromStdString(work.File("DICOMDIR"))});
    shell.delegate.onMenuUtilitiesCreateDicomCDFromDICOMDIR(nullptr);
    {
        // The inner block limits this burner to the one call that needs it.
        ImageBurner none("");
        WriteDatabaseSeriesToDisc({NSDBSeries{}}, nullptr);
    }
    // An ASSERT, because both entries are read below. Their order is that of the two calls.
    ASSERT_EQ(shell.driver.alerts.size(), 2u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("Invalid DICOMDIR file."));
    EXPECT_EQ(shell.driver.alerts[1].messageText,
              QStringLiteral("There is no CD/DVD drive\nor the drive is empty"));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_TRUE(DiscFolders().isEmpty());
}

TEST(AppDisc, FileIDRenamingNeverOverwritesAFileOnItsWay)
{
    testsupport::TempDir work;
    const QString disc = QString::fromStdString(work.Path());
    QDir().mkpath(disc + QStringLiteral("/Data/Series0001"));
    // The first file written carries the name the second one is to take.
    for (const char* name : {"FILE0002", "FILE0001", "IM1"})
        ASSERT_TRUE(testsupport::WriteWholeFile(work.File(std::string("Data/Series0001/") + name), name));
    // The list order sets the numbers: FILE0002 becomes FILE0001, FILE0001 becomes FILE0002 and
    // IM1 becomes FILE0003. Renaming straight to the final name would put the first file over the
    // second before that one had moved. Each file holds its old name, so the reads below show
    // which file ended up where.
    EXPECT_EQ(DiscCreation::renameToFileIDs(disc, {{"FILE0002", "FILE0001", "IM1"}}), 0u);
    EXPECT_EQ(testsupport::ReadWholeFile(work.File("DATA/SER0001/FILE0001")), "FILE0002");
    EXPECT_EQ(testsupport::ReadWholeFile(work.File("DATA/SER0001/FILE0002")), "FILE0001");
    EXPECT_EQ(testsupport::ReadWholeFile(work.File("DATA/SER0001/FILE0003")), "IM1");
    // Hidden files are counted too, so a file left under an interim name would show up here.
    EXPECT_EQ(QDir(disc + QStringLiteral("/DATA/SER0001")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

namespace
{
// Sockets of the process that listen: TCP in the LISTEN state and listening local sockets.
int ListeningSockets(qint64 pid)
{
    // The tables under /proc/<pid>/net cover the whole network namespace, not one process. The
    // inodes of the process's own descriptors are therefore collected first and used to pick out
    // its rows.
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    std::set<QString> inodes;
    std::error_code error;
    // With the error code a process that is gone gives an empty range instead of an exception.
    for (const auto& fd : std::filesystem::directory_iterator((proc + QStringLiteral("/fd")).toStdString(), error))
    {
        // The link reads like socket:[12345]. Its 8 leading characters and the closing bracket are
        // cut off: 14 characters, substr(8, 5), 12345.
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(QString::fromStdString(target.substr(8, target.size() - 9)));
    }
    int listening = 0;
    for (const char* table : {"tcp", "tcp6", "unix"})
    {
        QFile file(proc + QStringLiteral("/net/") + QString::fromLatin1(table));
        // A table may be absent, for instance tcp6 on a system without IPv6.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const bool unix = std::string(table) == "unix";
        // The first line holds the column titles.
        file.readLine();
        while (!file.atEnd())
        {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            // tcp: sl local remote st ... inode (10th); unix: Num RefCount Protocol Flags Type St Inode.
            if (unix ? fields.size() < 7 : fields.size() < 10) continue;
            const QString inode = unix ? fields[6] : fields[9];
            // Flags is hexadecimal and has the bit 0x10000 set for a local socket that accepts
            // connections. In the TCP tables the state 0A is LISTEN.
            const bool listens = unix ? (fields[3].toUInt(nullptr, 16) & 0x10000) != 0 : fields[3] == QStringLiteral("0A");
            if (listens && inodes.count(inode)) ++listening;
        }
    }
    return listening;
}

// The -1 values mean "not measured": the program did not start, was no longer running, crashed or
// did not quit in time. They match none of the values the test expects.
struct ProgramRun
{
    QJsonArray opened;
    int listening = -1;
    int exitCode = -1;
};

// Starts a viewer program over a home of its own, waits until it reports the series it opened, counts
// its listening sockets, then asks it to quit. With `hide`, the build tree is covered by an empty folder
// for the program (a mount namespace of its own), when the system lets us make one.
ProgramRun RunViewer(const QString& program, const QStringList& arguments, const QString& home, bool hide)
{
    // The program writes this file once it has opened its series, and its appearance is the signal
    // to go on.
    const QString report = home + QStringLiteral("/opened.json");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without LD_LIBRARY_PATH the program has to find its libraries by its own means, as it would
    // outside the test.
    for (const char* name : {"LD_LIBRARY_PATH", "MENDREL_BUNDLE"}) environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("MENDREL_HOME"), home);
    environment.insert(QStringLiteral("MENDREL_OPENED_SERIES"), report);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QString command = program;
    QStringList args = arguments;
    // A trial run of the same mount. Where the system refuses it, the program is started with the
    // build tree visible. The trial's mount is private and goes with its namespace.
    if (hide && testsupport::HaveProgram("unshare") &&
        testsupport::Run({"unshare", "-m", "--propagation", "private", "sh", "-c",
                          "mount -t tmpfs none \"$0\"", QM_BUILD_DIR})
                .exitCode == 0)
    {
        command = QStringLiteral("unshare");
        // For sh -c the first word after the script is $0, here the build folder, and the rest are
        // "$@", the program and its arguments. exec replaces the shell, so the process ID stays
        // that of the viewer, which the socket count and the request to quit rely on.
        args = QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                           QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("mount -t tmpfs none \"$0\" && exec \"$@\""), QStringLiteral(QM_BUILD_DIR),
                           program} +
               arguments;
    }
    ProgramRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.start(command, args);
    if (!process.waitForStarted()) return run;
    QElapsedTimer clock;
    // Looks for the report every 50 ms, for at most 60 seconds.
    clock.start();
    while (!QFile::exists(report) && process.state() == QProcess::Running && clock.elapsed() < 60000)
        QThread::msleep(50);
    QFile file(report);
    if (file.open(QIODevice::ReadOnly)) run.opened = QJsonDocument::fromJson(file.readAll()).array();
    // Has to come before terminate(), while the descriptors are still open.
    if (process.state() == QProcess::Running) run.listening = ListeningSockets(process.processId());
    process.terminate();
    // A crash or more than 30 seconds to quit leaves exitCode at -1, which the check below reports
    // together with the program's error output.
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    EXPECT_EQ(run.exitCode, 0) << program.toStdString() << process.readAllStandardError().toStdString();
    return run;
}
} // namespace

TEST(AppDisc, TheDiscViewerOnABurntDiscOpensEverySeriesAsPellucorDoesAndListensOnNothing)
{
    if (!testsupport::HaveProgram("xorriso")) GTEST_SKIP() << "xorriso missing";
    BurntSample sample(2); // the files as they are: no coding, a quick burn
    ASSERT_TRUE(sample.burnt);
    const QString disc = QString::fromStdString(sample.extracted);
    const QString ostrane = disc + QStringLiteral("/Ostrane.app/Contents/MacOS/ostrane");
    // The execute permission has to survive the way through the image, or the disc viewer could
    // not be started.
    ASSERT_TRUE(QFileInfo(ostrane).isExecutable()) << std::oct << int(QFileInfo(ostrane).permissions());

    // Separate homes, so that neither program reads the settings or the report of the other.
    QTemporaryDir pellucorHome, ostraneHome;
    QDir().mkpath(pellucorHome.filePath(QStringLiteral("Pellucor")));
    // A free port keeps the full viewer from failing to listen because another process holds its
    // usual one.
    ASSERT_TRUE(WriteFileBytes(
        pellucorHome.filePath(QStringLiteral("Pellucor/Defaults.json")),
        QJsonDocument(QJsonObject{{QStringLiteral("Client Port"), apptest::FreePort()}}).toJson()));
    const ProgramRun full = RunViewer(QStringLiteral(QM_PELLUCOR_BUNDLE "/pellucor"),
                                      {disc + QStringLiteral("/DICOMDIR")}, pellucorHome.path(), false);
    // No argument is given: the disc viewer has to find the DICOMDIR by itself. Hiding the build
    // tree shows that it needs nothing from there.
    const ProgramRun viewer = RunViewer(ostrane, {}, ostraneHome.path(), true);
    // Two empty lists would be equal as well, so the comparison means something only after this.
    ASSERT_FALSE(full.opened.isEmpty());
    EXPECT_EQ(viewer.opened, full.opened);
    long files = 0;
    // The first value of each entry is taken as the number of files in that series.
    for (const auto& series : viewer.opened) files += series[0].toInt();
    EXPECT_EQ(size_t(files), sample.sources.size());
    // The check sees the full viewer's listener; the disc viewer has none.
    EXPECT_GE(full.listening, 1);
    EXPECT_EQ(viewer.listening, 0);

    QFile stored(ostraneHome.filePath(QStringLiteral("Ostrane/Defaults.json")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject keys = QJsonDocument::fromJson(stored.readAll()).object();
    // toInt() gives 0 for a key that is absent, so 2 shows that the disc viewer stored the value
    // in its own settings file.
    EXPECT_EQ(keys.value(QStringLiteral("One Series Per US File")).toInt(), 2);
    EXPECT_EQ(keys.value(QStringLiteral("One Series Per MG File")).toInt(), 2);
}
