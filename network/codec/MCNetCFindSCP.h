// Builds the provider's answer to a C-FIND request: a pending response with its identifier per
// match, then the final response.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class MCNetCFindSCP : public MCNetUtilities
{
  public:
    explicit MCNetCFindSCP(unsigned int maximumLength);

    MCNetData* CreateCFindRSP(unsigned char transferSyntax, MCNetFieldArray request,
                              std::vector<MCNetFieldArray> matches, unsigned char contextID,
                              MCNetFieldArray& finalResponse, std::vector<MCNetFieldArray>& pendingResponses);
    bool GetCFindRQ(unsigned char* bytes, unsigned int size, MCNetFieldArray& command, unsigned char& contextID);
    bool IsCFindRQ() const { return m_bPending; }
};
