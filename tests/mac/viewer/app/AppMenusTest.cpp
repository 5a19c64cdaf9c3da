// The Network, Options, Window and Help menus, the About panel, and a dictionary reload while the
// listener files what a peer sends.
#include "AppTestSupport.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "MenuKeysTestSupport.h"
#include "NSViewFrames.h"
#include "ViewerTestSupport.h"
#include "CDicomDictionary.h"
#include "CDicomFile.h"
#include "DatabaseSchema.h"
#include "DicomNetLib.h"
#include "NSAboutPanel.h"
#include "NSActionTarget.h"
#include "NSLevelWindow.h"
#include "NSMenu.h"
#include "NSUserOptions.h"
#include "NSBundle.h"
#include "NSComboBox.h"
#include "NSTextField.h"
#include "NSViewNetwork.h"
#include "NSSecondWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

using apptest::Shell;

namespace
{
// Starts the shell with its listener on a free port; the port.
int Launch(Shell& shell)
{
    // The port must be in the defaults before launch(), so that the listener starts on it. The
    // returned number is what storescu and echoscu connect to in the tests below.
    const int port = apptest::FreePort();
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.launch();
    return port;
}

// Writes the bytes as they are, replacing a file of the same name, and returns the full path,
// ready to be queued as a panel answer. The folder is not created here, so it has to exist; both
// callers launch the shell first. A failed open is recorded as a test failure, but the path is
// still returned. The file is flushed and closed when f goes out of scope, before a menu command
// reads it.
QString WriteDictionary(const QString& folder, const QString& name, const QByteArray& lines)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines);
    return path;
}

// Looks the tag up in the global dictionary that the two load commands change, so a different text
// here shows that a reload took effect. The std::string is a copy, which lets a test keep the
// built-in text across reloads.
std::string Description(unsigned short group, unsigned short element)
{
    return g_clDicomDictionary.GetDescription(group, element).GetString();
}

// Trimming matters to the callers: sqlite3 ends its answer with a newline, which would spoil the
// exact comparison with the expected count, and startsWith() needs the text to begin without
// blanks.
QString RunTool(const QString& program, const QStringList& args)
{
    return ToolOutput(program, args).trimmed();
}
} // namespace

TEST(AppMenus, HelpMenuOpensGuideAndMakersPages)
{
    Shell shell;
    Launch(shell);
    // The guide is looked up inside the main bundle, so the bundle the build wrote has to be set
    // before the command runs.
    NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE));
    shell.delegate.onMenuHelpQuickStartGuide(nullptr);
    shell.delegate.onMenuHelpAuthorsWebSite(nullptr);
    shell.delegate.onMenuHelpContactAuthor(nullptr);
    shell.delegate.onMenuHelpUserSatisfactionSurvey(nullptr);
    // The bundle path is static and would carry over into later tests. It is reset before the
    // first ASSERT, because a failing ASSERT leaves the function at once and would skip a reset
    // placed further down.
    NSBundle::setMainBundlePath(QString());
    // ASSERT rather than EXPECT, since the checks below index the list up to entry 3. The entries
    // stand in the order in which the four commands were called.
    ASSERT_EQ(shell.driver.openedURLs.size(), 4u);
    const QUrl guide = shell.driver.openedURLs[0];
    EXPECT_EQ(guide, QUrl::fromLocalFile(QStringLiteral(QM_PELLUCOR_BUNDLE "/Contents/Resources/Guide/pellucor-qsg.pdf")));
    // The guide the build wrote is a PDF that poppler reads.
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {guide.toLocalFile(), QStringLiteral("-")})
                    .startsWith(QStringLiteral("Pellucor Quick Start Guide")));
    EXPECT_EQ(shell.driver.openedURLs[1], QUrl(QStringLiteral("https://www.example.org/pellucor/")));
    EXPECT_EQ(shell.driver.openedURLs[2], QUrl(QStringLiteral("mailto:pellucor@example.org")));
    EXPECT_EQ(shell.driver.openedURLs[3], QUrl(QStringLiteral("https://www.example.org/pellucor/survey/")));
}

