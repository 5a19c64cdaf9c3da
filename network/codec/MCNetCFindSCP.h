// Builds the provider's answer to a C-FIND request: a pending response with its identifier per
// match, then the final response.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class ByteWriter;

class MCNetCFindSCP : public MCNetUtilities
{
  public:
    explicit MCNetCFindSCP(unsigned int maximumLength);

    MCNetData* CreateCFindRSP(unsigned char transferSyntax, MCNetFieldArray request,
                              std::vector<MCNetFieldArray> matches, unsigned char contextID,
                              MCNetFieldArray& finalResponse, std::vector<MCNetFieldArray>& pendingResponses);
    // One pending response with its identifier, and the final response with the status (Success,
    // or Cancel after a C-CANCEL-RQ), each appended to w for sending in turn.
    bool AppendPendingRSP(ByteWriter& w, unsigned char transferSyntax, const MCNetFieldArray& request,
                          MCNetFieldArray& match, unsigned char contextID, MCNetFieldArray& pendingResponse);
    void AppendFinalRSP(ByteWriter& w, const MCNetFieldArray& request, unsigned char contextID,
                        unsigned short status, MCNetFieldArray& finalResponse);
    bool GetCFindRQ(unsigned char* bytes, unsigned int size, MCNetFieldArray& command, unsigned char& contextID);
    bool IsCFindRQ() const { return m_bPending; }
};
