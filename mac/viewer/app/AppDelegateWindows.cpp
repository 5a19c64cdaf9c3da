// The main and second windows from the menus; the Network, Options, Window and Help menus.
#include "AppDelegate.h"

#include "CDicomDictionary.h"
#include "NSAboutPanel.h"
#include "NSAnonymizingOptions.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSDICOMDIRFileEditor.h"
#include "NSDicomFileEditor.h"
#include "NSDicomMultiFileEditor.h"
#include "NSFileManager.h"
#include "NSHelpManager.h"
#include "NSMainWindow.h"
#include "NSOtherOptions.h"
#include "NSSegmentedControl.h"
#include "NSUtilities.h"
#include "NSHelpManager.h"
#include "NSWindow.h"
#include "NSWorkspace.h"

#ifndef OSTRANE
#include "NSNetworkReport.h"
#include "NSNetworkSetup.h"
#include "NSSecondWindow.h"
#endif

#include <QUrl>
#include <QWidget>
#include <vector>

namespace
{
// Passes one member of AppDelegate to NS_ACTION, so a plain command is named once per entry. The
// entry for onMenuNetworkSetup shows the written-out form: a name ending in a colon, then a
// pointer to the member. That one is spelled out because its static_cast picks the overload taking
// an NSObject*, which a bare member name could not do.
#define ACTION(member) NS_ACTION(AppDelegate, member)
// Menu items whose commands differ only by a value share one member taking it.
#define ACTION_WITH(name, member, ...) NS_ACTION_WITH(AppDelegate, name, member, __VA_ARGS__)
// Builds an entry for a command that writes series to a folder. All such entries run
// exportSeriesToFolder and differ only in the writer member and the two flags. For example,
// onMenuFileExportAllSeriesFramesToTIFF16File calls it with
// exportSeriesFramesToTIFF16File_ToFolder, false for burn-in and true for all series. It expands
// to ACTION_WITH where it is used, so that macro has to stay defined to the end of the table.
#define EXPORT(name, writer, burnIn, allSeries)                                                              \
    ACTION_WITH(name, exportSeriesToFolder, &AppDelegate::writer, burnIn, allSeries)
// The object is built during static initialization, whose order between source files is not fixed,
// so its entries should rest on nothing but names, member pointers and constants. Each entry names
// a real member: a misspelt one fails to compile and one without a definition fails to link. An
// entry outside the OSTRANE guards therefore needs its member in both builds, and a command for
// one build only has to stay inside them. The macros are undefined after the table so that their
// short names do not reach the code below.
const NSActionRegistration<AppDelegate> s_actions{
    ACTION(onMenuWindowViewSeries),
    ACTION(onMenuWindowViewFrames),
    ACTION(onMenuWindowViewMPR),
#ifndef OSTRANE
    ACTION(onMenuMPRExportMPRPlanesAsDICOMFiles),
    ACTION(onMenuWindowViewDatabase),
    ACTION(onMenuWindowViewNetwork),
    ACTION(onMenuNetworkViewNetworkWindow),
    {"onMenuNetworkSetup:", static_cast<void (AppDelegate::*)(NSObject*)>(&AppDelegate::onMenuNetworkSetup)},
    ACTION(onMenuViewNetworkReport),
#endif
    ACTION(onMenuViewFileContent),
    ACTION(onMenuViewDICOMDIRPanel),
    // View menu and the tiles layout window (AppDelegateView.cpp).
#ifndef OSTRANE
    ACTION(onMenuViewSelectionTolerancePanel),
#endif
    ACTION(onMenuViewSyncronizedSeriesFrames),
    ACTION(onMenuViewSynchronizedSeriesLevelWindow),
    ACTION(onMenuViewSynchronizeFieldOfView),
    ACTION(onMenuViewAllLocalizerLines),
    ACTION(onMenuViewCrossReferenceLines),
    ACTION(onMenuRegionFirstRegion),
    ACTION(onMenuRegionPreviousRegion),
    ACTION(onMenuRegionNextRegion),
    ACTION(onMenuRegionLastRegion),
    ACTION(onMenuRegionViewUSRegionDetails),
    ACTION(onMenuVolumeFirstVolume),
    ACTION(onMenuVolumePreviousVolume),
    ACTION(onMenuVolumeNextVolume),
    ACTION(onMenuVolumeLastVolume),
    ACTION(onMenuViewShowRulers),
    ACTION(onMenuViewShowGrid),
    ACTION(onMenuViewAnnotations),
    ACTION(onMenuViewTextsAndArrows),
    ACTION(onMenuViewMeasurements),
#ifndef OSTRANE
    ACTION(onMenuViewSelections),
    ACTION(onMenuViewKeptSelections),
    ACTION(onMenuViewRegionsOfInterest),
#endif
    ACTION(onMenuViewOverlays),
#ifndef OSTRANE
    ACTION(onMenuViewHexadecimalViewer),
#endif
    ACTION(onMenuViewFileInformation),
    ACTION(onMenuDeleteAllAnnotations),
    ACTION(onMenuOptionsTilesLayout),
#ifndef OSTRANE
    ACTION(onMenuUtilitiesCalculator),
    ACTION(onMenuUtilitiesDICOMFileEditor),
    ACTION(onMenuUtilitiesDICOMMultiFileEditor),
    ACTION(onMenuUtilitiesDICOMDIREditor),
    // Templates, tools and dictionary files (AppDelegateTemplates.cpp, AppDelegateUtilities.cpp).
    ACTION(onMenuUtilitiesDICOMTemplatesCreateNew),
    ACTION(onMenuUtilitiesDICOMTemplatesCreateFromActiveFile),
    ACTION(onMenuUtilitiesDICOMTemplatesEditTemplate),
    ACTION(onMenuUtilitiesDICOMTemplatesDeleteTemplate),
    ACTION(onMenuUtilitiesAnonymizingTemplatesCreateNew),
    ACTION(onMenuUtilitiesAnonymizingTemplatesCreateFromActiveFile),
    ACTION(onMenuUtilitiesAnonymizingTemplatesCreateDefault),
    ACTION(onMenuUtilitiesAnonymizingTemplatesEditTemplate),
    ACTION(onMenuUtilitiesAnonymizingTemplatesDeleteTemplate),
    ACTION(onMenuUtilitiesCompareFiles),
    ACTION(onMenuUtilitiesDICOMHexViewer),
    ACTION(onMenuUtilitiesFileHEXEditor),
    ACTION(onMenuUtilitiesUIDGenerator),
    ACTION(onMenuUtilitiesViewDICOMDictionary),
    ACTION(onMenuUtilitiesCreateDICOMDictionary),
    ACTION(onMenuUtilitiesEditDICOMDictionary),
#endif
    ACTION(onMenuOptionsLoadExternalDictionary),
    ACTION(onMenuOptionsLoadDefaultDictionary),
#ifndef OSTRANE
    ACTION(onMenuOptionsAnonymizingOptions),
#endif
    // The option windows (AppDelegateOptions.cpp).
    ACTION(onMenuOptionsMouseOptions),
    ACTION(onMenuOptionsOtherOptions),
#ifndef OSTRANE
    ACTION(onMenuOptionsDefineUIDRoots),
#endif
    ACTION(onMenuOptionsAnnotationFontSetup),
    ACTION(onMenuOptionsModalityDefaultAnnotations),
    ACTION(onMenuAbout),
    ACTION(onMenuFileQuit),
    ACTION(onMenuWindowMinimize),
    ACTION(onMenuWindowFullScreen),
    ACTION(onMenuHelpContents),
    ACTION(onMenuHelpQuickStartGuide),
    ACTION(onMenuHelpAuthorsWebSite),
    ACTION(onMenuHelpContactAuthor),
#ifndef OSTRANE
    ACTION(onMenuHelpUserSatisfactionSurvey),
#endif
    // The Filter and Movie menus and selection by histogram (AppDelegateFilters.cpp, AppDelegateMovie.cpp),
    // registered here so the program always links them.
    ACTION(onMenuFilterBlur),
    ACTION(onMenuFilterBlurMore),
    ACTION(onMenuFilterGaussianBlur),
    ACTION(onMenuFilterSharpen),
    ACTION(onMenuFilterSharpenMore),
    ACTION(onMenuFilterEnhanceFocus),
    ACTION(onMenuFilterEdgeDetectionLaplacian),
    ACTION(onMenuFilterEdgeDetectionLaplacianOfGaussian),
    ACTION(onMenuFilterEdgeDetectionPrewitt),
    ACTION(onMenuFilterEdgeDetectionSobel),
    ACTION(onMenuFilterEdgeDetectionKirsch),
    ACTION(onMenuFilterEdgeEnhancementLaplacian),
    ACTION(onMenuFilterEdgeEnhancementPrewitt),
    ACTION(onMenuFilterEdgeEnhancementSobel),
    ACTION(onMenuFilterEdgeEnhancementKirsch),
    ACTION(onMenuFilterSmoothing),
    ACTION(OnMenuFilterMinMask),
    ACTION(OnMenuFilterMaxMask),
    ACTION(OnMenuFilterMedianMask),
    ACTION(onMenuFilterLocalAveraging),
    ACTION(onMenuFilterDustAndScratches),
    ACTION(onMenuFilterUnsharpMask),
    ACTION(onMenuFilterAdjustEdgeEnhancement),
    ACTION(onMenuFilterSubtraction),
    ACTION(onMenuFilterSimpleMask),
#ifndef OSTRANE
    ACTION(onMenuSelectByHistogram),
#endif
    ACTION(onMenuMoviePlay),
    ACTION(onMenuMoviePlayReverse),
    ACTION(onMenuMoviePlayLoop),
    ACTION(onMenuMoviePlaySweep),
    ACTION(onMenuMoviePlayFastForward),
    ACTION(onMenuMovieRewind),
    ACTION(onMenuMovieStop),
    ACTION(onMenuMovieOptions),
#ifndef OSTRANE
    // File menu sends (AppDelegateSending.cpp), registered here so the program always links them.
    ACTION(onMenuFileSendTheActiveSeriesToCStoreSCP),
    ACTION(onMenuFileSendTheActiveStudyToCStoreSCP),
    ACTION(onMenuFileSendTheActivePatientToCStoreSCP),
    ACTION(onMenuFileSendAllSeriesToCStoreSCP),
    ACTION(onMenuFileSendSelectedSeriesToCStoreSCP),
    ACTION(onMenuFileSendFolderToCStoreSCP),
    ACTION(onMenuFileSendTheActiveSeriesToDatabase),
    ACTION(onMenuFileSendTheActiveStudyToDatabase),
    ACTION(onMenuFileSendTheActivePatientToDatabase),
    ACTION(onMenuFileSendAllSeriesToDatabase),
    ACTION(onMenuFileSendSelectedSeriesToDatabase),
#endif
    // Frames exported as pictures and the annotated-image commands (AppDelegateExport.cpp).
    // The 16-bit TIFF files are written without burn-in.
    EXPORT(onMenuFileExportSelectedSeriesFramesToJPEGFile, exportSeriesFramesToJPEGFile_ToFolder, true,
           false),
    EXPORT(onMenuFileExportSelectedSeriesFramesToTIFFFile, exportSeriesFramesToTIFFFile_ToFolder, true,
           false),
    EXPORT(onMenuFileExportSelectedSeriesFramesToTIFF16File, exportSeriesFramesToTIFF16File_ToFolder, false,
           false),
    EXPORT(onMenuFileExportSelectedSeriesFramesToPNGFile, exportSeriesFramesToPNGFile_ToFolder, true, false),
    EXPORT(onMenuFileExportSelectedSeriesFramesToBitmapFile, exportSeriesFramesToBitmapFile_ToFolder, true,
           false),
    EXPORT(onMenuFileExportAllSeriesFramesToJPEGFile, exportSeriesFramesToJPEGFile_ToFolder, true, true),
    EXPORT(onMenuFileExportAllSeriesFramesToTIFFFile, exportSeriesFramesToTIFFFile_ToFolder, true, true),
    EXPORT(onMenuFileExportAllSeriesFramesToTIFF16File, exportSeriesFramesToTIFF16File_ToFolder, false, true),
    EXPORT(onMenuFileExportAllSeriesFramesToPNGFile, exportSeriesFramesToPNGFile_ToFolder, true, true),
    EXPORT(onMenuFileExportAllSeriesFramesToBitmapFile, exportSeriesFramesToBitmapFile_ToFolder, true, true),
    // Undo, frame range, copying and frame removal (AppDelegateEdit.cpp).
    ACTION(onMenuEditUndo),
    ACTION(onMenuEditRedo),
    ACTION(onMenuEditSetFrameRange),
#ifndef OSTRANE
    ACTION(onMenuEditApplyToFrameRangeProcessingActions),
    ACTION(onMenuEditApplyToFrameRangeSelectionActions),
    ACTION(onMenuEditApplyToFrameRangeAnnotationActions),
    ACTION(onMenuEditApplyToFrameRangeZoomActions),
#endif
    ACTION(onMenuEditCopyImage),
    ACTION(onMenuEditCopyPatientData),
#ifndef OSTRANE
    ACTION(onMenuEditRemoveFrames),
#endif
    ACTION(onMenuEditEmptyPasteboard),
    ACTION(onMenuEditCopyAnnotatedImage),
#ifndef OSTRANE
    ACTION(onMenuEditWriteAnnotationsOnImage),
#endif
    ACTION(onMenuEditCreateOverlayLayerFromAnnotations),
#ifndef OSTRANE
    // Changes to the open files in memory (AppDelegateEditing.cpp).
    ACTION_WITH(onMenuEditAnonymizeCurrentFile, anonymizeScope, EditScope::File),
    ACTION_WITH(onMenuEditAnonymizeCurrentSeries, anonymizeScope, EditScope::Series),
    ACTION_WITH(onMenuEditAnonymizeCurrentStudy, anonymizeScope, EditScope::Study),
    ACTION_WITH(onMenuEditAnonymizeCurrentPatient, anonymizeScope, EditScope::Patient),
    ACTION_WITH(onMenuEditAnonymizeAllSeries, anonymizeScope, EditScope::All),
    ACTION(onMenuEditEditCurrentFile),
    ACTION(onMenuEditAllFilesOfCurrentSeries),
    ACTION(onMenuEditAllFilesOfCurrentStudy),
    ACTION(onMenuEditAllFilesOfCurrentPatient),
    ACTION(onMenuEditReviewHeaderModifications),
    ACTION(onMenuEditConvertToPart10),
    ACTION_WITH(onMenuEditChangeFileUIDs, changeUIDsOfScope, EditScope::File),
    ACTION_WITH(onMenuEditChangeSeriesUIDs, changeUIDsOfScope, EditScope::Series),
    ACTION_WITH(onMenuEditChangeStudiesUIDs, changeUIDsOfScope, EditScope::Study),
    ACTION_WITH(onMenuEditChangePatientUIDs, changeUIDsOfScope, EditScope::Patient),
    ACTION(onMenuEditChangeUIDS),
    // Pictures inserted into the open files or as new series (AppDelegateInsertImages.cpp).
    ACTION(onMenuEditInsertImagesToFile),
    ACTION(onMenuEditInsertImagesToSeries),
    ACTION_WITH(onMenuEditInsertImagesToStudy, insertImagesAsNewSeries, false),
    ACTION_WITH(onMenuEditInsertImagesToPatient, insertImagesAsNewSeries, true),
    // The Database menu (AppDelegateDatabase.cpp) and the new DICOMDIR and zip commands
    // (AppDelegateArchives.cpp), registered here so the program always links them.
    ACTION(onMenuDatabaseViewDatabaseWindow),
    ACTION(onMenuDatabaseDatabaseSetup),
    ACTION(onMenuDatabaseImportFolderToDatabase),
    ACTION(onMenuDatabaseImportDICOMDIRToDatabase),
    ACTION(onMenuDatabaseImportCDToDatabase),
    ACTION(onMenuDatabaseImportZipFileToDatabase),
    ACTION(onMenuDatabaseAddFolderToDatabase),
    ACTION(onMenuDatabaseRepairDatabase),
    ACTION(onMenuDatabaseResultsOpen),
    ACTION(onMenuDatabaseMenuDatabaseResultsCreateCD),
    ACTION(onMenuDatabaseResultsCreateZipFile),
    ACTION(onMenuDatabaseResultsCopyToFolder),
    ACTION(onMenuDatabaseResultsSendToCSTORE),
    ACTION(onMenuDatabaseResultsExportToTextFile),
    ACTION(onMenuDatabaseResultsAttachPDFToStudy),
    ACTION(onMenuDatabaseResultsDelete),
    ACTION(onMenuDatabaseResultsSetStudyStatus),
    ACTION(onMenuDatabaseResultsSelectedPatientStudies),
    ACTION(onMenuDatabaseResultsSelecteStudySeries),
    ACTION(onMenuDatabaseClearSearchResults),
    ACTION(onMenuExportSearchResults),
    ACTION(onMenuAttachPDFReportToStudy),
    ACTION(onMenuSendFolderToCStoreSCP),
    // DICOM print (AppDelegateDICOMPrint.cpp).
    ACTION(onMenuFileDICOMPrint),
    ACTION(onMenuDICOMPrinterSetup),
    ACTION(onMenuFileNewDICOMDIR),
    ACTION(onMenuFileCreateZipFile),
#endif
    ACTION(onMenuFilePageSetup),
    ACTION(onMenuFilePrintSeries),
    ACTION(onMenuFilePrintSeriesHeader),
    ACTION(onMenuFilePrintImages),
#ifndef OSTRANE
    // Saving, merging, splitting and copies to a folder (AppDelegateFiles.cpp), for the same reason.
    ACTION(onMenuFileSaveCurrentFile),
    ACTION(onMenuFileSaveCurrentFileAs),
    ACTION_WITH(onMenuFileSaveCurrentSeries, saveSeriesOfScope, SeriesScope::Series),
    ACTION_WITH(onMenuSaveCurrentStudy, saveSeriesOfScope, SeriesScope::Study),
    ACTION_WITH(onMenuSaveCurrentPatient, saveSeriesOfScope, SeriesScope::Patient),
    ACTION_WITH(onMenuSaveAllSeries, saveSeriesOfScope, SeriesScope::All),
    ACTION(onMenuFileMergeToSingleDICOMFile),
    ACTION(onMenuFileExportSelectedSeriesMerge),
    ACTION(onMenuFileSplitToIndividualDICOMFiles),
#endif
    ACTION_WITH(onMenuFileCopyFileToFolder, copyCurrentFileToFolder, false),
    ACTION_WITH(onMenuFileCopySeriesToFolder, copySeriesOfScopeToFolder, SeriesScope::Series, false),
    ACTION_WITH(onMenuFileCopyStudyToFolder, copySeriesOfScopeToFolder, SeriesScope::Study, false),
    ACTION_WITH(onMenuFileCopyAllPatientSeriesToFolder, copySeriesOfScopeToFolder, SeriesScope::Patient,
                false),
    ACTION_WITH(onMenuFileCopyAllSeriesToFolder, copySeriesOfScopeToFolder, SeriesScope::All, false),
#ifndef OSTRANE
    ACTION_WITH(onMenuFileAnonymizeAndCopyFileToFolder, copyCurrentFileToFolder, true),
    ACTION_WITH(onMenuFileAnonymizeAndCopySeriesToFolder, copySeriesOfScopeToFolder, SeriesScope::Series,
                true),
    ACTION_WITH(onMenuFileAnonymizeStudyAndCopyToFolder, copySeriesOfScopeToFolder, SeriesScope::Study, true),
    ACTION_WITH(onMenuFileAnonymizeAllPatientSeriesAndCopyToFolder, copySeriesOfScopeToFolder,
                SeriesScope::Patient, true),
    ACTION_WITH(onMenuFileAnonymizeAllSeriesAndCopyToFolder, copySeriesOfScopeToFolder, SeriesScope::All,
                true),
#endif
    // The Image menu's other commands, the level/window panel and the presets window (AppDelegateImage.cpp).
#ifndef OSTRANE
    ACTION(onMenuImageViewFrameWindow),
#endif
    ACTION(onMenuImageViewFirstImage),
    ACTION(onMenuImageViewPreviousImage),
    ACTION(onMenuImageViewNextImage),
    ACTION(onMenuImageViewLastImage),
    ACTION(onMenuImageZoomActualSize),
    ACTION(onMenuImageZoomIn),
    ACTION(onMenuImageZoomOut),
    ACTION(onMenuImageZoomFitOnScreen),
    ACTION(onMenuImageZoomFitWidth),
    ACTION(onMenuImageZoomFitHeight),
    ACTION(onMenuImageImageSize),
    ACTION(onMenuImageCanvasSize),
#ifndef OSTRANE
    ACTION(onMenuImageReplaceImage),
#endif
    ACTION(onMenuImageRotateLeft),
    ACTION(onMenuImageRotateRight),
    ACTION(onMenuImageRotate180),
    ACTION(onMenuImageFlipHorizontal),
    ACTION(onMenuImageFlipVertical),
    ACTION(onMenuImageInvertIntensity),
    ACTION(onMenuImageInvertFrameOrder),
#ifndef OSTRANE
    ACTION(onMenuImageShowHideFrames),
#endif
    ACTION(onMenuImageLevelWindow),
    ACTION(onMenuImagePixelSpacingSetup),
    ACTION(onMenuImageMeasurementUnitsPixels),
    ACTION(onMenuImageMeasurementUnitsMillimeters),
    ACTION(onMenuImageMeasurementUnitsCentimeters),
    ACTION(onMenuImageMeasurementUnitsUSRegionUnits),
    ACTION(onMenuImagePaletteGrayscale),
    ACTION(onMenuImagePaletteBlackbody),
    ACTION(onMenuImagePaletteCardiac),
    ACTION(onMenuImagePaletteFiveramp),
    ACTION(onMenuImagePaletteFlow),
    ACTION(onMenuImagePaletteFusion16),
    ACTION(onMenuImagePaletteGEColor),
    ACTION(onMenuImagePaletteGrayrain),
    ACTION(onMenuImagePaletteHotiron),
    ACTION(onMenuImagePaletteNIH),
    ACTION(onMenuImagePaletteSpectrum),
    ACTION(onMenuImagePaletteSlope),
    ACTION(onMenuImageViewPalette),
    ACTION(onMenuViewLevelWindowPanel),
    ACTION(onMenuOptionsLevelWindowPresets),
    // The Image menu's Save As commands (AppDelegateImageSaving.cpp); the disc viewer saves pictures only.
    ACTION(onMenuImageSaveAsImage),
#ifndef OSTRANE
    ACTION(onMenuImageSaveAsDICOM),
    ACTION(onMenuImageSaveAsTIFF16),
    ACTION(onMenuImageSaveAsZipFile),
#endif
    // HTML reports, header texts and movies (AppDelegateSeriesExport.cpp).
    EXPORT(onMenuFileExportSelectedSeriesDICOMToHTMLFile, exportSeriesDICOMToHTMLFile_ToFolder, true, false),
    EXPORT(onMenuFileExportAllSeriesDICOMToHTMLFile, exportSeriesDICOMToHTMLFile_ToFolder, true, true),
    EXPORT(onMenuFileExportSelectedSeriesToHTMLFile, exportSeriesToHTMLFile_ToFolder, true, false),
    EXPORT(onMenuFileExportAllSeriesToHTMLFile, exportSeriesToHTMLFile_ToFolder, true, true),
    EXPORT(onMenuFileExportSelectedSeriesHeadersToTextFile, exportSeriesHeadersToTextFile_ToFolder, false,
           false),
    EXPORT(onMenuFileExportAllSeriesHeadersToTextFile, exportSeriesHeadersToTextFile_ToFolder, false, true),
    ACTION(onMenuFileExportSelectedSeriesDICOMToMovieFile),
    ACTION(onMenuFileExportAllSeriesDICOMToMovieFile),
    ACTION(onMenuFileOpenAllSeriesInFolder),
    ACTION(onMenuFileOpenFolder),
    ACTION(onMenuFileOpenFile),
    ACTION(onMenuFileOpenZipFile),
    ACTION(onMenuFileOpenSeries),
    ACTION(onMenuFileOpenStudy),
    ACTION(onMenuFileOpenAllSeriesInDICOMDIR),
    ACTION(onMenuFileOpenRange),
    ACTION(onMenuFileOpenDICOMCDDVD),
    ACTION(onMenuFileOpenAllSeriesInDICOMCDDVD),
    ACTION(onMenuFileClose),
    ACTION(onMenuFileCloseAll),
    ACTION(onMenuFileRevert),
#ifndef OSTRANE
    ACTION(onMenuFileCreateDicomCD),
    ACTION(onMenuUtilitiesCreateDicomCDFromDICOMDIR),
    ACTION(onMenuUtilitiesCreateDicomCDFromFolder),
#endif
#ifndef OSTRANE
    // The Batch menu (AppDelegateBatch.cpp): one line per window, in the menu's order.
    ACTION(onMenuFileBatchConvertCompressedToUncompressedDICOM),
    ACTION(onMenuFileBatchConvertUncompressedToCompressedDICOM),
    ACTION(onMenuFileBatchConvertNEMA2ToDICOM3),
    ACTION(onMenuFileBatchConvertDICOM3ToNEMA2),
    ACTION(onMenuFileBatchConvertDICOMToImageFormat),
    ACTION(onMenuFileBatchConvertImagesToDICOM),
    ACTION(onMenuFileBatchExportDICOMHeaders),
    ACTION(onMenuFileBatchExportDICOMFramesAsDICOMFiles),
    ACTION(onMenuFileBatchAnonymize),
    ACTION(onMenuFileBatchModifyUIDs),
    ACTION(onMenuFileBatchModifyDICOMTag),
    ACTION(onMenuFileBatchModifyDICOMFiles),
    ACTION(onMenuFileSearchFolderForFiles),
    ACTION(onMenuFileSearchFolderForTags),
    ACTION(onMenuFileBatchConvertDICOMToMovie),
    ACTION(onMenuFileBatchConvertMoviesToDICOM),
#endif
    // Tools and Selection menus
    ACTION(onMenuToolsPanHand),
    ACTION(onMenuToolsFrameBrowser),
    ACTION(onMenuToolsLevelWindow),
#ifndef OSTRANE
    ACTION(onMenuToolsSelectionRectangle),
    ACTION(onMenuToolsSelectionPolygon),
    ACTION(onMenuToolsSelectionCircle),
    ACTION(onMenuToolsSelectionEllipse),
    ACTION(onMenuToolsSelectionFreeHand),
    ACTION(onMenuToolsSelectionMagicWand),
    ACTION(onMenuToolsSelectionEyedropper),
#endif
    ACTION(onMenuToolsIntensityColorPicker),
    ACTION(onMenuToolsMeasureDistance),
    ACTION(onMenuToolsMeasureAngle1),
    ACTION(onMenuToolsMeasureAngle2),
    ACTION(onMenuToolsMeasureCobbAngle),
    ACTION(onMenuToolsCropTool),
    ACTION(onMenuToolsAnnotationText),
    ACTION(onMenuToolsAnnotationArrow),
    ACTION(onMenuToolsMoveAnnotation),
    ACTION(onMenuToolsEraseAnnotation),
    ACTION(onMenuToolsZoomInOut),
    ACTION(onMenuToolsZoomWindow),
    ACTION(onMenuToolsDynamicZoom),
    ACTION(onMenuToolsROITool),
    ACTION(onMenuToolsRectangularROITool),
    ACTION(onMenuToolsPolyline),
#ifndef OSTRANE
    ACTION(onMenuSelectionSelectAll),
    ACTION(onMenuSelectionDeselect),
    ACTION(onMenuSelectionInvert),
    ACTION(onMenuSelectionCropToSelection),
    ACTION(onMenuSelectionEraseSelectedArea),
    ACTION(onMenuSelectionFillSelectedArea),
    ACTION(onMenuSelectionFeather),
    ACTION(onMenuSelectionModifySimilar),
    ACTION(onMenuSelectionModifyGrow),
    ACTION(onMenuSelectionModifySmartSimilar),
    ACTION(onMenuSelectionModifySmartGrow),
    ACTION(onMenuSelectionModifyExpand),
    ACTION(onMenuSelectionModifyContract),
    ACTION(onMenuSelectionModifyTraceContour),
    ACTION(onMenuSelectionModifySurround),
    ACTION(onMenuSelectionModifyAddInterior),
    ACTION(onMenuSelectionPreviousSelection),
    ACTION(onMenuSelectionNextSelection),
    ACTION(onMenuSelectionKeepSelection),
    ACTION(onMenuSelectionKeptSelectionInfo),
    ACTION(onMenuSelectionRestoreKeptSelection),
    ACTION(onMenuSelectionClearKeptSelection),
    ACTION(onMenuSelectionCurrentSelectionInfo),
    ACTION(onMenuSelectionExportToTextFile),
#endif
};
#undef ACTION
#undef ACTION_WITH
#undef EXPORT

// Shared by the three view commands. It brings the main window to the front, moves the tab control
// to the given segment and then runs the tab handler itself, so that a menu command ends in the
// same code as a click on the tab. The segment is a zero-based position in the control and is not
// checked here, so callers must pass one that exists.
void ShowTab(AppDelegate& delegate, long segment)
{
    // This comes before the test of the control, so the window still comes forward when there is
    // no tab control to switch.
    NSWindow::makeKeyAndOrderFront(delegate.getMainWindow());
    // Without a control there is neither a segment to set nor a sender to pass on, so the view
    // stays as it is.
    if (!delegate.segmentedControl) return;
    // The segment is set before the handler runs, because the handler receives only the control
    // and has no other argument telling it which tab was asked for.
    delegate.segmentedControl->setSelectedSegment(segment);
    // Called directly rather than left to the control, so the switch does not depend on whether
    // setting the segment in code sends an action.
    delegate.onTabClick(delegate.segmentedControl);
}
} // namespace

