#include "MCNetCFindSCU.h"

#include "ByteWriter.h"
#include "MCNetPDataTF.h"
#include "MCNetResponseReader.h"

namespace
{
void Empty(MCNetFieldArray& list, unsigned short group, unsigned short element)
{
    MCNetField f;
    f.AddField(group, element, 0, nullptr);
    list.Insert(f);
}

MCNetField EmptyField(unsigned short group, unsigned short element, const CStringA& value = CStringA())
{
    MCNetField f;
    f.AddText(group, element, value);
    return f;
}

// A sequence of one item holding the given fields; lengths for the code.
MCNetField Sequence(unsigned short group, unsigned short element, const std::vector<MCNetField>& fields,
                    unsigned char code, bool withItem = true)
{
    MCNetField seq;
    seq.AddField(group, element, 0, nullptr);
    seq.SetLongSize(0);
    if (!withItem) return seq;
    MCNetField item;
    item.AddField(0xFFFE, 0xE000, 0, nullptr);
    item.SetLongSize(0);
    for (const MCNetField& f : fields)
        item.InsertSQField(code, &f);
    seq.InsertSQField(code, &item);
    return seq;
}

std::vector<MCNetField> CodeItem(bool full)
{
    std::vector<MCNetField> v{EmptyField(0x0008, 0x0100)};
    if (full)
    {
        v.push_back(EmptyField(0x0008, 0x0102));
        v.push_back(EmptyField(0x0008, 0x0103));
    }
    v.push_back(EmptyField(0x0008, 0x0104));
    return v;
}

void WorklistTemplate(MCNetFieldArray& id, const CStringA& modality, const CStringA& station,
                      const CStringA& date, unsigned char code)
{
    for (auto [g, e] : {std::pair{0x0008, 0x0005}, {0x0008, 0x0050}, {0x0008, 0x0090}, {0x0008, 0x1030}})
        Empty(id, (unsigned short)g, (unsigned short)e);
    id.Insert(Sequence(0x0008, 0x1110, {EmptyField(0x0008, 0x1150), EmptyField(0x0008, 0x1155)}, code));
    id.Insert(Sequence(0x0008, 0x1120, {}, code, false));
    for (auto [g, e] : {std::pair{0x0010, 0x0010}, {0x0010, 0x0020}, {0x0010, 0x0030}, {0x0010, 0x0040},
                        {0x0010, 0x1040}, {0x0010, 0x2000}, {0x0010, 0x2110}, {0x0010, 0x2154}})
        Empty(id, (unsigned short)g, (unsigned short)e);
    id.Insert(Sequence(0x0010, 0x2202, CodeItem(false), code));
    id.Insert(Sequence(0x0010, 0x2293, CodeItem(false), code));
    id.Insert(Sequence(0x0010, 0x2294, {Sequence(0x0010, 0x2296, CodeItem(false), code)}, code));
    for (auto [g, e] : {std::pair{0x0020, 0x000D}, {0x0032, 0x1032}, {0x0032, 0x1060}})
        Empty(id, (unsigned short)g, (unsigned short)e);
    id.Insert(Sequence(0x0032, 0x1064, CodeItem(true), code));
    std::vector<MCNetField> step{EmptyField(0x0008, 0x0060, modality),
                                 EmptyField(0x0008, 0x1030),
                                 EmptyField(0x0032, 0x1070),
                                 EmptyField(0x0040, 0x0001, station),
                                 EmptyField(0x0040, 0x0002, date),
                                 EmptyField(0x0040, 0x0003),
                                 EmptyField(0x0040, 0x0006),
                                 EmptyField(0x0040, 0x0007),
                                 Sequence(0x0040, 0x0008, CodeItem(true), code),
                                 EmptyField(0x0040, 0x0009),
                                 EmptyField(0x0040, 0x0010),
                                 EmptyField(0x0040, 0x0011),
                                 EmptyField(0x0040, 0x0012),
                                 EmptyField(0x0040, 0x0020),
                                 EmptyField(0x0040, 0x0400)};
    id.Insert(Sequence(0x0040, 0x0100, step, code));
    Empty(id, 0x0040, 0x1001);
    Empty(id, 0x0040, 0x1003);
}

const std::vector<std::pair<unsigned short, unsigned short>>* LevelKeys(const CStringA& level)
{
    static const std::vector<std::pair<unsigned short, unsigned short>> patient = {
        {0x0008, 0x0005}, {0x0010, 0x0010}, {0x0010, 0x0020}, {0x0010, 0x0030}, {0x0010, 0x0040}};
    static const std::vector<std::pair<unsigned short, unsigned short>> study = {
        {0x0008, 0x0005}, {0x0008, 0x0020}, {0x0008, 0x0030}, {0x0008, 0x0050}, {0x0008, 0x0061},
        {0x0008, 0x0080}, {0x0008, 0x0090}, {0x0008, 0x1030}, {0x0010, 0x0010}, {0x0010, 0x0020},
        {0x0010, 0x0030}, {0x0010, 0x0040}, {0x0020, 0x000D}, {0x0020, 0x0010}, {0x0020, 0x1208}};
    static const std::vector<std::pair<unsigned short, unsigned short>> series = {
        {0x0008, 0x0005}, {0x0008, 0x0021}, {0x0008, 0x0031}, {0x0008, 0x0050}, {0x0008, 0x0060},
        {0x0008, 0x0080}, {0x0008, 0x0090}, {0x0008, 0x103E}, {0x0010, 0x0010}, {0x0010, 0x0020},
        {0x0010, 0x0030}, {0x0010, 0x0040}, {0x0020, 0x000D}, {0x0020, 0x000E}, {0x0020, 0x0010},
        {0x0020, 0x0011}, {0x0020, 0x1209}};
    static const std::vector<std::pair<unsigned short, unsigned short>> image = {
        {0x0008, 0x0016}, {0x0008, 0x0018}, {0x0008, 0x0022}, {0x0020, 0x000D},
        {0x0020, 0x000E}, {0x0020, 0x0013}, {0x0028, 0x0008}};
    if (level == "PATIENT") return &patient;
    if (level == "STUDY") return &study;
    if (level == "SERIES") return &series;
    if (level == "IMAGE") return &image;
    return nullptr;
}
} // namespace

