// Builds the N-GET request for the printer's attributes and reads the answer.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class MCNetNGetSCU : public MCNetUtilities
{
  public:
    explicit MCNetNGetSCU(unsigned maximumLength);

    MCNetData* CreateNGetRQ(unsigned short messageID, MCNetFieldArray& command);
    MCNetData* CreateNGetRQCommand(unsigned short messageID, MCNetFieldArray& command);
    bool GetNGetRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted, unsigned char nTransferSyntax,
                           MCNetFieldArray& command, std::vector<MCNetFieldArray>& dataSets, unsigned short& status);
};
