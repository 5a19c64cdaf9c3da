#include "MCNetNSetSCU.h"

#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"

MCNetNSetSCU::MCNetNSetSCU(unsigned maximumLength) : MCNetUtilities(maximumLength) {}

MCNetData* MCNetNSetSCU::CreateNSetRQCommand(unsigned short messageID, CStringA sopClassUID, CStringA sopInstanceUID,
                                             MCNetFieldArray& command)
{
    MCNetPrintMessage::BuildCommand(command, false, sopClassUID, 0x0120, messageID, 0x0102, sopInstanceUID);
    return MCNetPDataTF::Encoded(command, 0);
}

MCNetData* MCNetNSetSCU::CreateNSetRQData(unsigned char nTransferSyntax, CDicomFile* file, int imagePosition,
                                          MCNetFieldArray& data)
{
    data.Clear();
    MCNetPDataTF::SetUS(data, 0x2020, 0x0010, (unsigned short)imagePosition);
    std::vector<MCNetField> item;
    bool color = false;
    unsigned short bitsAllocated = 8;
    auto copy = [&](unsigned short element) {
        const CDicomTag* tag = file ? file->GetTag((unsigned short)0x0028, element) : nullptr;
        if (!tag) return;
        MCNetField f;
        f.AddField(0x0028, element, tag->GetDataSize(), tag->GetData());
        if (element == 0x0002 && f.ToULong() == 3) color = true;
        if (element == 0x0100 && f.GetDataSize() == 2) bitsAllocated = (unsigned short)f.ToULong();
        item.push_back(std::move(f));
    };
    copy(0x0002);
    copy(0x0004);
    if (color)
    {
        // A colour image is sent as the file holds it; its sample order must be stated.
        unsigned short planar = 0;
        if (const CDicomTag* tag = file->GetTag((unsigned short)0x0028, (unsigned short)0x0006);
            tag && tag->GetDataSize() == 2 && tag->GetData())
            planar = (unsigned short)(tag->GetData()[0] | (tag->GetData()[1] << 8));
        MCNetField f;
        f.AddUS(0x0028, 0x0006, planar);
        item.push_back(f);
    }
    copy(0x0010);
    copy(0x0011);
    item.push_back(MCNetPrintMessage::Text(0x0028, 0x0034, "1\\1 "));
    copy(0x0100);
    copy(0x0101);
    copy(0x0102);
    copy(0x0103);
    if (file)
        if (auto* pixels = dynamic_cast<CDicomTag7FE0*>(file->GetTag((unsigned short)0x7FE0, (unsigned short)0x0010)))
            if (const unsigned char* frame = pixels->GetFrame(0))
            {
                // One frame's bytes, never the whole element's length read from the first frame.
                MCNetField f;
                f.AddField(0x7FE0, 0x0010, pixels->GetFrameSize(0), frame);
                f.SetVR(bitsAllocated > 8 ? "OW" : "OB");
                item.push_back(std::move(f));
            }
    MCNetField seq;
    seq.AddField(0x2020, color ? 0x0111 : 0x0110, 0, nullptr);
    MCNetField itemField;
    itemField.AddField(0xFFFE, 0xE000, 0, nullptr);
    for (const MCNetField& f : item)
        itemField.InsertSQField(nTransferSyntax, &f);
    seq.InsertSQField(nTransferSyntax, &itemField);
    data.Insert(seq);
    return MCNetPDataTF::Encoded(data, nTransferSyntax);
}

MCNetData* MCNetNSetSCU::CreateNSetRQ(unsigned char nTransferSyntax, unsigned short messageID,
                                      unsigned char presentationContextID, CStringA sopClassUID,
                                      CStringA sopInstanceUID, CDicomFile* file, int imagePosition,
                                      MCNetFieldArray& command, MCNetFieldArray& data)
{
    delete CreateNSetRQCommand(messageID, sopClassUID, sopInstanceUID, command);
    delete CreateNSetRQData(nTransferSyntax, file, imagePosition, data);
    return MCNetPrintMessage::Layout(command, &data, nTransferSyntax, presentationContextID, m_nMaximumLength);
}

bool MCNetNSetSCU::GetNSetRQResponse(unsigned char* bytes, unsigned long size, bool& interrupted,
                                     unsigned char nTransferSyntax, MCNetFieldArray& command,
                                     std::vector<MCNetFieldArray>& dataSets, unsigned short& status)
{
    return MCNetPrintMessage::ParseResponse(*this, bytes, size, interrupted, nTransferSyntax, command, dataSets,
                                            status);
}