TEST(AppMenus, WithoutADesktopOpenerTheGuideGivesWayToTheHelpBookInTheProgramsWindow)
{
    Shell shell;
    Launch(shell);
    NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE));
    // The driver now plays a desktop that opens nothing. It still records the attempt, so the test
    // expects one entry in openedURLs for the guide and one in helpPages for the page shown in its
    // place.
    shell.driver.desktopOpens = false;
    shell.delegate.onMenuHelpQuickStartGuide(nullptr);
    NSBundle::setMainBundlePath(QString());
    ASSERT_EQ(shell.driver.openedURLs.size(), 1u);
    ASSERT_EQ(shell.driver.helpPages.size(), 1u);
    const QString index = shell.driver.helpPages[0].toLocalFile();
    EXPECT_EQ(index, QStringLiteral(QM_PELLUCOR_BUNDLE "/Contents/Resources/PellucorHelp/index.html"));
    EXPECT_TRUE(QFileInfo::exists(index));
}

TEST(AppMenus, ExternalDictionaryThenDefault)
{
    Shell shell;
    Launch(shell);
    // Taken before anything is loaded, so the checks after Cancel and after the return to the
    // default compare with whatever the built-in dictionary says, not with a text fixed in the
    // test.
    const std::string builtIn = Description(0x0010, 0x0010);
    const QString folder = shell.home.path() + QStringLiteral("/Documents/Kelmo Data/Dictionaries");
    const QString dictionary = WriteDictionary(folder, QStringLiteral("site.dic"), "0010 0010 PN Name Of The Patient\n");

    // Cancel keeps the dictionary.
    shell.driver.panelAnswers.push_back(std::nullopt);
    shell.delegate.onMenuOptionsLoadExternalDictionary(nullptr);
    EXPECT_EQ(Description(0x0010, 0x0010), builtIn);
    // The driver records a panel even when its answer is Cancel, so the settings of the panel can
    // be checked from this first call.
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    // This refers to an element of the driver's list, and the next load command adds another panel
    // to that list. It is therefore used only up to that call.
    const auto& panel = shell.driver.panels[0];
    EXPECT_TRUE(panel.open);
    EXPECT_EQ(panel.title, QStringLiteral("Select Dictionary"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Select"));
    EXPECT_EQ(panel.allowedFileTypes, QStringList({QStringLiteral("dic"), QStringLiteral("txt")}));
    EXPECT_TRUE(panel.canChooseFiles);
    EXPECT_FALSE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);

    shell.driver.panelAnswers.push_back(QStringList{dictionary});
    shell.delegate.onMenuOptionsLoadExternalDictionary(nullptr);
    EXPECT_EQ(Description(0x0010, 0x0010), "Name Of The Patient");
    // The choice is not stored for the next start.
    EXPECT_FALSE(shell.defaults().hasKey(QStringLiteral("External Dictionary")));

    // No panel answer is queued because this command asks for no file. It also leaves the global
    // dictionary as the test found it, which matters to tests that run later in the same process.
    shell.delegate.onMenuOptionsLoadDefaultDictionary(nullptr);
    EXPECT_EQ(Description(0x0010, 0x0010), builtIn);
}

TEST(AppMenus, CalculatorRunsTheConfiguredCommand)
{
    Shell shell;
    Launch(shell);
    const QString marker = shell.home.path() + QStringLiteral("/calculator ran");
    // The command is stored as an array, the program first and then its arguments. The marker's
    // name contains a space, so the file appears under the expected path only if the argument
    // reaches touch in one piece.
    shell.defaults().setObject_forKey(QJsonArray{QStringLiteral("/usr/bin/touch"), marker},
                                      QStringLiteral("Calculator"));
    shell.delegate.onMenuUtilitiesCalculator(nullptr);
    // The command runs as a process of its own and may finish after the menu action has returned.
    // The loop looks for the marker up to 100 times, 50 ms apart, so it gives up after about 5
    // seconds.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST(AppMenus, NetworkWindowItemShowsTheNetworkView)
{
    Shell shell;
    Launch(shell);
    shell.delegate.onMenuNetworkViewNetworkWindow(nullptr);
    EXPECT_EQ(shell.delegate.getSecondWindowController()->selectedTab, 1);
    // isHidden() asks only whether the view itself was hidden. isVisible() would also depend on
    // its parents and its window being on screen.
    EXPECT_FALSE(shell.delegate.getSecondWindowController()->networkView()->isHidden());
}

TEST(AppAbout, CreditsOkAndWebSite)
{
    // The shell is not launched here. The test uses only its driver, which records the opened page
    // and presses OK in the modal run.
    Shell shell;
    NSAboutPanel panel;
    ASSERT_NE(panel.window(), nullptr);
    const QString credits = panel.outlet<QPlainTextEdit>("textFieldLibraries")->toPlainText();
    // The lines are checked in the source text because a QPlainTextEdit hands its text back with
    // plain newlines, so splitting the widget's text at "\r\n" would give a single line. The
    // widget is only checked for not being empty.
    const QStringList lines = NSAboutPanel::creditsText().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.front(), QStringLiteral("Portions of this software are based on:"));
    EXPECT_TRUE(lines.contains(QStringLiteral("The Independent JPEG Group's JPEG software")));
    EXPECT_TRUE(lines.contains(QStringLiteral("OpenJpeg Library")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Disclaimer. This program has no CE mark or FDA approval, and is not to be used for clinical "
        "purposes, or in any way to affect patient management.")));
    EXPECT_EQ(lines.back(), QStringLiteral("https://www.example.org/pellucor/"));
    EXPECT_FALSE(credits.isEmpty());

    panel.outlet<QPushButton>("buttonURL")->click();
    ASSERT_EQ(shell.driver.openedURLs.size(), 1u);
    EXPECT_EQ(shell.driver.openedURLs[0], QUrl(QStringLiteral("https://www.example.org/pellucor/")));

    // The answer has to be queued first, since runModalForWindow() returns only once the panel has
    // closed. OK is expected to give 1 both as its result and as the panel's closeCode.
    shell.driver.answerModal([&](QWidget*) { panel.outlet<QPushButton>("buttonOK")->click(); });
    EXPECT_EQ(NSApp->runModalForWindow(panel.window()), 1);
    EXPECT_EQ(panel.closeCode, 1);
}

