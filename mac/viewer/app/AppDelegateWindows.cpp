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
const NSActionRegistration<AppDelegate> s_actions{
    {"onMenuWindowViewSeries:", &AppDelegate::onMenuWindowViewSeries},
    {"onMenuWindowViewFrames:", &AppDelegate::onMenuWindowViewFrames},
    {"onMenuWindowViewMPR:", &AppDelegate::onMenuWindowViewMPR},
#ifndef OSTRANE
    {"onMenuMPRExportMPRPlanesAsDICOMFiles:", &AppDelegate::onMenuMPRExportMPRPlanesAsDICOMFiles},
    {"onMenuWindowViewDatabase:", &AppDelegate::onMenuWindowViewDatabase},
    {"onMenuWindowViewNetwork:", &AppDelegate::onMenuWindowViewNetwork},
    {"onMenuNetworkViewNetworkWindow:", &AppDelegate::onMenuNetworkViewNetworkWindow},
    {"onMenuNetworkSetup:", static_cast<void (AppDelegate::*)(NSObject*)>(&AppDelegate::onMenuNetworkSetup)},
    {"onMenuViewNetworkReport:", &AppDelegate::onMenuViewNetworkReport},
#endif
    {"onMenuViewFileContent:", &AppDelegate::onMenuViewFileContent},
    {"onMenuViewDICOMDIRPanel:", &AppDelegate::onMenuViewDICOMDIRPanel},
    // View menu and the tiles layout window (AppDelegateView.cpp).
#ifndef OSTRANE
    {"onMenuViewSelectionTolerancePanel:", &AppDelegate::onMenuViewSelectionTolerancePanel},
#endif
    {"onMenuViewSyncronizedSeriesFrames:", &AppDelegate::onMenuViewSyncronizedSeriesFrames},
    {"onMenuViewSynchronizedSeriesLevelWindow:", &AppDelegate::onMenuViewSynchronizedSeriesLevelWindow},
    {"onMenuViewSynchronizeFieldOfView:", &AppDelegate::onMenuViewSynchronizeFieldOfView},
    {"onMenuViewAllLocalizerLines:", &AppDelegate::onMenuViewAllLocalizerLines},
    {"onMenuViewCrossReferenceLines:", &AppDelegate::onMenuViewCrossReferenceLines},
    {"onMenuRegionFirstRegion:", &AppDelegate::onMenuRegionFirstRegion},
    {"onMenuRegionPreviousRegion:", &AppDelegate::onMenuRegionPreviousRegion},
    {"onMenuRegionNextRegion:", &AppDelegate::onMenuRegionNextRegion},
    {"onMenuRegionLastRegion:", &AppDelegate::onMenuRegionLastRegion},
    {"onMenuRegionViewUSRegionDetails:", &AppDelegate::onMenuRegionViewUSRegionDetails},
    {"onMenuVolumeFirstVolume:", &AppDelegate::onMenuVolumeFirstVolume},
    {"onMenuVolumePreviousVolume:", &AppDelegate::onMenuVolumePreviousVolume},
    {"onMenuVolumeNextVolume:", &AppDelegate::onMenuVolumeNextVolume},
    {"onMenuVolumeLastVolume:", &AppDelegate::onMenuVolumeLastVolume},
    {"onMenuViewShowRulers:", &AppDelegate::onMenuViewShowRulers},
    {"onMenuViewShowGrid:", &AppDelegate::onMenuViewShowGrid},
    {"onMenuViewAnnotations:", &AppDelegate::onMenuViewAnnotations},
    {"onMenuViewTextsAndArrows:", &AppDelegate::onMenuViewTextsAndArrows},
    {"onMenuViewMeasurements:", &AppDelegate::onMenuViewMeasurements},
#ifndef OSTRANE
    {"onMenuViewSelections:", &AppDelegate::onMenuViewSelections},
    {"onMenuViewKeptSelections:", &AppDelegate::onMenuViewKeptSelections},
    {"onMenuViewRegionsOfInterest:", &AppDelegate::onMenuViewRegionsOfInterest},
#endif
    {"onMenuViewOverlays:", &AppDelegate::onMenuViewOverlays},
#ifndef OSTRANE
    {"onMenuViewHexadecimalViewer:", &AppDelegate::onMenuViewHexadecimalViewer},
#endif
    {"onMenuViewFileInformation:", &AppDelegate::onMenuViewFileInformation},
    {"onMenuDeleteAllAnnotations:", &AppDelegate::onMenuDeleteAllAnnotations},
    {"onMenuOptionsTilesLayout:", &AppDelegate::onMenuOptionsTilesLayout},
#ifndef OSTRANE
    {"onMenuUtilitiesCalculator:", &AppDelegate::onMenuUtilitiesCalculator},
    {"onMenuUtilitiesDICOMFileEditor:", &AppDelegate::onMenuUtilitiesDICOMFileEditor},
    {"onMenuUtilitiesDICOMMultiFileEditor:", &AppDelegate::onMenuUtilitiesDICOMMultiFileEditor},
    {"onMenuUtilitiesDICOMDIREditor:", &AppDelegate::onMenuUtilitiesDICOMDIREditor},
    // Templates, tools and dictionary files (AppDelegateTemplates.cpp, AppDelegateUtilities.cpp).
    {"onMenuUtilitiesDICOMTemplatesCreateNew:", &AppDelegate::onMenuUtilitiesDICOMTemplatesCreateNew},
    {"onMenuUtilitiesDICOMTemplatesCreateFromActiveFile:",
     &AppDelegate::onMenuUtilitiesDICOMTemplatesCreateFromActiveFile},
    {"onMenuUtilitiesDICOMTemplatesEditTemplate:", &AppDelegate::onMenuUtilitiesDICOMTemplatesEditTemplate},
    {"onMenuUtilitiesDICOMTemplatesDeleteTemplate:", &AppDelegate::onMenuUtilitiesDICOMTemplatesDeleteTemplate},
    {"onMenuUtilitiesAnonymizingTemplatesCreateNew:", &AppDelegate::onMenuUtilitiesAnonymizingTemplatesCreateNew},
    {"onMenuUtilitiesAnonymizingTemplatesCreateFromActiveFile:",
     &AppDelegate::onMenuUtilitiesAnonymizingTemplatesCreateFromActiveFile},
    {"onMenuUtilitiesAnonymizingTemplatesCreateDefault:",
     &AppDelegate::onMenuUtilitiesAnonymizingTemplatesCreateDefault},
    {"onMenuUtilitiesAnonymizingTemplatesEditTemplate:", &AppDelegate::onMenuUtilitiesAnonymizingTemplatesEditTemplate},
    {"onMenuUtilitiesAnonymizingTemplatesDeleteTemplate:",
     &AppDelegate::onMenuUtilitiesAnonymizingTemplatesDeleteTemplate},
    {"onMenuUtilitiesCompareFiles:", &AppDelegate::onMenuUtilitiesCompareFiles},
    {"onMenuUtilitiesDICOMHexViewer:", &AppDelegate::onMenuUtilitiesDICOMHexViewer},
    {"onMenuUtilitiesFileHEXEditor:", &AppDelegate::onMenuUtilitiesFileHEXEditor},
    {"onMenuUtilitiesUIDGenerator:", &AppDelegate::onMenuUtilitiesUIDGenerator},
    {"onMenuUtilitiesViewDICOMDictionary:", &AppDelegate::onMenuUtilitiesViewDICOMDictionary},
    {"onMenuUtilitiesCreateDICOMDictionary:", &AppDelegate::onMenuUtilitiesCreateDICOMDictionary},
    {"onMenuUtilitiesEditDICOMDictionary:", &AppDelegate::onMenuUtilitiesEditDICOMDictionary},
#endif
    {"onMenuOptionsLoadExternalDictionary:", &AppDelegate::onMenuOptionsLoadExternalDictionary},
    {"onMenuOptionsLoadDefaultDictionary:", &AppDelegate::onMenuOptionsLoadDefaultDictionary},
#ifndef OSTRANE
    {"onMenuOptionsAnonymizingOptions:", &AppDelegate::onMenuOptionsAnonymizingOptions},
#endif
    // The option windows (AppDelegateOptions.cpp).
    {"onMenuOptionsMouseOptions:", &AppDelegate::onMenuOptionsMouseOptions},
    {"onMenuOptionsOtherOptions:", &AppDelegate::onMenuOptionsOtherOptions},
#ifndef OSTRANE
    {"onMenuOptionsDefineUIDRoots:", &AppDelegate::onMenuOptionsDefineUIDRoots},
#endif
    {"onMenuOptionsAnnotationFontSetup:", &AppDelegate::onMenuOptionsAnnotationFontSetup},
    {"onMenuOptionsModalityDefaultAnnotations:", &AppDelegate::onMenuOptionsModalityDefaultAnnotations},
    {"onMenuAbout:", &AppDelegate::onMenuAbout},
    {"onMenuFileQuit:", &AppDelegate::onMenuFileQuit},
    {"onMenuWindowMinimize:", &AppDelegate::onMenuWindowMinimize},
    {"onMenuWindowFullScreen:", &AppDelegate::onMenuWindowFullScreen},
    {"onMenuHelpContents:", &AppDelegate::onMenuHelpContents},
    {"onMenuHelpQuickStartGuide:", &AppDelegate::onMenuHelpQuickStartGuide},
    {"onMenuHelpAuthorsWebSite:", &AppDelegate::onMenuHelpAuthorsWebSite},
    {"onMenuHelpContactAuthor:", &AppDelegate::onMenuHelpContactAuthor},
#ifndef OSTRANE
    {"onMenuHelpUserSatisfactionSurvey:", &AppDelegate::onMenuHelpUserSatisfactionSurvey},
#endif
    // The Filter and Movie menus and selection by histogram (AppDelegateFilters.cpp, AppDelegateMovie.cpp),
    // registered here so the program always links them.
    {"onMenuFilterBlur:", &AppDelegate::onMenuFilterBlur},
    {"onMenuFilterBlurMore:", &AppDelegate::onMenuFilterBlurMore},
    {"onMenuFilterGaussianBlur:", &AppDelegate::onMenuFilterGaussianBlur},
    {"onMenuFilterSharpen:", &AppDelegate::onMenuFilterSharpen},
    {"onMenuFilterSharpenMore:", &AppDelegate::onMenuFilterSharpenMore},
    {"onMenuFilterEnhanceFocus:", &AppDelegate::onMenuFilterEnhanceFocus},
    {"onMenuFilterEdgeDetectionLaplacian:", &AppDelegate::onMenuFilterEdgeDetectionLaplacian},
    {"onMenuFilterEdgeDetectionLaplacianOfGaussian:", &AppDelegate::onMenuFilterEdgeDetectionLaplacianOfGaussian},
    {"onMenuFilterEdgeDetectionPrewitt:", &AppDelegate::onMenuFilterEdgeDetectionPrewitt},
    {"onMenuFilterEdgeDetectionSobel:", &AppDelegate::onMenuFilterEdgeDetectionSobel},
    {"onMenuFilterEdgeDetectionKirsch:", &AppDelegate::onMenuFilterEdgeDetectionKirsch},
    {"onMenuFilterEdgeEnhancementLaplacian:", &AppDelegate::onMenuFilterEdgeEnhancementLaplacian},
    {"onMenuFilterEdgeEnhancementPrewitt:", &AppDelegate::onMenuFilterEdgeEnhancementPrewitt},
    {"onMenuFilterEdgeEnhancementSobel:", &AppDelegate::onMenuFilterEdgeEnhancementSobel},
    {"onMenuFilterEdgeEnhancementKirsch:", &AppDelegate::onMenuFilterEdgeEnhancementKirsch},
    {"onMenuFilterSmoothing:", &AppDelegate::onMenuFilterSmoothing},
    {"OnMenuFilterMinMask:", &AppDelegate::OnMenuFilterMinMask},
    {"OnMenuFilterMaxMask:", &AppDelegate::OnMenuFilterMaxMask},
    {"OnMenuFilterMedianMask:", &AppDelegate::OnMenuFilterMedianMask},
    {"onMenuFilterLocalAveraging:", &AppDelegate::onMenuFilterLocalAveraging},
    {"onMenuFilterDustAndScratches:", &AppDelegate::onMenuFilterDustAndScratches},
    {"onMenuFilterUnsharpMask:", &AppDelegate::onMenuFilterUnsharpMask},
    {"onMenuFilterAdjustEdgeEnhancement:", &AppDelegate::onMenuFilterAdjustEdgeEnhancement},
    {"onMenuFilterSubtraction:", &AppDelegate::onMenuFilterSubtraction},
    {"onMenuFilterSimpleMask:", &AppDelegate::onMenuFilterSimpleMask},
#ifndef OSTRANE
    {"onMenuSelectByHistogram:", &AppDelegate::onMenuSelectByHistogram},
#endif
    {"onMenuMoviePlay:", &AppDelegate::onMenuMoviePlay},
    {"onMenuMoviePlayReverse:", &AppDelegate::onMenuMoviePlayReverse},
    {"onMenuMoviePlayLoop:", &AppDelegate::onMenuMoviePlayLoop},
    {"onMenuMoviePlaySweep:", &AppDelegate::onMenuMoviePlaySweep},
    {"onMenuMoviePlayFastForward:", &AppDelegate::onMenuMoviePlayFastForward},
    {"onMenuMovieRewind:", &AppDelegate::onMenuMovieRewind},
    {"onMenuMovieStop:", &AppDelegate::onMenuMovieStop},
    {"onMenuMovieOptions:", &AppDelegate::onMenuMovieOptions},
#ifndef OSTRANE
    // File menu sends (AppDelegateSending.cpp), registered here so the program always links them.
    {"onMenuFileSendTheActiveSeriesToCStoreSCP:", &AppDelegate::onMenuFileSendTheActiveSeriesToCStoreSCP},
    {"onMenuFileSendTheActiveStudyToCStoreSCP:", &AppDelegate::onMenuFileSendTheActiveStudyToCStoreSCP},
    {"onMenuFileSendTheActivePatientToCStoreSCP:", &AppDelegate::onMenuFileSendTheActivePatientToCStoreSCP},
    {"onMenuFileSendAllSeriesToCStoreSCP:", &AppDelegate::onMenuFileSendAllSeriesToCStoreSCP},
    {"onMenuFileSendSelectedSeriesToCStoreSCP:", &AppDelegate::onMenuFileSendSelectedSeriesToCStoreSCP},
    {"onMenuFileSendFolderToCStoreSCP:", &AppDelegate::onMenuFileSendFolderToCStoreSCP},
    {"onMenuFileSendTheActiveSeriesToDatabase:", &AppDelegate::onMenuFileSendTheActiveSeriesToDatabase},
    {"onMenuFileSendTheActiveStudyToDatabase:", &AppDelegate::onMenuFileSendTheActiveStudyToDatabase},
    {"onMenuFileSendTheActivePatientToDatabase:", &AppDelegate::onMenuFileSendTheActivePatientToDatabase},
    {"onMenuFileSendAllSeriesToDatabase:", &AppDelegate::onMenuFileSendAllSeriesToDatabase},
    {"onMenuFileSendSelectedSeriesToDatabase:", &AppDelegate::onMenuFileSendSelectedSeriesToDatabase},
#endif
    // Frames exported as pictures and the annotated-image commands (AppDelegateExport.cpp).
    {"onMenuFileExportSelectedSeriesFramesToJPEGFile:", &AppDelegate::onMenuFileExportSelectedSeriesFramesToJPEGFile},
    {"onMenuFileExportSelectedSeriesFramesToTIFFFile:", &AppDelegate::onMenuFileExportSelectedSeriesFramesToTIFFFile},
    {"onMenuFileExportSelectedSeriesFramesToTIFF16File:", &AppDelegate::onMenuFileExportSelectedSeriesFramesToTIFF16File},
    {"onMenuFileExportSelectedSeriesFramesToPNGFile:", &AppDelegate::onMenuFileExportSelectedSeriesFramesToPNGFile},
    {"onMenuFileExportSelectedSeriesFramesToBitmapFile:", &AppDelegate::onMenuFileExportSelectedSeriesFramesToBitmapFile},
    {"onMenuFileExportAllSeriesFramesToJPEGFile:", &AppDelegate::onMenuFileExportAllSeriesFramesToJPEGFile},
    {"onMenuFileExportAllSeriesFramesToTIFFFile:", &AppDelegate::onMenuFileExportAllSeriesFramesToTIFFFile},
    {"onMenuFileExportAllSeriesFramesToTIFF16File:", &AppDelegate::onMenuFileExportAllSeriesFramesToTIFF16File},
    {"onMenuFileExportAllSeriesFramesToPNGFile:", &AppDelegate::onMenuFileExportAllSeriesFramesToPNGFile},
    {"onMenuFileExportAllSeriesFramesToBitmapFile:", &AppDelegate::onMenuFileExportAllSeriesFramesToBitmapFile},
    // Undo, frame range, copying and frame removal (AppDelegateEdit.cpp).
    {"onMenuEditUndo:", &AppDelegate::onMenuEditUndo},
    {"onMenuEditRedo:", &AppDelegate::onMenuEditRedo},
    {"onMenuEditSetFrameRange:", &AppDelegate::onMenuEditSetFrameRange},
#ifndef OSTRANE
    {"onMenuEditApplyToFrameRangeProcessingActions:", &AppDelegate::onMenuEditApplyToFrameRangeProcessingActions},
    {"onMenuEditApplyToFrameRangeSelectionActions:", &AppDelegate::onMenuEditApplyToFrameRangeSelectionActions},
    {"onMenuEditApplyToFrameRangeAnnotationActions:", &AppDelegate::onMenuEditApplyToFrameRangeAnnotationActions},
    {"onMenuEditApplyToFrameRangeZoomActions:", &AppDelegate::onMenuEditApplyToFrameRangeZoomActions},
#endif
    {"onMenuEditCopyImage:", &AppDelegate::onMenuEditCopyImage},
    {"onMenuEditCopyPatientData:", &AppDelegate::onMenuEditCopyPatientData},
#ifndef OSTRANE
    {"onMenuEditRemoveFrames:", &AppDelegate::onMenuEditRemoveFrames},
#endif
    {"onMenuEditEmptyPasteboard:", &AppDelegate::onMenuEditEmptyPasteboard},
    {"onMenuEditCopyAnnotatedImage:", &AppDelegate::onMenuEditCopyAnnotatedImage},
#ifndef OSTRANE
    {"onMenuEditWriteAnnotationsOnImage:", &AppDelegate::onMenuEditWriteAnnotationsOnImage},
#endif
    {"onMenuEditCreateOverlayLayerFromAnnotations:", &AppDelegate::onMenuEditCreateOverlayLayerFromAnnotations},
#ifndef OSTRANE
    // Changes to the open files in memory (AppDelegateEditing.cpp).
    {"onMenuEditAnonymizeCurrentFile:", &AppDelegate::onMenuEditAnonymizeCurrentFile},
    {"onMenuEditAnonymizeCurrentSeries:", &AppDelegate::onMenuEditAnonymizeCurrentSeries},
    {"onMenuEditAnonymizeCurrentStudy:", &AppDelegate::onMenuEditAnonymizeCurrentStudy},
    {"onMenuEditAnonymizeCurrentPatient:", &AppDelegate::onMenuEditAnonymizeCurrentPatient},
    {"onMenuEditAnonymizeAllSeries:", &AppDelegate::onMenuEditAnonymizeAllSeries},
    {"onMenuEditEditCurrentFile:", &AppDelegate::onMenuEditEditCurrentFile},
    {"onMenuEditAllFilesOfCurrentSeries:", &AppDelegate::onMenuEditAllFilesOfCurrentSeries},
    {"onMenuEditAllFilesOfCurrentStudy:", &AppDelegate::onMenuEditAllFilesOfCurrentStudy},
    {"onMenuEditAllFilesOfCurrentPatient:", &AppDelegate::onMenuEditAllFilesOfCurrentPatient},
    {"onMenuEditReviewHeaderModifications:", &AppDelegate::onMenuEditReviewHeaderModifications},
    {"onMenuEditConvertToPart10:", &AppDelegate::onMenuEditConvertToPart10},
    {"onMenuEditChangeFileUIDs:", &AppDelegate::onMenuEditChangeFileUIDs},
    {"onMenuEditChangeSeriesUIDs:", &AppDelegate::onMenuEditChangeSeriesUIDs},
    {"onMenuEditChangeStudiesUIDs:", &AppDelegate::onMenuEditChangeStudiesUIDs},
    {"onMenuEditChangePatientUIDs:", &AppDelegate::onMenuEditChangePatientUIDs},
    {"onMenuEditChangeUIDS:", &AppDelegate::onMenuEditChangeUIDS},
    // Pictures inserted into the open files or as new series (AppDelegateInsertImages.cpp).
    {"onMenuEditInsertImagesToFile:", &AppDelegate::onMenuEditInsertImagesToFile},
    {"onMenuEditInsertImagesToSeries:", &AppDelegate::onMenuEditInsertImagesToSeries},
    {"onMenuEditInsertImagesToStudy:", &AppDelegate::onMenuEditInsertImagesToStudy},
    {"onMenuEditInsertImagesToPatient:", &AppDelegate::onMenuEditInsertImagesToPatient},
    // The Database menu (AppDelegateDatabase.cpp) and the new DICOMDIR and zip commands
    // (AppDelegateArchives.cpp), registered here so the program always links them.
    {"onMenuDatabaseViewDatabaseWindow:", &AppDelegate::onMenuDatabaseViewDatabaseWindow},
    {"onMenuDatabaseDatabaseSetup:", &AppDelegate::onMenuDatabaseDatabaseSetup},
    {"onMenuDatabaseImportFolderToDatabase:", &AppDelegate::onMenuDatabaseImportFolderToDatabase},
    {"onMenuDatabaseImportDICOMDIRToDatabase:", &AppDelegate::onMenuDatabaseImportDICOMDIRToDatabase},
    {"onMenuDatabaseImportCDToDatabase:", &AppDelegate::onMenuDatabaseImportCDToDatabase},
    {"onMenuDatabaseImportZipFileToDatabase:", &AppDelegate::onMenuDatabaseImportZipFileToDatabase},
    {"onMenuDatabaseAddFolderToDatabase:", &AppDelegate::onMenuDatabaseAddFolderToDatabase},
    {"onMenuDatabaseRepairDatabase:", &AppDelegate::onMenuDatabaseRepairDatabase},
    {"onMenuDatabaseResultsOpen:", &AppDelegate::onMenuDatabaseResultsOpen},
    {"onMenuDatabaseMenuDatabaseResultsCreateCD:", &AppDelegate::onMenuDatabaseMenuDatabaseResultsCreateCD},
    {"onMenuDatabaseResultsCreateZipFile:", &AppDelegate::onMenuDatabaseResultsCreateZipFile},
    {"onMenuDatabaseResultsCopyToFolder:", &AppDelegate::onMenuDatabaseResultsCopyToFolder},
    {"onMenuDatabaseResultsSendToCSTORE:", &AppDelegate::onMenuDatabaseResultsSendToCSTORE},
    {"onMenuDatabaseResultsExportToTextFile:", &AppDelegate::onMenuDatabaseResultsExportToTextFile},
    {"onMenuDatabaseResultsAttachPDFToStudy:", &AppDelegate::onMenuDatabaseResultsAttachPDFToStudy},
    {"onMenuDatabaseResultsDelete:", &AppDelegate::onMenuDatabaseResultsDelete},
    {"onMenuDatabaseResultsSetStudyStatus:", &AppDelegate::onMenuDatabaseResultsSetStudyStatus},
    {"onMenuDatabaseResultsSelectedPatientStudies:", &AppDelegate::onMenuDatabaseResultsSelectedPatientStudies},
    {"onMenuDatabaseResultsSelecteStudySeries:", &AppDelegate::onMenuDatabaseResultsSelecteStudySeries},
    {"onMenuDatabaseClearSearchResults:", &AppDelegate::onMenuDatabaseClearSearchResults},
    {"onMenuExportSearchResults:", &AppDelegate::onMenuExportSearchResults},
    {"onMenuAttachPDFReportToStudy:", &AppDelegate::onMenuAttachPDFReportToStudy},
    {"onMenuSendFolderToCStoreSCP:", &AppDelegate::onMenuSendFolderToCStoreSCP},
    // DICOM print (AppDelegateDICOMPrint.cpp).
    {"onMenuFileDICOMPrint:", &AppDelegate::onMenuFileDICOMPrint},
    {"onMenuDICOMPrinterSetup:", &AppDelegate::onMenuDICOMPrinterSetup},
    {"onMenuFileNewDICOMDIR:", &AppDelegate::onMenuFileNewDICOMDIR},
    {"onMenuFileCreateZipFile:", &AppDelegate::onMenuFileCreateZipFile},
#endif
    {"onMenuFilePageSetup:", &AppDelegate::onMenuFilePageSetup},
    {"onMenuFilePrintSeries:", &AppDelegate::onMenuFilePrintSeries},
    {"onMenuFilePrintSeriesHeader:", &AppDelegate::onMenuFilePrintSeriesHeader},
    {"onMenuFilePrintImages:", &AppDelegate::onMenuFilePrintImages},
#ifndef OSTRANE
    // Saving, merging, splitting and copies to a folder (AppDelegateFiles.cpp), for the same reason.
    {"onMenuFileSaveCurrentFile:", &AppDelegate::onMenuFileSaveCurrentFile},
    {"onMenuFileSaveCurrentFileAs:", &AppDelegate::onMenuFileSaveCurrentFileAs},
    {"onMenuFileSaveCurrentSeries:", &AppDelegate::onMenuFileSaveCurrentSeries},
    {"onMenuSaveCurrentStudy:", &AppDelegate::onMenuSaveCurrentStudy},
    {"onMenuSaveCurrentPatient:", &AppDelegate::onMenuSaveCurrentPatient},
    {"onMenuSaveAllSeries:", &AppDelegate::onMenuSaveAllSeries},
    {"onMenuFileMergeToSingleDICOMFile:", &AppDelegate::onMenuFileMergeToSingleDICOMFile},
    {"onMenuFileExportSelectedSeriesMerge:", &AppDelegate::onMenuFileExportSelectedSeriesMerge},
    {"onMenuFileSplitToIndividualDICOMFiles:", &AppDelegate::onMenuFileSplitToIndividualDICOMFiles},
#endif
    {"onMenuFileCopyFileToFolder:", &AppDelegate::onMenuFileCopyFileToFolder},
#ifndef OSTRANE
    {"onMenuFileAnonymizeAndCopyFileToFolder:", &AppDelegate::onMenuFileAnonymizeAndCopyFileToFolder},
#endif
    {"onMenuFileCopySeriesToFolder:", &AppDelegate::onMenuFileCopySeriesToFolder},
#ifndef OSTRANE
    {"onMenuFileAnonymizeAndCopySeriesToFolder:", &AppDelegate::onMenuFileAnonymizeAndCopySeriesToFolder},
#endif
    {"onMenuFileCopyStudyToFolder:", &AppDelegate::onMenuFileCopyStudyToFolder},
#ifndef OSTRANE
    {"onMenuFileAnonymizeStudyAndCopyToFolder:", &AppDelegate::onMenuFileAnonymizeStudyAndCopyToFolder},
#endif
    {"onMenuFileCopyAllPatientSeriesToFolder:", &AppDelegate::onMenuFileCopyAllPatientSeriesToFolder},
#ifndef OSTRANE
    {"onMenuFileAnonymizeAllPatientSeriesAndCopyToFolder:",
     &AppDelegate::onMenuFileAnonymizeAllPatientSeriesAndCopyToFolder},
#endif
    {"onMenuFileCopyAllSeriesToFolder:", &AppDelegate::onMenuFileCopyAllSeriesToFolder},
#ifndef OSTRANE
    {"onMenuFileAnonymizeAllSeriesAndCopyToFolder:", &AppDelegate::onMenuFileAnonymizeAllSeriesAndCopyToFolder},
#endif
    // The Image menu's other commands, the level/window panel and the presets window (AppDelegateImage.cpp).
#ifndef OSTRANE
    {"onMenuImageViewFrameWindow:", &AppDelegate::onMenuImageViewFrameWindow},
#endif
    {"onMenuImageViewFirstImage:", &AppDelegate::onMenuImageViewFirstImage},
    {"onMenuImageViewPreviousImage:", &AppDelegate::onMenuImageViewPreviousImage},
    {"onMenuImageViewNextImage:", &AppDelegate::onMenuImageViewNextImage},
    {"onMenuImageViewLastImage:", &AppDelegate::onMenuImageViewLastImage},
    {"onMenuImageZoomActualSize:", &AppDelegate::onMenuImageZoomActualSize},
    {"onMenuImageZoomIn:", &AppDelegate::onMenuImageZoomIn},
    {"onMenuImageZoomOut:", &AppDelegate::onMenuImageZoomOut},
    {"onMenuImageZoomFitOnScreen:", &AppDelegate::onMenuImageZoomFitOnScreen},
    {"onMenuImageZoomFitWidth:", &AppDelegate::onMenuImageZoomFitWidth},
    {"onMenuImageZoomFitHeight:", &AppDelegate::onMenuImageZoomFitHeight},
    {"onMenuImageImageSize:", &AppDelegate::onMenuImageImageSize},
    {"onMenuImageCanvasSize:", &AppDelegate::onMenuImageCanvasSize},
#ifndef OSTRANE
    {"onMenuImageReplaceImage:", &AppDelegate::onMenuImageReplaceImage},
#endif
    {"onMenuImageRotateLeft:", &AppDelegate::onMenuImageRotateLeft},
    {"onMenuImageRotateRight:", &AppDelegate::onMenuImageRotateRight},
    {"onMenuImageRotate180:", &AppDelegate::onMenuImageRotate180},
    {"onMenuImageFlipHorizontal:", &AppDelegate::onMenuImageFlipHorizontal},
    {"onMenuImageFlipVertical:", &AppDelegate::onMenuImageFlipVertical},
    {"onMenuImageInvertIntensity:", &AppDelegate::onMenuImageInvertIntensity},
    {"onMenuImageInvertFrameOrder:", &AppDelegate::onMenuImageInvertFrameOrder},
#ifndef OSTRANE
    {"onMenuImageShowHideFrames:", &AppDelegate::onMenuImageShowHideFrames},
#endif
    {"onMenuImageLevelWindow:", &AppDelegate::onMenuImageLevelWindow},
    {"onMenuImagePixelSpacingSetup:", &AppDelegate::onMenuImagePixelSpacingSetup},
    {"onMenuImageMeasurementUnitsPixels:", &AppDelegate::onMenuImageMeasurementUnitsPixels},
    {"onMenuImageMeasurementUnitsMillimeters:", &AppDelegate::onMenuImageMeasurementUnitsMillimeters},
    {"onMenuImageMeasurementUnitsCentimeters:", &AppDelegate::onMenuImageMeasurementUnitsCentimeters},
    {"onMenuImageMeasurementUnitsUSRegionUnits:", &AppDelegate::onMenuImageMeasurementUnitsUSRegionUnits},
    {"onMenuImagePaletteGrayscale:", &AppDelegate::onMenuImagePaletteGrayscale},
    {"onMenuImagePaletteBlackbody:", &AppDelegate::onMenuImagePaletteBlackbody},
    {"onMenuImagePaletteCardiac:", &AppDelegate::onMenuImagePaletteCardiac},
    {"onMenuImagePaletteFiveramp:", &AppDelegate::onMenuImagePaletteFiveramp},
    {"onMenuImagePaletteFlow:", &AppDelegate::onMenuImagePaletteFlow},
    {"onMenuImagePaletteFusion16:", &AppDelegate::onMenuImagePaletteFusion16},
    {"onMenuImagePaletteGEColor:", &AppDelegate::onMenuImagePaletteGEColor},
    {"onMenuImagePaletteGrayrain:", &AppDelegate::onMenuImagePaletteGrayrain},
    {"onMenuImagePaletteHotiron:", &AppDelegate::onMenuImagePaletteHotiron},
    {"onMenuImagePaletteNIH:", &AppDelegate::onMenuImagePaletteNIH},
    {"onMenuImagePaletteSpectrum:", &AppDelegate::onMenuImagePaletteSpectrum},
    {"onMenuImagePaletteSlope:", &AppDelegate::onMenuImagePaletteSlope},
    {"onMenuImageViewPalette:", &AppDelegate::onMenuImageViewPalette},
    {"onMenuViewLevelWindowPanel:", &AppDelegate::onMenuViewLevelWindowPanel},
    {"onMenuOptionsLevelWindowPresets:", &AppDelegate::onMenuOptionsLevelWindowPresets},
    // The Image menu's Save As commands (AppDelegateImageSaving.cpp); the disc viewer saves pictures only.
    {"onMenuImageSaveAsImage:", &AppDelegate::onMenuImageSaveAsImage},
#ifndef OSTRANE
    {"onMenuImageSaveAsDICOM:", &AppDelegate::onMenuImageSaveAsDICOM},
    {"onMenuImageSaveAsTIFF16:", &AppDelegate::onMenuImageSaveAsTIFF16},
    {"onMenuImageSaveAsZipFile:", &AppDelegate::onMenuImageSaveAsZipFile},
#endif
    // HTML reports, header texts and movies (AppDelegateSeriesExport.cpp).
    {"onMenuFileExportSelectedSeriesDICOMToHTMLFile:", &AppDelegate::onMenuFileExportSelectedSeriesDICOMToHTMLFile},
    {"onMenuFileExportAllSeriesDICOMToHTMLFile:", &AppDelegate::onMenuFileExportAllSeriesDICOMToHTMLFile},
    {"onMenuFileExportSelectedSeriesToHTMLFile:", &AppDelegate::onMenuFileExportSelectedSeriesToHTMLFile},
    {"onMenuFileExportAllSeriesToHTMLFile:", &AppDelegate::onMenuFileExportAllSeriesToHTMLFile},
    {"onMenuFileExportSelectedSeriesHeadersToTextFile:", &AppDelegate::onMenuFileExportSelectedSeriesHeadersToTextFile},
    {"onMenuFileExportAllSeriesHeadersToTextFile:", &AppDelegate::onMenuFileExportAllSeriesHeadersToTextFile},
    {"onMenuFileExportSelectedSeriesDICOMToMovieFile:", &AppDelegate::onMenuFileExportSelectedSeriesDICOMToMovieFile},
    {"onMenuFileExportAllSeriesDICOMToMovieFile:", &AppDelegate::onMenuFileExportAllSeriesDICOMToMovieFile},
    {"onMenuFileOpenAllSeriesInFolder:", &AppDelegate::onMenuFileOpenAllSeriesInFolder},
    {"onMenuFileOpenFolder:", &AppDelegate::onMenuFileOpenFolder},
    {"onMenuFileOpenFile:", &AppDelegate::onMenuFileOpenFile},
    {"onMenuFileOpenZipFile:", &AppDelegate::onMenuFileOpenZipFile},
    {"onMenuFileOpenSeries:", &AppDelegate::onMenuFileOpenSeries},
    {"onMenuFileOpenStudy:", &AppDelegate::onMenuFileOpenStudy},
    {"onMenuFileOpenAllSeriesInDICOMDIR:", &AppDelegate::onMenuFileOpenAllSeriesInDICOMDIR},
    {"onMenuFileOpenRange:", &AppDelegate::onMenuFileOpenRange},
    {"onMenuFileOpenDICOMCDDVD:", &AppDelegate::onMenuFileOpenDICOMCDDVD},
    {"onMenuFileOpenAllSeriesInDICOMCDDVD:", &AppDelegate::onMenuFileOpenAllSeriesInDICOMCDDVD},
    {"onMenuFileClose:", &AppDelegate::onMenuFileClose},
    {"onMenuFileCloseAll:", &AppDelegate::onMenuFileCloseAll},
    {"onMenuFileRevert:", &AppDelegate::onMenuFileRevert},
#ifndef OSTRANE
    {"onMenuFileCreateDicomCD:", &AppDelegate::onMenuFileCreateDicomCD},
    {"onMenuUtilitiesCreateDicomCDFromDICOMDIR:", &AppDelegate::onMenuUtilitiesCreateDicomCDFromDICOMDIR},
    {"onMenuUtilitiesCreateDicomCDFromFolder:", &AppDelegate::onMenuUtilitiesCreateDicomCDFromFolder},
#endif
#ifndef OSTRANE
    // The Batch menu (AppDelegateBatch.cpp): one line per window, in the menu's order.
    {"onMenuFileBatchConvertCompressedToUncompressedDICOM:", &AppDelegate::onMenuFileBatchConvertCompressedToUncompressedDICOM},
    {"onMenuFileBatchConvertUncompressedToCompressedDICOM:", &AppDelegate::onMenuFileBatchConvertUncompressedToCompressedDICOM},
    {"onMenuFileBatchConvertNEMA2ToDICOM3:", &AppDelegate::onMenuFileBatchConvertNEMA2ToDICOM3},
    {"onMenuFileBatchConvertDICOM3ToNEMA2:", &AppDelegate::onMenuFileBatchConvertDICOM3ToNEMA2},
    {"onMenuFileBatchConvertDICOMToImageFormat:", &AppDelegate::onMenuFileBatchConvertDICOMToImageFormat},
    {"onMenuFileBatchConvertImagesToDICOM:", &AppDelegate::onMenuFileBatchConvertImagesToDICOM},
    {"onMenuFileBatchExportDICOMHeaders:", &AppDelegate::onMenuFileBatchExportDICOMHeaders},
    {"onMenuFileBatchExportDICOMFramesAsDICOMFiles:", &AppDelegate::onMenuFileBatchExportDICOMFramesAsDICOMFiles},
    {"onMenuFileBatchAnonymize:", &AppDelegate::onMenuFileBatchAnonymize},
    {"onMenuFileBatchModifyUIDs:", &AppDelegate::onMenuFileBatchModifyUIDs},
    {"onMenuFileBatchModifyDICOMTag:", &AppDelegate::onMenuFileBatchModifyDICOMTag},
    {"onMenuFileBatchModifyDICOMFiles:", &AppDelegate::onMenuFileBatchModifyDICOMFiles},
    {"onMenuFileSearchFolderForFiles:", &AppDelegate::onMenuFileSearchFolderForFiles},
    {"onMenuFileSearchFolderForTags:", &AppDelegate::onMenuFileSearchFolderForTags},
    {"onMenuFileBatchConvertDICOMToMovie:", &AppDelegate::onMenuFileBatchConvertDICOMToMovie},
    {"onMenuFileBatchConvertMoviesToDICOM:", &AppDelegate::onMenuFileBatchConvertMoviesToDICOM},
#endif
    // Tools and Selection menus
    {"onMenuToolsPanHand:", &AppDelegate::onMenuToolsPanHand},
    {"onMenuToolsFrameBrowser:", &AppDelegate::onMenuToolsFrameBrowser},
    {"onMenuToolsLevelWindow:", &AppDelegate::onMenuToolsLevelWindow},
#ifndef OSTRANE
    {"onMenuToolsSelectionRectangle:", &AppDelegate::onMenuToolsSelectionRectangle},
    {"onMenuToolsSelectionPolygon:", &AppDelegate::onMenuToolsSelectionPolygon},
    {"onMenuToolsSelectionCircle:", &AppDelegate::onMenuToolsSelectionCircle},
    {"onMenuToolsSelectionEllipse:", &AppDelegate::onMenuToolsSelectionEllipse},
    {"onMenuToolsSelectionFreeHand:", &AppDelegate::onMenuToolsSelectionFreeHand},
    {"onMenuToolsSelectionMagicWand:", &AppDelegate::onMenuToolsSelectionMagicWand},
    {"onMenuToolsSelectionEyedropper:", &AppDelegate::onMenuToolsSelectionEyedropper},
#endif
    {"onMenuToolsIntensityColorPicker:", &AppDelegate::onMenuToolsIntensityColorPicker},
    {"onMenuToolsMeasureDistance:", &AppDelegate::onMenuToolsMeasureDistance},
    {"onMenuToolsMeasureAngle1:", &AppDelegate::onMenuToolsMeasureAngle1},
    {"onMenuToolsMeasureAngle2:", &AppDelegate::onMenuToolsMeasureAngle2},
    {"onMenuToolsMeasureCobbAngle:", &AppDelegate::onMenuToolsMeasureCobbAngle},
    {"onMenuToolsCropTool:", &AppDelegate::onMenuToolsCropTool},
    {"onMenuToolsAnnotationText:", &AppDelegate::onMenuToolsAnnotationText},
    {"onMenuToolsAnnotationArrow:", &AppDelegate::onMenuToolsAnnotationArrow},
    {"onMenuToolsMoveAnnotation:", &AppDelegate::onMenuToolsMoveAnnotation},
    {"onMenuToolsEraseAnnotation:", &AppDelegate::onMenuToolsEraseAnnotation},
    {"onMenuToolsZoomInOut:", &AppDelegate::onMenuToolsZoomInOut},
    {"onMenuToolsZoomWindow:", &AppDelegate::onMenuToolsZoomWindow},
    {"onMenuToolsDynamicZoom:", &AppDelegate::onMenuToolsDynamicZoom},
    {"onMenuToolsROITool:", &AppDelegate::onMenuToolsROITool},
    {"onMenuToolsRectangularROITool:", &AppDelegate::onMenuToolsRectangularROITool},
    {"onMenuToolsPolyline:", &AppDelegate::onMenuToolsPolyline},
#ifndef OSTRANE
    {"onMenuSelectionSelectAll:", &AppDelegate::onMenuSelectionSelectAll},
    {"onMenuSelectionDeselect:", &AppDelegate::onMenuSelectionDeselect},
    {"onMenuSelectionInvert:", &AppDelegate::onMenuSelectionInvert},
    {"onMenuSelectionCropToSelection:", &AppDelegate::onMenuSelectionCropToSelection},
    {"onMenuSelectionEraseSelectedArea:", &AppDelegate::onMenuSelectionEraseSelectedArea},
    {"onMenuSelectionFillSelectedArea:", &AppDelegate::onMenuSelectionFillSelectedArea},
    {"onMenuSelectionFeather:", &AppDelegate::onMenuSelectionFeather},
    {"onMenuSelectionModifySimilar:", &AppDelegate::onMenuSelectionModifySimilar},
    {"onMenuSelectionModifyGrow:", &AppDelegate::onMenuSelectionModifyGrow},
    {"onMenuSelectionModifySmartSimilar:", &AppDelegate::onMenuSelectionModifySmartSimilar},
    {"onMenuSelectionModifySmartGrow:", &AppDelegate::onMenuSelectionModifySmartGrow},
    {"onMenuSelectionModifyExpand:", &AppDelegate::onMenuSelectionModifyExpand},
    {"onMenuSelectionModifyContract:", &AppDelegate::onMenuSelectionModifyContract},
    {"onMenuSelectionModifyTraceContour:", &AppDelegate::onMenuSelectionModifyTraceContour},
    {"onMenuSelectionModifySurround:", &AppDelegate::onMenuSelectionModifySurround},
    {"onMenuSelectionModifyAddInterior:", &AppDelegate::onMenuSelectionModifyAddInterior},
    {"onMenuSelectionPreviousSelection:", &AppDelegate::onMenuSelectionPreviousSelection},
    {"onMenuSelectionNextSelection:", &AppDelegate::onMenuSelectionNextSelection},
    {"onMenuSelectionKeepSelection:", &AppDelegate::onMenuSelectionKeepSelection},
    {"onMenuSelectionKeptSelectionInfo:", &AppDelegate::onMenuSelectionKeptSelectionInfo},
    {"onMenuSelectionRestoreKeptSelection:", &AppDelegate::onMenuSelectionRestoreKeptSelection},
    {"onMenuSelectionClearKeptSelection:", &AppDelegate::onMenuSelectionClearKeptSelection},
    {"onMenuSelectionCurrentSelectionInfo:", &AppDelegate::onMenuSelectionCurrentSelectionInfo},
    {"onMenuSelectionExportToTextFile:", &AppDelegate::onMenuSelectionExportToTextFile},
#endif
};

