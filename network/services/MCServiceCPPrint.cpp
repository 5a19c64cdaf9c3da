// The provider as a virtual printer: the print N-services are answered with success and the images
// of the image boxes only reach the association's transcript.
#include "CDicom.h"
#include "MCNetNCreateSCP.h"
#include "MCNetNGetSCP.h"
#include "MCServiceCP.h"

#include <memory>

namespace
{
// The colour print meta class: film boxes made on its context offer colour image boxes.
constexpr const char* kColorPrintManagement = "1.2.840.10008.5.1.1.18";

const char* RequestName(unsigned int kind)
{
    switch (kind)
    {
    case kServiceNAction:
        return "N-ACTION";
    case kServiceNCreate:
        return "N-CREATE";
    case kServiceNDelete:
        return "N-DELETE";
    case kServiceNSet:
        return "N-SET";
    default:
        return "N-GET";
    }
}
} // namespace

bool MCServiceCP::IsColorPrintContext(unsigned char contextID) const
{
    for (const MCPresentationContext& c : m_associationData.m_vContexts)
        if (c.m_nID == contextID) return c.m_strAbstractSyntax == kColorPrintManagement;
    return false;
}

void MCServiceCP::HandlePrint(MCNetFieldArray& command, MCNetData*& data)
{
    const char* name = RequestName(m_nServiceKind);
    CStringA line;
    line.Format("# %s-RQ was received from AE Title \"%s\"\r\n", name, GetPeerAETitle().GetString());
    AppendLogMessage(line);
    ListFields(command);
    SelectTransferSyntax();
    const unsigned char code = DataSetCode();
    MCNetFieldArray received;
    if (data && data->GetDataSize() > 0)
    {
        received.FillFromBuffer(code, data->GetData(), data->GetDataSize());
        ListFields(received);
    }
    delete data;
    data = nullptr;
    line.Format("    - Creating %s-RSP message\r\n", name);
    AppendLogMessage(line);

    MCNetFieldArray response, responseData;
    std::unique_ptr<MCNetData> message;
    MCNetNGetSCP answers(GetMaximumPDULength());
    switch (m_nServiceKind)
    {
    case kServiceNAction:
        message.reset(answers.CreateNActionRSP(code, command, m_nContextID, m_bAllFilesWritten, response));
        break;
    case kServiceNCreate:
    {
        char uid[80] = {};
        // Under the SOP instance UID root.
        GenerateDICOMUniqueIdentifier(uid, CStringA());
        m_strCreatedInstanceUID = uid;
        MCNetNCreateSCP create(m_strCreatedInstanceUID, GetMaximumPDULength(),
                               IsColorPrintContext(m_nContextID));
        responseData = received;
        message.reset(create.CreateNCreateRSP(code, command, m_nContextID, response, responseData));
        break;
    }
    case kServiceNDelete:
        message.reset(answers.CreateNDeleteRSP(code, command, m_nContextID, response));
        break;
    case kServiceNSet:
        message.reset(answers.CreateNSetRSP(code, command, m_nContextID, response));
        break;
    default:
        message.reset(answers.CreateNGetRSP(code, command, m_nContextID, response, responseData));
        break;
    }
    if (!message)
    {
        // Too long for the peer's PDU limit: nothing can be answered.
        line.Format("    - %s-RSP was NOT sent\r\n\r\n", name);
        AppendLogMessage(line);
        m_bResult = false;
        return;
    }
    const bool sent = Send(message->GetData(), (int)message->GetDataSize(), 0) == (int)message->GetDataSize();
    if (sent)
    {
        ListFields(response);
        ListFields(responseData);
    }
    line.Format(sent ? "    - %s-RSP was sent\r\n\r\n" : "    - %s-RSP was NOT sent\r\n\r\n", name);
    AppendLogMessage(line);
    // A print answer never clears an earlier failure of the same association.
    if (!sent) m_bResult = false;
}
