#include "MCNetCStoreSCP.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

MCNetCStoreSCP::MCNetCStoreSCP(unsigned int maximumLength) : MCNetUtilities(maximumLength)
{
    m_bPartialData = true;
}

bool MCNetCStoreSCP::GetCStoreRQ(unsigned char* bytes, unsigned int size, unsigned char,
                                 MCNetFieldArray& command, unsigned char& contextID)
{
    return MCNetResponseReader::Recognize(*this, bytes, size, 0, command, contextID, 0x0001);
}

MCNetData* MCNetCStoreSCP::CreateCStoreRSP(MCNetFieldArray request, unsigned char contextID,
                                           MCNetFieldArray& response)
{
    return CreateCStoreRSP(std::move(request), contextID, response, 0x0000);
}

MCNetData* MCNetCStoreSCP::CreateCStoreRSP(MCNetFieldArray request, unsigned char contextID,
                                           MCNetFieldArray& response, unsigned short status)
{
    response = MCNetPDataTF::MakeResponse(request, 0x8001, 0x0101, status, {0x1000});
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, contextID, response, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}
