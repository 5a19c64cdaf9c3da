/*
 * Wraps one core series for the viewer: it opens the series from a DICOM file, a picture or a
 * DICOMDIR, makes its thumbnail, and hands out frame pictures and decoded header texts. The
 * openers build a separate CDicomSeries first and pass it to Adopt, which replaces the held series
 * and makes the thumbnail, so a failed read leaves the current series alone. Slow reading is split
 * from the steps that ask or warn, so it can run on another thread; DICOMDIR reads share one
 * mutex. Menu facts are cached against the files they came from and must be forgotten after header
 * edits that keep the element counts.
 */
#include "DICOMSeries.h"

#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DicomImage.h"
#include "MCImage.h"
#include "MakeValidFileName.h"
#include "NSBundle.h"
#include "NSData.h"
#include "NSDicomString.h"
#include "NSImage.h"
#include "NSInsertPassword.h"
#include "NSUserOptions.h"
#include "OpenProblems.h"
#include "NSUtilities.h"
#include "Utility.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <mutex>
#include <openssl/crypto.h>

namespace
{
constexpr unsigned kThumbnailSize = 160;

// A series is found in its tree by moving the tree's cursor to it and taking the record there. Reads
// run on jobs while the window answers (and a cancelled one runs on until its series is read), so a
// Revert or another open of the same tree could move the cursor between the two steps and read another
// series' files: one reader of a tree at a time.
std::mutex& TreeReadMutex()
{
    // One mutex serves all trees, so reads of two different trees also wait for each other. As a
    // function-local static it is made on the first call, which the language keeps safe when
    // several threads arrive at once.
    static std::mutex mutex;
    return mutex;
}

// The value decoded with the file's character set, or the placeholder when there is none.
NSString Decoded(const CDicomFile* file, const CStringA& value, const char* vr, bool trim,
                 const NSString& empty)
{
    if (!file || value.IsEmpty()) return empty;
    NSString text = QString::fromUtf8(
        NSDicomString::getString_ofCodepage(value.GetString(), file->GetCodePageString().GetString(), vr)
            .GetString());
    // Trimming comes before the emptiness test, so a value of blanks alone gives the placeholder
    // when trim is set. Without trim the blanks are returned as they are.
    if (trim) text = text.trimmed();
    return text.isEmpty() ? empty : text;
}

// Returns a new picture that the caller must delete, or null when the file cannot be opened or
// holds no bytes. Bytes that are no picture may still give an object, so callers also test
// isValid.
NSImage* ImageFromFile(const NSString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return nullptr;
    return NSImage::initWithData(NSData::dataWithBytes_length(bytes.constData(), size_t(bytes.size())));
}

// The core hands its platform pictures out as void pointers. The cast is right only for pointers
// that were stored as NSImage, which is why the core's UI image calls alone go through here.
NSImage* Picture(void* image)
{
    return static_cast<NSImage*>(image);
}
} // namespace

// Takes ownership of the series. Unlike Adopt, it ignores the result of createThumbnail, so the
// wrapper keeps a series for which no thumbnail could be made.
DICOMSeries::DICOMSeries(CDicomSeries* series) : m_pSeries(series)
{
    if (m_pSeries && m_pSeries->HasVOILUT()) m_pSeries->EnableVOILUT(true);
    createThumbnail();
}

DICOMSeries::DICOMSeries() = default;

// Defined here and not in the header because the unique_ptr members need the complete CDicomSeries
// and NSImage types, which the header only declares.
DICOMSeries::~DICOMSeries() = default;

// Needs a non-null series, since it is used before any test. The previous series is deleted by the
// assignment, so when the thumbnail fails the wrapper ends with no series at all, not with the
// earlier one.
bool DICOMSeries::Adopt(std::unique_ptr<CDicomSeries> series)
{
    if (series->HasVOILUT()) series->EnableVOILUT(true);
    m_pSeries = std::move(series);
    // The new series or its files may be allocated at addresses just freed. The pointer comparison
    // in getDataSetFacts could then take the old facts for current ones.
    forgetDataSetFacts();
    if (createThumbnail()) return true;
    m_pSeries.reset();
    return false;
}

