/*
 * Rebuilds DIMSE messages from the values of successive P-DATA-TF bodies. Walk does the work for
 * AddPData and Next: it gathers command fragments up to the last one, decodes them, and then
 * gathers the data set if the command announces one. Progress is kept in members, so a message may
 * span several PDUs. After Complete, Next or Reset must run before more values are added, or the
 * next command fragment is Invalid.
 */
#include "MCNetMessageAssembler.h"

#include "ByteReader.h"

namespace
{
constexpr uint8_t kCommandBit = 0x01;
constexpr uint8_t kLastBit = 0x02;
} // namespace

void MCNetMessageAssembler::ClearMessage()
{
    m_nContextID = 0;
    m_bStarted = false;
    m_bCommandDone = false;
    m_bHasDataSet = false;
    m_nCommandField = 0;
    m_vCommandBytes.clear();
    m_command.Clear();
    m_vDataSet.clear();
}

void MCNetMessageAssembler::Reset()
{
    ClearMessage();
    m_vLeftover.clear();
}

MCNetMessageAssembler::Status MCNetMessageAssembler::AddPData(std::span<const uint8_t> body)
{
    return Walk(body);
}

MCNetMessageAssembler::Status MCNetMessageAssembler::Next()
{
    ClearMessage();
    if (m_vLeftover.empty()) return Status::NeedMore;
    std::vector<uint8_t> rest;
    // Swapped out first, because Walk reads these bytes and may assign m_vLeftover anew.
    rest.swap(m_vLeftover);
    return Walk(rest);
}

MCNetMessageAssembler::Status MCNetMessageAssembler::Walk(std::span<const uint8_t> values)
{
    ByteReader r(values, ByteOrder::Big);
    if (r.AtEnd()) return Status::Invalid; // a P-DATA-TF holds at least one value
    while (!r.AtEnd())
    {
        uint32_t length = 0;
        uint8_t context = 0, header = 0;
        std::span<const uint8_t> fragment;
        // The length counts the context ID and header bytes, so a length of 10 leaves an 8-byte
        // fragment.
        if (!r.ReadU32(length, "PDV length") || length < 2 || !r.Has(length) || !r.ReadU8(context) ||
            !r.ReadU8(header) || !r.ReadSpan(length - 2, fragment, "PDV value") || (header & ~0x03) != 0)
            return Status::Invalid;
        if (!m_bStarted)
        {
            m_bStarted = true;
            m_nContextID = context;
        }
        else if (context != m_nContextID)
            return Status::Invalid;

        bool complete = false;
        if (header & kCommandBit)
        {
            if (m_bCommandDone) return Status::Invalid;
            m_vCommandBytes.insert(m_vCommandBytes.end(), fragment.begin(), fragment.end());
            if (header & kLastBit)
            {
                m_bCommandDone = true;
                if (!m_command.FillFromBuffer(0, m_vCommandBytes.data(),
                                              (unsigned long)m_vCommandBytes.size()))
                    return Status::Invalid;
                // 0x0101 is the DICOM value for "no data set"; with it the message is complete at
                // its last command fragment.
                unsigned short dataSetType = 0x0101;
                if (!m_command.GetUS(0x0000, 0x0100, m_nCommandField)) m_nCommandField = 0;
                m_command.GetUS(0x0000, 0x0800, dataSetType);
                m_bHasDataSet = dataSetType != 0x0101;
                complete = !m_bHasDataSet;
            }
        }
        else
        {
            if (!m_bCommandDone || !m_bHasDataSet) return Status::Invalid;
            m_vDataSet.insert(m_vDataSet.end(), fragment.begin(), fragment.end());
            complete = (header & kLastBit) != 0;
        }
        if (complete)
        {
            // The reader stands just behind the completed value, so the rest belongs to the next
            // message.
            if (!r.AtEnd()) m_vLeftover.assign(values.begin() + (std::ptrdiff_t)r.Position(), values.end());
            return Status::Complete;
        }
    }
    return Status::NeedMore;
}
