#include "MCNetCGetSCU.h"

#include "ByteWriter.h"
#include "MCNetCMoveSCU.h"
#include "MCNetPDataTF.h"

MCNetCGetSCU::MCNetCGetSCU(unsigned int maximumLength) : MCNetUtilities(maximumLength) {}

MCNetData* MCNetCGetSCU::CreateCGetRQCommand(CStringA, unsigned short messageID, MCNetFieldArray& command,
                                             unsigned short priority, CStringA sopClass)
{
    MCNetPDataTF::BeginRequest(command, sopClass, 0x0010, messageID, 0x0102);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0700, priority);
    return MCNetPDataTF::EncodeCommand(command);
}

MCNetData* MCNetCGetSCU::CreateCGetRQ(unsigned char transferSyntax, CStringA text, MCNetFieldArray keys,
                                      unsigned short messageID, MCNetFieldArray& command,
                                      unsigned char contextID, CStringA sopClass)
{
    delete CreateCGetRQCommand(text, messageID, command, 0x0000, sopClass);
    MCNetFieldArray identifier;
    MCNetCMoveSCU::BuildRetrieveIdentifier(keys, identifier);
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, contextID, command, m_nMaximumLength);
    MCNetPDataTF::AppendDataSet(w, contextID, identifier, transferSyntax, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}

MCNetData* MCNetCGetSCU::CreateCGetRSPCStoreLike(MCNetFieldArray request, unsigned char contextID,
                                                 MCNetFieldArray& response)
{
    response = MCNetPDataTF::MakeResponse(request, 0x8001, 0x0101, 0x0000, {0x1000});
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, contextID, response, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}

MCNetData* MCNetCGetSCU::CreateNextCGetRequest(MCNetFieldArray& previous, unsigned char contextID,
                                               MCNetFieldArray& command, unsigned short priority)
{
    command.Clear();
    if (const MCNetField* sop = previous.GetField(0x0000, 0x0002)) command.Insert(*sop);
    unsigned short last = 0;
    previous.GetUS(0x0000, 0x0120, last);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0110, (unsigned short)(last + 1));
    MCNetPDataTF::SetUS(command, 0x0000, 0x0100, 0x0010);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0700, priority);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0800, 0x0101);
    MCNetPDataTF::AddGroupLength(command);
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, contextID, command, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}