namespace
{
unsigned long g_nFactsTaken = 0;
} // namespace

// The returned reference points at the one cached record, which the next retake overwrites; copy
// it to keep the values. The cache is changed from a const method without a lock, so calls on one
// wrapper must not run at the same time.
const DICOMSeries::DataSetFacts& DICOMSeries::getDataSetFacts() const
{
    CDicomSeries* series = m_pSeries.get();
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    CDicomFile* first = series ? series->GetDicomFile(0UL) : nullptr;
    // The element counts stand in for a content check: adding or removing an element makes the
    // facts stale by itself. An edit that only changes a value keeps pointers and counts equal and
    // is noticed only through forgetDataSetFacts.
    const size_t fileElements = file ? file->size() : 0;
    const size_t firstElements = first ? first->size() : 0;
    if (m_bFactsTaken && m_pFactsSeries == series && m_pFactsFile == file && m_pFactsFirst == first &&
        m_nFactsFileElements == fileElements && m_nFactsFirstElements == firstElements)
        return m_facts;
    ++g_nFactsTaken;
    // Start from defaults, so that nothing of the previous series remains when there is no series
    // or no first file.
    m_facts = DataSetFacts();
    if (series)
    {
        m_facts.ct = series->IsCTModality();
        m_facts.mr = series->IsMRModality();
        m_facts.pt = series->IsPTModality();
        m_facts.us = series->IsUSModality();
        m_facts.enhancedUS = series->IsEnhancedUSModality();
        m_facts.pixelSpacing = series->HasPixelSpacing();
    }
    if (first)
    {
        m_facts.hasFirst = true;
        m_facts.patientName = first->GetPatientName();
        m_facts.patientID = first->GetPatientID();
        m_facts.studyDescription = first->GetStudyDescription();
        m_facts.studyDate = first->GetStudyDate();
        m_facts.studyID = first->GetStudyID();
    }
    m_bFactsTaken = true;
    m_pFactsSeries = series;
    m_pFactsFile = file;
    m_pFactsFirst = first;
    m_nFactsFileElements = fileElements;
    m_nFactsFirstElements = firstElements;
    return m_facts;
}

bool DICOMSeries::isTheSamePatient(const DataSetFacts& a, const DataSetFacts& b)
{
    // Without a first file the texts are empty on both sides and would compare equal, so hasFirst
    // is required of both.
    return a.hasFirst && b.hasFirst && a.patientName == b.patientName && a.patientID == b.patientID;
}

bool DICOMSeries::isTheSameStudy(const DataSetFacts& a, const DataSetFacts& b)
{
    // The patient ID is not compared here, so two series can be of the same study by this test and
    // still differ in isTheSamePatient.
    return a.hasFirst && b.hasFirst && a.patientName == b.patientName &&
           a.studyDescription == b.studyDescription && a.studyDate == b.studyDate && a.studyID == b.studyID;
}

unsigned long DICOMSeries::dataSetFactsTaken()
{
    return g_nFactsTaken;
}

DICOMSeries::FileRead::FileRead() = default;

DICOMSeries::FileRead::~FileRead()
{
    // Covers a record dropped before readFile ran. After a protected read the password is already
    // empty and this does nothing.
    if (password.GetLength() > 0) OPENSSL_cleanse(password.GetBuffer(), size_t(password.GetLength()));
}

bool DICOMSeries::prepareFileRead(const NSString& path, FileRead& read)
{
    static const QStringList pictures = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                         QStringLiteral("png"), QStringLiteral("bmp"),  QStringLiteral("tif"),
                                         QStringLiteral("tiff")};
    read.path = path;
    read.filePath = CStringA(QFile::encodeName(path).constData());
    // Only the last extension counts, in any case: "scan.v2.JPG" gives "jpg" and is a picture. The
    // choice is made by name alone, so the content is not looked at here.
    read.picture = pictures.contains(QFileInfo(path).suffix().toLower());
    read.isProtected = !read.picture && CDicomFile::IsEncryptedFile(read.filePath);
    // A protected file opens with the password it is asked for; it is never read as plain data.
    return !read.isProtected || NSInsertPassword::askPassword(read.password);
}

