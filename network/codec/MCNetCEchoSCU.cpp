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
    MCNetPDataTF::BeginRequest(command, "1.2.840.10008.1.1", 0x0030, messageID, 0x0101);
    return MCNetPDataTF::EncodeCommand(command);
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
