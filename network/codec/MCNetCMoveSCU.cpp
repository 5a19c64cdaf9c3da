#include "MCNetCMoveSCU.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

MCNetCMoveSCU::MCNetCMoveSCU(unsigned int maximumLength) : MCNetUtilities(maximumLength) {}

void MCNetCMoveSCU::BuildRetrieveIdentifier(const MCNetFieldArray& keys, MCNetFieldArray& identifier)
{
    identifier.Clear();
    for (auto [g, e] : {std::pair<unsigned short, unsigned short>{0x0010, 0x0020}, {0x0020, 0x000D}, {0x0020, 0x000E}})
        if (const MCNetField* k = keys.GetField(g, e); k && k->GetDataSize() > 0) identifier.Insert(*k);
    MCNetPDataTF::SetText(identifier, 0x0008, 0x0052, keys.GetField(0x0020, 0x000E) ? "SERIES" : "STUDY");
}

MCNetData* MCNetCMoveSCU::CreateCMoveRQCommand(CStringA moveDestination, unsigned short messageID,
                                               MCNetFieldArray& command, unsigned short priority)
{
    MCNetPDataTF::BeginRequest(command, "1.2.840.10008.5.1.4.1.2.2.2", 0x0021, messageID, 0x0102);
    MCNetPDataTF::SetText(command, 0x0000, 0x0600, moveDestination);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0700, priority);
    return MCNetPDataTF::EncodeCommand(command);
}

MCNetData* MCNetCMoveSCU::CreateCMoveRQ(unsigned char transferSyntax, CStringA moveDestination, MCNetFieldArray keys,
                                        unsigned short messageID, MCNetFieldArray& command)
{
    if (!IsValidAETitle(moveDestination)) return nullptr;
    moveDestination.Trim();
    delete CreateCMoveRQCommand(moveDestination, messageID, command, 0x0002);
    MCNetFieldArray identifier;
    BuildRetrieveIdentifier(keys, identifier);
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, 1, command, m_nMaximumLength);
    MCNetPDataTF::AppendDataSet(w, 1, identifier, transferSyntax, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}

bool MCNetCMoveSCU::GetCMoveRQResponse(unsigned char* bytes, unsigned long size, bool& stop,
                                       std::vector<MCNetFieldArray>& responses)
{
    unsigned short status = 0xFFFF;
    bool any = false;
    std::vector<MCNetFieldArray> ignored;
    if (!MCNetResponseReader::ReadAll(*this, bytes, size, &stop, 1, responses, &ignored, status, any) || !any)
        return false;
    // A pending response announces no data set; any data set after a final one is skipped.
    return (status == 0x0000 || status == 0xFF00) && !m_bPartialData;
}
