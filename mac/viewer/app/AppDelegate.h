// The application's delegate: it owns the document and the second window, reaches every view and panel
// of the main window, starts and stops the application and its network listener, and carries the menu
// commands. Each group of its work lives in a source of its own; the declarations below are grouped the
// same way.
#pragma once

#include "CStringA.h"
#include "DisplayColourMaps.h"
#include "DICOMDIRThread.h"
#include "DICOMDocument.h"
#include "FrameExport.h"
#include "ItemValidation.h"
#include "MacTypes.h"
#include "NSActionTarget.h"
#include "NSIndexSet.h"
#include "NSObject.h"
#include "NSUserNotification.h"
#include "OpeningDelegate.h"
#include "SeriesScopes.h"
#include "ViewerDelegate.h"
// The disc viewer (OSTRANE) is built from these sources without the database and network pages, the
// second window, the selection tools and the batch windows.
#ifndef OSTRANE
#include "NSViewDatabase.h"
#include "NSViewNetwork.h"
#endif

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDicomDir;
class CDicomFile;
class CDicomDirSeries;
class CDicomSeries;
class CRect;
class DICOMSeries;
class MCTransferredSeries;
class NSAnnotationFontSetup;
class NSDICOMDIRContents;
class NSLevelWindowPanel;
class NSMainWindow;
class NSMenu;
class NSMenuItem;
class NSOpenPanel;
class NSToolbarItem;
class NSPopUpButton;
class NSSecondWindow;
class NSSegmentedControl;
class NSSelectionTolerance;
class NSSlider;
class NSTimer;
class NSToolbar;
class MCImage;
class MCRegion;
class NSUserOptions;
class NSViewDatabase;
class NSViewFrames;
class NSViewMPR;
class NSViewNetwork;
class NSViewPane;
class NSViewSeries;
class QLabel;
class QObject;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;

class AppDelegate : public NSObject,
                    public NSRegisteredActionTarget<AppDelegate>,
                    public DICOMDocumentDelegate,
                    public ViewerDelegate,
                    public NSUserNotificationCenterDelegate,
#ifndef OSTRANE
                    public NSViewNetworkDelegate,
                    public NSViewDatabaseDelegate,
