#include "AppDelegate.h"

#include "NSLevelWindowPanel.h"
#ifndef OSTRANE
#include "DicomNetLib.h"
#include "NSDefineUIDRoots.h"
#include "NSNetworkSetup.h"
#include "NSSecondWindow.h"
#include "NSSelectionTolerance.h"
#include "NSViewNetwork.h"
#endif

#include "DICOMDIRWindows.h"

#include "CDicomDictionary.h"
#include "CLocale.h"
#include "QtTranslations.h"
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "DICOMSeries.h"
#include "FrontEndServices.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSNib.h"
#include "NSAnnotationFontSetup.h"
#include "NSColorPanel.h"
#include "NSFileManager.h"
#include "NSFontPanel.h"
#include "NSLevelWindow.h"
#include "NSMainWindow.h"
#include "NSMenu.h"
#include "NSMouseOption.h"
#include "NSPopUpButton.h"
#include "NSSegmentedControl.h"
#include "NSSlider.h"
#include "NSTimer.h"
#include "NSToolbar.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewFrames.h"
#include "NSViewMPR.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QLayout>
#include <QStatusBar>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace
{
#ifndef OSTRANE
constexpr unsigned int kDefaultPort = 11112;
const char* const kDefaultAETitle = "KELMOMAC1";
#endif

// The language of the menus: the first of the user's languages that the three-language tables hold, from
// "AppleLanguages" in the defaults when it is set, else from the desktop's own list; English otherwise.
int InterfaceLocale()
{
    QStringList languages;
    if (const auto chosen = NSUserDefaults::standardUserDefaults().arrayForKey(QStringLiteral("AppleLanguages")))
    {
        for (const QJsonValue& value : *chosen) languages << value.toString();
    }
    else
        languages = QLocale::system().uiLanguages();
    for (const QString& language : languages)
    {
        const QString code = language.left(2).toLower();
        if (code == QLatin1String("el")) return CLocale::MendrelGreek;
        if (code == QLatin1String("de")) return CLocale::MendrelGerman;
        if (code == QLatin1String("en")) return CLocale::MendrelEnglish;
    }
    return CLocale::MendrelEnglish;
}

// Gives every item whose title the current table translates its translation, mnemonic and all.
void TranslateMenu(NSMenu* menu)
{
    if (!menu) return;
    for (NSMenuItem* item : menu->itemArray())
    {
        if (item->isSeparatorItem()) continue;
        const NSString text = LoadLocaleMenuText(item->title());
        item->setDisplayTitle(text != item->title() ? text : NSString());
        TranslateMenu(item->submenu());
    }
}

NSString DataFolder()
{
    return NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data");
}

// The stored splitting option: 0 (unset) is written as 2; on means 2.
bool ReadSplittingOption(const NSString& key)
{
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    NSInteger value = defaults.integerForKey(key);
    if (value == 0)
    {
        value = 2;
        defaults.setInteger_forKey(value, key);
    }
    return value == 2;
}

void Zoom(QWidget* window)
{
    if (window) window->showMaximized();
}
} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    if (mainMenu && NSApp->mainMenu() == mainMenu.get()) NSApp->setMainMenu(nullptr);
    delete timerMovie;
    delete timerDICOMDIR;
    delete panelDICOMDIRContents;
#ifndef OSTRANE
    delete panelSelectionTolerance;
#endif
    delete panelLevelWindow;
    delete panelAnnotationFontSetup;
    if (theDoc) theDoc->setDelegate(nullptr);
    NSUserNotificationCenter& notifications = NSUserNotificationCenter::defaultUserNotificationCenter();
    if (notifications.delegate() == this)
    {
        notifications.setDelegate(nullptr);
        notifications.setFallback(nullptr);
    }
}

#ifndef OSTRANE
QWidget* AppDelegate::getSecondWindow() const
{
    return secondWindow && secondWindow->isWindowLoaded() ? secondWindow->window() : nullptr;
}
#endif

