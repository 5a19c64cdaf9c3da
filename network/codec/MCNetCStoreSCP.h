// Recognises a C-STORE request and builds the provider's C-STORE response.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCStoreSCP : public MCNetUtilities
{
  public:
    explicit MCNetCStoreSCP(unsigned int maximumLength);

    bool GetCStoreRQ(unsigned char* bytes, unsigned int size, unsigned char transferSyntax,
                     MCNetFieldArray& command, unsigned char& contextID);
    MCNetData* CreateCStoreRSP(MCNetFieldArray request, unsigned char contextID, MCNetFieldArray& response);
    // The same with another status (0xA700 not stored, 0xC000 cannot understand).
    MCNetData* CreateCStoreRSP(MCNetFieldArray request, unsigned char contextID, MCNetFieldArray& response,
                               unsigned short status);
    bool IsCStoreRQ() const { return m_bPending; }
};
