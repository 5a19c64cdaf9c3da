#include "MCNetCStoreSCU.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

MCNetCStoreSCU::MCNetCStoreSCU(unsigned int maximumLength) : MCNetUtilities(maximumLength) {}

MCNetData* MCNetCStoreSCU::CreateCStoreRQCommand(CStringA& sopClassUID, CStringA& sopInstanceUID,
                                                 unsigned short messageID, unsigned short moveOriginatorMessageID,
                                                 MCNetFieldArray& command, unsigned short priority)
{
    MCNetPDataTF::BeginRequest(command, sopClassUID, 0x0001, messageID, 0x0102);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0700, priority);
    MCNetPDataTF::SetText(command, 0x0000, 0x1000, sopInstanceUID);
    if (moveOriginatorMessageID != 0) MCNetPDataTF::SetUS(command, 0x0000, 0x1031, moveOriginatorMessageID);
    return MCNetPDataTF::EncodeCommand(command);
}

MCNetData* MCNetCStoreSCU::CreateCStoreRQ(unsigned char contextID, CStringA& sopClassUID, CStringA& sopInstanceUID,
                                          unsigned char* data, unsigned long dataSize, bool withCommand,
                                          bool lastPiece, unsigned short messageID,
                                          unsigned short moveOriginatorMessageID, MCNetFieldArray& command)
{
    ByteWriter w;
    if (withCommand)
    {
        delete CreateCStoreRQCommand(sopClassUID, sopInstanceUID, messageID, moveOriginatorMessageID, command, 0x0002);
        MCNetPDataTF::AppendCommand(w, contextID, command, m_nMaximumLength);
    }
    if (data && dataSize)
        MCNetPDataTF::Append(w, contextID, false, std::span<const uint8_t>(data, dataSize), m_nMaximumLength,
                             lastPiece);
    return MCNetPDataTF::Finish(w);
}

bool MCNetCStoreSCU::GetCStoreRQResponse(unsigned char* bytes, unsigned long size, MCNetFieldArray& response)
{
    response.Clear();
    if (!bytes || size <= 10)
    {
        m_bPartialData = true;
        return false;
    }
    if (bytes[0] != 0x04)
    {
        m_bPartialData = false;
        return true;
    }
    std::vector<MCNetFieldArray> responses;
    unsigned short status = 0;
    bool any = false;
    if (!MCNetResponseReader::ReadAll(*this, bytes, size, nullptr, 0, responses, nullptr, status, any) || !any)
    {
        m_bPartialData = m_bPartialData || !any;
        return false;
    }
    response = responses.back();
    m_bPartialData = false;
    return true;
}
