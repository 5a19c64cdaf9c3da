// Builds the N-ACTION request that prints a film box and reads the answer.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

// Builds an N-ACTION request and parses its response. Both builders fill the caller's command list
// in place: one returns just the encoded command set, which the caller must delete, while the
// other returns the message laid out for the inherited maximum length.
class MCNetNActionSCU : public MCNetUtilities
{
  public:
    explicit MCNetNActionSCU(unsigned maximumLength);

    MCNetData* CreateNActionRQ(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                               MCNetFieldArray& command);
    MCNetData* CreateNActionRQCommand(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                                      MCNetFieldArray& command);
    bool GetNActionRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                              unsigned char nTransferSyntax, MCNetFieldArray& command,
                              std::vector<MCNetFieldArray>& dataSets, unsigned short& status);
};