void ShowTab(AppDelegate& delegate, long segment)
{
    NSWindow::makeKeyAndOrderFront(delegate.getMainWindow());
    if (!delegate.segmentedControl) return;
    delegate.segmentedControl->setSelectedSegment(segment);
    delegate.onTabClick(delegate.segmentedControl);
}
} // namespace

void AppDelegate::onMenuWindowViewSeries(NSObject*)
{
    ShowTab(*this, 0);
}

void AppDelegate::onMenuWindowViewFrames(NSObject*)
{
    ShowTab(*this, 1);
}

void AppDelegate::onMenuWindowViewMPR(NSObject*)
{
    ShowTab(*this, 2);
}

#ifndef OSTRANE
void AppDelegate::onButtonSwitch(QObject*)
{
    NSWindow::makeKeyAndOrderFront(getSecondWindow());
}

void AppDelegate::onMenuWindowViewDatabase(NSObject*)
{
    NSWindow::makeKeyAndOrderFront(getSecondWindow());
    if (secondWindow) secondWindow->viewDatabase();
}

void AppDelegate::onMenuWindowViewNetwork(NSObject*)
{
    NSWindow::makeKeyAndOrderFront(getSecondWindow());
    if (secondWindow) secondWindow->viewNetwork();
}

void AppDelegate::onMenuNetworkViewNetworkWindow(NSObject* sender)
{
    onMenuWindowViewNetwork(sender);
}

