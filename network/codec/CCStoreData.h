// One stored object listed for a retrieve's sub-operations: its file and SOP class.
#pragma once

#include "CStringA.h"

class CCStoreData
{
  public:
    CCStoreData() = default;
    CCStoreData(const CCStoreData&) = default;
    CCStoreData& operator=(const CCStoreData&) = default;
    ~CCStoreData() = default;

    CStringA m_strFilePath;
    CStringA m_strSOPClassUID;
    // Names the object in a retrieve's Failed SOP Instance UID List even when it is never read.
    CStringA m_strSOPInstanceUID;
    // The syntax the file is stored in, when known: a move proposes it so the object can go as is.
    CStringA m_strTransferSyntax;
};
