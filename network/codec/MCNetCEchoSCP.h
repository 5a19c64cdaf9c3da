// Recognises a C-ECHO request and builds the provider's C-ECHO response.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCEchoSCP : public MCNetUtilities
{
  public:
    explicit MCNetCEchoSCP(unsigned int maximumLength);

    bool GetCEchoRQ(unsigned char* bytes, unsigned int size, MCNetFieldArray& command, unsigned char& contextID);
    MCNetData* CreateCEchoRSP(MCNetFieldArray request, unsigned char contextID, MCNetFieldArray& response);
    bool IsCEchoRQ() const { return m_bPending; }
};
