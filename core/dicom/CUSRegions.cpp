/*
 * Keeps a list of separately allocated regions, one for each non-empty item of a DICOM sequence,
 * and passes every image transform on to all of them. Creating the list discards the old one, and
 * the stored current index is checked against the list size when a region is fetched. Lookups
 * return pointers into the list, which stay valid only until it is rebuilt or destroyed.
 */
#include "CUSRegions.h"

#include "CDicomTag.h"
#include "CTagArray.h"
#include "DeleteOwned.h"

CUSRegions::CUSRegions(const CUSRegions& other)
    : m_nCurrentRegion(other.m_nCurrentRegion), m_bShowAll(other.m_bShowAll)
{
    // Each region is copied into a new object because both lists release their own pointers on
    // destruction.
    for (const CUSRegion* r : other.m_vRegions)
        m_vRegions.push_back(new CUSRegion(*r));
}

CUSRegions::~CUSRegions()
{
    DeleteAll();
}

void CUSRegions::DeleteAll()
{
    DeleteOwned(m_vRegions);
}

void CUSRegions::Create(CTagArray* dataSet)
{
    if (!dataSet || !dataSet->IsUSModality()) return;
    Create(dataSet->GetTag(0x0018, 0x6011), dataSet->m_dAspectRatio);
}

void CUSRegions::Create(CDicomTag* sequence, double ratio)
{
    // Emptying comes before the null check, so a data set without the sequence ends with no
    // regions rather than the old ones.
    DeleteAll();
    if (!sequence) return;
    // Items without tags are skipped, so a region index can be lower than its item's position: if
    // the second of three items is empty, region 1 comes from the third.
    for (CDicomTag* item : sequence->GetSQSubTag())
        if (item && item->GetSQTagCount() > 0) m_vRegions.push_back(new CUSRegion(item, ratio));
}

CUSRegion* CUSRegions::GetUSRegion(unsigned long index) const
{
    return index < m_vRegions.size() ? m_vRegions[index] : nullptr;
}

void CUSRegions::SetCurrentUSRegion(unsigned long index)
{
    // An index past the end is ignored and the earlier choice stays.
    if (index < m_vRegions.size()) m_nCurrentRegion = index;
}

bool CUSRegions::GetUSRegionRect(unsigned long index, CRect& rect) const
{
    const CUSRegion* r = GetUSRegion(index);
    return r && r->GetUSRegionRect(rect);
}

CUSRegion* CUSRegions::GetUSRegionTissue() const
{
    // The first region whose units code is 3 on both axes wins; callers must expect null.
    for (CUSRegion* r : m_vRegions)
        if (r->GetUnitsX() == 3 && r->GetUnitsY() == 3) return r;
    return nullptr;
}

CUSRegion* CUSRegions::Find(const CUSRegion& region) const
{
    for (CUSRegion* r : m_vRegions)
        if (*r == region) return r;
    return nullptr;
}

void CUSRegions::RotateLeft(int width)
{
    // The size must be the one before this particular step: turning an 800 x 600 image left twice
    // takes 800, then 600.
    for (CUSRegion* r : m_vRegions)
        r->RotateLeft(width);
}
void CUSRegions::RotateRight(int height)
{
    for (CUSRegion* r : m_vRegions)
        r->RotateRight(height);
}
void CUSRegions::RotateSemicircle(int width, int height)
{
    for (CUSRegion* r : m_vRegions)
        r->RotateSemicircle(width, height);
}
void CUSRegions::FlipHorizontal(int width)
{
    for (CUSRegion* r : m_vRegions)
        r->FlipHorizontal(width);
}
void CUSRegions::FlipVertical(int height)
{
    for (CUSRegion* r : m_vRegions)
        r->FlipVertical(height);
}
void CUSRegions::Resize(int width, int height, int newWidth, int newHeight)
{
    for (CUSRegion* r : m_vRegions)
        r->Resize(width, height, newWidth, newHeight);
}
void CUSRegions::ResizeCanvas(int width, int height, int newWidth, int newHeight, int anchor)
{
    for (CUSRegion* r : m_vRegions)
        r->ResizeCanvas(width, height, newWidth, newHeight, anchor);
}
void CUSRegions::Crop(CRect& rect)
{
    for (CUSRegion* r : m_vRegions)
        r->Crop(rect);
}
void CUSRegions::SetAspectRatio(double ratio)
{
    for (CUSRegion* r : m_vRegions)
        r->SetAspectRatio(ratio);
}
void CUSRegions::RemoveAspectRatio()
{
    for (CUSRegion* r : m_vRegions)
        r->RemoveAspectRatio();
}
