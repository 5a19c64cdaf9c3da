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

    // The request on the given context, for the given C-GET model (Study Root unless told).
    MCNetData* CreateCGetRQ(unsigned char transferSyntax, CStringA text, MCNetFieldArray keys,
                            unsigned short messageID, MCNetFieldArray& command, unsigned char contextID = 1,
                            CStringA sopClass = "1.2.840.10008.5.1.4.1.2.2.3");
    MCNetData* CreateCGetRQCommand(CStringA text, unsigned short messageID, MCNetFieldArray& command,
                                   unsigned short priority,
                                   CStringA sopClass = "1.2.840.10008.5.1.4.1.2.2.3");
    MCNetData* CreateCGetRSPCStoreLike(MCNetFieldArray request, unsigned char contextID, MCNetFieldArray& response);
    MCNetData* CreateNextCGetRequest(MCNetFieldArray& previous, unsigned char contextID, MCNetFieldArray& command,
                                     unsigned short priority);
};
