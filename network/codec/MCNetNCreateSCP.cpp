/*
 * Recognises N-CREATE requests and builds their responses. A request whose data set holds
 * (2010,0500) is answered as a film box, any other as a film session. The same list carries the
 * request in and the response out, so everything needed from it is read before it is cleared. For
 * a film box, the display format gives the number of image boxes, and each becomes a sequence
 * item.
 */
#include "MCNetNCreateSCP.h"

#include "ByteWriter.h"
#include "MCNGetPrintData.h"
#include "MCNetNGetSCP.h"
#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"
#include "MCNetResponseReader.h"

#include <cstdlib>

MCNetNCreateSCP::MCNetNCreateSCP(CStringA instanceUID, unsigned maximumLength, bool color)
    : MCNetUtilities(maximumLength), m_strInstanceUID(instanceUID), m_bColor(color)
{
}

int MCNetNCreateSCP::ImageBoxCount(const CStringA& displayFormat)
{
    int columns = 0, rows = 0;
    if (MCNGetPrintData::ParseDisplayFormat(displayFormat, columns, rows)) return std::min(columns * rows, 256);
    CStringA t = displayFormat;
    t.Trim();
    // A list such as ROW\2,3 adds up to 5. One bad entry (not a number, below 1 or above 64) makes
    // the whole result 1, as does an empty list; a trailing comma is accepted.
    if (t.Left(4) == "ROW\\" || t.Left(4) == "COL\\")
    {
        int total = 0;
        const char* p = t.GetString() + 4;
        while (*p)
        {
            char* end = nullptr;
            const long n = strtol(p, &end, 10);
            if (end == p || n < 1 || n > 64) return 1;
            total += (int)n;
            if (*end == ',') ++end;
            else if (*end) return 1;
            p = end;
        }
        return total > 0 ? std::min(total, 256) : 1;
    }
    return 1;
}

MCNetData* MCNetNCreateSCP::CreateNCreateRSPData2010(unsigned char nTransferSyntax, MCNetFieldArray& data,
                                                     CStringA filmBoxUID, int imageBoxes)
{
    data.Clear();
    const char* boxClass = m_bColor ? "1.2.840.10008.5.1.1.4.1" : "1.2.840.10008.5.1.1.4";
    MCNetField seq;
    seq.AddField(0x2010, 0x0510, 0, nullptr);
    for (int k = 1; k <= imageBoxes; ++k)
    {
        // Image box UIDs are the film box UID plus a counter from 1, so they are distinct within
        // the film box.
        CStringA uid;
        uid.Format("%s.%d", filmBoxUID.GetString(), k);
        MCNetField item;
        item.AddField(0xFFFE, 0xE000, 0, nullptr);
        const MCNetField cls = MCNetPrintMessage::Text(0x0008, 0x1150, boxClass);
        const MCNetField inst = MCNetPrintMessage::Text(0x0008, 0x1155, uid);
        item.InsertSQField(nTransferSyntax, &cls);
        item.InsertSQField(nTransferSyntax, &inst);
        seq.InsertSQField(nTransferSyntax, &item);
    }
    data.Insert(seq);
    return MCNetPDataTF::Encoded(data, nTransferSyntax);
}

MCNetData* MCNetNCreateSCP::CreateNCreateRSP(unsigned char nTransferSyntax, MCNetFieldArray request,
                                             unsigned char presentationContextID, MCNetFieldArray& command,
                                             MCNetFieldArray& data)
{
    const bool filmBox = data.GetField(0x2010, 0x0500) != nullptr;
    const int boxes = filmBox ? ImageBoxCount(data.GetText(0x2010, 0x0010)) : 0;
    // The data set type must agree with the layout below: 0x0101 announces that no data set
    // follows.
    command = MCNetNGetSCP::ResponseCommand(request, false, 0x8140, filmBox ? 0x0102 : 0x0101, 0x0000);
    // A film box gets a new UID; a film session answers with the one given at construction.
    const CStringA uid = filmBox ? UIDGenerator() : m_strInstanceUID;
    MCNetPDataTF::SetText(command, 0x0000, 0x1000, uid);
    if (!filmBox)
    {
        data.Clear();
        return MCNetPrintMessage::Layout(command, nullptr, 0, presentationContextID, m_nMaximumLength);
    }
    // Needed for its effect on data, which is laid out next; the encoded copy is dropped.
    delete CreateNCreateRSPData2010(nTransferSyntax, data, uid, boxes);
    return MCNetPrintMessage::Layout(command, &data, nTransferSyntax, presentationContextID, m_nMaximumLength);
}

bool MCNetNCreateSCP::GetNCreateRQ(unsigned char* pdu, unsigned size, MCNetFieldArray& command,
                                   unsigned char& presentationContextID)
{
    // The result is also kept for IsNCreateRQ, which reports the latest call.
    m_bNCreateRQ = MCNetResponseReader::Recognize(*this, pdu, size, 0, command, presentationContextID, 0x0140);
    return m_bNCreateRQ;
}
