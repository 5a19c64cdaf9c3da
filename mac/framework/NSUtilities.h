// Class methods for recurring chores of both macOS programs: message boxes and the overwrite
// question, the working folder, file-name helpers, the data and staging folders, temporary files,
// removable media and DICOMDIR creation.
#pragma once

#include "CRect.h"
#include "CStringA.h"
#include "MacTypes.h"
#include "NSDefaultAnnotation.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <array>
#include <vector>

class CDicomFile;
class CDicomHeader;
class CTagArray;
class NSFont;
class QWidget;
class CVPixelBuffer;
class MCImage;
class NSImage;
class NSOpenPanel;

class NSUtilities
{
  public:
    // One "OK" button; titled with g_nsApplication.
    static NSModalResponse showInformationMessage(const NSString& message);
    static NSModalResponse showWarningMessage(const NSString& message);
    // The same warning left up in a window of the owner's while the caller goes on: for what the user
    // should know but need not answer before the program carries on (loading a disc, say).
    static void postWarningMessage(const NSString& message, QWidget* owner);
    // 1000 "Yes", 1001 "Yes To All", 1002 "No", 1003 "No To All".
    static NSModalResponse showOverwriteMessage(const NSString& informative);

    // An open panel that chooses one folder, with its title and button prompt; with canCreate the user
    // may make a new folder in it.
    static NSOpenPanel folderPanel(const NSString& title, bool canCreate = false,
                                   const NSString& prompt = QStringLiteral("Select"));
    // An open panel that chooses one file named DICOMDIR: the allowed types hold only the empty extension.
    static NSOpenPanel dicomdirPanel();

    // The folder last used in open and save panels; a null string when never set.
    static NSString getWorkingDirectory();
    static void setWorkingDirectory(const NSString& folder);

    // The path without an extension of 3 or 4 characters that does not read as a non-zero number;
    // a "." in a folder name is no extension.
    static NSString removeExtension(const CStringA& path);
    // The same for the file name part of the path.
    static NSString removePathAndExtension(const CStringA& path);
    // True without an extension or with one of digits only.
    static bool hasArithmeticExtension(const NSString& path);
    static NSPoint CPointToNSPoint(const CPoint& point) { return NSPoint(point.x, point.y); }
    // The machine's physical memory in megabytes.
    static double getAvailableMemory();

    // Staging folders below Documents/Kelmo Data/Temp: the path of the new folder, or an empty
    // string after one warning. behaviour 0, 1 or 2 chooses the disc's autorun file.
    static NSString createTemporaryCDRFolder(int behaviour);
    static NSString createTemporaryZipFolder();
    // A new folder in the user's caches folder; a null string when it cannot be made.
    static NSString getTemporaryFolder();
    static NSString getTemporaryUnzipFolder() { return getTemporaryFolder(); }
    // Documents/Kelmo Data/Dictionaries and .../Templates, made when missing.
    static NSString getDictionaryFolder();
    static NSString getTemplateFolder();
    // A new private folder in the temporary folder; a null string when none could be made.
    static NSString getTemporaryFileName();
    // Writes the file into a private temporary folder of the process, creating it exclusively: the
    // path, an empty string when writing failed, a null string without a file.
    static NSString writeTempFile_fileNumber(CDicomFile* file, NSUInteger number);
    // Writes the bytes as the named file of the process's private temporary folder (made once, mode
    // 0700), created exclusively under a temporary name and renamed over an earlier file of that name:
    // the path, or an empty string when the name is not a plain file name or writing failed.
    static NSString writePrivateTempFile_named_bytes(const NSString& name, const unsigned char* bytes,
                                                     size_t size);
    // Mounted volumes whose medium is ejectable or removable.
    static std::vector<QUrl> getListOfEjectableMedia();
    // Builds a DICOMDIR of the DICOM files in the folder (in its parent with upperLevel); true when
    // the file was written, false and nothing written without DICOM files.
    static bool createDICOMDIRAtPath_inUpperLevel_useSubfolders(const NSString& path, bool upperLevel,
                                                                bool useSubfolders);
    // The same with an optional wait window, closed again before returning.
    static bool createDICOMDIRAtPath_inUpperLevel_useSubfolders_showDialog(const NSString& path,
                                                                           bool upperLevel,
                                                                           bool useSubfolders,
                                                                           bool showDialog);