// Reloading the data dictionary, from a file and back to the built-in one, while a peer sends objects
// to the listener: every object is filed.
TEST(AppMenus, DictionaryReloadWhileFilingKeepsEveryObject)
{
    Shell shell;
    const int port = Launch(shell);
    const QString base = shell.home.path();
    const QString db = base + QStringLiteral("/study.db");
    // The listener is already running at this point, so the database and the image folder are set
    // up before the first object is sent.
    ASSERT_TRUE(DatabaseSchema::CreateMainDatabase(CStringA(db.toUtf8().constData())));
    QDir().mkpath(base + QStringLiteral("/images"));
    DNL_InitDBase(CStringA(db.toUtf8().constData()), CStringA((base + QStringLiteral("/images")).toUtf8().constData()));

    // The same number drives the script, the check of the written files and the row count at the
    // end, so the three can't drift apart.
    constexpr int kFiles = 60;
    const QString sent = base + QStringLiteral("/sent");
    QDir().mkpath(sent);
    // The files form one study of three series: i % 3 spreads the 60 instances evenly, 20 to each.
    // The pixel data fits the header, as 16 x 16 pixels of 2 bytes make 512 bytes, which is 256 x
    // 2.
    RunPython("import sys\n"
              "sys.path.insert(0, '" QM_SOURCE_DIR "/tests')\n"
              "from dicom_fixtures import new_instance\n"
              "for i in range(" + std::to_string(kFiles) + "):\n"
              "    p = '%s/f%03d.dcm' % (sys.argv[1], i)\n"
              "    ds = new_instance(path=p)\n"
              "    ds.PatientName = 'RELOAD^TEST'; ds.PatientID = 'R1'; ds.Modality = 'OT'\n"
              "    ds.StudyInstanceUID = '1.2.826.0.1.3680043.9.7777.1'\n"
              "    ds.SeriesInstanceUID = '1.2.826.0.1.3680043.9.7777.1.%d' % (i % 3)\n"
              "    ds.InstanceNumber = i + 1\n"
              "    ds.Rows = ds.Columns = 16; ds.SamplesPerPixel = 1\n"
              "    ds.PhotometricInterpretation = 'MONOCHROME2'\n"
              "    ds.BitsAllocated = ds.BitsStored = 16; ds.HighBit = 15; ds.PixelRepresentation = 0\n"
              "    ds.PixelData = bytes(range(256)) * 2\n"
              "    ds.save_as(p, write_like_original=False)\n",
              sent);
    // Stops here if the script wrote too few files; otherwise that would show up at the end as
    // objects lost by the listener.
    ASSERT_EQ(QDir(sent).entryList(QDir::Files).size(), kFiles);

    // The three entries redefine the patient's name, the modality and the instance number, which
    // the script sets in every file. The reloads thus change entries for elements that the
    // arriving objects really contain.
    const QString dictionary = WriteDictionary(base + QStringLiteral("/Documents/Kelmo Data/Dictionaries"),
                                               QStringLiteral("site.txt"),
                                               "0010 0010 PN Name Of The Patient\n0008 0060 CS Kind Of Equipment\n"
                                               "0020 0013 IS Number Of The Instance\n");
    QProcess storescu;
    // The sender is a separate process, which leaves this thread free to reload the dictionary
    // during the transfer. The option +sd makes it take the files from a folder.
    storescu.start(QStringLiteral("storescu"), {QStringLiteral("-aec"), QStringLiteral("KELMOMAC1"),
                                               QStringLiteral("+sd"), QStringLiteral("127.0.0.1"),
                                               QString::number(port), sent});
    ASSERT_TRUE(storescu.waitForStarted());
    int reloads = 0;
    // waitForFinished(1) gives up after a millisecond while the sender is still running, and each
    // such pass does one full round of reloads. Every round uses up the one panel answer it queued
    // and ends on the built-in dictionary, so that is the one in place after the loop.
    while (!storescu.waitForFinished(1))
    {
        shell.driver.panelAnswers.push_back(QStringList{dictionary});
        shell.delegate.onMenuOptionsLoadExternalDictionary(nullptr);
        shell.delegate.onMenuOptionsLoadDefaultDictionary(nullptr);
        ++reloads;
    }
    // This shows only that the sender got through. Whether the objects were filed is decided by
    // the row count below.
    EXPECT_EQ(storescu.exitCode(), 0) << storescu.readAllStandardError().toStdString();
    // Without at least one round during the transfer, the test would pass without having tried a
    // reload at all.
    EXPECT_GT(reloads, 0);

    const QString count = QStringLiteral("SELECT COUNT(*) FROM IMAGE;");
    QString rows;
    QElapsedTimer clock;
    clock.start();
    // Filing may go on after the sender has quit, so the count is read every 100 ms until it
    // reaches 60 or 20 seconds have passed. The comparison is between strings because sqlite3
    // prints the number as text.
    do
    {
        rows = RunTool(QStringLiteral("sqlite3"), {db, count});
        if (rows == QString::number(kFiles)) break;
        QThread::msleep(100);
    } while (clock.elapsed() < 20000);
    EXPECT_EQ(rows, QString::number(kFiles));
    // The paths given to the library above lie in this shell's home, so they are replaced before
    // the shell is destroyed at the end of the test.
    DNL_InitDBase("", "");
}

