// Builds the virtual printer's N-GET, N-SET, N-ACTION and N-DELETE responses.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetNGetSCP : public MCNetUtilities
{
  public:
    explicit MCNetNGetSCP(unsigned maximumLength);

    // With the printer's attributes as data set.
    MCNetData* CreateNGetRSP(unsigned char nTransferSyntax, MCNetFieldArray request, unsigned char presentationContextID,
                             MCNetFieldArray& command, MCNetFieldArray& data);
    MCNetData* CreateNSetRSP(unsigned char nTransferSyntax, MCNetFieldArray request, unsigned char presentationContextID,
                             MCNetFieldArray& command);
    MCNetData* CreateNDeleteRSP(unsigned char nTransferSyntax, MCNetFieldArray request,
                                unsigned char presentationContextID, MCNetFieldArray& command);
    MCNetData* CreateNActionRSP(unsigned char nTransferSyntax, MCNetFieldArray request,
                                unsigned char presentationContextID, bool success, MCNetFieldArray& command);
    bool GetNGetRQ(unsigned char* pdu, unsigned size, MCNetFieldArray& command, unsigned char& presentationContextID);

    // The response command set of an N-service: a copy of the request without Priority, the
    // Message ID as Message ID Being Responded To, Requested UIDs as Affected UIDs when
    // renameRequested, and the three fields set.
    static MCNetFieldArray ResponseCommand(const MCNetFieldArray& request, bool renameRequested,
                                           unsigned short commandField, unsigned short dataSetType,
                                           unsigned short status);
};
