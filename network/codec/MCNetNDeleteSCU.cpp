#include "MCNetNDeleteSCU.h"

#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"

MCNetNDeleteSCU::MCNetNDeleteSCU(unsigned maximumLength) : MCNetUtilities(maximumLength) {}

MCNetData* MCNetNDeleteSCU::CreateNDeleteRQCommand(unsigned short messageID, CStringA sopClassUID,
                                                   CStringA sopInstanceUID, MCNetFieldArray& command)
{
    MCNetPrintMessage::BuildCommand(command, false, sopClassUID, 0x0150, messageID, 0x0101, sopInstanceUID);
    return MCNetPDataTF::Encoded(command, 0);
}

MCNetData* MCNetNDeleteSCU::CreateNDeleteRQ(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                                            MCNetFieldArray& command)
{
    delete CreateNDeleteRQCommand(messageID, sopClassUID, sopInstanceUID, command);
    return MCNetPrintMessage::Layout(command, nullptr, 0, 1, m_nMaximumLength);
}

bool MCNetNDeleteSCU::GetNDeleteRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                                           unsigned char nTransferSyntax, MCNetFieldArray& command,
                                           std::vector<MCNetFieldArray>& dataSets, unsigned short& status)
{
    return MCNetPrintMessage::ParseResponse(*this, bytes, size, interrupted, nTransferSyntax, command, dataSets,
                                            status);
}