// The three view commands differ only in the segment: 0 for series, 1 for frames and 2 for MPR.
// These numbers must match the order of the segments in the control, so moving a tab there means
// changing them here as well.
void AppDelegate::onMenuWindowViewSeries(NSObject*)
{
    ShowTab(*this, 0);
}

// Segment 1, the second tab. Like its neighbours it ignores the sender, so it can be called with
// any object or with null.
void AppDelegate::onMenuWindowViewFrames(NSObject*)
{
    ShowTab(*this, 1);
}

// Segment 2, the third tab. Choosing it here goes through onTabClick too, so anything that handler
// does for this view also happens for the menu command.
void AppDelegate::onMenuWindowViewMPR(NSObject*)
{
    ShowTab(*this, 2);
}

#ifndef OSTRANE
// Brings the second window forward without choosing a view in it, unlike the two commands that
// follow. It takes a QObject rather than an NSObject and has no entry in the table above, so it is
// not reached by name through that table.
void AppDelegate::onButtonSwitch(QObject*)
{
    // The window comes from the getter and not from the secondWindow field, so this line does not
    // rely on the field having been set before.
    NSWindow::makeKeyAndOrderFront(getSecondWindow());
}

// Shows the second window first and then switches it to its database view. The order of the two
// lines matters, since the second one reads a field that the first one's getter may have filled.
void AppDelegate::onMenuWindowViewDatabase(NSObject*)
{
    // The call to getSecondWindow has to stay ahead of the next line even if the window is already
    // in front, because the field is looked at only after it.
    NSWindow::makeKeyAndOrderFront(getSecondWindow());
    // The field is tested again because the switch needs the window object itself. When it is null
    // the command ends without changing a view.
    if (secondWindow) secondWindow->viewDatabase();
}

