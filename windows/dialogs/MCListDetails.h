// A report list whose cells the user edits in place; group and element columns take only hex numbers, the
// prefix column no '|' (the separator of the stored line).
#pragma once

#include "MCCellEditList.h"

class MCListDetails : public MCCellEditList
{
  public:
    MCListDetails() = default;
    ~MCListDetails() override;

    // Opens an edit box over cell (m_nEditItem, m_nEditSubItem); never on the first column.
    void BeginEdit();
    void OnEndEdit() override;
    // Tells the user, once the current input is handled, that a prefix cannot hold '|'.
    void RefusePrefixBar();
};
