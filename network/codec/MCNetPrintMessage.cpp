#include "MCNetPrintMessage.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

void MCNetPrintMessage::BuildCommand(MCNetFieldArray& command, bool affectedClass, const CStringA& sopClassUID,
                                     unsigned short commandField, unsigned short messageID,
                                     unsigned short dataSetType, const CStringA& sopInstanceUID)
{
    command.Clear();
    MCNetPDataTF::SetText(command, 0x0000, affectedClass ? 0x0002 : 0x0003, sopClassUID);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0100, commandField);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0110, messageID);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0800, dataSetType);
    if (!sopInstanceUID.IsEmpty()) MCNetPDataTF::SetText(command, 0x0000, 0x1001, sopInstanceUID);
    MCNetPDataTF::AddGroupLength(command);
}

MCNetData* MCNetPrintMessage::Layout(MCNetFieldArray& command, MCNetFieldArray* data, unsigned char code,
                                     unsigned char contextID, unsigned int maximumLength)
{
    ByteWriter w;
    if (!MCNetPDataTF::AppendCommand(w, contextID, command, maximumLength)) return nullptr;
    if (data && !MCNetPDataTF::AppendDataSet(w, contextID, *data, code, maximumLength)) return nullptr;
    return MCNetPDataTF::Finish(w);
}

bool MCNetPrintMessage::ParseResponse(MCNetUtilities& builder, const unsigned char* bytes, unsigned long size,
                                      const bool& interrupted, unsigned char code, MCNetFieldArray& command,
                                      std::vector<MCNetFieldArray>& dataSets, unsigned short& status)
{
    builder.m_bPartialData = true;
    if (!bytes || size == 0 || interrupted) return false;
    std::vector<MCNetFieldArray> commands;
    bool any = false;
    if (!MCNetResponseReader::ReadAll(builder, bytes, size, &interrupted, code, commands, &dataSets, status, any))
        return false;
    if (!any) return false;
    command = commands.back();
    return !builder.m_bPartialData;
}

MCNetField MCNetPrintMessage::Text(unsigned short group, unsigned short element, const CStringA& value)
{
    MCNetField f;
    f.AddText(group, element, value);
    return f;
}

MCNetField MCNetPrintMessage::Sequence(unsigned short group, unsigned short element,
                                       const std::vector<MCNetField>& fields, unsigned char code)
{
    MCNetField seq;
    seq.AddField(group, element, 0, nullptr);
    MCNetField item;
    item.AddField(0xFFFE, 0xE000, 0, nullptr);
    for (const MCNetField& f : fields)
        item.InsertSQField(code, &f);
    seq.InsertSQField(code, &item);
    return seq;
}
