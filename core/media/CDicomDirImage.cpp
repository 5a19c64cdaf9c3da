/*
 * Keeps one image's names and identifiers and settles who owns its record data set: the plain and
 * copy constructors duplicate the record and the destructor frees that duplicate, while the
 * borrowing constructor merely points at it. Names are stored as given and get forward slashes on
 * reading, and the folder comes from the parent series.
 */
#include "CDicomDirImage.h"

#include "CDicomDirSeries.h"
#include "CDicomHeader.h"
#include "FileSetPath.h"

#include <cassert>

CDicomDirImage::CDicomDirImage(CDicomDirSeries* lpParent, CDicomHeader* header) : m_pParent(lpParent)
{
    assert(lpParent);
    if (header)
    {
        m_pHeader = new CDicomHeader(header, true);
        m_nMemRequired = header->GetMemRequired();
    }
}

CDicomDirImage::CDicomDirImage(CDicomDirSeries* lpParent, CDicomHeader* record, BorrowRecord)
    : m_pParent(lpParent), m_bOwnsHeader(false)
{
    assert(lpParent);
    m_pHeader = record;
    if (record) m_nMemRequired = record->GetMemRequired();
}

// Ownership is not taken over from the source: m_bOwnsHeader keeps its default of true, matching
// the private record made here even when the source only borrows its own.
CDicomDirImage::CDicomDirImage(const CDicomDirImage& source)
    : m_pParent(source.m_pParent), m_strFileName(source.m_strFileName),
      m_strPathFileName(source.m_strPathFileName), m_strImageType(source.m_strImageType),
      m_strCharacterSet(source.m_strCharacterSet), m_strSOPClassUID(source.m_strSOPClassUID),
      m_strSOPInstanceUID(source.m_strSOPInstanceUID), m_strTransferSyntaxUID(source.m_strTransferSyntaxUID),
      m_nOrder(source.m_nOrder)
{
    if (source.m_pHeader)
    {
        m_pHeader = new CDicomHeader(source.m_pHeader, true);
        m_nMemRequired = source.m_pHeader->GetMemRequired();
    }
}

CDicomDirImage::~CDicomDirImage()
{
    if (m_bOwnsHeader) delete m_pHeader;
}

CStringA CDicomDirImage::GetFileName() const
{
    CStringA name = m_strFileName;
    name.Replace('\\', '/');
    return name;
}

CStringA CDicomDirImage::GetPathFileName() const
{
    CStringA path = m_strPathFileName;
    path.Replace('\\', '/');
    return path;
}

CStringA CDicomDirImage::GetPath() const
{
    return m_pParent ? m_pParent->GetPath() : CStringA();
}

CStringA CDicomDirImage::GetPathName() const
{
    CStringA name = GetFileName();
    // Nothing is inserted between folder and name, so the folder text must already end in a
    // separator.
    if (FileSetPath::IsSafeRelativeName(name)) return GetPath() + name;
    return GetPathFileName();
}

uint64_t CDicomDirImage::SetOrder(uint64_t order)
{
    const uint64_t previous = m_nOrder;
    m_nOrder = order;
    return previous;
}