TEST(AppMenus, TwelvePresetsFillTheLevelWindowMenu)
{
    Shell shell;
    g_arLevelWindows = NSMutableArrayNew<NSLevelWindow>();
    for (int i = 0; i < 12; ++i)
        g_arLevelWindows->push_back(NSLevelWindow(QStringLiteral("Preset %1").arg(char('A' + i)), 40 + i, 400));
    // The presets are saved and the global list is then dropped, so the menu can only be filled
    // from what launch reads back from the stored settings. The shell has to exist before the
    // save.
    SaveLevelWindows();
    g_arLevelWindows.reset();
    // A small menu of the test's own, with an empty Level-Window submenu, so all twelve items
    // found there later come from the presets. Image has two entries, Invert and Level-Window,
    // which is the count checked at the end.
    const QJsonObject definition = QJsonDocument::fromJson(R"({"title": "Main", "items": [
        {"title": "File", "items": [["Close", 1020, "onMenuFileClose:", "w"]]},
        {"title": "Image", "items": [["Invert", 5010, "onMenuImageInvert:"], {"title": "Level-Window", "items": []}]}]})")
                                       .object();
    std::unique_ptr<NSMenu> menu(NSMenu::menuFromDefinition(definition));
    // The menu has to be in place before Launch, which fills it. The unique_ptr keeps the
    // ownership and NSApp gets the bare pointer, so it is taken away again well before the menu is
    // freed.
    NSApp->setMainMenu(menu.get());
    Launch(shell);
    NSApp->setMainMenu(nullptr);

    NSMenu* presets = menu->itemWithTitle(QStringLiteral("Image"))->submenu()->itemWithTitle(QStringLiteral("Level-Window"))->submenu();
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->numberOfItems(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const NSMenuItem* item = presets->itemAtIndex(i);
        // Titles count from 1 while the index and the tags count from i: the first item is "1.
        // Preset A" with tag 5091, the last "12. Preset L" with tag 5102.
        EXPECT_EQ(item->title(), QStringLiteral("%1. Preset %2").arg(i + 1).arg(char('A' + i)));
        EXPECT_EQ(item->tag(), 5091 + i);
        EXPECT_EQ(item->action(), QStringLiteral("onMenuImageLevelWindow:"));
        // Only the numbers 1 to 9 can be typed as a single digit, so the items at index 9 to 11
        // have no key. Qt's digit keys are consecutive: i = 8 gives Key_1 + 8, which is Key_9, and
        // the shortcut Ctrl+9.
        if (i < 9)
        {
            EXPECT_EQ(item->keyEquivalent(), QString::number(i + 1));
            EXPECT_EQ(item->qAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        }
        else
            EXPECT_TRUE(item->keyEquivalent().isEmpty()) << i;
    }
    // The other menus are untouched.
    EXPECT_EQ(menu->itemWithTitle(QStringLiteral("Image"))->submenu()->numberOfItems(), 2);
}