MCNetCFindSCU::MCNetCFindSCU(unsigned int maximumLength) : MCNetUtilities(maximumLength) {}

CStringA MCNetCFindSCU::FindSOPClass(const CStringA& level)
{
    if (level == "WORKLIST") return "1.2.840.10008.5.1.4.31";
    if (level == "PATIENT") return "1.2.840.10008.5.1.4.1.2.1.1"; // Patient Root
    return "1.2.840.10008.5.1.4.1.2.2.1";                          // Study Root
}

MCNetData* MCNetCFindSCU::CreateCFindRQCommand(unsigned short messageID, CStringA level, MCNetFieldArray& command,
                                               unsigned short priority)
{
    MCNetPDataTF::BeginRequest(command, FindSOPClass(level), 0x0020, messageID, 0x0102);
    MCNetPDataTF::SetUS(command, 0x0000, 0x0700, priority);
    return MCNetPDataTF::EncodeCommand(command);
}

MCNetData* MCNetCFindSCU::CreateCFindRQData(MCNetFieldArray keys, unsigned char transferSyntax, CStringA level,
                                            MCNetFieldArray& identifier)
{
    return CreateCFindRQData(std::move(keys), "", "", "", transferSyntax, level, identifier);
}

MCNetData* MCNetCFindSCU::CreateCFindRQData(MCNetFieldArray keys, CStringA modality, CStringA stationAETitle,
                                            CStringA startDate, unsigned char transferSyntax, CStringA level,
                                            MCNetFieldArray& identifier)
{
    identifier.Clear();
    if (level == "WORKLIST") WorklistTemplate(identifier, modality, stationAETitle, startDate, transferSyntax);
    else if (const auto* template_ = LevelKeys(level))
    {
        for (auto [g, e] : *template_)
            Empty(identifier, g, e);
        MCNetPDataTF::SetText(identifier, 0x0008, 0x0052, level);
        if (level == "PATIENT")
            for (unsigned long i = 0; i < keys.GetFieldCount(); ++i)
            {
                const MCNetField* k = keys.GetField(i);
                if (k->GetGroup() == 0x0008 && k->GetElement() == 0x0052) continue;
                Empty(identifier, k->GetGroup(), k->GetElement());
            }
    }
    for (unsigned long i = 0; i < keys.GetFieldCount(); ++i)
    {
        const MCNetField* k = keys.GetField(i);
        if (k->GetGroup() == 0x0008 && k->GetElement() == 0x0052) continue;
        identifier.Replace(*k);
    }
    std::vector<uint8_t> bytes;
    if (identifier.GetFieldCount()) identifier.Encode(transferSyntax, bytes);
    return new MCNetData(bytes);
}

MCNetData* MCNetCFindSCU::CreateCFindRQ(MCNetFieldArray keys, CStringA level, MCPresentationContext context,
                                        unsigned short messageID, MCNetFieldArray& command,
                                        MCNetFieldArray& identifier)
{
    return CreateCFindRQ(std::move(keys), "", "", "", level, std::move(context), messageID, command, identifier);
}

MCNetData* MCNetCFindSCU::CreateCFindRQ(MCNetFieldArray keys, CStringA modality, CStringA stationAETitle,
                                        CStringA startDate, CStringA level, MCPresentationContext context,
                                        unsigned short messageID, MCNetFieldArray& command,
                                        MCNetFieldArray& identifier)
{
    const unsigned char code = context.m_vTransferSyntaxes.empty()
                                   ? 0
                                   : MCNetFieldArray::TransferSyntaxCode(context.m_vTransferSyntaxes.front());
    delete CreateCFindRQCommand(messageID, level, command, 0x0000);
    delete CreateCFindRQData(std::move(keys), modality, stationAETitle, startDate, code, level, identifier);
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, 1, command, m_nMaximumLength);
    MCNetPDataTF::AppendDataSet(w, 1, identifier, code, m_nMaximumLength);
    return MCNetPDataTF::Finish(w);
}

bool MCNetCFindSCU::GetCFindRQResponse(unsigned char* bytes, unsigned long size, bool& stop,
                                       unsigned char transferSyntax, std::vector<MCNetFieldArray>& responses,
                                       std::vector<MCNetFieldArray>& identifiers, unsigned short& status)
{
    identifiers.clear();
    bool any = false;
    if (!MCNetResponseReader::ReadAll(*this, bytes, size, &stop, transferSyntax, responses, &identifiers, status,
                                      any))
        return false;
    if (!any) return false;
    m_bPending = status == 0xFF00 || status == 0xFF01;
    if (m_bPending) m_bPartialData = true;
    return !m_bPartialData;
}