#endif
                    public OpeningDelegate
{
  public:
    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ======== start-up, shutdown and accessors (AppDelegate.cpp) ========
    // Creates the document and the options object, names the application and loads the main window
    // with its views and controls (the main nib's work).
    void awakeFromNib();
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    bool userNotificationCenter_shouldPresentNotification() const { return true; }
    // Notifications are shown while the program is active too.
    bool userNotificationCenter_shouldPresentNotification(const NSUserNotification&) override { return true; }
    // A notification no desktop service took, in the main window's status area.
    void showNotificationInStatusArea(const NSUserNotification& notification);
    // The main window closes: closes the panels and deletes the temporary files.
    void windowWillClose();

    DICOMDocument* getDocument() override { return theDoc.get(); }
    QWidget* getMainWindow() const { return _mainWindow; }
#ifndef OSTRANE
    QWidget* getSecondWindow() const;
    NSSecondWindow* getSecondWindowController() const { return secondWindow.get(); }
#endif
    NSMainWindow* getMainWindowController() const { return mainWindowController.get(); }
    int getSelectedTab() override { return int(selectedTab); }
    bool getShowHorizontalRuler() override { return bShowHorizontalRuler; }
    bool getShowVerticalRuler() override { return bShowVerticalRuler; }
    bool getShowGrid() override { return bShowGrid; }
    NSViewFrames* getFramesView() const { return viewFrames; }
    NSViewSeries* getSeriesView() const { return viewSeries; }
    NSViewMPR* getMPRView() const { return viewMPR; }
#ifndef OSTRANE
    NSViewDatabase* getDatabaseView() const { return viewDatabase; }
#endif
    QScrollArea* getThumbnailView() const override { return viewThumbnail; }
    QWidget* mainWindow() const { return _mainWindow; }
    void setMainWindow(QWidget* window) { _mainWindow = window; }
#ifndef OSTRANE
    void setDatabaseView(NSViewDatabase* view) override { viewDatabase = view; }
    void setNetworkView(NSViewNetwork* view) override { viewNetwork = view; }
    void setDBHasResults(bool value) override { bDBHasResults = value; }
    void setDBHasSelectedResults(bool value) override { bDBHasSelectedResults = value; }
    void setNetworkHasSelectedResults(bool value) override { bNetworkHasSelectedResults = value; }
    void addPathToRemove(const NSString& path) override { vcPathToRemove.push_back(path); }

    // Applies the network settings (AE title, time-outs, limits, TLS) and, when listen, (re)starts
    // the listener: the node's own requests need the settings even when its port is taken.
    void updateNetwork(bool listen = true);
#else
    void addPathToRemove(const NSString& path) { vcPathToRemove.push_back(path); }
    // The DICOMDIR in the folder that holds the application, every series of it opened (its password
    // asked for while it opens none of the protected files). Without one the window stays up empty for
    // File > Open, and a warning in front of it says so. Nothing is looked for beside the application
    // when the command line named what to open (setCommandLinePaths).
    void openDiscDICOMDIR();
    // What the command line names, told before launching finishes.
    void setCommandLinePaths(const QStringList& paths) { commandLinePathsGiven = paths; }
    // The folder that holds the application: the bundle's folder when the program runs inside
    // <name>.app/Contents/MacOS, else the program's own folder; for an installed bundle (its resources a
    // link into the installed tree) the current folder. It ends in "/".
    static NSString applicationFolder();
    QStringList commandLinePathsGiven;
#endif
    // "Kelmo Data" with "Dictionaries" and "Templates" in the user's Documents folder.
    void createFolders();
    // The numbered level/window preset items of Image > Level-Window.
    void fillLevelWindowMenu();
    // Shows the series opened before the main window was ready.
    void dropOpenedSeries();
    // The main window's toolbar from its definition file, with its pop-ups as outlets
    // (AppDelegateToolbar.cpp).
    void buildToolbar(const NSString& definitionPath);

    // ======== windows; Network, Options, Window and Help menus (AppDelegateWindows.cpp) ========
    void onMenuWindowViewSeries(NSObject* sender);
    void onMenuWindowViewFrames(NSObject* sender);
    void onMenuWindowViewMPR(NSObject* sender);
    void onMenuWindowViewDatabase(NSObject* sender);
    void onMenuWindowViewNetwork(NSObject* sender);
    void onMenuNetworkViewNetworkWindow(NSObject* sender);
    // The network setup window; after OK the node list is read again and the listener restarts with
    // the stored settings (also when nothing changed). Cancel leaves everything as it was.
    void onMenuNetworkSetup(NSObject* sender);
#ifndef OSTRANE
    void onMenuNetworkSetup() override { onMenuNetworkSetup(nullptr); }
#endif
    // The network report window.
    void onMenuViewNetworkReport(NSObject* sender);
    // The active frame's file in the report window when it is a structured report (Shift not held),
    // else in the header window (AppDelegateFileContent.cpp).
    void onMenuViewFileContent(NSObject* sender);
    // The encapsulated PDF of the file written as "~<instance UID>.pdf" in the process's private
    // temporary folder (deleted when the main window closes): the path, empty when the file has no
    // document or it could not be written.
    NSString extractEncapsulatedPDF(CDicomFile& file);
    // Shows the DICOMDIR contents panel, or closes it when it is shown.
    void onMenuViewDICOMDIRPanel(NSObject* sender);
    // File menu: the shown series (edits included) of a scope, or the files under a folder, to a node.
    void onMenuFileSendTheActiveSeriesToCStoreSCP(NSObject* sender);
    void onMenuFileSendTheActiveStudyToCStoreSCP(NSObject* sender);
    void onMenuFileSendTheActivePatientToCStoreSCP(NSObject* sender);
    void onMenuFileSendAllSeriesToCStoreSCP(NSObject* sender);
    void onMenuFileSendSelectedSeriesToCStoreSCP(NSObject* sender);
    void onMenuFileSendFolderToCStoreSCP(NSObject* sender);
    // File menu: the shown series of a scope filed into the local study database
    // (AppDelegateDatabaseSending.cpp).
    void onMenuFileSendTheActiveSeriesToDatabase(NSObject* sender);
    void onMenuFileSendTheActiveStudyToDatabase(NSObject* sender);
    void onMenuFileSendTheActivePatientToDatabase(NSObject* sender);
    void onMenuFileSendAllSeriesToDatabase(NSObject* sender);
    void onMenuFileSendSelectedSeriesToDatabase(NSObject* sender);
    // ======== frames exported as picture files, annotated images (AppDelegateExport.cpp) ========
    // File > Export and Export All Series, of frames as pictures and of HTML reports and header texts:
    // the active series or every series in document order, the annotation panel first where pictures
    // carry burn-in, the folder, the writer on each series, and one closing message. The menu items
    // ("onMenuFileExportSelectedSeriesFramesToJPEGFile:", ...) name their writer and scope.
    using SeriesWriter = void (AppDelegate::*)(DICOMSeries* series, const NSString& folder,
                                               FrameExport::Report& report);
    void exportSeriesToFolder(SeriesWriter writer, bool burnIn, bool allSeries);
    // The writers: every frame of the series into the folder (null series or empty folder: nothing),
    // counted into the report the closing message is made from.
    void exportSeriesFramesToJPEGFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                              FrameExport::Report& report);
    void exportSeriesFramesToTIFFFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                              FrameExport::Report& report);
    void exportSeriesFramesToTIFF16File_ToFolder(DICOMSeries* series, const NSString& folder,
                                              FrameExport::Report& report);
    void exportSeriesFramesToPNGFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                              FrameExport::Report& report);
    void exportSeriesFramesToBitmapFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                              FrameExport::Report& report);
    // ======== the Edit menu's undo, frame range, copying and frame removal (AppDelegateEdit.cpp) ========
    void onMenuEditUndo(NSObject* sender);
    void onMenuEditRedo(NSObject* sender);
    void onMenuEditSetFrameRange(NSObject* sender);
    // The processing and selection switches always end equal; annotations and zoom toggle alone.
    void onMenuEditApplyToFrameRangeProcessingActions(NSObject* sender);
    void onMenuEditApplyToFrameRangeSelectionActions(NSObject* sender);
    void onMenuEditApplyToFrameRangeAnnotationActions(NSObject* sender);
    void onMenuEditApplyToFrameRangeZoomActions(NSObject* sender);
    void onMenuEditCopyImage(NSObject* sender);
    void onMenuEditCopyPatientData(NSObject* sender);
    // Marked frames of the current file leave the series; the file must keep one.
    void onMenuEditRemoveFrames(NSObject* sender);
    void onMenuEditEmptyPasteboard(NSObject* sender);
    // The text Copy Patient Data puts on the pasteboard: CR LF lines, dates as YYYY.MM.DD.
    static NSString patientDataText(const DICOMSeries& series, const CDicomFile& file);
    // The series' frame-list positions of the file's frames whose marks (one per frame of the file) are
    // set, ascending; allOfFile tells whether they are every frame of the file the series still holds.
    static std::vector<unsigned long> framePositionsOfFile(CDicomSeries* series, const CDicomFile* file,
                                                           const std::vector<signed char>& marks,
                                                           bool* allOfFile = nullptr);
    // Edit menu: the annotated picture to the pasteboard, annotations burnt in, annotations as an overlay.
    void onMenuEditCopyAnnotatedImage(NSObject* sender);
    void onMenuEditWriteAnnotationsOnImage(NSObject* sender);
    void onMenuEditCreateOverlayLayerFromAnnotations(NSObject* sender);
    // Edit > Insert Images (AppDelegateInsertImages.cpp): pictures as frames of the current file (in
    // memory), as new files of the active series, or as a new series of its study or a new study of its
    // patient. No file is ever replaced: a name in use gets "-2", "-3", ...
    void onMenuEditInsertImagesToFile(NSObject* sender);
    void onMenuEditInsertImagesToSeries(NSObject* sender);
    // To Study and To Patient: single-frame files written at once, or one multi-frame file edited and saved.
    void insertImagesAsNewSeries(bool newStudy);
    // ======== the Database menu (AppDelegateDatabase.cpp) ========
    void onMenuDatabaseViewDatabaseWindow(NSObject* sender);
    // The database folder chooser; after OK the database page sets itself up in the chosen folder.
    void onMenuDatabaseDatabaseSetup(NSObject* sender);
    // Imports with copying (folder tree, DICOMDIR, every DICOMDIR of the mounted removable media, a zip
    // archive unpacked into a private folder removed afterwards), and a folder tree recorded in place.
    void onMenuDatabaseImportFolderToDatabase(NSObject* sender);
    void onMenuDatabaseImportDICOMDIRToDatabase(NSObject* sender);
    void onMenuDatabaseImportCDToDatabase(NSObject* sender);
    void onMenuDatabaseImportZipFileToDatabase(NSObject* sender);
    void onMenuDatabaseAddFolderToDatabase(NSObject* sender);
    // After "YES": the application's empty database renamed over the database file, then the stored
    // files recorded anew; without the empty database the old file stays.
    void onMenuDatabaseRepairDatabase(NSObject* sender);
    // The result commands of the database page and three of the network page, forwarded.
    void onMenuDatabaseResultsOpen(NSObject* sender);
    void onMenuDatabaseMenuDatabaseResultsCreateCD(NSObject* sender);
    void onMenuDatabaseResultsCreateZipFile(NSObject* sender);
    void onMenuDatabaseResultsCopyToFolder(NSObject* sender);
    void onMenuDatabaseResultsSendToCSTORE(NSObject* sender);
    void onMenuDatabaseResultsExportToTextFile(NSObject* sender);
    void onMenuDatabaseResultsAttachPDFToStudy(NSObject* sender);
    void onMenuDatabaseResultsDelete(NSObject* sender);
    void onMenuDatabaseResultsSetStudyStatus(NSObject* sender);
    void onMenuDatabaseResultsSelectedPatientStudies(NSObject* sender);
    void onMenuDatabaseResultsSelecteStudySeries(NSObject* sender);
    void onMenuDatabaseClearSearchResults(NSObject* sender);
    void onMenuExportSearchResults(NSObject* sender);
    void onMenuAttachPDFReportToStudy(NSObject* sender);
    void onMenuSendFolderToCStoreSCP(NSObject* sender);
    // The open panel of an import (the second window in front, opening at pathURL, which takes the
    // choice); none after Cancel.
    std::optional<NSString> chooseImportItem(bool folder, const NSString& title, const QStringList& types = {},
                                             const NSString& name = QString());
    // ======== DICOM print (AppDelegateDICOMPrint.cpp) ========
    // The chosen frames of the active series, with the chosen overlays burnt in, printed on a DICOM
    // printer of the printer list.
    void onMenuFileDICOMPrint(NSObject* sender);
    // The printer list's setup window, run modally.
    void onMenuDICOMPrinterSetup(NSObject* sender);
    // ======== new DICOMDIR and zip file (AppDelegateArchives.cpp) ========
    // A DICOMDIR for the DICOM files of a folder, in it or in its parent; a former one kept as DICOMDIR.old.
    void onMenuFileNewDICOMDIR(NSObject* sender);
    // The chosen open series as shown (edits included) in a zip file with a DICOMDIR.
    void onMenuFileCreateZipFile(NSObject* sender);
    // The open series offered in the series chooser; none without open series or after Cancel.
    std::optional<std::vector<CDicomSeries*>> chooseOpenSeries();
    // ======== changes to the open files in memory, with undo (AppDelegateEditing.cpp) ========
    // The active series' model (null without one) and every open series' model in document order.
    CDicomSeries* activeDicomSeries() const;
    std::vector<CDicomSeries*> openDicomSeries() const;
    // The header editor over the elements the files share; what the user added or changed is merged
    // into every file. False for no list, an empty one, or Cancel.
    bool editDicomFiles(std::vector<CDicomFile*>* files);
    // Edit menu: anonymising the current file, series (with its scout), study, patient or all series.
    void anonymizeScope(EditScope scope);
    // The header editor on the current file or on the elements shared by the files of a scope; the
    // review of the current file's changes; the active series in the Part 10 form.
    void onMenuEditEditCurrentFile(NSObject* sender);
    void onMenuEditAllFilesOfCurrentSeries(NSObject* sender);
    void onMenuEditAllFilesOfCurrentStudy(NSObject* sender);
    void onMenuEditAllFilesOfCurrentPatient(NSObject* sender);
    void onMenuEditReviewHeaderModifications(NSObject* sender);
    void onMenuEditConvertToPart10(NSObject* sender);
    // New SOP Instance, Series and Study UIDs as ticked, by scope; Change UIDs makes its UIDs only
    // after the choice and redraws.
    void changeUIDsOfScope(EditScope scope);
    void onMenuEditChangeUIDS(NSObject* sender);

    // ======== paper printing (AppDelegatePrinting.cpp) ========
    // The page setup panel over the settings every later print uses.
    void onMenuFilePageSetup(NSObject* sender);
    // Title block, header pages of the series' elements, then the chosen images of the chosen scope.
    void onMenuFilePrintSeries(NSObject* sender);
    // Title block and header pages of the active series, without the options window.
    void onMenuFilePrintSeriesHeader(NSObject* sender);
    // Title block and the chosen images of the chosen scope.
    void onMenuFilePrintImages(NSObject* sender);
    // The options window as a sheet and the print job it chose; false after Cancel or without a series.
    bool printSeriesWithOptions(bool withHeader);
    // ======== saving, merging, splitting and copying to a folder (AppDelegateFiles.cpp) ========
    void onMenuFileSaveCurrentFile(NSObject* sender);
    void onMenuFileSaveCurrentFileAs(NSObject* sender);
    // Save Current Series, Study, Patient and All Series.
    void saveSeriesOfScope(SeriesScope scope);
    void onMenuFileMergeToSingleDICOMFile(NSObject* sender);
    void onMenuFileExportSelectedSeriesMerge(NSObject* sender);
    void onMenuFileSplitToIndividualDICOMFiles(NSObject* sender);
    // Copies into a chosen folder, plain or anonymised: the current file, or the series of a scope.
    void copyCurrentFileToFolder(bool anonymize);
    void copySeriesOfScopeToFolder(SeriesScope scope, bool anonymize);
    // MPR menu: the active series' coronal and sagittal volumes as DICOM files with their DICOMDIRs
    // (AppDelegateMPRExport.cpp).
    void onMenuMPRExportMPRPlanesAsDICOMFiles(NSObject* sender);
    // ======== patient discs (AppDelegateDiscs.cpp): from the open series, a DICOMDIR or a folder ========
    void onMenuFileCreateDicomCD(NSObject* sender);
    void onMenuUtilitiesCreateDicomCDFromDICOMDIR(NSObject* sender);
    void onMenuUtilitiesCreateDicomCDFromFolder(NSObject* sender);
    // ======== the Image menu's Save As commands on the active frame (AppDelegateImageSaving.cpp) ========
    void onMenuImageSaveAsDICOM(NSObject* sender);
    void onMenuImageSaveAsImage(NSObject* sender);
    void onMenuImageSaveAsTIFF16(NSObject* sender);
    void onMenuImageSaveAsZipFile(NSObject* sender);
    // ======== the Image menu's other commands, the level/window panel and presets (AppDelegateImage.cpp) ========
    void onMenuImageViewFrameWindow(NSObject* sender);
    // The active series (and, while frames are synchronised, every open series of its orientation)
    // moves; the slider and the active-frame button follow the active series.
    void onMenuImageViewFirstImage(NSObject* sender);
    void onMenuImageViewPreviousImage(NSObject* sender);
    void onMenuImageViewNextImage(NSObject* sender);
    void onMenuImageViewLastImage(NSObject* sender);
    void onMenuImageZoomActualSize(NSObject* sender);
    void onMenuImageZoomIn(NSObject* sender);
    void onMenuImageZoomOut(NSObject* sender);
    void onMenuImageZoomFitOnScreen(NSObject* sender);
    void onMenuImageZoomFitWidth(NSObject* sender);
    void onMenuImageZoomFitHeight(NSObject* sender);
    void onMenuImageImageSize(NSObject* sender);
    void onMenuImageCanvasSize(NSObject* sender);
    void onMenuImageReplaceImage(NSObject* sender);
    // The picture file in place of the active frame's image (fitted to the frame in a multi-frame file);
    // false when nothing was replaced ("The file could not be read" when no reader gave a picture).
    bool replaceActiveImageWithFile(const NSString& path);
    void onMenuImageRotateLeft(NSObject* sender);
    void onMenuImageRotateRight(NSObject* sender);
    void onMenuImageRotate180(NSObject* sender);
    void onMenuImageFlipHorizontal(NSObject* sender);
    void onMenuImageFlipVertical(NSObject* sender);
    void onMenuImageInvertIntensity(NSObject* sender);
    void onMenuImageInvertFrameOrder(NSObject* sender);
    void onMenuImageShowHideFrames(NSObject* sender);
    // The preset of the item's tag (5091 + its place in the list) to the active series only.
    void onMenuImageLevelWindow(NSObject* sender);
    void onMenuImagePixelSpacingSetup(NSObject* sender);
    // Each changes nothing, not even the display, when the series lacks what the unit needs.
    void onMenuImageMeasurementUnitsPixels(NSObject* sender);
    void onMenuImageMeasurementUnitsMillimeters(NSObject* sender);
    void onMenuImageMeasurementUnitsCentimeters(NSObject* sender);
    void onMenuImageMeasurementUnitsUSRegionUnits(NSObject* sender);
    void onMenuImagePaletteGrayscale(NSObject* sender);
    void onMenuImagePaletteBlackbody(NSObject* sender);
    void onMenuImagePaletteCardiac(NSObject* sender);
    void onMenuImagePaletteFiveramp(NSObject* sender);
    void onMenuImagePaletteFlow(NSObject* sender);
    void onMenuImagePaletteFusion16(NSObject* sender);
    void onMenuImagePaletteGEColor(NSObject* sender);
    void onMenuImagePaletteGrayrain(NSObject* sender);
    void onMenuImagePaletteHotiron(NSObject* sender);
    void onMenuImagePaletteNIH(NSObject* sender);
    void onMenuImagePaletteSpectrum(NSObject* sender);
    void onMenuImagePaletteSlope(NSObject* sender);
    // The palette window on the entries of a palette-colour frame: 256 for an 8-bit image, every entry
    // of a 16-bit one; nothing for other images.
    void onMenuImageViewPalette(NSObject* sender);
    static std::vector<tagINVRGBQUAD> paletteEntriesOf(const MCImage& image);
    // Shows the level/window panel, or closes it when it is shown.
    void onMenuViewLevelWindowPanel(NSObject* sender);
    // The multiplanar view's clicked tile: its series to the level/window panel.
    void onWindowChanged(CDicomSeries* series) override;
    // The presets window; the Image menu's preset items are rebuilt from the list it leaves.
    void onMenuOptionsLevelWindowPresets(NSObject* sender);
    NSLevelWindowPanel* getLevelWindowPanel() const { return panelLevelWindow; }

  private:
    void stepActiveSeries(void (CDicomSeries::*step)());
    // The operation on the active series, then its reconstructions and the views.
    void applyToActiveSeries(void (CDicomSeries::*operation)());
    void setActiveSeriesUnit(int unit);
    void setActiveSeriesPalette(int palette);

  public:
    // ======== HTML reports, header texts and movies of series (AppDelegateSeriesExport.cpp) ========
    // The reports and texts go through exportSeriesToFolder.
    void onMenuFileExportSelectedSeriesDICOMToMovieFile(NSObject* sender);
    void onMenuFileExportAllSeriesDICOMToMovieFile(NSObject* sender);
    // The writers (null series or empty folder: nothing), counted into the report of the closing message.
    void exportSeriesDICOMToHTMLFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                              FrameExport::Report& report);
    void exportSeriesToHTMLFile_ToFolder(DICOMSeries* series, const NSString& folder, FrameExport::Report& report);
    void exportSeriesHeadersToTextFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                FrameExport::Report& report);
    // The movie of the series at the path, complete when the call returns; false when none was written.
    bool exportSeriesDICOMToMovieFile_ToFile(DICOMSeries* series, const NSString& path);
    // The File menu's open commands: a folder's series (all, or through the folder window), chosen
    // files, a zip archive, a DICOMDIR's series, study, range or every series, and the disc's DICOMDIR;
    // then closing the active series or all of them, and reverting the active series to its files.
    void onMenuFileOpenAllSeriesInFolder(NSObject* sender);
    void onMenuFileOpenFolder(NSObject* sender);
    void onMenuFileOpenFile(NSObject* sender);
    void onMenuFileOpenZipFile(NSObject* sender);
    void onMenuFileOpenSeries(NSObject* sender);
    void onMenuFileOpenStudy(NSObject* sender);
    void onMenuFileOpenAllSeriesInDICOMDIR(NSObject* sender);
    void onMenuFileOpenRange(NSObject* sender);
    void onMenuFileOpenDICOMCDDVD(NSObject* sender);
    void onMenuFileOpenAllSeriesInDICOMCDDVD(NSObject* sender);
    void onMenuFileClose(NSObject* sender);
    void onMenuFileCloseAll(NSObject* sender);
    void onMenuFileRevert(NSObject* sender);
    // Starts the calculator command the user configured (nothing while none is).
    void onMenuUtilitiesCalculator(NSObject* sender);
    void onMenuUtilitiesDICOMFileEditor(NSObject* sender);
    void onMenuUtilitiesDICOMMultiFileEditor(NSObject* sender);
    void onMenuUtilitiesDICOMDIREditor(NSObject* sender);
    // Header templates in the template folder (AppDelegateTemplates.cpp): made from an empty data set,
    // from the current file or (anonymizing) from the default list, edited or deleted.
    void onMenuUtilitiesDICOMTemplatesCreateNew(NSObject* sender);
    void onMenuUtilitiesDICOMTemplatesCreateFromActiveFile(NSObject* sender);
    void onMenuUtilitiesDICOMTemplatesEditTemplate(NSObject* sender);
    void onMenuUtilitiesDICOMTemplatesDeleteTemplate(NSObject* sender);
    void onMenuUtilitiesAnonymizingTemplatesCreateNew(NSObject* sender);
    void onMenuUtilitiesAnonymizingTemplatesCreateFromActiveFile(NSObject* sender);
    void onMenuUtilitiesAnonymizingTemplatesCreateDefault(NSObject* sender);
    void onMenuUtilitiesAnonymizingTemplatesEditTemplate(NSObject* sender);
    void onMenuUtilitiesAnonymizingTemplatesDeleteTemplate(NSObject* sender);
    // The stand-alone tools and the external dictionary files (AppDelegateUtilities.cpp).
    void onMenuUtilitiesCompareFiles(NSObject* sender);
    void onMenuUtilitiesDICOMHexViewer(NSObject* sender);
    void onMenuUtilitiesFileHEXEditor(NSObject* sender);
    void onMenuUtilitiesUIDGenerator(NSObject* sender);
    void onMenuUtilitiesViewDICOMDictionary(NSObject* sender);
    void onMenuUtilitiesCreateDICOMDictionary(NSObject* sender);
    void onMenuUtilitiesEditDICOMDictionary(NSObject* sender);
    // A dictionary file chosen from "Kelmo Data/Dictionaries" replaces the data dictionary for this run.
    void onMenuOptionsLoadExternalDictionary(NSObject* sender);
    // Back to the built-in data dictionary.
    void onMenuOptionsLoadDefaultDictionary(NSObject* sender);
    // Runs the anonymizing options window modally.
    void onMenuOptionsAnonymizingOptions(NSObject* sender);
    // The mouse, other-option, UID-root and default-annotation windows run modally; the font and
    // colour window comes to the front without a modal run (AppDelegateOptions.cpp).
    void onMenuOptionsMouseOptions(NSObject* sender);
    void onMenuOptionsOtherOptions(NSObject* sender);
    void onMenuOptionsDefineUIDRoots(NSObject* sender);
    void onMenuOptionsAnnotationFontSetup(NSObject* sender);
    // The views are redrawn after it closes, with the lists in force then.
    void onMenuOptionsModalityDefaultAnnotations(NSObject* sender);
    // Runs the About panel modally.
    void onMenuAbout(NSObject* sender);
    // The commands a desktop's application menu would carry, where a Linux user looks for them: Quit
    // ends the program as closing its last window does; Minimize hides its windows to the task bar;
    // Full Screen switches the main window in and out of full screen, telling the views before and after.
    void onMenuFileQuit(NSObject* sender);
    void onMenuWindowMinimize(NSObject* sender);
    void onMenuWindowFullScreen(NSObject* sender);
    // The bundle's quick start guide with the desktop's viewer.
    // The help book's contents page.
    void onMenuHelpContents(NSObject* sender);
    void onMenuHelpQuickStartGuide(NSObject* sender);
    void onMenuHelpAuthorsWebSite(NSObject* sender);
    void onMenuHelpContactAuthor(NSObject* sender);
    void onMenuHelpUserSatisfactionSurvey(NSObject* sender);

    // ======== the Batch menu (AppDelegateBatch.cpp): each action runs its window modally ========
    void onMenuFileBatchConvertCompressedToUncompressedDICOM(NSObject* sender);
    void onMenuFileBatchConvertUncompressedToCompressedDICOM(NSObject* sender);
    void onMenuFileBatchConvertNEMA2ToDICOM3(NSObject* sender);
    void onMenuFileBatchConvertDICOM3ToNEMA2(NSObject* sender);
    void onMenuFileBatchConvertDICOMToImageFormat(NSObject* sender);
    void onMenuFileBatchConvertDICOMToMovie(NSObject* sender);
    void onMenuFileBatchConvertMoviesToDICOM(NSObject* sender);
    void onMenuFileBatchConvertImagesToDICOM(NSObject* sender);
    void onMenuFileBatchExportDICOMHeaders(NSObject* sender);
    void onMenuFileBatchExportDICOMFramesAsDICOMFiles(NSObject* sender);
    void onMenuFileBatchAnonymize(NSObject* sender);
    void onMenuFileBatchModifyUIDs(NSObject* sender);
    void onMenuFileBatchModifyDICOMTag(NSObject* sender);
    void onMenuFileBatchModifyDICOMFiles(NSObject* sender);
    void onMenuFileSearchFolderForFiles(NSObject* sender);
    void onMenuFileSearchFolderForTags(NSObject* sender);

    // ======== menu and toolbar validation (AppDelegateValidation.cpp) ========
    // Menu and toolbar items without a target of their own reach the delegate's registered actions;
    // whether they are enabled, and the check marks, toolbar pictures, selected tool item and palette
    // they show, follow from their tags and the program's state.
    bool validateMenuItem(NSMenuItem* item) override;
    bool validateToolbarItem(NSToolbarItem* item) override;
    // Every command may change what the data sets say (an edited header, a converted file): after each
    // one the wrappers take their data set facts again, once, at the next validation.
    bool performAction(const NSString& action, NSObject* sender) override;
    void forgetDataSetFacts();
    // What the rules read, taken now. For one item's tag, the values that cost a walk over every frame
    // or a look at the system (annotated frames, the disc, the pasteboard, the DICOM nodes) are taken
    // only when that tag's rule reads them: the toolbar is validated on every event, also while
    // thousands of files load.
    ItemValidationState validationState(std::optional<NSInteger> forTag = std::nullopt);

    // ======== active series and frames (AppDelegateNavigation.cpp) ========
    void onSeriesChanged(bool reset) override;
    void onFrameChanged();
    // The selection tolerance panel follows the series (null: none).
    void onToleranceChanged(CDicomSeries* series) override;
    void updateFrameSlider() override;
    void redrawPane() override;
    void redrawViews() override;
    void calculateTileSizesAndScales(int fit);
    // The frame slider's action: the active series (or the MPR view's active tile) goes to its frame.
    void sliderFrameValueChanged(QObject* sender);
    void onSliderChanged(QObject* sender);
    void setActiveFrame(int frame) override;
    // The same on a given series (null ignored), and one frame back or forward on it.
    void setActiveFrame_ofSeries(int frame, CDicomSeries* series) override;
    void onSeriesPreviousImage(CDicomSeries* series) override;
    void onSeriesNextImage(CDicomSeries* series) override;
    bool getShowAllLocalizerLines() override;
    void closeActiveSeries() override { onMenuFileClose(nullptr); }
    // The series view's tile showing the series, -1 for none; the document's answer.
    int getSeriesTile(DICOMSeries* series) const override;
    bool isTheActiveSeries(DICOMSeries* series) const override;
    // Drops the series into the series view (the one of that identifier; only when no tile shows it).
    void loadSeriesOfID(unsigned long id) override;
    void loadSeries(DICOMSeries* series) override;
    // The thumbnail pane's clicks (AppDelegatePane.cpp): the series made active in its tile (put into a
    // tile first when none shows it), loaded into or removed from the series view, or closed.
    void activateSeries(DICOMSeries* series) override;
    void changeSeriesLoadState(DICOMSeries* series) override;
    void closeSeries(DICOMSeries* series) override;
    // A series dropped on the series view at a view point, then the controls follow.
    void dropOnPoint_theSeries(const NSPoint& point, DICOMSeries* series);
    // Frees the cached platform images of the series' loaded frames.
    void discardUIImages(CDicomSeries* series);
    // The window (rescaled units) on the active series and its reconstructions, every open series
    // while level/window synchronisation is on, or the scout alone when the MPR view's active tile shows it.
    void updateWindowCenter_andWidth(int center, int width) override;
    void setDefaultWindow();
    void updateWindowControls();
    // While the MPR view is shown: the active CT series' coronal and sagittal reconstructions.
    void createCoronalAndSagittalSeries(bool rebuild = false);
    // The MPR view's active tile changed: the slider and active-frame button follow its series.
    void onMPRTileChanged() override;
    // The active-frame button: chooses a frame in a sheet; the VOI LUT button toggles the LUT.
    void onButtonSelectFrame(QObject* sender);
    void onButtonEnableVoiLUT(QObject* sender);
    // Brings the second window to the front.
    void onButtonSwitch(QObject* sender);
    void windowWillChangeFullScreen();
    void windowDidChangeFullScreen();
    // Ignored unless the sender is a segmented control: shows the view of its selected segment.
    void onTabClick(QObject* sender);
    // The frames view when shown, else the series view when shown, else the MPR view when shown.
    NSViewFrames* visibleView() const;

    // ======== opening files and DICOMDIRs (AppDelegateOpening.cpp) ========
    // What the system asks the application to open: each path as a series of its own.
    bool application_openFile(const NSString& path);
    void application_openFiles(const QStringList& paths);
    // One file as a new series, shown in the series view; null when it does not open. The file is read
    // by a job on a thread of its own while the window paints and answers and the status area counts
    // it; a quit or the status area's Cancel meanwhile opens nothing (and says nothing).
    DICOMSeries* openFile(const NSString& path);
    // Reads the DICOMDIR (asking for its password) and offers its series in the series chooser; false
    // when it cannot be read, true also when the password question was given up.
    bool openDICOMDIR(const NSString& path);
    // The program's arguments, once the windows are up: paths named DICOMDIR (in any case) are read as
    // openDICOMDIR reads them and all their series loaded (openCommandLineDICOMDIRs); openCommandLineFiles
    // opens the others: a folder every series below it, a zip archive as Open Zip File does, protected
    // files one by one, and the other files grouped into their series. What could not be read is told
    // once, with its reason.
    void openCommandLineFiles(const QStringList& paths);
    // The paths among the program's arguments: options (starting with "-") are left out up to a "--".
    static QStringList commandLinePaths(const QStringList& arguments);
    void openCommandLineDICOMDIRs(const QStringList& paths);
    // Trees gathered from one file (password in and out) or from every file below a folder; null when
    // nothing could be gathered or a password question was given up. The passwords are asked for here;
    // the files are read (and a folder walked) by jobs while the window answers, as openFile reads its
    // file. A quit, the status area's Cancel or `canceled` answering true meanwhile gives null as well,
    // with `stopped` set.
    CDicomDir* createDICOMDIRFromFile_withPassword(const NSString& path, NSString& password,
                                                   bool* stopped = nullptr,
                                                   const std::function<bool()>& canceled = {});
    CDicomDir* createDICOMDIRFromPath(const NSString& path) override;
    // Opening series of a tree: a whole study, chosen series, one series (shown again when it is open
    // already), or every series loaded one after the other.
    void openStudyFromDICOMDIR_ofPatient_andStudy(CDicomDir* dir, unsigned long patient,
                                                  unsigned long study) override;
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(CDicomDir* dir, unsigned long patient,
                                                                  unsigned long study,
                                                                  const NSIndexSet& series) override;
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long patient,
                                                             unsigned long study,
                                                             unsigned long series) override;
    // Every series of the tree; the window paints and answers while the files are read, the status area
    // counts them, and its Cancel (or a quit) stops loading, keeping what was read.
    void openAllSeriesInDICOMDIR(CDicomDir* dir);
    // The status area's progress of a DICOMDIR load: shown or hidden, and its count brought up to date.
    void showLoadingProgress(bool shown);
    void updateLoadingProgress();
    // The status area's Cancel: loading stops at the next pass.
    void onStopLoading()
    {
        bLoadingCanceled = true;
    }
    // One series loaded on a thread of its own, watched by timerDICOMDIR.
    void openSeries_ofDICOMDIR(CDicomDirSeries* series, CDicomDir* dir);
    // The refresh step of DICOMDIR loading.
    void openDICOMDIRTimer();
