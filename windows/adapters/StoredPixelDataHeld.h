// Holds a file's pixel data element in its header while a listing of every element (a header page,
// a printed header, a header dialog) reads it, for a file whose pixels stay on disc until shown.
#pragma once

#include "CDicomFile.h"

class StoredPixelDataHeld
{
  public:
    explicit StoredPixelDataHeld(CDicomHeader* header)
        : m_pFile(dynamic_cast<CDicomFile*>(header)),
          m_bRead(m_pFile && m_pFile->IsPixelDataDeferred() && m_pFile->ReadPixelData())
    {
    }
    ~StoredPixelDataHeld()
    {
        // The element goes again unless something else needs it meanwhile (the file declines then).
        if (m_bRead) m_pFile->ReleaseDeferredPixelData();
    }
    StoredPixelDataHeld(const StoredPixelDataHeld&) = delete;
    StoredPixelDataHeld& operator=(const StoredPixelDataHeld&) = delete;

  private:
    CDicomFile* m_pFile;
    bool m_bRead;
};
