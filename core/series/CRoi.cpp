/*
 * Numbers regions from a shared atomic counter that starts at 1000. Only a default-constructed
 * region draws a new number; copying and assigning take over the source's.
 */
#include "CRoi.h"
#include "SamePoint.h"

std::atomic<int64_t> CRoi::_nID{1000};

CRoi::CRoi() : m_nID(_nID.fetch_add(1)) {}

CRoi::CRoi(const CRoi& source) : m_nID(source.m_nID)
{
    CopyValues(source);
}

CRoi& CRoi::operator=(const CRoi& source)
{
    m_nID = source.m_nID;
    CopyValues(source);
    return *this;
}

// The text rectangle is left out here and in the comparison, so a copy equals its source whatever
// their text rectangles are.
void CRoi::CopyValues(const CRoi& source)
{
    m_bRectangle = source.m_bRectangle;
    m_rcROI = source.m_rcROI;
    m_ptText = source.m_ptText;
    m_nVoxels = source.m_nVoxels;
    m_dMin = source.m_dMin;
    m_dMax = source.m_dMax;
    m_dMean = source.m_dMean;
    m_dDeviation = source.m_dDeviation;
    m_dArea = source.m_dArea;
    m_nOffsetX = source.m_nOffsetX;
    m_nOffsetY = source.m_nOffsetY;
}

// Statistics are compared exactly, and one that is NaN makes a region unequal even to itself.
bool CRoi::operator==(const CRoi& o) const
{
    return m_nID == o.m_nID && m_bRectangle == o.m_bRectangle && m_rcROI.EqualRect(&o.m_rcROI) &&
           SamePoint(m_ptText, o.m_ptText) && m_nVoxels == o.m_nVoxels && m_dMin == o.m_dMin && m_dMax == o.m_dMax &&
           m_dMean == o.m_dMean && m_dDeviation == o.m_dDeviation && m_dArea == o.m_dArea &&
           m_nOffsetX == o.m_nOffsetX && m_nOffsetY == o.m_nOffsetY;
}
