// Builds the C-GET request of a retrieving user and the C-STORE responses it returns for the
// objects that arrive on the same association.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCGetSCU : public MCNetUtilities
{
  public:
    explicit MCNetCGetSCU(unsigned int maximumLength);

    MCNetData* CreateCGetRQ(unsigned char transferSyntax, CStringA text, MCNetFieldArray keys,
                            unsigned short messageID, MCNetFieldArray& command);
    MCNetData* CreateCGetRQCommand(CStringA text, unsigned short messageID, MCNetFieldArray& command,
                                   unsigned short priority);
    MCNetData* CreateCGetRSPCStoreLike(MCNetFieldArray request, unsigned char contextID, MCNetFieldArray& response);
    MCNetData* CreateNextCGetRequest(MCNetFieldArray& previous, unsigned char contextID, MCNetFieldArray& command,
                                     unsigned short priority);
};