void AppDelegate::awakeFromNib()
{
    theDoc = std::make_unique<DICOMDocument>();
    theDoc->setDelegate(this);
    userOptions = std::make_unique<NSUserOptions>();
#ifndef OSTRANE
    g_nsApplication = QStringLiteral("Pellucor");
    g_strApplicationName = "Pellucor";
    g_strApplicationVersion = "3.3.1";
#else
    g_nsApplication = QStringLiteral("Ostrane");
    g_strApplicationName = "Ostrane";
    g_strApplicationVersion = "2.1.1";
#endif

    // The main nib: the main window with its views and controls.
    NSViewFrames::registerViewClasses();
    mainWindowController = std::make_unique<NSMainWindow>();
    QWidget* window = mainWindowController->window();
    _mainWindow = window;
    if (!window) return;
    // The menu bar; its items without a target of their own send to the delegate.
    mainMenu.reset(NSMenu::menuFromDefinitionFile(QStringLiteral(":/mac/viewer/MainMenu.json")));
    if (mainMenu)
    {
        NSApp->setMainMenu(mainMenu.get());
        if (QLayout* layout = window->layout())
        {
            auto* bar = new QMenuBar(window);
            mainMenu->attachToMenuBar(bar);
            layout->setMenuBar(bar);
        }
    }
    viewFrames = mainWindowController->outlet<NSViewFrames>("viewFrames");
    viewSeries = mainWindowController->outlet<NSViewSeries>("viewSeries");
    viewMPR = mainWindowController->outlet<NSViewMPR>("viewMPR");
    viewThumbnail = mainWindowController->outlet<QScrollArea>("viewThumbnail");
    viewPane = mainWindowController->outlet<NSViewPane>("viewPane");
    segmentedControl = mainWindowController->outlet<NSSegmentedControl>("segmentedControl");
    sliderFrame = mainWindowController->outlet<NSSlider>("sliderFrame");
    textFieldSlider = mainWindowController->outlet<QLabel>("textFieldSlider");
    buttonActiveFrame = mainWindowController->outlet<QPushButton>("buttonActiveFrame");
    textFieldSeriesFrames = mainWindowController->outlet<QLabel>("textFieldSeriesFrames");
    textFieldStudyFrames = mainWindowController->outlet<QLabel>("textFieldStudyFrames");
    buttonEnableLUT = mainWindowController->outlet<QPushButton>("buttonEnableLUT");
    textFieldLoading = mainWindowController->outlet<QLabel>("textFieldLoading");
    progressLoading = mainWindowController->outlet<QProgressBar>("progressLoading");
    buttonStopLoading = mainWindowController->outlet<QPushButton>("buttonStopLoading");
    if (buttonStopLoading)
        QObject::connect(buttonStopLoading, &QPushButton::clicked, [this] { onStopLoading(); });
    if (segmentedControl)
    {
        segmentedControl->setSegmentCount(3);
        segmentedControl->setLabel_forSegment(LoadLocaleText(QStringLiteral("Series")), 0);
        segmentedControl->setLabel_forSegment(LoadLocaleText(QStringLiteral("Frames")), 1);
        segmentedControl->setLabel_forSegment(LoadLocaleText(QStringLiteral("MPR")), 2);
        segmentedControl->setSelectedSegment(0);
        segmentedControl->setAction([this] { onTabClick(segmentedControl); });
    }
    buildToolbar(QStringLiteral(":/mac/viewer/MainToolbar.json"));
}