// Works like the database command but ends in the network view. onMenuNetworkViewNetworkWindow
// calls it too, so a change here affects both menu items.
void AppDelegate::onMenuWindowViewNetwork(NSObject*)
{
    NSWindow::makeKeyAndOrderFront(getSecondWindow());
    // This viewNetwork is a method of the second window. The setup command below uses a field of
    // the same name in AppDelegate, which is a pointer and a different thing.
    if (secondWindow) secondWindow->viewNetwork();
}

// A second menu item for the same result. It forwards to the Window menu's command, so the two
// cannot drift apart.
void AppDelegate::onMenuNetworkViewNetworkWindow(NSObject* sender)
{
    onMenuWindowViewNetwork(sender);
}

// Runs the network setup window and, only when it is confirmed, brings the network view and the
// connection state in line with the new settings. The steps after the dialog run in a fixed order:
// server list, network, then the AE titles.
void AppDelegate::onMenuNetworkSetup(NSObject*)
{
    // The dialog is a local object and lives until the handler returns, which is after all the
    // updates below. That is why it is closed and hidden by hand and not left to its destructor.
    NSNetworkSetup setup;
    const NSModalResponse response = setup.runModal();
    // Closed and hidden before the response is looked at, so a cancelled dialog disappears just
    // like a confirmed one, and it does not stay on screen while the network is being updated.
    setup.close();
    // The widget can be null, so it is tested before it is hidden.
    if (QWidget* window = setup.window()) window->hide();
    // Only response 1, the value AppKit gives to OK, goes on. Any other value returns here, and
    // neither the network view nor the network is touched.
    if (response != 1) return;
    // The view is optional. When it is null its server list is skipped, but the network update
    // below still runs, since the new settings matter without the view as well.
    if (viewNetwork) viewNetwork->setupServerList();
    // Kept outside the tests of viewNetwork on purpose of effect: it must run for each confirmed
    // setup, whether or not there is a view to refresh.
    updateNetwork();
    // Comes last so that the AE titles, the names by which DICOM nodes address each other, are
    // refreshed after the server list and the network have been updated and not from the state
    // before.
    if (viewNetwork) viewNetwork->buttonRefreshAETitles();
}

