// Builds the C-ECHO request of a verification user and reads its response.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCEchoSCU : public MCNetUtilities
{
  public:
    explicit MCNetCEchoSCU(unsigned int maximumLength);

    MCNetData* CreateCEchoRQCommand(unsigned short messageID, MCNetFieldArray& command);
    // The C-ECHO-RQ as one PDU on context 1.
    MCNetData* CreateCEchoRQ(unsigned short messageID, MCNetFieldArray& command);
    // True when the bytes hold a complete C-ECHO-RSP with status success.
    bool GetCEchoRQResponse(unsigned char* bytes, unsigned long size, bool& stop, MCNetFieldArray& response);
};