void DICOMSeries::readFile(FileRead& read)
{
    // Pictures are left to openReadFile, which loads them from the path.
    if (read.picture) return;
    if (read.isProtected)
    {
        read.file.reset(CDicomFile::ReadFile(read.filePath, read.password));
        // Wipe before Empty: afterwards the length is zero, and the number of bytes to overwrite
        // would be lost.
        if (read.password.GetLength() > 0)
            OPENSSL_cleanse(read.password.GetBuffer(), size_t(read.password.GetLength()));
        read.password.Empty();
    }
    else
        read.file.reset(CDicomSeries::ReadFileToOpen(read.filePath, read.problem));
}

bool DICOMSeries::openFile(const NSString& path)
{
    // The three steps in a row on the calling thread. Giving up the password question returns
    // false without a warning.
    FileRead read;
    if (!prepareFileRead(path, read)) return false;
    readFile(read);
    return openReadFile(read);
}

bool DICOMSeries::openReadFile(FileRead& read)
{
    const QFileInfo info(read.path);
    CStringA filePath = read.filePath;
    auto series = std::make_unique<CDicomSeries>();
    if (read.isProtected)
    {
        // The file leaves the unique_ptr here. CreateFromFile keeps it on success; on failure it
        // is still ours and is deleted below, where a null pointer from a failed read does no
        // harm.
        CDicomFile* file = read.file.release();
        if (!file || !series->CreateFromFile(file, filePath))
        {
            delete file;
            OpenProblems::tell(
                LoadLocaleText(
                    QStringLiteral("%1 is protected by a password, and the password given does not open it."))
                    .arg(info.fileName()));
            return false;
        }
    }
    else if (!read.picture)
    {
        // Ownership passes with the call, and nothing is deleted here afterwards. A failed read
        // arrives as a null file together with the reason readFile stored in read.problem.
        if (!series->OpenReadFile(read.file.release(), filePath, read.problem))
        {
            QString text = LoadLocaleText(QStringLiteral("Invalid DICOM file: %1")).arg(info.fileName());
            // A DICOM file whose frames the decoders cannot make says which feature is missing.
            if (!series->GetOpenProblem().IsEmpty())
                text += QLatin1Char('\n') + QString::fromUtf8(series->GetOpenProblem().GetString());
            OpenProblems::tell(text);
            return false;
        }
        // A problem after a successful open is only a notice: the series still opens with the
        // frames that could be made.
        if (!series->GetOpenProblem().IsEmpty())
            OpenProblems::tell(
                LoadLocaleText(QStringLiteral("Some frames of %1 cannot be shown:\n%2"))
                    .arg(info.fileName(), QString::fromUtf8(series->GetOpenProblem().GetString())));
    }
    else
    {
        std::unique_ptr<NSImage> picture(ImageFromFile(read.path));
        if (!picture || !picture->isValid())
        {
            OpenProblems::tell(LoadLocaleText(QStringLiteral("The file could not be read.")));
            return false;
        }
        // The picture goes in as a bitmap file, the form the core builds one-frame series from.
        QByteArray bitmap = picture->representationUsingType(NSBitmapImageFileTypeBMP);
        if (bitmap.isEmpty() || !series->CreateFromBitmap(reinterpret_cast<unsigned char*>(bitmap.data()),
                                                          size_t(bitmap.size()), filePath))
        {
            OpenProblems::tell(LoadLocaleText(QStringLiteral("The file could not be read.")));
            return false;
        }
    }
    // Until here the wrapper's current series is untouched. From here on it is replaced, whatever
    // the result.
    if (!Adopt(std::move(series)))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The images could not be created."));
        return false;
    }
    return true;
}