// Shows the report and puts it away again. The result of runModal is ignored because there is
// nothing to apply afterwards, however the window was closed.
void AppDelegate::onMenuViewNetworkReport(NSObject*)
{
    NSNetworkReport report;
    // Returns only when the modal run ends, so the close and hide below cannot take the report
    // away while it is being read.
    report.runModal();
    report.close();
    if (QWidget* window = report.window()) window->hide();
}

// Nothing here reads the result, so this handler treats a confirmed and a cancelled window alike.
// Anything that has to be kept must be stored by the options object before runModal returns.
void AppDelegate::onMenuOptionsAnonymizingOptions(NSObject*)
{
    NSAnonymizingOptions options;
    options.runModal();
}
#endif

void AppDelegate::onMenuUtilitiesCalculator(NSObject*)
{
    NSUtilities::launchCalculator();
}

// The editors work on files the user picks inside them and leave the open series alone.
void AppDelegate::onMenuUtilitiesDICOMFileEditor(NSObject*)
{
    // A local object is enough because runModal holds this function until the editor is done. A
    // version that returned at once would destroy the editor while it was still in use.
    NSDicomFileEditor editor;
    editor.runModal();
}

// Follows the same pattern as the single-file editor: the object lives for the modal run and is
// destroyed on return, so each use starts with a new editor.
void AppDelegate::onMenuUtilitiesDICOMMultiFileEditor(NSObject*)
{
    NSDicomMultiFileEditor editor;
    editor.runModal();
}

