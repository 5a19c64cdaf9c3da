/*
 * Gathers the images of one series, along with the files of it that are loaded. A file is accepted
 * only if it fits what the first one established; a directory record is added without such tests.
 * Image records and loaded files are separate lists, so index i in one need not mean the same
 * image in the other: a file can be recorded without being kept, and sorting moves loaded files
 * only. Adding, sorting and clearing loaded files happen under m_hMutex. Patient and study texts
 * are not stored here but read through the parents.
 */
#include "CDicomDirSeries.h"

#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "CDicomDirPatient.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomModality.h"
#include "CDicomTag.h"
#include "DeleteOwned.h"

#include <cassert>
#include <openssl/crypto.h>
#include <cstring>
#include <utility>

// The record is pointed at, not copied, and is not deleted here. The password is taken from the
// directory once, at construction, by way of study and patient; a later change in the directory
// does not reach this series.
CDicomDirSeries::CDicomDirSeries(CDicomDirStudy* lpParent, CDicomHeader* header) : m_pParent(lpParent)
{
    assert(lpParent);
    m_pHeader = header;
    m_hMutex = CreateMutex(nullptr, false, nullptr);
    if (m_pParent && m_pParent->GetParent() && m_pParent->GetParent()->GetParent())
        m_strPassword = m_pParent->GetParent()->GetParent()->GetPassword();
}

CDicomDirSeries::CDicomDirSeries(CDicomDirStudy* lpParent, const CDicomDirSeries& source)
    : m_pParent(lpParent)
{
    assert(lpParent);
    // A copy gets a mutex of its own, since the destructor of each series closes the handle it
    // holds.
    m_hMutex = CreateMutex(nullptr, false, nullptr);
    CopyFrom(source);
}

CDicomDirSeries::CDicomDirSeries(const CDicomDirSeries& source) : m_pParent(source.m_pParent)
{
    m_hMutex = CreateMutex(nullptr, false, nullptr);
    CopyFrom(source);
}

CDicomDirSeries& CDicomDirSeries::operator=(const CDicomDirSeries& source)
{
    // Without this test, assigning a series to itself would clear the very data it is about to
    // copy. The parent is left as it was: the assigned series stays in its own study.
    if (this == &source) return *this;
    ClearMemory();
    CopyFrom(source);
    return *this;
}

CDicomDirSeries::~CDicomDirSeries()
{
    OPENSSL_cleanse(m_strPassword.GetBuffer(), size_t(m_strPassword.GetLength()));
    // Must come before the handle is closed, because ClearMemory locks the mutex while it deletes
    // the loaded files.
    ClearMemory();
    CloseHandle(m_hMutex);
}

// Appends to the image and extra tag lists, so the target has to be empty: the constructors start
// that way and the assignment clears first. The series' own record pointer is not taken over and
// stays as it was.
void CDicomDirSeries::CopyFrom(const CDicomDirSeries& source)
{
    m_strSeriesInstanceUID = source.m_strSeriesInstanceUID;
    m_strSeriesNumber = source.m_strSeriesNumber;
    m_strFrameOfReferenceUID = source.m_strFrameOfReferenceUID;
    m_strSeriesDescription = source.m_strSeriesDescription;
    m_strModality = source.m_strModality;
    m_strCharacterSet = source.m_strCharacterSet;
    m_nFrameCount = source.m_nFrameCount;
    m_nRows = source.m_nRows;
    m_nColumns = source.m_nColumns;
    m_nBitsAllocated = source.m_nBitsAllocated;
    m_nBitsStored = source.m_nBitsStored;
    m_nHighBit = source.m_nHighBit;
    m_nMemRequired = source.m_nMemRequired;
    m_nEncrypted = source.m_nEncrypted;
    m_strPassword = source.m_strPassword;
    // Worked out once from the source's first image, or from its modality when there is none, and
    // then given to all copied images.
    const CStringA sopClass = source.GetSOPClassUID();
    for (unsigned long i = 0; i < source.GetFileCount(); ++i)
    {
        const CDicomDirImage* from = source.m_vImages[i];
        if (!from) continue;
        // This constructor duplicates the record, so the copied image does not depend on the
        // directory that lent the source its record.
        auto* image = new CDicomDirImage(this, from->GetDicomHeader());
        image->SetFileName(from->GetFileName());
        image->SetOrder(from->GetOrder());
        image->SetSOPClassUID(sopClass);
        // Set after construction to replace the estimate taken from the record, which would miss a
        // value that CalcMemRequired had put on the source image.
        image->SetMemRequired(from->GetMemRequired());
        m_vImages.push_back(image);
    }
    for (const CDicomTag* tag : source.m_vExtraTags)
        if (tag) m_vExtraTags.push_back(new CDicomTag(const_cast<CDicomTag*>(tag), false));
    // Loaded files are not copied: the copy loads its own when a viewer needs them.
}