void AppDelegate::applicationDidFinishLaunching()
{
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // The menus in the user's language, when the tables hold it.
    CLocale::SetMendrelLocale(InterfaceLocale());
    QtTranslations::Use(QLatin1String(CLocale::MendrelLanguageCode(CLocale::m_mendrelLC)));
    // Every window loaded from now on, alerts and the toolbar show their texts through the same
    // lookup; the windows the main nib already made are translated here, before they hold any data.
    NSBundle::setLocalizer(&LoadLocaleMenuText);
    TranslateMenu(mainMenu.get());
    for (QWidget* window : QApplication::topLevelWidgets())
        NSNib::localize(window);
    if (toolbar) toolbar->localize();
    // 1. Series splitting of ultrasound and mammography files.
    CDicomDir::m_bOneSeriesPerUSFile = ReadSplittingOption(QStringLiteral("One Series Per US File"));
    CDicomDir::m_bOneSeriesPerMGFile = ReadSplittingOption(QStringLiteral("One Series Per MG File"));
    // 2. The disc viewer has no database and no template or dictionary commands: it writes nothing into
    // the user's documents unless the user saves something there.
#ifndef OSTRANE
    createFolders();
#endif
    // 3. Notifications shown while the program is active; without a desktop service, in the status area.
    NSUserNotificationCenter::defaultUserNotificationCenter().setDelegate(this);
    NSUserNotificationCenter::defaultUserNotificationCenter().setFallback(
        [this](const NSUserNotification& n) { showNotificationInStatusArea(n); });
#ifndef OSTRANE
    // 4.
    bDBHasResults = false;
#endif
    // 5. The open panels' start folder.
    pathURL = defaults.URLForKey(QStringLiteral("Last Path URL"));
    bool isFolder = false;
    if (pathURL.isEmpty() || !pathURL.isLocalFile() ||
        !NSFileManager::defaultManager().fileExistsAtPath(pathURL.toLocalFile(), &isFolder) || !isFolder)
        pathURL = QUrl::fromLocalFile(NSFileManager::pathForDirectory(NSDocumentDirectory));
    // 6.
    bSynchronizedSeriesLevelWindow = false;
    selectedTab = 0;
    cineTool = 0;
    cineDirection = 0;
    bShowHorizontalRuler = bShowVerticalRuler = bShowGrid = false;
    // 7. The DICOMDIR contents panel, not shown. (The selection tolerance, level/window and font panels
    // join when built.)
    if (!panelDICOMDIRContents) panelDICOMDIRContents = new NSDICOMDIRContents();
#ifndef OSTRANE
    if (!panelSelectionTolerance) panelSelectionTolerance = new NSSelectionTolerance();
#endif
    if (!panelLevelWindow) panelLevelWindow = new NSLevelWindowPanel();
    // 8.
    LoadFrameRangeOptions();
    LoadOtherOptions();
    LoadAnnotationProperties();
#ifndef OSTRANE
    // New UIDs begin with the stored roots from the start, not only once their window has been opened.
    NSDefineUIDRoots::applyStoredRoots();
#endif
    // 9. Loaded now and kept hidden; the Options menu brings it to the front.
    if (!panelAnnotationFontSetup) panelAnnotationFontSetup = new NSAnnotationFontSetup();
    if (QWidget* fonts = panelAnnotationFontSetup->window()) fonts->hide();
    // 10. An external dictionary that cannot be read leaves the built-in one in force.
    if (GetUseExtDictionary())
    {
        const NSString path = GetExtDictionaryFile();
        if (!path.isEmpty()) g_clDicomDictionary.InitializeDictionary(path.toUtf8().constData());
    }
    // 11. The two windows (the disc viewer has only the main one).
    QWidget* main = getMainWindow();
    Zoom(main);
#ifndef OSTRANE
    secondWindow = std::make_unique<NSSecondWindow>();
    if (QWidget* second = secondWindow->window())
    {
        Zoom(second);
        second->show();
    }
#endif
    if (main)
    {
        main->show();
        main->raise();
        main->activateWindow();
    }
    // 12.
    calculateTileSizesAndScales(1);
    // 13. Grayscale until a series is active.
    if (menuPalettes)
    {
        menuPalettes->selectItemWithTag(5150);
        menuPalettes->setEnabled(false);
    }
    // 14.
#ifndef OSTRANE
    LoadAnonymizingOptions();
#endif
    LoadMouseOptions();
    LoadDefaultAnnotations();
    LoadLevelWindows();
    fillLevelWindowMenu();
    // 15.
    if (viewPane) viewPane->updateContents(viewThumbnail);
    // 16.
    if (sliderFrame)
    {
        sliderFrame->setEnabled(false);
        sliderFrame->setIntValue(0);
    }
    if (textFieldSlider)
    {
        QPalette palette = textFieldSlider->palette();
        palette.setColor(QPalette::WindowText,
                         NSColor::colorWithCalibratedRed_green_blue_alpha(0.66, 0.66, 0.66, 1).toQColor());
        textFieldSlider->setPalette(palette);
    }
    if (buttonActiveFrame) buttonActiveFrame->setEnabled(false);
    // 17.
    if (viewSeries) viewSeries->setDrawCrossReferenceLines(true);
    if (viewMPR) viewMPR->setDrawCrossReferenceLines(true);
    // 18. The slider's continuous action.
    if (sliderFrame)
    {
        sliderFrame->setTracking(true);
        sliderFrame->setAction([this] { sliderFrameValueChanged(sliderFrame); });
    }
    // 19.
    onSeriesChanged(false);
    // 20. Ultrasound frames keep no undo images.
    CDicomFile::SetDisableUndoInUS(true);
    // 21.
    onMenuWindowViewSeries(nullptr);
    dropOpenedSeries();
#ifdef OSTRANE
    // 22. The disc beside the application.
    openDiscDICOMDIR();
#else
    // 22. The listener, unless its port is taken.
    nClientAEPort = defaults.integerForKey(QStringLiteral("Client Port"));
    const unsigned int port = nClientAEPort == 0 ? kDefaultPort : unsigned(nClientAEPort);
    // Echo, query, retrieve and send go out whether or not the listener could start.
    const bool portFree = DNL_CheckListenerPort(port);
    updateNetwork(portFree);
    if (!portFree)
        // Left up without waiting: what the command line or a drop opens goes on loading meanwhile.
        NSUtilities::postWarningMessage(
            LoadLocaleText(
                QStringLiteral("The listener's port %1 is in use by another program, so no DICOM node "
                               "runs: other nodes cannot send studies here. Choose another port in "
                               "Network Setup, or close the program that holds it, and start again."))
                .arg(port),
            main);
#endif
}

