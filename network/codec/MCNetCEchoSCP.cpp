#include "MCNetCEchoSCP.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

MCNetCEchoSCP::MCNetCEchoSCP(unsigned int maximumLength) : MCNetUtilities(maximumLength)
{
    m_bPartialData = true;
}

bool MCNetCEchoSCP::GetCEchoRQ(unsigned char* bytes, unsigned int size, MCNetFieldArray& command,
                               unsigned char& contextID)
{
    return MCNetResponseReader::Recognize(*this, bytes, size, 0, command, contextID, 0x0030);
}

MCNetData* MCNetCEchoSCP::CreateCEchoRSP(MCNetFieldArray request, unsigned char contextID, MCNetFieldArray& response)
{
    response = MCNetPDataTF::MakeResponse(request, 0x8030, 0x0101, 0x0000, {});
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, contextID, response, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}