void CDicomDirSeries::ClearMemory()
{
    DeleteOwned(m_vImages);
    {
        CMutexLock lock(m_hMutex);
        DeleteOwned(m_vDicomFiles);
    }
    DeleteOwned(m_vExtraTags);
    m_strSeriesInstanceUID.Empty();
    m_strSeriesNumber.Empty();
    m_strFrameOfReferenceUID.Empty();
    m_strSeriesDescription.Empty();
    m_strModality.Empty();
    m_strCharacterSet.Empty();
    m_nMemRequired = m_nFrameCount = 0;
    m_nRows = m_nColumns = m_nBitsAllocated = m_nBitsStored = m_nHighBit = 0;
    m_nEncrypted = -1;
    // Wiped before Empty, which may release the buffer and leave the characters in freed memory.
    // OPENSSL_cleanse is used because a plain memset before a release can be optimized away.
    OPENSSL_cleanse(m_strPassword.GetBuffer(), size_t(m_strPassword.GetLength()));
    m_strPassword.Empty();
}

CStringA CDicomDirSeries::GetPath() const
{
    return m_pParent ? m_pParent->GetPath() : CStringA();
}

// Counts image records, whether or not their files are loaded; GetLoadedFileCount counts the files
// held in memory.
unsigned long CDicomDirSeries::GetTotalFileCount() const
{
    CMutexLock lock(m_hMutex);
    return (unsigned long)m_vImages.size();
}

unsigned long CDicomDirSeries::GetLoadedFileCount() const
{
    CMutexLock lock(m_hMutex);
    return (unsigned long)m_vDicomFiles.size();
}

CDicomDirImage* CDicomDirSeries::GetImage(unsigned long i) const
{
    return i < m_vImages.size() ? m_vImages[i] : nullptr;
}

CDicomHeader* CDicomDirSeries::GetFileDicomHeader(unsigned long i) const
{
    CDicomDirImage* image = GetImage(i);
    return image ? image->GetDicomHeader() : nullptr;
}

// The texts of image record i, empty past the list.
#define QM_IMAGE_TEXT(Name)                                                                                  \
    CStringA CDicomDirSeries::Name(unsigned long i) const                                                    \
    {                                                                                                        \
        CDicomDirImage* image = GetImage(i);                                                                 \
        return image ? image->Name() : CStringA();                                                           \
    }
QM_IMAGE_TEXT(GetFileName)
QM_IMAGE_TEXT(GetPathName)
QM_IMAGE_TEXT(GetPathFileName)
QM_IMAGE_TEXT(GetSOPInstanceUID)
QM_IMAGE_TEXT(GetImageType)
#undef QM_IMAGE_TEXT

void CDicomDirSeries::SetFileName(unsigned long i, CStringA name)
{
    if (CDicomDirImage* image = GetImage(i)) image->SetFileName(name);
}

void CDicomDirSeries::SetImageType(unsigned long i, CStringA value)
{
    if (CDicomDirImage* image = GetImage(i)) image->SetImageType(value);
}

// Renames all images whose name matches, ignoring case. The comparison sees names with forward
// slashes, so an old name written with "\" finds nothing.
void CDicomDirSeries::SetFileName(CStringA oldName, CStringA newName)
{
    for (CDicomDirImage* image : m_vImages)
        if (image && image->GetFileName().CompareNoCase(oldName) == 0) image->SetFileName(newName);
}

uint64_t CDicomDirSeries::GetFileOrder(unsigned long i) const
{
    CDicomDirImage* image = GetImage(i);
    return image ? image->GetOrder() : 0;
}

uint64_t CDicomDirSeries::SetFileOrder(unsigned long i, uint64_t order)
{
    CDicomDirImage* image = GetImage(i);
    return image ? image->SetOrder(order) : 0;
}

CDicomTag* CDicomDirSeries::GetExtraTag(unsigned long i) const
{
    return i < m_vExtraTags.size() ? m_vExtraTags[i] : nullptr;
}

