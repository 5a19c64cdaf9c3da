// Recognises a C-STORE request and builds the provider's C-STORE response.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCStoreSCP : public MCNetUtilities
{
  public:
    explicit MCNetCStoreSCP(unsigned int maximumLength);

    bool GetCStoreRQ(unsigned char* bytes, unsigned int size, unsigned char transferSyntax, MCNetFieldArray& command,
                     unsigned char& contextID);
    MCNetData* CreateCStoreRSP(MCNetFieldArray request, unsigned char contextID, MCNetFieldArray& response);
    bool IsCStoreRQ() const { return m_bPending; }
};
