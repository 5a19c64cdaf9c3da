#include "MCNetCFindSCP.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

MCNetCFindSCP::MCNetCFindSCP(unsigned int maximumLength) : MCNetUtilities(maximumLength)
{
    m_bPartialData = true;
}

bool MCNetCFindSCP::GetCFindRQ(unsigned char* bytes, unsigned int size, MCNetFieldArray& command,
                               unsigned char& contextID)
{
    return MCNetResponseReader::Recognize(*this, bytes, size, 0, command, contextID, 0x0020);
}

MCNetData* MCNetCFindSCP::CreateCFindRSP(unsigned char transferSyntax, MCNetFieldArray request,
                                         std::vector<MCNetFieldArray> matches, unsigned char contextID,
                                         MCNetFieldArray& finalResponse,
                                         std::vector<MCNetFieldArray>& pendingResponses)
{
    ByteWriter w;
    for (MCNetFieldArray& match : matches)
    {
        MCNetFieldArray pending;
        AppendPendingRSP(w, transferSyntax, request, match, contextID, pending);
        pendingResponses.push_back(std::move(pending));
    }
    AppendFinalRSP(w, request, contextID, 0x0000, finalResponse);
    return MCNetPDataTF::Finish(w);
}

bool MCNetCFindSCP::AppendPendingRSP(ByteWriter& w, unsigned char transferSyntax, const MCNetFieldArray& request,
                                     MCNetFieldArray& match, unsigned char contextID,
                                     MCNetFieldArray& pendingResponse)
{
    pendingResponse = MCNetPDataTF::MakeResponse(request, 0x8020, 0x0102, 0xFF00, {});
    return MCNetPDataTF::AppendCommand(w, contextID, pendingResponse, m_nMaximumLength) &&
           MCNetPDataTF::AppendDataSet(w, contextID, match, transferSyntax, m_nMaximumLength);
}

void MCNetCFindSCP::AppendFinalRSP(ByteWriter& w, const MCNetFieldArray& request, unsigned char contextID,
                                   unsigned short status, MCNetFieldArray& finalResponse)
{
    finalResponse = MCNetPDataTF::MakeResponse(request, 0x8020, 0x0101, status, {});
    MCNetPDataTF::AppendCommand(w, contextID, finalResponse, m_nMaximumLength);
}