void AppDelegate::createFolders()
{
    NSFileManager& files = NSFileManager::defaultManager();
    // The user's Documents folder itself may be missing on a fresh account (the desktop makes it late).
    const NSString documents = NSFileManager::pathForDirectory(NSDocumentDirectory);
    if (!files.fileExistsAtPath(documents)) files.createDirectoryAtPath_withIntermediateDirectories(documents, true);
    const NSString data = DataFolder();
    for (const NSString& folder : {data, data + QStringLiteral("/Dictionaries"), data + QStringLiteral("/Templates")})
        if (!files.fileExistsAtPath(folder)) files.createDirectoryAtPath_withIntermediateDirectories(folder, false);
}

#ifndef OSTRANE
void AppDelegate::updateNetwork(bool listen)
{
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    strThisAETitle = defaults.stringForKey(QStringLiteral("Client AE Title"));
    nClientAEPort = defaults.integerForKey(QStringLiteral("Client Port"));
    if (strThisAETitle.isEmpty()) strThisAETitle = QString::fromLatin1(kDefaultAETitle);

    static constexpr int kJobs[] = {1, 2, 4, 8, 65535};
    const NSInteger connections = defaults.integerForKey(QStringLiteral("Maximum Connections"));
    const NSInteger jobIndex = connections > 0 ? connections - 1 : 1;
    g_nMaxJobs = jobIndex < 5 ? kJobs[jobIndex] : 2;

    static constexpr int kTimeOuts[] = {5, 10, 20, 30, 45, 60, 90, 120, 180};
    const NSInteger timeout = defaults.integerForKey(QStringLiteral("Service Timeout"));
    const NSInteger timeIndex = timeout > 0 ? timeout - 1 : 5;
    g_nTimeOut = timeIndex < 9 ? kTimeOuts[timeIndex] : 60;

    // Read by the listener for each new association, so a changed limit holds from the next peer on.
    NSNetworkSetup::applyAssociationSettings();
    // TLS before the listener starts, so that a TLS-only node never serves a connection in the clear.
    NSNetworkSetup::applyTLSSettings();
    const unsigned int port = nClientAEPort == 0 ? kDefaultPort : unsigned(nClientAEPort);
    DNL_InitNetLib(CStringA(g_strApplicationName.c_str()), CStringA(g_strApplicationVersion.c_str()),
                   listen ? port : 0, CStringA(strThisAETitle.toUtf8().constData()));
}
#endif

