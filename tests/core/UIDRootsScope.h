// Distinct UID roots for the tests that check which root a new UID was made under.
#pragma once

#include "CDicom.h"

// None of the three roots is a prefix of another's; the former roots come back when the scope ends.
struct UIDRootsScope
{
    CStringA sop = CDicom::m_strSOPInstanceUIDRoot, series = CDicom::m_strSeriesUIDRoot,
             study = CDicom::m_strStudyUIDRoot;
    UIDRootsScope()
    {
        CDicom::m_strSOPInstanceUIDRoot = "1.2.826.0.1.3680043.77.1";
        CDicom::m_strSeriesUIDRoot = "1.2.826.0.1.3680043.77.2";
        CDicom::m_strStudyUIDRoot = "1.2.826.0.1.3680043.77.3";
    }
    ~UIDRootsScope()
    {
        CDicom::m_strSOPInstanceUIDRoot = sop;
        CDicom::m_strSeriesUIDRoot = series;
        CDicom::m_strStudyUIDRoot = study;
    }
    UIDRootsScope(const UIDRootsScope&) = delete;
    UIDRootsScope& operator=(const UIDRootsScope&) = delete;
};