void AppDelegate::onMenuUtilitiesDICOMDIREditor(NSObject*)
{
    // A static function is called here and no object is held, so the lifetime of this editor is
    // its own class's affair, unlike the two above.
    NSDICOMDIRFileEditor::openDICOMDIRFileEditor();
}

// Replaces the contents of the one global dictionary, so each later lookup in it sees the new
// entries. The path reaches InitializeDictionary as UTF-8 bytes held by a temporary, which exists
// only until that call returns. Keeping the pointer in a variable for later use would leave it
// dangling.
void AppDelegate::onMenuOptionsLoadExternalDictionary(NSObject*)
{
    // An empty path means that no file was chosen. The dictionary in use is then left alone and
    // not reset to the default.
    const NSString path = NSOtherOptions::chooseDictionaryFile();
    // Not stored: the next start uses the dictionary of the stored options.
    if (!path.isEmpty()) g_clDicomDictionary.InitializeDictionary(path.toUtf8().constData());
}

// Undoes a loaded external dictionary for the running program by initializing the same global
// object again.
void AppDelegate::onMenuOptionsLoadDefaultDictionary(NSObject*)
{
    // A null path, in place of a file name, is how the default dictionary is asked for. An empty
    // string would be a different argument, which is why the command above tests for it and never
    // passes it on.
    g_clDicomDictionary.InitializeDictionary(nullptr);
}

