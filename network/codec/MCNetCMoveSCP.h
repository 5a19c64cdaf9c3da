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
                              unsigned short warning, MCNetFieldArray& response,
                              const MCNetFieldArray* identifier = nullptr, unsigned char code = 1);
    bool GetCMoveRQ(unsigned char* bytes, unsigned int size, unsigned char transferSyntax, MCNetFieldArray& command,
                    unsigned char& contextID);
    bool IsCMoveRQ() const { return m_bPending; }

    // The C-MOVE or C-GET response with its counters. An identifier with fields (the Failed SOP
    // Instance UID List of a final response) follows the command, encoded with the code.
    static MCNetData* CreateRetrieveRSP(unsigned short commandField, unsigned int maximumLength,
                                        MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                                        unsigned short remaining, unsigned short completed, unsigned short failed,
                                        unsigned short warning, MCNetFieldArray& response,
                                        const MCNetFieldArray* identifier = nullptr, unsigned char code = 1);
};