    // The command of the "Calculator..." buttons and menu items: the user default "Calculator", either
    // an array of texts (the program, then its arguments) or one text naming the program alone. Empty
    // when unset or when the program's name is empty.
    static QStringList calculatorCommand();
    static bool canLaunchCalculator() { return !calculatorCommand().isEmpty(); }
    // Starts the configured calculator detached, straight from its argument list (never through a
    // shell); false when none is configured or it could not be started.
    static bool launchCalculator();

    // A new 32-bit pixel buffer of the picture for the movie writers (the caller deletes it); null for
    // an empty picture.
    static CVPixelBuffer* pixelBufferFromNSImage(const NSImage* image);
    // A new 24-bit image of the picture, or of a bitmap file's bytes, that the caller owns; null when
    // there is none. Bitmaps come out upright whichever way they store their rows.
    static MCImage* createMCImageFromNSImage(const NSImage* image);
    static MCImage* createMCImageFromBitmap(const QByteArray& bitmap);
    // The 16-bit image's samples as a TIFF file (callers shift signed images to unsigned first). False,
    // and nothing written, for another depth, no pixel data, or a write that fails.
    static bool write16BitTiffToFile_image(const NSString& path, const MCImage* image);

    // A DICOM date (8 characters, or 10 with separators) as "2024/01/31"; anything else unchanged.
    static NSString formatDate(const CStringA& date);
    // A DICOM time of 6 characters, or longer with "." at index 6, as "09:30:15" or "09:30:15.05" (the
    // fraction's digits as written); anything else unchanged.
    static NSString formatTime(const CStringA& time);
    // Name, sex and the shown birth date joined by ", " (name and sex given by the caller).
    static NSString patientLine_name_sex(const CTagArray* ds, const NSString& name, const NSString& sex);
    // The same with the data set's own name and sex, decoded with its character set.
    static NSString patientLine(const CTagArray* ds);
    // The series description and the series (else study) date.
    static NSString seriesLine(const CTagArray* ds);
    // The texts of the data set's modality's default annotations, one per slot; empty where a slot
    // shows nothing. The frame chooses the pixel spacing of the field-of-view fallback.
    static std::array<NSString, kDefaultAnnotationSlots> defaultAnnotationTexts(const CTagArray* ds,
                                                                                unsigned long frame);
    // The largest annotation size from 36 down (1 when none fits, 12 for tiny widths, 0 without a data
    // set) at which the sample, the patient and series lines and, for a frame other than -1, the default
    // annotations fit the factor's share of the width (0: the data set's columns).
    static int getFontSize_Frame_tileWidth(const CTagArray* ds, long frame, int width);
    // The text, or its start followed by "..." so that it is narrower than width - 1.
    static NSString adjustString_forWidth_withAttributes(const NSString& text, double width,
                                                         const NSFont& font);

    // Draw into the picture of the file's frame (at the file's size, stretched to square pixels): the
    // orientation letters, the patient, series and window lines ("Fr: n, WL: c, WW: w"; none for frame
    // ULONG_MAX, the "no frame" value) and the corner texts; and two rulers of whole centimetres with
    // their labels. Nothing without a file, for US and OT files while their annotations are off, or when
    // the text size or the ruler length comes out too small.
    // A given patient line is printed in place of the file's own, a given window (centre, width: the
    // one the picture was rendered at) in place of the file's.
    static void drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(CDicomFile* file, unsigned long frame,
                                                                   NSImage* image, unsigned long frameNumber,
                                                                   const NSString* patientLine = nullptr,
                                                                   const std::array<int, 2>* window = nullptr);
    static void drawRulers_OfFrame_OnImage(CDicomFile* file, unsigned long frame, NSImage* image);

    // The data set as folder/fileName.html with its top-level elements, and each picture that is not null
    // as folder/fileName_files/fileName_0001.jpg and on (JPEG quality 0-1). Texts from the file are
    // escaped or written as numeric references. One warning when the page or a picture cannot be
    // written, and false; nothing at all without a data set (false too). The page replaces an older one
    // only once complete.
    static bool exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(
        const NSString& folder, const NSString& fileName, CDicomHeader* theFile,
        const std::vector<NSImage*>& images, double quality);
};
