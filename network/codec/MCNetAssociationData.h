// What an accepting side learnt from an association request: titles, contexts, roles and the
// peer's maximum PDU length.
#pragma once

#include "CStringA.h"
#include "MCPresentationContext.h"

#include <vector>

// One SCP/SCU role selection sub-item.
struct MCRoleSelection
{
    CStringA m_strSOPClassUID;
    unsigned char m_nSCURole = 0;
    unsigned char m_nSCPRole = 0;
};

class MCNetAssociationData
{
  public:
    virtual ~MCNetAssociationData() = default;
    void Clear();

    CStringA m_strCallingAETitle;
    CStringA m_strCalledAETitle;
    unsigned short m_nProtocolVersion = 0;
    CStringA m_strApplicationContext;
    std::vector<MCPresentationContext> m_vContexts;
    // 0 when the peer sent none (or announced no limit).
    unsigned int m_nMaximumLength = 0;
    std::vector<MCRoleSelection> m_vRoles;
    bool m_bUserIdentity = false; // a user identity sub-item was present (not used for access)
};
