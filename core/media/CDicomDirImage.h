// One file of a media directory series: its name under the file-set folder and its identifiers.
#pragma once

#include "CDicomDirContent.h"
#include "CStringA.h"

#include <cstdint>

class CDicomDirSeries;
class CDicomHeader;

class CDicomDirImage : public CDicomDirContent
{
  public:
    CDicomDirImage(CDicomDirSeries* lpParent, CDicomHeader* header);
    // A record of the directory that builds the tree is pointed at, not copied, as the patient, study and
    // series records are: the directory keeps its records as long as the tree, and a directory of many
    // thousands of records is then not held twice. A copy of the image still copies the record.
    struct BorrowRecord
    {
    };
    CDicomDirImage(CDicomDirSeries* lpParent, CDicomHeader* record, BorrowRecord);
    CDicomDirImage(const CDicomDirImage& source);
    CDicomDirImage& operator=(const CDicomDirImage&) = delete;
    virtual ~CDicomDirImage();

    CDicomDirSeries* GetParent() const { return m_pParent; }
    CDicomHeader* GetDicomHeader() const { return m_pHeader; }

    // The stored name with "\" turned into "/".
    CStringA GetFileName() const;
    void SetFileName(CStringA name) { m_strFileName = name; }
    CStringA GetPathFileName() const;
    void SetPathFileName(CStringA path) { m_strPathFileName = path; }
    CStringA GetPath() const;
    // Where the file is: the tree folder and the name. A name that could leave the folder
    // (absolute, drive letter, "..") gives the full path the record was read from, or nothing.
    CStringA GetPathName() const;

    CStringA GetImageType() const { return m_strImageType; }
    void SetImageType(CStringA value) { m_strImageType = value; }
    CStringA GetChracterSet() const { return m_strCharacterSet; }
    void SetChracterSet(CStringA value) { m_strCharacterSet = value; }
    CStringA GetSOPClassUID() const { return m_strSOPClassUID; }
    void SetSOPClassUID(CStringA value) { m_strSOPClassUID = value; }
    CStringA GetSOPInstanceUID() const { return m_strSOPInstanceUID; }
    void SetSOPInstanceUID(CStringA value) { m_strSOPInstanceUID = value; }
    // Known for an image read from a directory record; empty for one added from its file.
    CStringA GetTransferSyntaxUID() const { return m_strTransferSyntaxUID; }
    void SetTransferSyntaxUID(CStringA value) { m_strTransferSyntaxUID = value; }

    uint64_t GetOrder() const { return m_nOrder; }
    uint64_t SetOrder(uint64_t order);
    uint64_t GetMemRequired() const { return m_nMemRequired; }
    void SetMemRequired(uint64_t value) { m_nMemRequired = value; }

  protected:
    CDicomDirSeries* m_pParent;
    CStringA m_strFileName;
    CStringA m_strPathFileName;
    CStringA m_strImageType;
    CStringA m_strCharacterSet;
    CStringA m_strSOPClassUID;
    CStringA m_strSOPInstanceUID;
    CStringA m_strTransferSyntaxUID;
    uint64_t m_nOrder = 0;
    uint64_t m_nMemRequired = 0;
    bool m_bOwnsHeader = true;
};
