// The reading of response streams that the C-service users share: whole PDUs in, command sets
// (and identifiers) out, with the partial-data flag telling the receive loop to read on.
#pragma once

#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

#include <initializer_list>
#include <vector>

class MCNetResponseReader
{
  public:
    // Reads one response command (C-ECHO style): true when it arrived whole with one of the
    // success statuses; the builder's partial flag says whether more bytes are needed.
    static bool ReadSingle(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size, const bool* stop,
                           MCNetFieldArray& response, std::initializer_list<unsigned short> success);

    // Reads every response command and data set in the buffer. Each command is appended to
    // responses, each non-empty data set to dataSets (decoded with code). lastStatus gets the
    // status of the last command. False on bytes that are not P-DATA-TF or do not decode; the
    // partial flag is set while the last command still waits for its data set or the buffer
    // ends inside a PDU.
    static bool ReadAll(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size, const bool* stop,
                        unsigned char code, std::vector<MCNetFieldArray>& responses,
                        std::vector<MCNetFieldArray>* dataSets, unsigned short& lastStatus, bool& anyCommand);

    // A provider's recogniser: decodes the first command of the buffer (with code) and answers
    // whether its Command Field is requestCode; contextID gets the PDV's context.
    static bool Recognize(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size, unsigned char code,
                          MCNetFieldArray& command, unsigned char& contextID, unsigned short requestCode);
};