#ifndef OSTRANE
    void openDatabaseDICOMDIR(CDicomDir* dir) override;
#endif
    // One series of the DICOMDIR in the folder.
    void openSeries_ofPatient_andStudy_andSeries(const NSString& folder, unsigned long patient,
                                                 unsigned long study, unsigned long series);
    // The received series the application's own retrieves brought in.
#ifndef OSTRANE
    void openTransferredSeries(const std::vector<std::vector<MCTransferredSeries>>& groups) override;
#endif
    // A DICOMDIR file chosen by the user; empty after Cancel.
    NSString selectDICOMDIRFile();
    // Unpacks the archive into a temporary folder of its own, kept until quitting, and opens every series
    // found there; an archive that cannot be unpacked safely opens nothing.
    void openZipFile(const NSString& archive);
    // Unpacks the archive into the folder within the bounds the user's "Zip Unpack Limit MB" setting
    // and the archive's size give. Empty when it was unpacked whole, else the warning to show: the
    // entry that passed a bound, or that the archive was refused.
    static NSString unpackZipFile(const NSString& archive, const NSString& folder);
    // The DICOMDIR of the first removable or ejectable volume; empty when none is mounted.
    static NSString discDICOMDIRPath();
    void cropToRectangle_Rect(CDicomSeries* series, const CRect& rect) override;
    // The series chooser openDICOMDIR shows with the tree; empty until the opening windows are built.
    static std::function<void(AppDelegate&, CDicomDir*)> showSeriesChooser;
    // The study window Open Study and the disc's DICOMDIR show with the tree; empty until it is built.
    static std::function<void(AppDelegate&, CDicomDir*)> showStudyChooser;
    // The series and study windows run modally on the tree (AppDelegateFileContent.cpp): the choosers'
    // defaults.
    static void runSeriesChooser(AppDelegate& app, CDicomDir* dir);
    static void runStudyChooser(AppDelegate& app, CDicomDir* dir);

  private:
    // The series the slider and the active-frame button act on: the active series, or the series of the
    // MPR view's active tile while that view is shown.
    CDicomSeries* frameTargetSeries() const;
    // The frame to the series (and its frame-synchronised peers); the slider and button show a frame.
    void moveToFrame(CDicomSeries* target, int frame);
    void showActiveFrame(int frame);
    // Runs the read of a single file as a job and turns the run loop until it is done; false when a quit,
    // the status area's Cancel or `canceled` answering true came first (a quit stops the job before this
    // returns).
    bool waitForFileRead(const std::shared_ptr<CSingleFileRead>& file,
                         const std::function<bool()>& canceled = {});
    // The same for other reads: the work runs as the job (CSingleFileRead::work). After a false answer it
    // may still be running, so it holds (by value or shared) everything it touches.
    bool runReadJob(std::function<void(const std::atomic<unsigned char>& run)> work,
                    const std::function<bool()>& canceled = {});
    // One series of the tree read by a job (the tree held meanwhile) and appended through the document;
    // null when it did not read (after the document's warning) or, with `stopped` set and nothing said,
    // when the wait was stopped.
    DICOMSeries* openSeriesOfTree(CDicomDir* dir, unsigned long patient, unsigned long study,
                                  unsigned long series, bool* stopped,
                                  const std::function<bool()>& canceled = {});
    // The DICOMDIR read with its password; null (after the warning, or when the question was given up).
    CDicomDir* readDICOMDIR(const NSString& path, bool* canceled = nullptr, bool warnInvalid = true);
    // Every series of the tree opened through the document, the first one shown; the zip variant
    // refreshes the controls once at the end, the others scroll the thumbnail strip to its start. Each
    // series is read by a job (openSeriesOfTree); false when a wait was stopped (the series opened
    // before it stay).
    bool openEverySeriesOf(CDicomDir* dir, bool zipVariant, const std::function<bool()>& canceled = {});
    // The main window in front, then the panel; the chosen locations, none after Cancel.
    std::vector<QUrl> runOpenPanel(NSOpenPanel& panel);

    // A new series goes to the series view while none is active, the views hear of it (only then unless
    // alwaysChanged), and the thumbnails follow.
    void showOpenedSeries(DICOMSeries* series, bool alwaysChanged = true);
    // An open series asked for again becomes the active one.
    void showSeriesAgain(DICOMSeries* series);
    // Makes the first series a command opened the shown and active one (nothing when it opened none).
    void showFirstOpened(DICOMSeries* first);
    // Where the series stands in the document's list; -1 when it is not there.
    int64_t indexOfSeries(const DICOMSeries* series) const;
    // After the active series at the index was closed, the one now at it (else the last) is shown.
    void showNextAfterClosing(int64_t index);
    // The name a folder's skipped files are told under when it is not the folder's own (a zip's).
    QString m_strFolderShownAs;

  public:
    // ======== View menu and the tiles layout window (AppDelegateView.cpp) ========
    void onMenuViewSelectionTolerancePanel(NSObject* sender);
    void onMenuViewSyncronizedSeriesFrames(NSObject* sender);
    void onMenuViewSynchronizedSeriesLevelWindow(NSObject* sender);
    void onMenuViewSynchronizeFieldOfView(NSObject* sender);
    void onMenuViewAllLocalizerLines(NSObject* sender);
    void onMenuViewCrossReferenceLines(NSObject* sender);
    // The ultrasound regions of the active frame's file (an ultrasound series only).
    void onMenuRegionFirstRegion(NSObject* sender);
    void onMenuRegionPreviousRegion(NSObject* sender);
    void onMenuRegionNextRegion(NSObject* sender);
    void onMenuRegionLastRegion(NSObject* sender);
    // The region details dialog, run with the distance tool current.
    void onMenuRegionViewUSRegionDetails(NSObject* sender);
    void onMenuVolumeFirstVolume(NSObject* sender);
    void onMenuVolumePreviousVolume(NSObject* sender);
    void onMenuVolumeNextVolume(NSObject* sender);
    void onMenuVolumeLastVolume(NSObject* sender);
    // Each ruler switch is inverted on its own.
    void onMenuViewShowRulers(NSObject* sender);
    void onMenuViewShowGrid(NSObject* sender);
    void onMenuViewAnnotations(NSObject* sender);
    void onMenuViewTextsAndArrows(NSObject* sender);
    void onMenuViewMeasurements(NSObject* sender);
    void onMenuViewSelections(NSObject* sender);
    void onMenuViewKeptSelections(NSObject* sender);
    void onMenuViewRegionsOfInterest(NSObject* sender);
    void onMenuViewOverlays(NSObject* sender);
    void onMenuViewHexadecimalViewer(NSObject* sender);
    void onMenuViewFileInformation(NSObject* sender);
    void onMenuDeleteAllAnnotations(NSObject* sender);
    // The file information text of every frame of the series (one block per frame, CR LF lines).
    static CStringA fileInformationText(CDicomSeries* series);
    // The tiles layout window for the frames view when it is shown, else for the series view.
    void onMenuOptionsTilesLayout(NSObject* sender);
    // The active series' core series; null without one.
    CDicomSeries* activeDICOMSeries() const;

  private:
    // The active frame's file of an active ultrasound series; null otherwise.
    CDicomFile* activeUltrasoundFile() const;
    // One volume back or forward, or (toEnd) to the first or last; refreshes when it moved.
    void changeVolume(long step, bool toEnd);

  public:
    // ======== Tools and Selection menus (AppDelegateTools.cpp) ========
    void onMenuToolsPanHand(NSObject* sender);
    void onMenuToolsFrameBrowser(NSObject* sender);
    void onMenuToolsLevelWindow(NSObject* sender);
    void onMenuToolsSelectionRectangle(NSObject* sender);
    void onMenuToolsSelectionPolygon(NSObject* sender);
    void onMenuToolsSelectionCircle(NSObject* sender);
    void onMenuToolsSelectionEllipse(NSObject* sender);
    void onMenuToolsSelectionFreeHand(NSObject* sender);
    void onMenuToolsSelectionMagicWand(NSObject* sender);
    void onMenuToolsSelectionEyedropper(NSObject* sender);
    void onMenuToolsIntensityColorPicker(NSObject* sender);
    void onMenuToolsMeasureDistance(NSObject* sender);
    void onMenuToolsMeasureAngle1(NSObject* sender);
    void onMenuToolsMeasureAngle2(NSObject* sender);
    void onMenuToolsMeasureCobbAngle(NSObject* sender);
    void onMenuToolsCropTool(NSObject* sender);
    void onMenuToolsAnnotationText(NSObject* sender);
    void onMenuToolsAnnotationArrow(NSObject* sender);
    void onMenuToolsMoveAnnotation(NSObject* sender);
    void onMenuToolsEraseAnnotation(NSObject* sender);
    void onMenuToolsZoomInOut(NSObject* sender);
    void onMenuToolsZoomWindow(NSObject* sender);
    void onMenuToolsDynamicZoom(NSObject* sender);
    void onMenuToolsROITool(NSObject* sender);
    void onMenuToolsRectangularROITool(NSObject* sender);
    void onMenuToolsPolyline(NSObject* sender);
    // The tool made current, shown in the toolbar item and its pop-up when it belongs to one.
    void selectTool(int tool, const char* item, NSPopUpButton* popUp, long tag);
    // The views follow a new tool (their tool state is reset) and are redrawn.
    void onToolChanged();
    // The views' selection timers.
    void startViewTimer();
    void stopViewTimer();
    void onMenuSelectionSelectAll(NSObject* sender);
    void onMenuSelectionDeselect(NSObject* sender);
    void onMenuSelectionInvert(NSObject* sender);
    void onMenuSelectionCropToSelection(NSObject* sender);
    void onMenuSelectionEraseSelectedArea(NSObject* sender);
    void onMenuSelectionFillSelectedArea(NSObject* sender);
    void onMenuSelectionFeather(NSObject* sender);
    void onMenuSelectionModifySimilar(NSObject* sender);
    void onMenuSelectionModifyGrow(NSObject* sender);
    void onMenuSelectionModifySmartSimilar(NSObject* sender);
    void onMenuSelectionModifySmartGrow(NSObject* sender);
    void onMenuSelectionModifyExpand(NSObject* sender);
    void onMenuSelectionModifyContract(NSObject* sender);
    void onMenuSelectionModifyTraceContour(NSObject* sender);
    void onMenuSelectionModifySurround(NSObject* sender);
    void onMenuSelectionModifyAddInterior(NSObject* sender);
    void onMenuSelectionPreviousSelection(NSObject* sender);
    void onMenuSelectionNextSelection(NSObject* sender);
    void onMenuSelectionKeepSelection(NSObject* sender);
    void onMenuSelectionKeptSelectionInfo(NSObject* sender);
    void onMenuSelectionRestoreKeptSelection(NSObject* sender);
    void onMenuSelectionClearKeptSelection(NSObject* sender);
    void onMenuSelectionCurrentSelectionInfo(NSObject* sender);
    void onMenuSelectionExportToTextFile(NSObject* sender);


  public:
    // ======== Filter and Movie menus, selection by histogram (AppDelegateFilters.cpp, AppDelegateMovie.cpp) ========
    // Filters without parameters on the active series (the frame or the frame range, as the series decides).
    void onMenuFilterBlur(NSObject* sender);
    void onMenuFilterBlurMore(NSObject* sender);
    void onMenuFilterGaussianBlur(NSObject* sender);
    void onMenuFilterSharpen(NSObject* sender);
    void onMenuFilterSharpenMore(NSObject* sender);
    void onMenuFilterEnhanceFocus(NSObject* sender);
    void onMenuFilterEdgeDetectionLaplacian(NSObject* sender);
    void onMenuFilterEdgeDetectionLaplacianOfGaussian(NSObject* sender);
    void onMenuFilterEdgeDetectionPrewitt(NSObject* sender);
    void onMenuFilterEdgeDetectionSobel(NSObject* sender);
    void onMenuFilterEdgeDetectionKirsch(NSObject* sender);
    void onMenuFilterEdgeEnhancementLaplacian(NSObject* sender);
    void onMenuFilterEdgeEnhancementPrewitt(NSObject* sender);
    void onMenuFilterEdgeEnhancementSobel(NSObject* sender);
    void onMenuFilterEdgeEnhancementKirsch(NSObject* sender);
    // Filters whose parameters a dialog asks for; Cancel changes no image.
    void onMenuFilterSmoothing(NSObject* sender);
    void OnMenuFilterMinMask(NSObject* sender);
    void OnMenuFilterMaxMask(NSObject* sender);
    void OnMenuFilterMedianMask(NSObject* sender);
    void onMenuFilterLocalAveraging(NSObject* sender);
    void onMenuFilterDustAndScratches(NSObject* sender);
    void onMenuFilterUnsharpMask(NSObject* sender);
    void onMenuFilterAdjustEdgeEnhancement(NSObject* sender);
    void onMenuFilterSubtraction(NSObject* sender);
    void onMenuFilterSimpleMask(NSObject* sender);
    // The pixels of an intensity range chosen in the histogram panel become the selection.
    void onMenuSelectByHistogram(NSObject* sender);
    // Cine: play, reverse, loop, sweep and fast forward start the timer in their mode; rewind goes to the
    // first frame; the options set the frame time of the series' files.
    void onMenuMoviePlay(NSObject* sender);
    void onMenuMoviePlayReverse(NSObject* sender);
    void onMenuMoviePlayLoop(NSObject* sender);
    void onMenuMoviePlaySweep(NSObject* sender);
    void onMenuMoviePlayFastForward(NSObject* sender);
    void onMenuMovieRewind(NSObject* sender);
    // Stops a playing movie where it is (its key is the space bar); nothing while none plays.
    void onMenuMovieStop(NSObject* sender);
    void onMenuMovieOptions(NSObject* sender);
    // One step of the running movie.
    void playMovieTimer();

  private:
    // Starts the cine timer in a mode (0 play, 1 reverse, 2 loop, 3 sweep, 4 fast forward).
    void startMovie(int32_t mode);
    // Stops the timer, gives back the tool the movie interrupted and lets the toolbar follow.
    void endMovie();
    // Sends one of the Image menu's frame moves, by its action name, with the delegate as sender.
    void sendFrameMove(const char* action);

  public:
    // ======== data ========
    // The main nib's objects: the main window's controller and the window itself, and the
    // application's main menu shown in the main window's menu bar.
    std::unique_ptr<NSMainWindow> mainWindowController;
    std::unique_ptr<NSMenu> mainMenu;
    // The main window's toolbar; toolbar and the pop-ups below point into it.
    std::unique_ptr<NSToolbar> mainToolbar;

    std::unique_ptr<DICOMDocument> theDoc;
    std::unique_ptr<NSUserOptions> userOptions;
    NSString strThisAETitle;
    int64_t nClientAEPort = 0;
    QUrl pathURL;
    // 0 series view, 1 frames view, 2 MPR view.
    int64_t selectedTab = 0;
    std::vector<NSString> vcPathToRemove;
    bool bSynchronizedSeriesLevelWindow = false;
