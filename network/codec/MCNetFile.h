// One object to send by C-STORE: its UIDs and either a file already read or its path.
#pragma once

#include "CStringA.h"

class CDicomFile;

class MCNetFile
{
  public:
    MCNetFile() = default;
    MCNetFile(const MCNetFile&) = default;
    MCNetFile& operator=(const MCNetFile&) = default;
    // Does not own m_pFile: the sender releases it.
    ~MCNetFile() { m_pFile = nullptr; }

    CStringA m_strSOPClassUID;
    CStringA m_strSOPInstanceUID;
    CStringA m_strTransferSyntax;
    CStringA m_strFilePath;
    CDicomFile* m_pFile = nullptr;
};
