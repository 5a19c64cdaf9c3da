// Builds the N-CREATE requests of the film session and of a film box from the print settings,
// and reads their answers.
#pragma once

#include "MCNGetPrintData.h"
#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class MCNetNCreateSCU : public MCNetUtilities
{
  public:
    MCNetNCreateSCU(MCNGetPrintData settings, unsigned maximumLength);

    MCNetData* CreateNCreateBasicFilmSessionRQ(unsigned char nTransferSyntax, unsigned short messageID,
                                               MCNetFieldArray& command, MCNetFieldArray& data);
    MCNetData* CreateNCreateBasicFilmBoxRQ(unsigned char nTransferSyntax, unsigned short messageID,
                                           CStringA filmSessionUID, MCNetFieldArray& command, MCNetFieldArray& data);
    MCNetData* CreateNCreateBasicFilmSessionRQCommand(unsigned short messageID, MCNetFieldArray& command);
    MCNetData* CreateNCreateBasicFilmBoxRQCommand(unsigned short messageID, MCNetFieldArray& command);
    MCNetData* CreateNCreateRQData2000(unsigned char nTransferSyntax, MCNetFieldArray& data);
    MCNetData* CreateNCreateRQData2010(unsigned char nTransferSyntax, CStringA filmSessionUID, MCNetFieldArray& data);
    bool GetNCreateRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                              unsigned char nTransferSyntax, MCNetFieldArray& command,
                              std::vector<MCNetFieldArray>& dataSets, unsigned short& status);

    MCNGetPrintData m_PrintData;
};
