// One presentation context: its ID, abstract syntax and transfer syntaxes (proposed, or the
// one accepted).
#pragma once

#include "CStringA.h"

#include <vector>

class MCPresentationContext
{
  public:
    unsigned char m_nID = 0;
    CStringA m_strAbstractSyntax;
    std::vector<CStringA> m_vTransferSyntaxes;
    // The accept's result for this context: 0 acceptance, 3 abstract syntax not supported,
    // 4 transfer syntaxes not supported.
    unsigned char m_nResult = 0;
    // SCP/SCU role selection for the abstract syntax: whether a role sub-item was seen, and the roles.
    bool m_bHasRole = false;
    unsigned char m_nSCURole = 0;
    unsigned char m_nSCPRole = 0;
};
