// Builds the pieces of a C-STORE request and reads the C-STORE response.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetCStoreSCU : public MCNetUtilities
{
  public:
    explicit MCNetCStoreSCU(unsigned int maximumLength);

    MCNetData* CreateCStoreRQCommand(CStringA& sopClassUID, CStringA& sopInstanceUID, unsigned short messageID,
                                     unsigned short moveOriginatorMessageID, MCNetFieldArray& command,
                                     unsigned short priority);
    // One piece of the data set, preceded by the command when withCommand is set; the last
    // piece ends the data set. A piece longer than a PDU may hold goes over several PDUs.
    MCNetData* CreateCStoreRQ(unsigned char contextID, CStringA& sopClassUID, CStringA& sopInstanceUID,
                              unsigned char* data, unsigned long dataSize, bool withCommand, bool lastPiece,
                              unsigned short messageID, unsigned short moveOriginatorMessageID,
                              MCNetFieldArray& command);
    // True with the response command once it arrived whole; true with an empty list when the
    // buffer holds another PDU (an abort the caller handles).
    bool GetCStoreRQResponse(unsigned char* bytes, unsigned long size, MCNetFieldArray& response);

    // The largest piece a caller should hand to CreateCStoreRQ.
    unsigned long GetPieceSize() const { return m_nMaximumLength == 0 ? 0x100000 : (m_nMaximumLength > 24 ? m_nMaximumLength - 12 : 12); }
};
