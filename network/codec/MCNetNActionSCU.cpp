/*
 * Turns a message ID and a pair of UIDs into an N-ACTION request, and hands the bytes of the
 * answer to the parser shared by the print messages. Both builders fill the caller's command list,
 * and the request goes out as a command set with no data set behind it.
 */
#include "MCNetNActionSCU.h"

#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"

MCNetNActionSCU::MCNetNActionSCU(unsigned maximumLength) : MCNetUtilities(maximumLength) {}

MCNetData* MCNetNActionSCU::CreateNActionRQCommand(unsigned short messageID, CStringA sopClassUID,
                                                   CStringA sopInstanceUID, MCNetFieldArray& command)
{
    MCNetPrintMessage::BuildCommand(command, false, sopClassUID, 0x0130, messageID, 0x0101, sopInstanceUID);
    MCNetPDataTF::SetUS(command, 0x0000, 0x1008, 1);
    // Comes after the last element is added: the group length is the sum of the other fields'
    // encoded sizes.
    command.UpdateSize(0);
    return MCNetPDataTF::Encoded(command, 0);
}

MCNetData* MCNetNActionSCU::CreateNActionRQ(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                                            MCNetFieldArray& command)
{
    // Called for the filled list alone; the encoded copy is released.
    delete CreateNActionRQCommand(messageID, sopClassUID, sopInstanceUID, command);
    return MCNetPrintMessage::Layout(command, nullptr, 0, 1, m_nMaximumLength);
}

bool MCNetNActionSCU::GetNActionRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                                           unsigned char nTransferSyntax, MCNetFieldArray& command,
                                           std::vector<MCNetFieldArray>& dataSets, unsigned short& status)
{
    return MCNetPrintMessage::ParseResponse(*this, bytes, size, interrupted, nTransferSyntax, command, dataSets,
                                            status);
}
