// Builds the N-DELETE request of a film box or the film session and reads the answer.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class MCNetNDeleteSCU : public MCNetUtilities
{
  public:
    explicit MCNetNDeleteSCU(unsigned maximumLength);

    MCNetData* CreateNDeleteRQ(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                               MCNetFieldArray& command);
    MCNetData* CreateNDeleteRQCommand(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                                      MCNetFieldArray& command);
    bool GetNDeleteRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                              unsigned char nTransferSyntax, MCNetFieldArray& command,
                              std::vector<MCNetFieldArray>& dataSets, unsigned short& status);
};
