#include "MCNetNCreateSCU.h"

#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"

MCNetNCreateSCU::MCNetNCreateSCU(MCNGetPrintData settings, unsigned maximumLength)
    : MCNetUtilities(maximumLength)
{
    m_PrintData = settings;
}

MCNetData* MCNetNCreateSCU::CreateNCreateBasicFilmSessionRQCommand(unsigned short messageID,
                                                                   MCNetFieldArray& command)
{
    MCNetPrintMessage::BuildCommand(command, true, "1.2.840.10008.5.1.1.1", 0x0140, messageID, 0x0102, "");
    return MCNetPDataTF::Encoded(command, 0);
}

MCNetData* MCNetNCreateSCU::CreateNCreateBasicFilmBoxRQCommand(unsigned short messageID, MCNetFieldArray& command)
{
    MCNetPrintMessage::BuildCommand(command, true, "1.2.840.10008.5.1.1.2", 0x0140, messageID, 0x0102, "");
    return MCNetPDataTF::Encoded(command, 0);
}

MCNetData* MCNetNCreateSCU::CreateNCreateRQData2000(unsigned char nTransferSyntax, MCNetFieldArray& data)
{
    data.Clear();
    CStringA copies;
    copies.Format("%d", m_PrintData.m_nNumberOfCopies);
    data.Insert(MCNetPrintMessage::Text(0x2000, 0x0010, copies));
    data.Insert(MCNetPrintMessage::Text(0x2000, 0x0020, MCNGetPrintData::PrintPriority(m_PrintData.m_nPrintPriority)));
    data.Insert(MCNetPrintMessage::Text(0x2000, 0x0030, MCNGetPrintData::MediumType(m_PrintData.m_nMediumType)));
    data.Insert(
        MCNetPrintMessage::Text(0x2000, 0x0040, MCNGetPrintData::FilmDestination(m_PrintData.m_nFilmDestination)));
    return MCNetPDataTF::Encoded(data, nTransferSyntax);
}

MCNetData* MCNetNCreateSCU::CreateNCreateRQData2010(unsigned char nTransferSyntax, CStringA filmSessionUID,
                                                    MCNetFieldArray& data)
{
    const MCNGetPrintData& p = m_PrintData;
    data.Clear();
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0010, MCNGetPrintData::ImageDisplayFormat(p.m_nImageDisplayFormat)));
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0040, p.m_nFilmOrientation == 1 ? "LANDSCAPE" : "PORTRAIT"));
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0050, MCNGetPrintData::FilmSize(p.m_nFilmSize)));
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0060, MCNGetPrintData::MagnificationType(p.m_nMagnificationType)));
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0100, p.m_nBorderDensity == 1 ? "WHITE" : "BLACK"));
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0110, p.m_nEmptyImageDensity == 1 ? "WHITE" : "BLACK"));
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0140, p.m_nTrim == 1 ? "YES" : "NO"));
    // Configuration Information is an ST value: at most 1024 characters.
    data.Insert(MCNetPrintMessage::Text(0x2010, 0x0150, p.m_strConfigurationInformation.Left(1024)));
    data.Insert(MCNetPrintMessage::Sequence(0x2010, 0x0500,
                                            {MCNetPrintMessage::Text(0x0008, 0x1150, "1.2.840.10008.5.1.1.1"),
                                             MCNetPrintMessage::Text(0x0008, 0x1155, filmSessionUID)},
                                            nTransferSyntax));
    data.Insert(MCNetPrintMessage::Text(0x2020, 0x0050, p.m_nResolution == 1 ? "HIGH" : "STANDARD"));
    return MCNetPDataTF::Encoded(data, nTransferSyntax);
}

MCNetData* MCNetNCreateSCU::CreateNCreateBasicFilmSessionRQ(unsigned char nTransferSyntax, unsigned short messageID,
                                                            MCNetFieldArray& command, MCNetFieldArray& data)
{
    delete CreateNCreateBasicFilmSessionRQCommand(messageID, command);
    delete CreateNCreateRQData2000(nTransferSyntax, data);
    return MCNetPrintMessage::Layout(command, &data, nTransferSyntax, 1, m_nMaximumLength);
}

MCNetData* MCNetNCreateSCU::CreateNCreateBasicFilmBoxRQ(unsigned char nTransferSyntax, unsigned short messageID,
                                                        CStringA filmSessionUID, MCNetFieldArray& command,
                                                        MCNetFieldArray& data)
{
    delete CreateNCreateBasicFilmBoxRQCommand(messageID, command);
    delete CreateNCreateRQData2010(nTransferSyntax, filmSessionUID, data);
    return MCNetPrintMessage::Layout(command, &data, nTransferSyntax, 1, m_nMaximumLength);
}

bool MCNetNCreateSCU::GetNCreateRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                                           unsigned char nTransferSyntax, MCNetFieldArray& command,
                                           std::vector<MCNetFieldArray>& dataSets, unsigned short& status)
{
    return MCNetPrintMessage::ParseResponse(*this, bytes, size, interrupted, nTransferSyntax, command, dataSets,
                                            status);
}
