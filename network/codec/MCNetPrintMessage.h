// What the print N-service builders share: their command sets, message layout and the one
// response parser of the print user.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <vector>

class MCNetPrintMessage
{
  public:
    // An N-service request command: the class UID as Affected (0000,0002) or Requested
    // (0000,0003), the instance UID as Requested SOP Instance UID when not empty.
    static void BuildCommand(MCNetFieldArray& command, bool affectedClass, const CStringA& sopClassUID,
                             unsigned short commandField, unsigned short messageID, unsigned short dataSetType,
                             const CStringA& sopInstanceUID);
    // Command PDU, then the data set (when given) cut to the PDU limit; all on one context.
    static MCNetData* Layout(MCNetFieldArray& command, MCNetFieldArray* data, unsigned char code,
                             unsigned char contextID, unsigned int maximumLength);
    // Reads a response: true once the command (with Status and Data Set Type) and any data set it
    // announces arrived whole; data sets with elements are appended to dataSets.
    static bool ParseResponse(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size,
                              const bool& interrupted, unsigned char code, MCNetFieldArray& command,
                              std::vector<MCNetFieldArray>& dataSets, unsigned short& status);
    // A sequence of one item holding the given fields, with defined lengths for the code.
    static MCNetField Sequence(unsigned short group, unsigned short element, const std::vector<MCNetField>& fields,
                               unsigned char code);
    static MCNetField Text(unsigned short group, unsigned short element, const CStringA& value);
};
