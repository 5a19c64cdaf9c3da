// A static text control; owner-drawn ones paint through DrawItem.
#pragma once

#include "CWnd.h"

class CStatic : public CWnd
{
  public:
    BOOL Create(LPCTSTR text, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0xFFFF);
};
