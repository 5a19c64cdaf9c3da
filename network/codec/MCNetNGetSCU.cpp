#include "MCNetNGetSCU.h"

#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"

MCNetNGetSCU::MCNetNGetSCU(unsigned maximumLength) : MCNetUtilities(maximumLength) {}

MCNetData* MCNetNGetSCU::CreateNGetRQCommand(unsigned short messageID, MCNetFieldArray& command)
{
    // No Attribute Identifier List: every printer attribute is asked for.
    MCNetPrintMessage::BuildCommand(command, false, "1.2.840.10008.5.1.1.16", 0x0110, messageID, 0x0101,
                                    "1.2.840.10008.5.1.1.17");
    return MCNetPDataTF::Encoded(command, 0);
}

MCNetData* MCNetNGetSCU::CreateNGetRQ(unsigned short messageID, MCNetFieldArray& command)
{
    delete CreateNGetRQCommand(messageID, command);
    return MCNetPrintMessage::Layout(command, nullptr, 0, 1, m_nMaximumLength);
}

bool MCNetNGetSCU::GetNGetRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                                     unsigned char nTransferSyntax, MCNetFieldArray& command,
                                     std::vector<MCNetFieldArray>& dataSets, unsigned short& status)
{
    return MCNetPrintMessage::ParseResponse(*this, bytes, size, interrupted, nTransferSyntax, command, dataSets,
                                            status);
}
