// One series of a media directory tree: its identifiers, geometry, image records and the file
// objects a viewer keeps loaded for it.
#pragma once

#include "CDicomDirContent.h"
#include "CStringA.h"
#include "PlatformShims.h"

#include <cstdint>
#include <vector>

class CDicomDirImage;
class CDicomDirStudy;
class CDicomHeader;
class CDicomFile;
class CDicomTag;

class CDicomDirSeries : public CDicomDirContent
{
  public:
    CDicomDirSeries(CDicomDirStudy* lpParent, CDicomHeader* header);
    // A copy starts without loaded files: two records never own one file object.
    CDicomDirSeries(CDicomDirStudy* lpParent, const CDicomDirSeries& source);
    CDicomDirSeries(const CDicomDirSeries& source);
    CDicomDirSeries& operator=(const CDicomDirSeries& source);
    virtual ~CDicomDirSeries();

    void ClearMemory();
    void Clear() { ClearMemory(); }

    CDicomDirStudy* GetParent() const { return m_pParent; }
    CStringA GetPath() const;

    unsigned long GetFileCount() const { return (unsigned long)m_vImages.size(); }
    unsigned long GetTotalFileCount() const;
    unsigned long GetLoadedFileCount() const;
    CDicomDirImage* GetImage(unsigned long i) const;
    CDicomHeader* GetFileDicomHeader(unsigned long i) const;
    CStringA GetFileName(unsigned long i) const;
    CStringA GetPathName(unsigned long i) const;
    CStringA GetPathFileName(unsigned long i) const;
    CStringA GetSOPInstanceUID(unsigned long i) const;
    CStringA GetImageType(unsigned long i) const;
    void SetFileName(unsigned long i, CStringA name);
    void SetImageType(unsigned long i, CStringA value);
    // Renames every record whose name equals oldName, ignoring case.
    void SetFileName(CStringA oldName, CStringA newName);
    uint64_t GetFileOrder(unsigned long i) const;
    uint64_t SetFileOrder(unsigned long i, uint64_t order);

    unsigned long GetExtraTagCount() const { return (unsigned long)m_vExtraTags.size(); }
    CDicomTag* GetExtraTag(unsigned long i) const;

    // Loaded files: owned by the series.
    CDicomFile* GetDicomFile() const;
    CDicomFile* GetDicomFile(unsigned long i) const;
    void SetDicomFile(unsigned long i, CDicomFile* file);
    void PushBackDicomFile(CDicomFile* file);
    void SortDicomFiles();

    void RemoveFile(CStringA name);
    void RemoveFile(unsigned long i);

    uint64_t GetFrameCount() const { return m_nFrameCount; }
    int32_t GetRows() const { return m_nRows; }
    int32_t GetColumns() const { return m_nColumns; }
    int32_t GetBitsAllocated() const { return m_nBitsAllocated; }
    int32_t GetBitsStored() const { return m_nBitsStored; }
    int32_t GetHighBit() const { return m_nHighBit; }
    uint64_t GetMemRequired() const { return m_nMemRequired; }
    void CalcMemRequired();
    CStringA GetSOPClassUID() const;

    int GetEncrypted() const { return m_nEncrypted; }
    void SetEncrypted(int value) { m_nEncrypted = value; }
    CStringA GetPassword() const { return m_strPassword; }
    void SetPassword(const CStringA& password) { m_strPassword = password; }

    CStringA GetSeriesInstanceUID() const { return m_strSeriesInstanceUID; }
    void SetSeriesInstanceUID(CStringA v) { m_strSeriesInstanceUID = v; }
    CStringA GetSeriesNumber() const { return m_strSeriesNumber; }
    void SetSeriesNumber(CStringA v) { m_strSeriesNumber = v; }
    CStringA GetFrameOfReferenceUID() const { return m_strFrameOfReferenceUID; }
    void SetFrameOfReferenceUID(CStringA v) { m_strFrameOfReferenceUID = v; }
    CStringA GetSeriesDescription() const { return m_strSeriesDescription; }
    void SetSeriesDescription(CStringA v) { m_strSeriesDescription = v; }
    CStringA GetModality() const { return m_strModality; }
    void SetModality(CStringA v) { m_strModality = v; }
    CStringA GetChracterSet() const { return m_strCharacterSet; }
    void SetChracterSet(CStringA v) { m_strCharacterSet = v; }

    CStringA GetPatientName() const;
    CStringA GetPatientID() const;
    CStringA GetPatientBirthDate() const;
    CStringA GetPatientSex() const;
    CStringA GetStudyDate() const;
    CStringA GetStudyID() const;
    CStringA GetStudyInstanceUID() const;
    CStringA GetStudyDescription() const;
    CStringA GetStudyComments() const;
    CStringA GetAccessionNumber() const;
    CStringA GetInstitutionName() const;
    CStringA GetReferringPhysician() const;

    // Offers a file to the series (its name and full path are the file's own); true when it joins.
    bool AddFile(CDicomFile* file, unsigned long order, bool keep, CDicomHeader* seriesTemplate);
    // The same with the name the record keeps given by the caller.
    bool AddFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName,
                 unsigned long order, bool keep, CDicomHeader* seriesTemplate);
    // Appends a record for a directory record of a DICOMDIR; the record belongs to the directory and is
    // pointed at, not copied (see CDicomDirImage).
    void AddFile(CStringA fileName, unsigned long order, bool keep, CDicomHeader* record);

  protected:
    friend class CDicomDirStudy;
    friend class CDicomDir;
    void CopyFrom(const CDicomDirSeries& source);
    void RecountFrames();

    CDicomDirStudy* m_pParent;
    CStringA m_strSeriesInstanceUID;
    CStringA m_strSeriesNumber;
    CStringA m_strFrameOfReferenceUID;
    CStringA m_strSeriesDescription;
    CStringA m_strModality;
    CStringA m_strCharacterSet;
    uint64_t m_nFrameCount = 0;
    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
    int32_t m_nBitsAllocated = 0;
    int32_t m_nBitsStored = 0;
    int32_t m_nHighBit = 0;
    uint64_t m_nMemRequired = 0;
    std::vector<CDicomTag*> m_vExtraTags;
    std::vector<CDicomFile*> m_vDicomFiles;
    int32_t m_nEncrypted = -1;
    std::vector<CDicomDirImage*> m_vImages;
    HANDLE m_hMutex = nullptr;
    CStringA m_strPassword;
};