#ifndef OSTRANE
    std::unique_ptr<NSSecondWindow> secondWindow;
    // Set by the database and network views themselves.
    NSViewDatabase* viewDatabase = nullptr;
    NSViewNetwork* viewNetwork = nullptr;
#endif
    bool bShowHorizontalRuler = false;
    bool bShowVerticalRuler = false;
    bool bShowGrid = false;
    // Outlets of the main window.
    NSViewFrames* viewFrames = nullptr;
    NSViewSeries* viewSeries = nullptr;
    NSViewMPR* viewMPR = nullptr;
    QScrollArea* viewThumbnail = nullptr;
    NSViewPane* viewPane = nullptr;
    NSSegmentedControl* segmentedControl = nullptr;
    NSSlider* sliderFrame = nullptr;
    QLabel* textFieldSlider = nullptr;
    QPushButton* buttonActiveFrame = nullptr;
    QLabel* textFieldSeriesFrames = nullptr;
    QLabel* textFieldStudyFrames = nullptr;
    QPushButton* buttonEnableLUT = nullptr;
    // The status area's loading progress, hidden while nothing loads.
    QLabel* textFieldLoading = nullptr;
    QProgressBar* progressLoading = nullptr;
    QPushButton* buttonStopLoading = nullptr;
    bool bLoadingCanceled = false;
    // The toolbar and its pop-ups (null until the toolbar is built).
    NSToolbar* toolbar = nullptr;
    NSPopUpButton* menuPalettes = nullptr;
    NSPopUpButton* menuSelection = nullptr;
    NSPopUpButton* menuAngle = nullptr;
    bool bDBHasResults = false;
    bool bDBHasSelectedResults = false;
    bool bNetworkHasSelectedResults = false;
    int32_t cineTool = 0;
    int32_t cineDirection = 0;
    // Owned timers; invalidating one deletes it and clears the pointer.
    NSTimer* timerMovie = nullptr;
    QTimer* timerDICOMDIR = nullptr;
    // Panels (null while their windows are not built).
    NSAnnotationFontSetup* panelAnnotationFontSetup = nullptr;
    NSDICOMDIRContents* panelDICOMDIRContents = nullptr;
    NSLevelWindowPanel* panelLevelWindow = nullptr;
#ifndef OSTRANE
    NSSelectionTolerance* panelSelectionTolerance = nullptr;
#endif
    CDICOMDIRThread clThread;
    std::vector<NSString> vcFilesToDelete;
    QPointer<QWidget> _mainWindow;
};
