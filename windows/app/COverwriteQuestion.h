// The question asked before an export replaces an existing file, with the answers that hold for the rest
// of the same command ("Yes to all", "No to all").
#pragma once

#include "CString.h"

class COverwriteQuestion
{
  public:
    // True when the file may be written: it does not exist, or the user agrees (now or for all).
    bool MayWrite(const CString& strPath);

  private:
    bool m_bYesToAll = false;
    bool m_bNoToAll = false;
};
