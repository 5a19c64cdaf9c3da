// Joins the presentation data values of P-DATA-TF PDUs, one PDU at a time, into one DIMSE
// message: its command set (decoded once it is whole) and its data set bytes. Each PDU body is
// read once; nothing is parsed again when the next PDU arrives.
#pragma once

#include "MCNetFieldArray.h"

#include <cstdint>
#include <span>
#include <vector>

class MCNetMessageAssembler
{
  public:
    enum class Status
    {
        NeedMore, // the message waits for further PDUs
        Complete, // a whole message is ready
        Invalid   // a PDV that does not fit its PDU, mixed contexts, data before the command, ...
    };

    // Adds the body of one P-DATA-TF PDU (what follows its 6-byte header).
    Status AddPData(std::span<const uint8_t> body);
    // After Complete: forgets the message and goes on with the values that followed it in the
    // same PDU, if any (NeedMore when there were none).
    Status Next();
    // Forgets everything, pending values included.
    void Reset();

    uint8_t GetContextID() const { return m_nContextID; }
    MCNetFieldArray& GetCommand() { return m_command; }
    // Command Field with the response bit, as received; 0 when absent.
    unsigned short GetCommandField() const { return m_nCommandField; }
    bool HasDataSet() const { return m_bHasDataSet; }
    // Whether the command set is whole, so that what arrives now is the data set.
    bool IsCommandDone() const { return m_bCommandDone; }
    std::vector<uint8_t>& GetDataSet() { return m_vDataSet; }
    // Whether any value of a message has been seen since the last one completed.
    bool IsStarted() const { return m_bStarted; }

  private:
    Status Walk(std::span<const uint8_t> values);
    void ClearMessage();

    uint8_t m_nContextID = 0;
    bool m_bStarted = false;
    bool m_bCommandDone = false;
    bool m_bHasDataSet = false;
    unsigned short m_nCommandField = 0;
    std::vector<uint8_t> m_vCommandBytes;
    MCNetFieldArray m_command;
    std::vector<uint8_t> m_vDataSet;
    std::vector<uint8_t> m_vLeftover;
};