bool DICOMSeries::openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long patient,
                                                                      unsigned long study,
                                                                      unsigned long series)
{
    return openReadSeries(readSeries(dir, patient, study, series));
}

std::unique_ptr<CDicomSeries> DICOMSeries::readSeries(CDicomDir* dir, unsigned long patient,
                                                      unsigned long study, unsigned long series)
{
    // The series is local to the call and no wrapper is touched, which lets this run off the main
    // thread. The tree must stay alive until the read returns.
    auto opened = std::make_unique<CDicomSeries>();
    const std::lock_guard<std::mutex> lock(TreeReadMutex());
    if (!opened->OpenSeries(dir, patient, study, series, true)) return nullptr;
    return opened;
}

bool DICOMSeries::openReadSeries(std::unique_ptr<CDicomSeries> series)
{
    if (!series)
    {
        // An open that gathers its problems names the series with its reason at its end; a second,
        // reasonless alert would only come before it.
        if (!OpenProblems::inScope())
            NSUtilities::showWarningMessage(QStringLiteral("The series could not be read!"));
        return false;
    }
    return Adopt(std::move(series));
}

bool DICOMSeries::reOpenSeries_ofStudy_andSeries(unsigned long patient, unsigned long study,
                                                 unsigned long series)
{
    // Only a series that came from a DICOMDIR can be read again this way; others return false
    // without a warning.
    if (!m_pSeries || !m_pSeries->GetDicomDir()) return false;
    auto reopened = std::make_unique<CDicomSeries>();
    bool created;
    {
        // The braces end the lock right after the read, so other readers do not wait while the
        // warning is shown.
        const std::lock_guard<std::mutex> lock(TreeReadMutex());
        created = reopened->CreateSeries(m_pSeries->GetDicomDir(), patient, study, series);
    }
    if (!created)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The series could not be read!"));
        return false;
    }
    // Views find the series by its identifier, so the new one carries the old one's.
    reopened->SetSeriesID(m_pSeries->GetSeriesID());
    // The identifier has been copied by now, so the old series can go. If Adopt then fails on the
    // thumbnail, the wrapper is left empty.
    m_pSeries.reset();
    return Adopt(std::move(reopened));
}

void DICOMSeries::clear()
{
    m_pSeries.reset();
    forgetDataSetFacts();
}

unsigned long DICOMSeries::getSeriesID() const
{
    return m_pSeries ? m_pSeries->GetSeriesID() : 0;
}

unsigned long DICOMSeries::getFrameCount() const
{
    return m_pSeries ? m_pSeries->GetFrameCount() : 0;
}

unsigned long DICOMSeries::getActualFrameCount() const
{
    return m_pSeries ? m_pSeries->GetActualFrameCount() : 0;
}

unsigned long DICOMSeries::getFileCount() const
{
    return m_pSeries ? m_pSeries->GetDicomFileCount() : 0;
}

int DICOMSeries::getActiveFrame() const
{
    return m_pSeries ? m_pSeries->GetActiveFrame() : -1;
}

void DICOMSeries::setActiveFrame(int frame)
{
    // Negative numbers, such as the -1 getActiveFrame gives without a series, are dropped before
    // the cast, which would turn them into huge indexes. The upper bound is not checked here.
    if (m_pSeries && frame >= 0) m_pSeries->SetActiveFrame((unsigned long)frame);
}

CDicomFile* DICOMSeries::getActiveDicomFile() const
{
    if (!m_pSeries || m_pSeries->GetActiveFrame() < 0) return nullptr;
    return m_pSeries->GetDicomFileFromFrame((unsigned long)m_pSeries->GetActiveFrame());
}

NSString DICOMSeries::getPath() const
{
    // Undoes the QFile::encodeName with which prepareFileRead made the core's byte path.
    return m_pSeries ? QFile::decodeName(m_pSeries->GetPath().GetString()) : NSString(QStringLiteral(""));
}

NSImage* DICOMSeries::getImage() const
{
    CDicomFrame* frame = m_pSeries ? m_pSeries->GetFrame() : nullptr;
    return frame ? Picture(frame->GetUIImage(true)) : nullptr;
}