void AppDelegate::onMenuNetworkSetup(NSObject*)
{
    NSNetworkSetup setup;
    const NSModalResponse response = setup.runModal();
    setup.close();
    if (QWidget* window = setup.window()) window->hide();
    if (response != 1) return;
    if (viewNetwork) viewNetwork->setupServerList();
    updateNetwork();
    if (viewNetwork) viewNetwork->buttonRefreshAETitles();
}

void AppDelegate::onMenuViewNetworkReport(NSObject*)
{
    NSNetworkReport report;
    report.runModal();
    report.close();
    if (QWidget* window = report.window()) window->hide();
}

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
    NSDicomFileEditor editor;
    editor.runModal();
}

void AppDelegate::onMenuUtilitiesDICOMMultiFileEditor(NSObject*)
{
    NSDicomMultiFileEditor editor;
    editor.runModal();
}

void AppDelegate::onMenuUtilitiesDICOMDIREditor(NSObject*)
{
    NSDICOMDIRFileEditor::openDICOMDIRFileEditor();
}

void AppDelegate::onMenuOptionsLoadExternalDictionary(NSObject*)
{
    const NSString path = NSOtherOptions::chooseDictionaryFile();
    // Not stored: the next start uses the dictionary of the stored options.
    if (!path.isEmpty()) g_clDicomDictionary.InitializeDictionary(path.toUtf8().constData());
}

