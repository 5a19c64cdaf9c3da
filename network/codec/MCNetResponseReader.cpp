#include "MCNetResponseReader.h"

#include "MCNetPDataTF.h"

bool MCNetResponseReader::ReadAll(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size,
                                  const bool* stop, unsigned char code, std::vector<MCNetFieldArray>& responses,
                                  std::vector<MCNetFieldArray>* dataSets, unsigned short& lastStatus, bool& anyCommand)
{
    builder.m_bPartialData = true;
    anyCommand = false;
    if (!bytes || size == 0) return false;
    const MCNetPDataTF::ReadResult read = MCNetPDataTF::Read(bytes, size, stop);
    if (read.status == MCNetPDataTF::Status::Invalid || read.status == MCNetPDataTF::Status::Other)
    {
        builder.m_bPartialData = false;
        return false;
    }
    bool waitingForData = false;
    for (const MCNetPDataTF::Part& part : read.parts)
    {
        if (part.command)
        {
            MCNetFieldArray command;
            unsigned short status = 0, dataSetType = 0;
            if (!command.FillFromBuffer(0, part.bytes.data(), (unsigned long)part.bytes.size()) ||
                !command.GetUS(0x0000, 0x0900, status) || !command.GetUS(0x0000, 0x0800, dataSetType))
            {
                builder.m_bPartialData = false;
                return false;
            }
            responses.push_back(std::move(command));
            lastStatus = status;
            anyCommand = true;
            waitingForData = dataSetType != 0x0101;
        }
        else
        {
            if (dataSets)
            {
                MCNetFieldArray data;
                if (!data.FillFromBuffer(code, part.bytes.data(), (unsigned long)part.bytes.size()))
                {
                    builder.m_bPartialData = false;
                    return false;
                }
                if (data.GetFieldCount()) dataSets->push_back(std::move(data));
            }
            waitingForData = false;
        }
    }
    builder.m_bPartialData = read.status == MCNetPDataTF::Status::Partial || !anyCommand || waitingForData;
    if (read.stopped) builder.m_bPartialData = false;
    return true;
}

bool MCNetResponseReader::ReadSingle(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size,
                                     const bool* stop, MCNetFieldArray& response,
                                     std::initializer_list<unsigned short> success)
{
    std::vector<MCNetFieldArray> responses;
    unsigned short status = 0xFFFF;
    bool any = false;
    if (!ReadAll(builder, bytes, size, stop, 0, responses, nullptr, status, any)) return false;
    if (!any) return false;
    response = responses.back();
    bool ok = false;
    for (unsigned short s : success)
        ok = ok || s == status;
    return ok && !builder.m_bPartialData;
}

bool MCNetResponseReader::Recognize(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size,
                                    unsigned char code, MCNetFieldArray& command, unsigned char& contextID,
                                    unsigned short requestCode)
{
    if (!bytes || size == 0)
    {
        builder.m_bPartialData = true;
        return false;
    }
    if (bytes[0] != 0x04)
    {
        builder.m_bPartialData = false;
        builder.m_bPending = false;
        return false;
    }
    const MCNetPDataTF::ReadResult read = MCNetPDataTF::Read(bytes, size);
    for (const MCNetPDataTF::Part& part : read.parts)
    {
        if (!part.command) continue;
        contextID = part.contextID;
        builder.m_bPartialData = false;
        unsigned short field = 0;
        return command.FillFromBuffer(code, part.bytes.data(), (unsigned long)part.bytes.size()) &&
               command.GetUS(0x0000, 0x0100, field) && field == requestCode;
    }
    builder.m_bPartialData = read.status == MCNetPDataTF::Status::Partial;
    return false;
}
