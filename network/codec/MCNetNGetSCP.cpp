#include "MCNetNGetSCP.h"

#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"
#include "MCNetResponseReader.h"

MCNetNGetSCP::MCNetNGetSCP(unsigned maximumLength) : MCNetUtilities(maximumLength)
{
    m_bPartialData = true;
}

MCNetFieldArray MCNetNGetSCP::ResponseCommand(const MCNetFieldArray& request, bool renameRequested,
                                              unsigned short commandField, unsigned short dataSetType,
                                              unsigned short status)
{
    // The Requested SOP Class and Instance of the request answer as the Affected ones; an N-CREATE
    // names its Affected SOP Instance itself, an N-ACTION its Action Type.
    MCNetFieldArray named = request;
    if (renameRequested)
        for (auto [from, to] : {std::pair<unsigned short, unsigned short>{0x1001, 0x1000}, {0x0003, 0x0002}})
            if (const MCNetField* f = named.GetField((unsigned short)0x0000, from))
            {
                MCNetField moved = *f;
                moved.SetTag(0x0000, to);
                moved.SetVRName();
                moved.SetDescription();
                named.Remove(0x0000, from);
                named.Insert(moved);
            }
    return MCNetPDataTF::MakeResponse(named, commandField, dataSetType, status, {0x1000, 0x1008});
}

MCNetData* MCNetNGetSCP::CreateNGetRSP(unsigned char nTransferSyntax, MCNetFieldArray request,
                                       unsigned char presentationContextID, MCNetFieldArray& command,
                                       MCNetFieldArray& data)
{
    command = ResponseCommand(request, true, 0x8110, 0x0000, 0x0000);
    data.Clear();
    data.Insert(MCNetPrintMessage::Text(0x2110, 0x0010, "NORMAL"));
    data.Insert(MCNetPrintMessage::Text(0x2110, 0x0020, "NORMAL"));
    data.Insert(MCNetPrintMessage::Text(0x2110, 0x0030, "Kelmo PrintSCP"));
    return MCNetPrintMessage::Layout(command, &data, nTransferSyntax, presentationContextID, m_nMaximumLength);
}

MCNetData* MCNetNGetSCP::CreateNSetRSP(unsigned char, MCNetFieldArray request, unsigned char presentationContextID,
                                       MCNetFieldArray& command)
{
    command = ResponseCommand(request, true, 0x8120, 0x0101, 0x0000);
    return MCNetPrintMessage::Layout(command, nullptr, 0, presentationContextID, m_nMaximumLength);
}

MCNetData* MCNetNGetSCP::CreateNDeleteRSP(unsigned char, MCNetFieldArray request, unsigned char presentationContextID,
                                          MCNetFieldArray& command)
{
    command = ResponseCommand(request, true, 0x8150, 0x0101, 0x0000);
    return MCNetPrintMessage::Layout(command, nullptr, 0, presentationContextID, m_nMaximumLength);
}

MCNetData* MCNetNGetSCP::CreateNActionRSP(unsigned char, MCNetFieldArray request, unsigned char presentationContextID,
                                          bool success, MCNetFieldArray& command)
{
    command = ResponseCommand(request, true, 0x8130, 0x0101, success ? 0x0000 : 0xC000);
    return MCNetPrintMessage::Layout(command, nullptr, 0, presentationContextID, m_nMaximumLength);
}

bool MCNetNGetSCP::GetNGetRQ(unsigned char* pdu, unsigned size, MCNetFieldArray& command,
                             unsigned char& presentationContextID)
{
    return MCNetResponseReader::Recognize(*this, pdu, size, 0, command, presentationContextID, 0x0110);
}
