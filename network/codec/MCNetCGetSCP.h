// Builds the provider's C-GET responses with their sub-operation counters.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCGetSCP : public MCNetUtilities
{
  public:
    explicit MCNetCGetSCP(unsigned int maximumLength);

    MCNetData* CreateCGetRSP(MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                             unsigned short remaining, unsigned short completed, unsigned short failed,
                             unsigned short warning, MCNetFieldArray& response,
                             const MCNetFieldArray* identifier = nullptr, unsigned char code = 1);
    bool GetCGetRQ(unsigned char* bytes, unsigned int size, unsigned char transferSyntax, MCNetFieldArray& command,
                   unsigned char& contextID);
    bool IsCGetRQ() const { return m_bPending; }
};