// The end of the loaded list: the file added last or, after SortDicomFiles has ordered the list,
// one with the highest instance number.
CDicomFile* CDicomDirSeries::GetDicomFile() const
{
    return m_vDicomFiles.empty() ? nullptr : m_vDicomFiles.back();
}

CDicomFile* CDicomDirSeries::GetDicomFile(unsigned long i) const
{
    return i < m_vDicomFiles.size() ? m_vDicomFiles[i] : nullptr;
}

// An index past the list changes nothing, and the file then stays with the caller. Once placed, it
// belongs to the series, which deletes it in ClearMemory.
void CDicomDirSeries::SetDicomFile(unsigned long i, CDicomFile* file)
{
    // The caller keeps whatever object was there before.
    if (i < m_vDicomFiles.size()) m_vDicomFiles[i] = file;
}

// Rebuilds the total from loaded files alone; a null entry or a file without a positive frame
// count adds nothing. It takes no lock itself, so callers hold the mutex.
void CDicomDirSeries::RecountFrames()
{
    uint64_t frames = 0;
    for (const CDicomFile* file : m_vDicomFiles)
        if (file && file->m_nFrames > 0) frames += uint64_t(file->m_nFrames);
    m_nFrameCount = frames;
}

// Hands the file over to the series, which deletes it in ClearMemory. No identity test is made
// here, and no image record is added.
void CDicomDirSeries::PushBackDicomFile(CDicomFile* file)
{
    CMutexLock lock(m_hMutex);
    m_vDicomFiles.push_back(file);
    RecountFrames();
}

// Orders the loaded files by instance number (0020,0013). All keys are collected before anything
// moves, so a single null file or a missing or blank number leaves the whole list in its present
// order. A number with trailing text counts by its leading digits.
void CDicomDirSeries::SortDicomFiles()
{
    CMutexLock lock(m_hMutex);
    if (m_vDicomFiles.size() < 2) return;
    std::vector<long long> keys;
    for (const CDicomFile* file : m_vDicomFiles)
    {
        const CDicomTag* number = file ? file->GetTag(0x0020, 0x0013) : nullptr;
        if (!number) return;
        CStringA text = number->DataToCString("ISO_IR 100");
        text.Trim();
        if (text.IsEmpty()) return;
        keys.push_back(CDicomDirContent::IntegerValue(text));
    }
    // Keys and files are swapped together so that keys[i] stays the number of file i. Keys 3, 1, 2
    // become 1, 3, 2 in the first pass and 1, 2, 3 in the second.
    for (size_t a = 0; a < keys.size(); ++a)
        for (size_t b = a + 1; b < keys.size(); ++b)
            if (keys[b] < keys[a])
            {
                std::swap(keys[a], keys[b]);
                std::swap(m_vDicomFiles[a], m_vDicomFiles[b]);
            }
}

// Removes the first image with exactly this name, case included, unlike the renaming SetFileName.
// The name must use forward slashes, as GetFileName returns it. Loaded files are not touched.
void CDicomDirSeries::RemoveFile(CStringA name)
{
    for (auto it = m_vImages.begin(); it != m_vImages.end(); ++it)
    {
        if (!*it || (*it)->GetFileName() != name) continue;
        const uint64_t estimate = (*it)->GetMemRequired();
        // A total of 0 means not calculated and stays 0. Otherwise the subtraction stops at 0
        // instead of wrapping the unsigned value: a total of 100 less an estimate of 150 gives 0.
        if (m_nMemRequired) m_nMemRequired = m_nMemRequired >= estimate ? m_nMemRequired - estimate : 0;
        delete *it;
        m_vImages.erase(it);
        // The erase has made the iterator invalid, so the loop must not go on.
        return;
    }
}

void CDicomDirSeries::RemoveFile(unsigned long i)
{
    if (i < m_vImages.size())
    {
        delete m_vImages[i];
        m_vImages.erase(m_vImages.begin() + long(i));
    }
    // Resetting the total makes the next CalcMemRequired add up the remaining images again.
    m_nMemRequired = 0;
}