NSImage* DICOMSeries::getImageOfFrame(unsigned long index) const
{
    CDicomFrame* frame = m_pSeries ? m_pSeries->GetFrame(index) : nullptr;
    return frame ? Picture(frame->GetUIImage(true)) : nullptr;
}

NSImage* DICOMSeries::getImageCopy() const
{
    CDicomFrame* frame = m_pSeries ? m_pSeries->GetFrame() : nullptr;
    return frame ? Picture(frame->GetUIImageCopy(true)) : nullptr;
}

NSImage* DICOMSeries::getImageCopyOfFrame(unsigned long index) const
{
    CDicomFrame* frame = m_pSeries ? m_pSeries->GetFrame(index) : nullptr;
    return frame ? Picture(frame->GetUIImageCopy(true)) : nullptr;
}

NSImage* DICOMSeries::getEmptyImageOfFrame(unsigned long index) const
{
    CDicomFrame* frame = m_pSeries ? m_pSeries->GetFrame(index) : nullptr;
    return frame ? Picture(frame->GetEmptyUIImage(true)) : nullptr;
}

void DICOMSeries::discardUIImages()
{
    discardUIImagesOf(m_pSeries.get());
}

void DICOMSeries::discardUIImagesOf(CDicomSeries* series)
{
    if (!series) return;
    const unsigned long count = series->GetFrameCount();
    // With one frame or none, the current image and frame are asked for without an index. In both
    // branches a frame is fetched only where there is an image.
    if (count < 2)
    {
        if (series->GetImage())
            if (CDicomFrame* frame = series->GetFrame()) frame->DiscardUIImage();
        return;
    }
    for (unsigned long i = 0; i < count; ++i)
        if (series->GetImage(i))
            if (CDicomFrame* frame = series->GetFrame(i)) frame->DiscardUIImage();
}

void DICOMSeries::discardUIImageOfFrame(unsigned long index)
{
    if (!m_pSeries || index >= m_pSeries->GetFrameCount() || !m_pSeries->GetImage(index)) return;
    if (CDicomFrame* frame = m_pSeries->GetFrame(index)) frame->DiscardUIImage();
}

bool DICOMSeries::isProtectedWithoutFiles(CDicomSeries* series)
{
    const CDicomDirSeries* record = series ? series->GetDicomDirSeries() : nullptr;
    // Both conditions matter: an encrypted series with at least one file read is shown normally,
    // and so is an empty one not marked as encrypted.
    return record && record->GetEncrypted() == 1 && series->GetDicomFileCount() == 0;
}

bool DICOMSeries::createThumbnail()
{
    if (!m_pSeries) return false;
    if (MCImage* first = m_pSeries->GetImage(0))
    {
        // A copy: the frame's own image is what the views show.
        MCImage copy(first);
        const double w = copy.GetWidth(), h = copy.GetHeight();
        if (w <= 0 || h <= 0) return false;
        // The longer side becomes 160 and the other keeps the proportion, rounded to the nearest
        // pixel: 300 x 200 gives 200 / 300 * 160 + 0.5 = 107.17, so 160 x 107.
        const unsigned width = w >= h ? kThumbnailSize : unsigned(std::trunc(w / h * kThumbnailSize + 0.5));
        const unsigned height = w >= h ? unsigned(std::trunc(h / w * kThumbnailSize + 0.5)) : kThumbnailSize;
        // A very long image can round to zero: 2000 x 5 gives 0.4 + 0.5, cut to 0, and is raised
        // to one pixel. CanvasSize then fills the result up to the full square.
        if (!copy.Resize(std::max(width, 1u), std::max(height, 1u), 1)) return false;
        if (!copy.CanvasSize(kThumbnailSize, kThumbnailSize, 4)) return false;
        std::unique_ptr<NSImage> picture(DicomImage::getImage(&copy));
        if (!picture) return false;
        // Stored only once complete, so each failing return leaves the previous thumbnail in
        // place.
        m_pThumbnail = std::move(picture);
        return true;
    }
    // Objects without pictures show the bundle's text icon; a PDF document shows its own.
    CDicomFile* file = m_pSeries->GetDicomFile(0);
    CStringA sopClass = file ? file->GetSOPClassUID() : CStringA();
    // The comparison below is exact, so blanks around the UID would hide a PDF document.
    sopClass.Trim();
    const bool pdf = sopClass == "1.2.840.10008.5.1.4.1.1.104.1";
    NSString icon =
        pdf ? NSBundle::mainBundle().pathForResource_ofType(QStringLiteral("pdf_icon"), QStringLiteral("png"))
            : NSString();
    // Reached for everything that is not a PDF, and also for a PDF whose own icon was not found.
    if (icon.isNull())
        icon =
            NSBundle::mainBundle().pathForResource_ofType(QStringLiteral("text_icon"), QStringLiteral("png"));
    std::unique_ptr<NSImage> picture(icon.isNull() ? nullptr : ImageFromFile(icon));
    if (!picture || !picture->isValid()) return false;
    m_pThumbnail = std::move(picture);
    return true;
}

