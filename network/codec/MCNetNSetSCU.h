// Builds the N-SET request that puts one image into an image box, and reads the answer.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class CDicomFile;

class MCNetNSetSCU : public MCNetUtilities
{
  public:
    explicit MCNetNSetSCU(unsigned maximumLength);

    MCNetData* CreateNSetRQ(unsigned char nTransferSyntax, unsigned short messageID, unsigned char presentationContextID,
                            CStringA sopClassUID, CStringA sopInstanceUID, CDicomFile* file, int imagePosition,
                            MCNetFieldArray& command, MCNetFieldArray& data);
    MCNetData* CreateNSetRQCommand(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                                   MCNetFieldArray& command);
    // Image Position and the image sequence: Basic Grayscale Image Sequence (2020,0110) for a
    // one-sample image, Basic Color Image Sequence (2020,0111) with Planar Configuration for colour.
    MCNetData* CreateNSetRQData(unsigned char nTransferSyntax, CDicomFile* file, int imagePosition,
                                MCNetFieldArray& data);
    bool GetNSetRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted, unsigned char nTransferSyntax,
                           MCNetFieldArray& command, std::vector<MCNetFieldArray>& dataSets, unsigned short& status);
};