// Fills in the total once; a nonzero total is taken as current and returned to unchanged. Known
// image sizes are summed and the others share one measured size: with 500, unknown, unknown and a
// measured 700, the total is 1900.
void CDicomDirSeries::CalcMemRequired()
{
    if (m_nMemRequired || m_vImages.empty()) return;
    uint64_t sum = 0, remembered = 0;
    for (CDicomDirImage* image : m_vImages)
    {
        if (!image) continue;
        if (image->GetMemRequired())
        {
            sum += image->GetMemRequired();
            continue;
        }
        // While nothing has been measured, each further image of unknown size tries its own file.
        // An image whose file cannot be read before the first success keeps 0 and adds nothing.
        if (!remembered)
        {
            // One header stands for every file of the series whose size is not known yet.
            const CStringA path = image->GetPathName();
            CDicomHeader header;
            if (!path.IsEmpty() && header.ReadHeader(path, true))
            {
                header.CalculateMemRequired();
                remembered = header.GetMemRequired();
            }
        }
        image->SetMemRequired(remembered);
        sum += remembered;
    }
    m_nMemRequired = sum;
}

// Decides in three steps: the first image's UID, even if that is empty; with no first image, the
// table row for the modality, ignoring case; and failing that, Secondary Capture Image Storage,
// the general class for images of no particular modality.
CStringA CDicomDirSeries::GetSOPClassUID() const
{
    if (!m_vImages.empty() && m_vImages.front()) return m_vImages.front()->GetSOPClassUID();
    for (unsigned int i = 0; i < CDicomModality::GetModalityCount(); ++i)
    {
        const auto& row = CDicomModality::clDicomModalities[i];
        if (m_strModality.CompareNoCase(row.m_szModality) == 0) return CStringA(row.m_szSOPClassUID);
    }
    return CStringA("1.2.840.10008.5.1.4.1.1.7");
}

// Generates getters that climb from series to study to patient when called, so a change in the
// patient shows at once. A missing parent gives an empty text.
#define FROM_PATIENT(name)                                                                                   \
    CStringA CDicomDirSeries::name() const                                                                   \
    {                                                                                                        \
        return m_pParent && m_pParent->GetParent() ? m_pParent->GetParent()->name() : CStringA();            \
    }
FROM_PATIENT(GetPatientName)
FROM_PATIENT(GetPatientID)
FROM_PATIENT(GetPatientBirthDate)
FROM_PATIENT(GetPatientSex)
#undef FROM_PATIENT

#define FROM_STUDY(name)                                                                                     \
    CStringA CDicomDirSeries::name() const                                                                   \
    {                                                                                                        \
        return m_pParent ? m_pParent->name() : CStringA();                                                   \
    }
FROM_STUDY(GetStudyDate)
FROM_STUDY(GetStudyID)
FROM_STUDY(GetStudyInstanceUID)
FROM_STUDY(GetStudyDescription)
FROM_STUDY(GetStudyComments)
FROM_STUDY(GetAccessionNumber)
FROM_STUDY(GetInstitutionName)
FROM_STUDY(GetReferringPhysician)
#undef FROM_STUDY

namespace
{
// The data set's own SOP Class UID wins whenever the element is present, even with an empty value;
// only its absence leads to the file meta group's (0002,0002). A null header gives an empty text.
CStringA SopClassOf(const CDicomHeader* file)
{
    CStringA uid = CDicomDirContent::ValueOf(file, 0x0008, 0x0016);
    return file && file->GetTag(0x0008, 0x0016) ? uid : CDicomDirContent::ValueOf(file, 0x0002, 0x0002);
}
} // namespace

bool CDicomDirSeries::AddFile(CDicomFile* file, unsigned long order, bool keep, CDicomHeader* seriesTemplate)
{
    if (!file) return false;
    return AddFile(file, file->GetFileName(), file->GetFullPath(), order, keep, seriesTemplate);
}