void AppDelegate::onMenuAbout(NSObject*)
{
    // The panel owns nothing beyond this call: it is built for each use and must outlive the modal
    // run below, which it does as a local object.
    NSAboutPanel panel;
    // With no window there is nothing to run, and starting a modal run on a null window is avoided
    // by the test.
    if (QWidget* window = panel.window()) NSApp->runModalForWindow(window);
}

void AppDelegate::onMenuFileQuit(NSObject*)
{
    // Ends the program through the application object and does not close windows one by one, so
    // quitting takes one path whatever windows are open.
    NSApp->terminate();
}

// Minimizes the windows that are on screen and leaves hidden ones hidden. With the main window
// visible and the second one hidden, only the main window is reduced to an icon.
void AppDelegate::onMenuWindowMinimize(NSObject*)
{
    // Collected as plain widgets so that one loop can treat both windows alike. The pointers are
    // only borrowed for the length of this call, and a null one may be in the list because the
    // loop tests for it.
    std::vector<QWidget*> windows{getMainWindow()};
#ifndef OSTRANE
    // The disc viewer build has no second window, and its header is not included there, so this
    // line has to stay inside the guard.
    windows.push_back(getSecondWindow());
#endif
    // The visibility test is needed because showMinimized in Qt also shows a widget. Without it a
    // window the user had never opened or had closed would turn up as an icon.
    for (QWidget* window : windows)
        if (window && window->isVisible()) window->showMinimized();
}

