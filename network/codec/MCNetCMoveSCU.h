// Builds the C-MOVE request of a retrieving user and reads its responses.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class MCNetCMoveSCU : public MCNetUtilities
{
  public:
    explicit MCNetCMoveSCU(unsigned int maximumLength);

    // Null when the move destination is not a valid AE title.
    MCNetData* CreateCMoveRQ(unsigned char transferSyntax, CStringA moveDestination, MCNetFieldArray keys,
                             unsigned short messageID, MCNetFieldArray& command);
    MCNetData* CreateCMoveRQCommand(CStringA moveDestination, unsigned short messageID, MCNetFieldArray& command,
                                    unsigned short priority);
    // Appends each response read; true when the last one is pending or success and arrived whole.
    bool GetCMoveRQResponse(unsigned char* bytes, unsigned long size, bool& stop,
                            std::vector<MCNetFieldArray>& responses);

    // The retrieve identifier of C-MOVE and C-GET: level, Patient ID, Study and Series Instance UIDs.
    static void BuildRetrieveIdentifier(const MCNetFieldArray& keys, MCNetFieldArray& identifier);
};