// Returns true once the file is recorded as an image. All tests come before the first change to an
// existing series, so after false the series is as it was and the caller can try another one.
bool CDicomDirSeries::AddFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName,
                              unsigned long order, bool keep, CDicomHeader* seriesTemplate)
{
    assert(file && !fileName.IsEmpty());
    if (!file || fileName.IsEmpty()) return false;
    const CStringA modality = ValueOf(file, 0x0008, 0x0060);
    // With no images yet there is nothing to compare with, so the file defines the series: its
    // identity, sizes and bit depths are taken over, and the template's elements become the extra
    // tags that later files are tested against.
    if (m_vImages.empty())
    {
        m_strSeriesInstanceUID = ValueOf(file, 0x0020, 0x000E);
        m_strSeriesNumber = ValueOf(file, 0x0020, 0x0011);
        m_strFrameOfReferenceUID = ValueOf(file, 0x0020, 0x0052);
        m_strSeriesDescription = ValueOf(file, 0x0008, 0x103E);
        m_strModality = modality;
        m_nRows = file->m_nRows;
        m_nColumns = file->m_nColumns;
        m_nBitsAllocated = file->m_nBitsAllocated;
        m_nBitsStored = file->m_nBitsStored;
        m_nHighBit = file->m_nHighBit;
        // A template carries no meta group; a reader may still have noted the encoding there.
        if (seriesTemplate)
            for (CDicomTag* tag : *seriesTemplate)
                if (tag && tag->GetGroup() != 0x0002) m_vExtraTags.push_back(new CDicomTag(tag, false));
    }
    else
    {
        if (ValueOf(file, 0x0020, 0x000E) != m_strSeriesInstanceUID) return false;
        // Where the directory is set to use sizes, images of another height or width are refused
        // even under the same series UID.
        if (CDicomDir::m_bUseSizesInDICOMDIR && (file->m_nRows != m_nRows || file->m_nColumns != m_nColumns))
            return false;
        // An instance that is already loaded may join again even when ultrasound or mammography
        // files are to have a series each; an instance not among the loaded files is refused. Only
        // loaded files are searched, not the image records.
        bool sameInstanceLoaded = false;
        const CStringA instance = ValueOf(file, 0x0008, 0x0018);
        {
            CMutexLock lock(m_hMutex);
            for (const CDicomFile* loaded : m_vDicomFiles)
                if (loaded && ValueOf(loaded, 0x0008, 0x0018) == instance) sameInstanceLoaded = true;
        }
        if (!sameInstanceLoaded && ((CDicomDir::m_bOneSeriesPerUSFile && modality == "US") ||
                                    (CDicomDir::m_bOneSeriesPerMGFile && modality == "MG")))
            return false;
        // A multi-frame MR or CT file can start a series but not join one.
        if (file->m_nFrames > 1 && (modality == "MR" || modality == "CT")) return false;
        for (const CDicomTag* extra : m_vExtraTags)
        {
            const CDicomTag* own = file->GetTag(extra->GetGroup(), extra->GetElement());
            // Only a differing value refuses the file; an extra tag that the file lacks is no
            // obstacle.
            if (own && !CDicomTag::IsEqualTags(own, extra)) return false;
        }
    }
    auto* image = new CDicomDirImage(this, nullptr);
    image->SetFileName(fileName);
    image->SetPathFileName(pathFileName);
    image->SetImageType(ValueOf(file, 0x0008, 0x0008));
    image->SetOrder(order);
    image->SetSOPClassUID(SopClassOf(file));
    image->SetSOPInstanceUID(ValueOf(file, 0x0008, 0x0018));
    image->SetMemRequired(file->GetMemRequired());
    m_vImages.push_back(image);
    // Added on acceptance, so the total grows with the images and RemoveFile by name can take the
    // same estimate off again.
    m_nMemRequired += image->GetMemRequired();
    CMutexLock lock(m_hMutex);
    // With keep set, the series takes the file over and deletes it in ClearMemory; otherwise the
    // file stays with the caller and adds no frames to the count.
    if (keep) m_vDicomFiles.push_back(file);
    RecountFrames();
    return true;
}

// Adds an image from a directory record without comparing it with the series. The record is
// borrowed and must outlive the image. A null record is accepted and gives an image with just a
// name and an order.
void CDicomDirSeries::AddFile(CStringA fileName, unsigned long order, bool keep, CDicomHeader* record)
{
    auto* image = new CDicomDirImage(this, record, CDicomDirImage::BorrowRecord{});
    image->SetFileName(fileName);
    image->SetImageType(ValueOf(record, 0x0008, 0x0008));
    // A directory record names its file's UIDs as Referenced ... in File; (0008,0016/0018) in a record
    // are only a fallback.
    auto referenced = [record](unsigned short element, const CStringA& fallback)
    {
        // An empty or missing reference selects the fallback: a record without (0004,1511) takes
        // its instance UID from (0008,0018).
        const CStringA uid = ValueOf(record, 0x0004, element);
        return uid.IsEmpty() ? fallback : uid;
    };
    image->SetSOPClassUID(referenced(0x1510, SopClassOf(record)));
    image->SetSOPInstanceUID(referenced(0x1511, ValueOf(record, 0x0008, 0x0018)));
    // There is no second place to look here, so a record without this reference leaves the
    // transfer syntax empty.
    image->SetTransferSyntaxUID(referenced(0x1512, CStringA()));
    image->SetOrder(order);
    m_vImages.push_back(image);
    m_nFrameCount = 0;
}
