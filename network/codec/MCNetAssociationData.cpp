#include "MCNetAssociationData.h"

void MCNetAssociationData::Clear()
{
    m_strCallingAETitle.Empty();
    m_strCalledAETitle.Empty();
    m_strApplicationContext.Empty();
    m_nProtocolVersion = 0;
    m_nMaximumLength = 0;
    m_vContexts.clear();
    m_vRoles.clear();
    m_bUserIdentity = false;
}