TEST(AppMenus, MenuItemsReachTheActionsByName)
{
    Shell shell;
    Launch(shell);
    // Menu items name their action by a string that includes the trailing colon, so the compiler
    // can't notice a name that isn't registered. This list does that for the commands of these
    // menus.
    auto& actions = NSActionRegistry<AppDelegate>::shared();
    for (const char* name : {"onMenuWindowViewSeries:", "onMenuWindowViewFrames:", "onMenuWindowViewMPR:",
                             "onMenuWindowViewDatabase:", "onMenuWindowViewNetwork:", "onMenuNetworkViewNetworkWindow:",
                             "onMenuUtilitiesCalculator:", "onMenuOptionsLoadExternalDictionary:",
                             "onMenuOptionsLoadDefaultDictionary:", "onMenuOptionsAnonymizingOptions:",
                             "onMenuHelpQuickStartGuide:",
                             "onMenuHelpAuthorsWebSite:", "onMenuHelpContactAuthor:",
                             "onMenuHelpUserSatisfactionSurvey:"})
        EXPECT_TRUE(actions.contains(QString::fromLatin1(name))) << name;
    NSMenuItem item(QStringLiteral("Frames"), QStringLiteral("onMenuWindowViewFrames:"));
    EXPECT_TRUE(actions.perform(shell.delegate, item.action(), &item));
    EXPECT_EQ(shell.delegate.selectedTab, 1);

    // The anonymizing options run modally from the Options menu; OK stores the boxes.
    const unsigned char name = g_uAnonOptions[22];
    // Queued before the action is performed, since the dialog blocks until it is closed. Clearing
    // this box must set entry 22 to 0 in the global array and at the same position in the stored
    // one.
    shell.driver.answerModal(
        [](QWidget* w)
        {
            w->findChild<QCheckBox*>(QStringLiteral("checkPatientsName"))->setChecked(false);
            w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    NSMenuItem options(QStringLiteral("Anonymizing Options..."), QStringLiteral("onMenuOptionsAnonymizingOptions:"));
    EXPECT_TRUE(actions.perform(shell.delegate, options.action(), &options));
    EXPECT_EQ(g_uAnonOptions[22], 0);
    ASSERT_TRUE(shell.defaults().arrayForKey(QStringLiteral("Anonymizing Options")).has_value());
    EXPECT_EQ(shell.defaults().arrayForKey(QStringLiteral("Anonymizing Options"))->at(22).toInt(), 0);
    // The options array is global and outlives the shell, so the entry gets back the value it had
    // before the dialog.
    g_uAnonOptions[22] = name;
}

// The Utilities menu's file and series editors run modally on files picked inside them.
TEST(AppMenus, UtilitiesMenuRunsTheFileAndSeriesEditors)
{
    Shell shell;
    Launch(shell);
    NSMenuItem* utilities = NSApp->mainMenu() ? NSApp->mainMenu()->itemWithTitle(QStringLiteral("Utilities")) : nullptr;
    ASSERT_NE(utilities, nullptr);
    // Each pair holds an item's tag and the object name of the window that the item has to open.
    for (auto [tag, window] : {std::pair{13050, "NSDicomFileEditor"}, {13060, "NSDicomMultiFileEditor"}})
    {
        NSMenuItem* item = utilities->submenu()->itemWithTag(tag);
        ASSERT_NE(item, nullptr) << tag;
        QString shown;
        // The callback runs inside sendAction() below, so it may hold shown by reference. If no
        // window comes up, shown stays empty and the name check fails.
        shell.driver.answerModal(
            [&shown](QWidget* w)
            {
                shown = w->objectName();
                w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
            });
        EXPECT_TRUE(item->sendAction()) << tag;
        EXPECT_EQ(shown, QString::fromLatin1(window));
    }
    // The DICOMDIR editor opens only on a directory file: any other file is refused before it.
    NSMenuItem* dicomdir = utilities->submenu()->itemWithTag(13070);
    ASSERT_NE(dicomdir, nullptr);
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("DICOMDIR"));
    // The file has the right name but the wrong content, so the refusal must come from reading it
    // and not from its name.
    ASSERT_TRUE(WriteFileBytes(other, "not a directory file"));
    shell.driver.panelAnswers.push_back(QStringList{other});
    EXPECT_TRUE(dicomdir->sendAction());
    ASSERT_FALSE(shell.driver.alerts.empty());
    EXPECT_EQ(shell.driver.alerts.back().messageText, QStringLiteral("Invalid DICOMDIR file."));
    // The test queued no answer for a window here, so an editor that opened in spite of the alert
    // would be counted.
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

// The network setup window from the Network menu: Cancel leaves the listener as it is, OK restarts it
// with what the window stored; the second window's PACS page is the delegate's network view and its
// poll stops at shutdown.
TEST(AppMenus, NetworkSetupRestartsTheListenerOnlyAfterOk)
{
    Shell shell;
    const int port = Launch(shell);
    AppDelegate& d = shell.delegate;
    ASSERT_NE(d.getSecondWindowController()->networkPage(), nullptr);
    EXPECT_EQ(d.viewNetwork, d.getSecondWindowController()->networkPage());
    EXPECT_TRUE(d.viewNetwork->isTimerRunning());
    // Queues the answer for the next modal window. The callback runs after this helper has
    // returned, so it copies the two pointers; they point to string literals, which last for the
    // whole program. Both runs change the same fields and differ only in the text and the button,
    // so Cancel has real changes to discard.
    const auto answer = [&](const char* title, const char* button)
    {
        shell.driver.answerModal(
            [=](QWidget* window)
            {
                window->findChild<NSTextField*>(QStringLiteral("textFieldAETitle"))
                    ->setStringValue(QString::fromLatin1(title));
                window->findChild<NSComboBox*>(QStringLiteral("comboMaximumConnections"))->selectItemAtIndex(4);
                window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            });
    };
    answer("CANCELLED", "buttonCancel");
    d.onMenuNetworkSetup(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(d.strThisAETitle, QStringLiteral("KELMOMAC1"));
    // Item 4 of the connections box was selected before Cancel, yet the value is still 2. After OK
    // the same selection gives 65535.
    EXPECT_EQ(g_nMaxJobs, 2);
    EXPECT_FALSE(shell.defaults().hasKey(QStringLiteral("Client AE Title")));

    answer("NODE9", "buttonOK");
    // The second run goes through a menu item and its action name instead of a direct call, so it
    // covers that route as well.
    NSMenuItem item(QStringLiteral("Network Setup..."), QStringLiteral("onMenuNetworkSetup:"));
    EXPECT_TRUE(item.sendAction());
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(d.strThisAETitle, QStringLiteral("NODE9"));
    EXPECT_EQ(g_nMaxJobs, 65535);
    // The restarted listener answers on the stored port.
    QProcess echo;
    // The call uses the new title and the port stored by Launch, so it succeeds only if the
    // listener came back under the one and still on the other.
    echo.start(QStringLiteral("echoscu"), {QStringLiteral("-aec"), QStringLiteral("NODE9"), QStringLiteral("127.0.0.1"),
                                           QString::number(port)});
    echo.waitForFinished(30000);
    EXPECT_EQ(echo.exitCode(), 0);
    // This is a global that outlives the shell, so it goes back to the value seen after Cancel.
    g_nMaxJobs = 2;

    // The report window runs and closes.
    shell.driver.answerModal([](QWidget* window) { window->close(); });
    d.onMenuViewNetworkReport(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);

    // The shell is shut down by hand so that the timer can be checked while the network view still
    // exists.
    shell.terminate();
    EXPECT_FALSE(d.viewNetwork->isTimerRunning());
}

TEST(AppMenus, DesktopPlacesAndKeysOfTheApplicationMenusCommands)
{
    Shell shell;
    Launch(shell);
    menukeys::ExpectDesktopMenus(NSApp->mainMenu(), QStringLiteral("About Pellucor"), true);
    // Preferences is the other options window, Options > Other Options... as well.
    NSMenuItem* preferences = menukeys::LastItem(menukeys::Menu(NSApp->mainMenu(), "Edit"));
    NSMenuItem* other =
        menukeys::Menu(NSApp->mainMenu(), "Options")->itemWithTitle(QStringLiteral("Other Options..."));
    ASSERT_TRUE(preferences && other);
    // They are two separate menu items, so their actions are compared and not the pointers.
    EXPECT_EQ(preferences->action(), other->action());
    // Ctrl+Q typed in the main window ends the program the way closing its last window does.
    QWidget* window = shell.delegate.getMainWindow();
    ASSERT_NE(window, nullptr);
    // Checked before the key is typed, so that the true value afterwards can only come from
    // Ctrl+Q.
    EXPECT_FALSE(NSApp->terminateRequested());
    NSMacTestDriver::typeKey(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(NSApp->terminateRequested());
}

TEST(AppMenus, PageKeysAndArrowKeysStepThroughTheFrames)
{
    auto disc = MakeSampleDisc();
    Shell shell;
    Launch(shell);
    AppDelegate& d = shell.delegate;
    d.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
    DICOMDocument* doc = d.getDocument();
    CDicomSeries* series = nullptr;
    // Takes the first series with more than 3 frames and stops there. With at least 4 frames the
    // last one has index 3 or higher, so it can't be confused with frames 1 and 2, which the steps
    // below also visit.
    for (uint64_t i = 0; i < doc->getSeriesCount() && !series; ++i)
    {
        CDicomSeries* s = doc->getSeries(i)->getDICOMSeries();
        if (s && s->GetFrameCount() > 3)
        {
            doc->setActiveSeries(int32_t(i));
            d.onSeriesChanged(true);
            series = s;
        }
    }
    ASSERT_NE(series, nullptr);
    const long last = long(series->GetFrameCount()) - 1;
    QWidget* window = d.getMainWindow();
    ASSERT_NE(window, nullptr);
    // Each step expects a frame that depends on the one before it, so the walk needs a known
    // start.
    d.setActiveFrame(0);
    // The Image menu's keys, typed in the main window.
    struct Step
    {
        int key;
        long frame;
    };
    // The steps build on each other. Page Down on the last frame and Page Up on frame 0 must leave
    // the frame where it is, so paging doesn't wrap around.
    for (const Step& step : {Step{Qt::Key_PageDown, 1}, Step{Qt::Key_PageDown, 2}, Step{Qt::Key_PageUp, 1},
                             Step{Qt::Key_End, last}, Step{Qt::Key_PageDown, last}, Step{Qt::Key_Home, 0},
                             Step{Qt::Key_PageUp, 0}})
    {
        NSMacTestDriver::typeKey(window, step.key);
        EXPECT_EQ(long(series->GetActiveFrame()), step.frame)
            << QKeySequence(step.key).toString().toStdString();
    }
    // The arrow keys in the frames view once it has the keys (a click gives them to it).
    NSViewFrames* view = d.getFramesView();
    ASSERT_NE(view, nullptr);
    // Continues from frame 0, where the loop above ended. Right and Left move by one frame, while
    // Down and Up jump to the last and the first.
    for (const Step& step : {Step{Qt::Key_Right, 1}, Step{Qt::Key_Right, 2}, Step{Qt::Key_Left, 1},
                             Step{Qt::Key_Down, last}, Step{Qt::Key_Up, 0}})
    {
        // Sent to the view itself and not to the window, as with a view that has the focus.
        NSMacTestDriver::typeKey(view, step.key);
        EXPECT_EQ(long(series->GetActiveFrame()), step.frame)
            << QKeySequence(step.key).toString().toStdString();
    }
    // The mask tests only the click flag, so a policy that also accepts the focus by other means,
    // such as the Tab key, passes too.
    EXPECT_EQ(view->focusPolicy() & Qt::ClickFocus, Qt::ClickFocus);
}

// Keys typed where a user types them: the window's focus widget (the window when nothing has focus).
namespace
{
void TypeInWindow(QWidget* window, int key)
{
    // Asked again for every key, because the focus can move between two of them. A focus widget in
    // another window is passed over, so the key stays in the window under test.
    QWidget* focus = QApplication::focusWidget();
    NSMacTestDriver::typeKey(focus && focus->window() == window ? focus : window, key);
}
} // namespace

TEST(AppMenus, PagingKeysKeepWorkingAfterTheLastFrameWasReached)
{
    // A fresh start on a 64-frame file: the Image menu's keys disabled on the last frame (Next Image)
    // and on the first (Previous Image) fire again once the frame moved, without a menu opened between.
    QTemporaryDir folder;
    const QString path = WriteImage(folder, QStringLiteral("cine.dcm"), {QStringLiteral("frames=64")});
    Shell shell;
    AppDelegate& d = shell.delegate;
    // The file is handed over before Launch, as on a program start with a file argument; the
    // series is looked at only after the launch.
    d.openCommandLineFiles({path});
    Launch(shell);
    DICOMDocument* doc = d.getDocument();
    ASSERT_EQ(doc->getSeriesCount(), 1u);
    CDicomSeries* series = doc->getSeries(uint64_t(0))->getDICOMSeries();
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->GetFrameCount(), 64ul);
    QWidget* window = d.getMainWindow();
    ASSERT_NE(window, nullptr);
    struct Step
    {
        int key;
        long frame;
    };
    // Frames run from 0 to 63. End followed by Page Down stays on 63, and the later Page Up to 62
    // and Page Down back to 63 show that the key works again. The arrow keys are mixed in because
    // they move the frame without a menu command: after Up has gone from 63 to 0, Page Down must
    // reach 1.
    const std::vector<Step> steps = {
        {Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2},  {Qt::Key_End, 63},      {Qt::Key_PageDown, 63},
        {Qt::Key_Home, 0},     {Qt::Key_PageDown, 1},  {Qt::Key_Right, 2},     {Qt::Key_PageDown, 3},
        {Qt::Key_PageUp, 2},   {Qt::Key_Home, 0},      {Qt::Key_PageUp, 0},    {Qt::Key_End, 63},
        {Qt::Key_PageUp, 62},  {Qt::Key_PageDown, 63}, {Qt::Key_Left, 62},     {Qt::Key_End, 63},
        {Qt::Key_Right, 63},   {Qt::Key_Up, 0},        {Qt::Key_PageDown, 1}};
    // Counts by index because the same key occurs several times; the message gives the position
    // from 1, which tells which press failed.
    for (size_t i = 0; i < steps.size(); ++i)
    {
        TypeInWindow(window, steps[i].key);
        EXPECT_EQ(long(series->GetActiveFrame()), steps[i].frame)
            << "key " << i + 1 << ": " << QKeySequence(steps[i].key).toString().toStdString();
    }
}