void AppDelegate::onMenuOptionsLoadDefaultDictionary(NSObject*)
{
    g_clDicomDictionary.InitializeDictionary(nullptr);
}

void AppDelegate::onMenuAbout(NSObject*)
{
    NSAboutPanel panel;
    if (QWidget* window = panel.window()) NSApp->runModalForWindow(window);
}

void AppDelegate::onMenuFileQuit(NSObject*)
{
    NSApp->terminate();
}

void AppDelegate::onMenuWindowMinimize(NSObject*)
{
    std::vector<QWidget*> windows{getMainWindow()};
#ifndef OSTRANE
    windows.push_back(getSecondWindow());
#endif
    for (QWidget* window : windows)
        if (window && window->isVisible()) window->showMinimized();
}

void AppDelegate::onMenuWindowFullScreen(NSObject*)
{
    QWidget* window = getMainWindow();
    if (!window) return;
    windowWillChangeFullScreen();
    if (window->isFullScreen())
        window->showMaximized();
    else
        window->showFullScreen();
    windowDidChangeFullScreen();
}

void AppDelegate::onMenuHelpContents(NSObject*)
{
    // The book's contents page, which the book keeps as its index (no Help button opens it).
    const NSString contents = QStringLiteral("index");
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(contents);
}

void AppDelegate::onMenuHelpQuickStartGuide(NSObject*)
{
#ifndef OSTRANE
    const NSString guide =
        NSBundle::mainBundle().bundlePath() + QStringLiteral("/Contents/Resources/Guide/pellucor-qsg.pdf");
#else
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
    NSWorkspace::sharedWorkspace().openURL(QUrl(QString::fromLatin1(kPellucorWebSite)));
}

void AppDelegate::onMenuHelpContactAuthor(NSObject*)
{
    NSWorkspace::sharedWorkspace().openURL(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kPellucorMail)));
}

void AppDelegate::onMenuHelpUserSatisfactionSurvey(NSObject*)
{
    NSWorkspace::sharedWorkspace().openURL(QUrl(QString::fromLatin1(kPellucorSurvey)));
}
