#include "MCNetCGetSCP.h"

#include "MCNetCMoveSCP.h"
#include "MCNetResponseReader.h"

MCNetCGetSCP::MCNetCGetSCP(unsigned int maximumLength) : MCNetUtilities(maximumLength)
{
    m_bPartialData = true;
}

bool MCNetCGetSCP::GetCGetRQ(unsigned char* bytes, unsigned int size, unsigned char transferSyntax,
                             MCNetFieldArray& command, unsigned char& contextID)
{
    return MCNetResponseReader::Recognize(*this, bytes, size, transferSyntax, command, contextID, 0x0010);
}

MCNetData* MCNetCGetSCP::CreateCGetRSP(MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                                       unsigned short remaining, unsigned short completed, unsigned short failed,
                                       unsigned short warning, MCNetFieldArray& response,
                                       const MCNetFieldArray* identifier, unsigned char code)
{
    return MCNetCMoveSCP::CreateRetrieveRSP(0x8010, m_nMaximumLength, request, contextID, status, remaining,
                                            completed, failed, warning, response, identifier, code);
}
