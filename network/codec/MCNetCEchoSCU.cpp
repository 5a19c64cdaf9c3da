#include "MCNetCEchoSCU.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

MCNetCEchoSCU::MCNetCEchoSCU(unsigned int maximumLength) : MCNetUtilities(maximumLength)
{
    m_bPartialData = true;
}

MCNetData* MCNetCEchoSCU::CreateCEchoRQCommand(unsigned short messageID, MCNetFieldArray& command)
{
    command.Clear();
    MCNetPDataTF::SetText(command, 0x0000, 0x0002, "1.2.840.10008.1.1");
    MCNetPDataTF::SetUS(command, 0x0000, 0x0100, 0x0030);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0110, messageID);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0800, 0x0101);
    MCNetPDataTF::AddGroupLength(command);
    std::vector<uint8_t> bytes;
    command.Encode(0, bytes);
    return new MCNetData(bytes);
}

MCNetData* MCNetCEchoSCU::CreateCEchoRQ(unsigned short messageID, MCNetFieldArray& command)
{
    delete CreateCEchoRQCommand(messageID, command);
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, 1, command, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}

bool MCNetCEchoSCU::GetCEchoRQResponse(unsigned char* bytes, unsigned long size, bool& stop,
                                       MCNetFieldArray& response)
{
    return MCNetResponseReader::ReadSingle(*this, bytes, size, &stop, response, {0x0000});
}