// Switches the main window in or out of full screen and reports the change before and after it.
// The new state is taken from the window itself and not from a flag kept here, so the command
// stays right when full screen was entered or left in some other way.
void AppDelegate::onMenuWindowFullScreen(NSObject*)
{
    // The second window is not considered, even when it is the one in front.
    QWidget* window = getMainWindow();
    // Returning before the first notice keeps the two notices paired: either both are sent or
    // neither is.
    if (!window) return;
    // Has to run while the window still has its old state, so that code reacting to it can read or
    // save that state.
    windowWillChangeFullScreen();
    // Leaving full screen ends in a maximized window and does not bring back an earlier, smaller
    // size.
    if (window->isFullScreen())
        window->showMaximized();
    else
        window->showFullScreen();
    // Sent for both directions, so code reacting to it has to ask the window which state it is in.
    windowDidChangeFullScreen();
}

void AppDelegate::onMenuHelpContents(NSObject*)
{
    // The book's contents page, which the book keeps as its index (no Help button opens it).
    const NSString contents = QStringLiteral("index");
    // The Quick Start command uses the same anchor when its guide cannot be opened, so a new name
    // for this page has to be entered in both places.
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(contents);
}

// Opens the guide that lies inside the program's bundle, and falls back to the help book when
// openURL reports failure. The path is turned into an address with QUrl::fromLocalFile, which
// takes care of characters such as spaces or a number sign. Parsing the path as an ordinary
// address could cut it short at such a character.
void AppDelegate::onMenuHelpQuickStartGuide(NSObject*)
{
#ifndef OSTRANE
    // The path starts at the bundle, so it stays right wherever the program is installed, as long
    // as the Guide folder is packed under Contents/Resources.
    const NSString guide =
        NSBundle::mainBundle().bundlePath() + QStringLiteral("/Contents/Resources/Guide/pellucor-qsg.pdf");
#else
    // The disc viewer has a guide of its own in the same folder. Only the file name differs
    // between the two builds, so a change of folder has to be made in both branches.
    const NSString guide =
        NSBundle::mainBundle().bundlePath() + QStringLiteral("/Contents/Resources/Guide/ostrane-qsg.pdf");
#endif
    // Without a desktop opener (no xdg-open) the help book, in the program's own window, stands in
    // for the guide.
    if (!NSWorkspace::sharedWorkspace().openURL(QUrl::fromLocalFile(guide)))
        NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("index"));
}

void AppDelegate::onMenuHelpAuthorsWebSite(NSObject*)
{
    // The result of openURL is dropped, so on a system that cannot open the address the command
    // does nothing visible. The guide above differs in having a local page to fall back on.
    NSWorkspace::sharedWorkspace().openURL(QUrl(QString::fromLatin1(kPellucorWebSite)));
}

void AppDelegate::onMenuHelpContactAuthor(NSObject*)
{
    // The scheme is added here, so the constant must hold the bare address. The mail itself is
    // written in whatever program the desktop uses for mailto links.
    NSWorkspace::sharedWorkspace().openURL(
        QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kPellucorMail)));
}

void AppDelegate::onMenuHelpUserSatisfactionSurvey(NSObject*)
{
    // The constant is read as Latin-1, one character per byte, so it has to keep to plain ASCII,
    // with other characters already percent-encoded.
    NSWorkspace::sharedWorkspace().openURL(QUrl(QString::fromLatin1(kPellucorSurvey)));
}