NSString DICOMSeries::getPatientName() const
{
    CDicomFile* file = m_pSeries ? m_pSeries->GetDicomFile(0) : nullptr;
    return Decoded(file, file ? file->GetPatientName() : CStringA(), "PN", true,
                   QStringLiteral("No patient name"));
}

NSString DICOMSeries::getPatientNameForPath() const
{
    CDicomFile* file = m_pSeries ? m_pSeries->GetDicomFile(0) : nullptr;
    // The raw value is cleaned for use in a path first and decoded afterwards; the placeholder is
    // added last and does not pass through the cleaning.
    const CStringA name =
        file ? CStringA(MakeValidFileName(file->GetPatientName().GetString()).c_str()) : CStringA();
    return Decoded(file, name, "PN", true, QStringLiteral("No patient name"));
}

NSString DICOMSeries::getPatientID() const
{
    CDicomFile* file = m_pSeries ? m_pSeries->GetDicomFile(0) : nullptr;
    return Decoded(file, file ? file->GetPatientID() : CStringA(), "LO", true,
                   QStringLiteral("No patient ID"));
}

NSString DICOMSeries::getPatientIDForPath() const
{
    CDicomFile* file = m_pSeries ? m_pSeries->GetDicomFile(0) : nullptr;
    const CStringA id =
        file ? CStringA(MakeValidFileName(file->GetPatientID().GetString()).c_str()) : CStringA();
    return Decoded(file, id, "LO", true, QStringLiteral("No patient ID"));
}

NSString DICOMSeries::getPatientSex() const
{
    CDicomFile* file = m_pSeries ? m_pSeries->GetDicomFile(0) : nullptr;
    return Decoded(file, file ? file->GetPatientSex() : CStringA(), "CS", false, QStringLiteral(""));
}

NSString DICOMSeries::getSeriesDescription() const
{
    CDicomFile* file = m_pSeries ? m_pSeries->GetDicomFile(0) : nullptr;
    return Decoded(file, file ? file->GetSeriesDescription() : CStringA(), "LO", false,
                   QStringLiteral("No series description"));
}

NSString DICOMSeries::getSeriesDate() const
{
    CDicomFile* file = m_pSeries ? m_pSeries->GetDicomFile(0) : nullptr;
    if (!file) return QStringLiteral("No series date");
    // The study date stands in when the series has none. Dates are plain digits and delimiters, so
    // they need no character set and skip Decoded.
    CStringA date = DateAddDelimiters(file->GetSeriesDate());
    if (date.IsEmpty()) date = DateAddDelimiters(file->GetStudyDate());
    return date.IsEmpty() ? QStringLiteral("No series date") : QString::fromLatin1(date.GetString());
}

void DICOMSeries::deleteTumbnail()
{
    // The series stays open; getThumbnail returns null until createThumbnail runs again.
    m_pThumbnail.reset();
}
