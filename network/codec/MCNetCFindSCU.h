// Builds the C-FIND request of a query user (command and identifier from fixed return keys per
// level) and reads the stream of C-FIND responses.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"
#include "MCPresentationContext.h"

#include <vector>

class MCNetCFindSCU : public MCNetUtilities
{
  public:
    explicit MCNetCFindSCU(unsigned int maximumLength);

    MCNetData* CreateCFindRQ(MCNetFieldArray keys, CStringA level, MCPresentationContext context,
                             unsigned short messageID, MCNetFieldArray& command, MCNetFieldArray& identifier);
    MCNetData* CreateCFindRQ(MCNetFieldArray keys, CStringA modality, CStringA stationAETitle, CStringA startDate,
                             CStringA level, MCPresentationContext context, unsigned short messageID,
                             MCNetFieldArray& command, MCNetFieldArray& identifier);
    MCNetData* CreateCFindRQCommand(unsigned short messageID, CStringA level, MCNetFieldArray& command,
                                    unsigned short priority);
    MCNetData* CreateCFindRQData(MCNetFieldArray keys, CStringA modality, CStringA stationAETitle,
                                 CStringA startDate, unsigned char transferSyntax, CStringA level,
                                 MCNetFieldArray& identifier);
    MCNetData* CreateCFindRQData(MCNetFieldArray keys, unsigned char transferSyntax, CStringA level,
                                 MCNetFieldArray& identifier);

    // Reads the responses received so far: true once the final response arrived.
    bool GetCFindRQResponse(unsigned char* bytes, unsigned long size, bool& stop, unsigned char transferSyntax,
                            std::vector<MCNetFieldArray>& responses, std::vector<MCNetFieldArray>& identifiers,
                            unsigned short& status);

    bool IsPending() const { return m_bPending; }

    // The SOP class a query of this level goes to.
    static CStringA FindSOPClass(const CStringA& level);
};