void AppDelegate::fillLevelWindowMenu()
{
    NSMenu* main = NSApp->mainMenu();
    NSMenuItem* image = main ? main->itemWithTitle(QStringLiteral("Image")) : nullptr;
    NSMenuItem* levelWindow = image && image->submenu() ? image->submenu()->itemWithTitle(QStringLiteral("Level-Window"))
                                                         : nullptr;
    NSMenu* presets = levelWindow ? levelWindow->submenu() : nullptr;
    if (!presets) return;
    // Filled again after the presets window: the old items go first, so each title names the preset
    // its item applies.
    for (NSInteger i = presets->numberOfItems() - 1; i >= 0; --i)
        if (presets->itemAtIndex(i)->action() == QLatin1String("onMenuImageLevelWindow:")) presets->removeItemAtIndex(i);
    if (!g_arLevelWindows) return;
    for (size_t i = 0; i < g_arLevelWindows->size(); ++i)
    {
        const NSLevelWindow& preset = (*g_arLevelWindows)[i];
        auto* item = new NSMenuItem(QStringLiteral("%1. %2").arg(long(i + 1)).arg(preset.title),
                                    QStringLiteral("onMenuImageLevelWindow:"), QString());
        // Sent to the delegate: the item names no target of its own.
        item->setTag(NSInteger(5091 + i));
        if (i < 9)
        {
            // Ctrl with the digit: the Control key these pair with on a Mac keyboard is Super here, which
            // the desktop keeps for itself, and no other item takes Ctrl with a digit.
            item->setKeyEquivalent(QString::number(long(i + 1)));
            item->setKeyEquivalentModifierMask(NSEventModifierFlagCommand);
        }
        presets->addItem(item);
    }
}

void AppDelegate::dropOpenedSeries()
{
    if (!theDoc) return;
    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
        if (theDoc->getActiveSeries() == -1)
        {
            if (viewSeries) viewSeries->dropSeries_RedropInNewTile(theDoc->getSeries(i), false);
            onSeriesChanged(true);
        }
    onSeriesChanged(true);
    if (viewPane) viewPane->updateContents(viewThumbnail);
}

void AppDelegate::windowWillClose()
{
    if (panelDICOMDIRContents && panelDICOMDIRContents->isWindowLoaded()) panelDICOMDIRContents->close();
#ifndef OSTRANE
    if (panelSelectionTolerance && panelSelectionTolerance->isWindowLoaded()) panelSelectionTolerance->close();
#endif
    if (panelLevelWindow && panelLevelWindow->isWindowLoaded()) panelLevelWindow->close();
    NSFileManager& files = NSFileManager::defaultManager();
    for (const NSString& path : vcFilesToDelete)
        if (files.fileExistsAtPath(path)) files.removeItemAtPath(path);
    vcFilesToDelete.clear();
    // Closing the main window leaves the application without windows.
    if (applicationShouldTerminateAfterLastWindowClosed()) NSApp->terminate();
}

void AppDelegate::applicationWillTerminate()
{
    // 1.
    delete timerDICOMDIR;
    timerDICOMDIR = nullptr;
    // 2. The DICOMDIR loaders end before the network and the document go.
    clThread.StopAll();
    while (clThread.IsRunning()) NSApp->sendPendingEvents();
    // 3.
    NSUserDefaults::standardUserDefaults().setURL_forKey(pathURL, QStringLiteral("Last Path URL"));
    // 4. The shared colour and font panels.
    if (NSColorPanel::sharedColorPanelExists()) NSColorPanel::sharedColorPanel().orderOut();
    if (NSFontPanel::sharedFontPanelExists()) NSFontPanel::sharedFontPanel().orderOut();
#ifndef OSTRANE
    // 5. The network view's poll.
    if (viewNetwork) viewNetwork->killTimer();
    // 6.
    DNL_EndNetLib();
#endif
    // 7.
    if (theDoc) theDoc->clear();
    // 8.
    delete timerMovie;
    timerMovie = nullptr;
    // 9. Each path exactly as it was added; failures are ignored.
    NSFileManager& files = NSFileManager::defaultManager();
    for (const NSString& path : vcPathToRemove)
        if (!path.isEmpty()) files.removeItemAtPath(path);
    vcPathToRemove.clear();
}

void AppDelegate::showNotificationInStatusArea(const NSUserNotification& notification)
{
    if (!_mainWindow) return;
    // The status line is made the first time something is shown there, below the window's contents.
    auto* bar = _mainWindow->findChild<QStatusBar*>(QStringLiteral("statusNotifications"));
    if (!bar)
    {
        QLayout* layout = _mainWindow->layout();
        if (!layout) return;
        bar = new QStatusBar(_mainWindow);
        bar->setObjectName(QStringLiteral("statusNotifications"));
        bar->setSizeGripEnabled(false);
        layout->addWidget(bar);
    }
    bar->showMessage(notification.informativeText.isEmpty()
                         ? notification.title
                         : notification.title + QStringLiteral(": ") + notification.informativeText,
                     15000);
}
