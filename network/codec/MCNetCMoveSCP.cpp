#include "MCNetCMoveSCP.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

MCNetCMoveSCP::MCNetCMoveSCP(unsigned int maximumLength) : MCNetUtilities(maximumLength)
{
    m_bPartialData = true;
}

bool MCNetCMoveSCP::GetCMoveRQ(unsigned char* bytes, unsigned int size, unsigned char transferSyntax,
                               MCNetFieldArray& command, unsigned char& contextID)
{
    return MCNetResponseReader::Recognize(*this, bytes, size, transferSyntax, command, contextID, 0x0021);
}

MCNetData* MCNetCMoveSCP::CreateRetrieveRSP(unsigned short commandField, unsigned int maximumLength,
                                            MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                                            unsigned short remaining, unsigned short completed,
                                            unsigned short failed, unsigned short warning, MCNetFieldArray& response,
                                            const MCNetFieldArray* identifier, unsigned char code)
{
    const bool withIdentifier = identifier && identifier->GetFieldCount() > 0;
    response.Clear();
    if (const MCNetField* sop = request.GetField(0x0000, 0x0002); sop && !sop->IsContainer())
        response.Insert(*sop);
    unsigned short id = 0;
    if (request.GetUS(0x0000, 0x0110, id)) MCNetPDataTF::SetUS(response, 0x0000, 0x0120, id);
    MCNetPDataTF::SetUS(response, 0x0000, 0x0100, commandField);
    MCNetPDataTF::SetUS(response, 0x0000, 0x0800, withIdentifier ? 0x0000 : 0x0101);
    MCNetPDataTF::SetUS(response, 0x0000, 0x0900, status);
    MCNetPDataTF::SetUS(response, 0x0000, 0x1020, remaining);
    MCNetPDataTF::SetUS(response, 0x0000, 0x1021, completed);
    MCNetPDataTF::SetUS(response, 0x0000, 0x1022, failed);
    MCNetPDataTF::SetUS(response, 0x0000, 0x1023, warning);
    MCNetPDataTF::AddGroupLength(response);
    ByteWriter w;
    if (!MCNetPDataTF::AppendCommand(w, contextID, response, maximumLength)) return nullptr;
    if (withIdentifier)
    {
        MCNetFieldArray data = *identifier;
        if (!MCNetPDataTF::AppendDataSet(w, contextID, data, code, maximumLength)) return nullptr;
    }
    return MCNetPDataTF::Finish(w);
}

MCNetData* MCNetCMoveSCP::CreateCMoveRSP(MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                                         unsigned short remaining, unsigned short completed, unsigned short failed,
                                         unsigned short warning, MCNetFieldArray& response,
                                         const MCNetFieldArray* identifier, unsigned char code)
{
    return CreateRetrieveRSP(0x8021, m_nMaximumLength, request, contextID, status, remaining, completed, failed,
                             warning, response, identifier, code);
}
