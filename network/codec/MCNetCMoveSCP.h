// Builds the provider's C-MOVE responses with their sub-operation counters.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCMoveSCP : public MCNetUtilities
{
  public:
    explicit MCNetCMoveSCP(unsigned int maximumLength);

    MCNetData* CreateCMoveRSP(MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                              unsigned short remaining, unsigned short completed, unsigned short failed,
                              unsigned short warning, MCNetFieldArray& response);
    bool GetCMoveRQ(unsigned char* bytes, unsigned int size, unsigned char transferSyntax, MCNetFieldArray& command,
                    unsigned char& contextID);
    bool IsCMoveRQ() const { return m_bPending; }

    // The C-MOVE or C-GET response: the counters always, no identifier.
    static MCNetData* CreateRetrieveRSP(unsigned short commandField, unsigned int maximumLength,
                                        MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                                        unsigned short remaining, unsigned short completed, unsigned short failed,
                                        unsigned short warning, MCNetFieldArray& response);
};
