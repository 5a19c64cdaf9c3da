#include "MCEchoSCU.h"

#include "MCNetCEchoSCU.h"
#include "MCServicePool.h"

#include <memory>

MCEchoSCU::MCEchoSCU(CStringA peerAETitle, bool tls) : MCServiceCU(peerAETitle, tls)
{
    SetServiceName("C-ECHO");
    MCServicePool::UpdateActiveNetJobsLog(this);
}

bool MCEchoSCU::RequestCEcho(std::vector<MCPresentationContext> contexts)
{
    SetServiceResult("");
    if (!OpenAssociation("C-ECHO", std::move(contexts))) return false;
    AddDetailLine("Sending C-ECHO-RQ");
    if (!SendCEchoRequest()) return FailStep("C-ECHO-RQ was NOT sent");
    AddDetailLine("C-ECHO-RQ was sent");
    AddDetailLine("Receiving C-ECHO-RSP");
    const bool answered = GetCEchoResponse();
    AddDetailLine(answered ? "C-ECHO-RSP was received" : "C-ECHO-RSP was NOT received");
    return EndService("C-ECHO", answered);
}

bool MCEchoSCU::SendCEchoRequest()
{
    if (GetSocket() == -1) return false;
    MCNetCEchoSCU builder(GetMaximumPDULength());
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> rq(builder.CreateCEchoRQ(GetMessageID(), command));
    if (!rq || rq->GetDataSize() == 0) return false;
    CStringA line;
    line.Format("# Sending C-ECHO-RQ to AE Title \"%s\"...\r\n", (const char*)GetPeerAETitle());
    AppendLogMessage(line);
    CStringA text;
    if (!SendRequestPDU(*rq, command, "    - C-ECHO-RQ was NOT sent\r\n\r\n", "    - C-ECHO-RQ was sent\r\n", text))
        return false;
    text += "# Waiting for C-ECHO-RSP...\r\n";
    AppendLogMessage(text);
    return true;
}

bool MCEchoSCU::GetCEchoResponse()
{
    MCNetCEchoSCU reader(GetMaximumPDULength());
    const CStringA peer = GetPeerAETitle();
    return ReceiveLoop("CEchoResponse", kEchoAbort,
                       [&](const std::vector<unsigned char>& buffer)
                       {
                           bool stop = IsInterrupted();
                           MCNetFieldArray response;
                           if (reader.GetCEchoRQResponse(const_cast<unsigned char*>(buffer.data()),
                                                         buffer.size(), stop, response))
                           {
                               CStringA text;
                               text.Format("    - C-ECHO-RSP was received from AE Title \"%s\"\r\n",
                                           (const char*)peer);
                               const CStringA fields = response.ToString();
                               if (!fields.IsEmpty()) text += fields + "\r\n";
                               AppendLogMessage(text);
                               SetServiceResult("Succeeded");
                               return Parsed::Complete;
                           }
                           return reader.IsPartialData() ? Parsed::Partial : Parsed::Failed;
                       });
}

bool MCEchoSCU::RequestCEcho(CStringA peerAETitle, CStringA host, unsigned int port, bool tls, CStringA* failure)
{
    MCPresentationContext verification;
    verification.m_nID = 1;
    verification.m_strAbstractSyntax = "1.2.840.10008.1.1";
    verification.m_vTransferSyntaxes = {"1.2.840.10008.1.2"};
    MCEchoSCU echo(peerAETitle, tls);
    bool ok = echo.Connect(host, port, 3) && echo.RequestCEcho({verification});
    echo.Close();
    if (!ok && failure)
        *failure = echo.GetFailure().IsEmpty() ? CStringA("the peer did not answer the echo") : echo.GetFailure();
    return ok;
}

void* CEchoThread(void* record)
{
    auto* data = static_cast<CEchoThreadData*>(record);
    data->m_bResult =
        MCEchoSCU::RequestCEcho(data->m_strPeerAETitle, data->m_strHost, data->m_nPort, data->m_bTLS);
    data->m_bDone = true;
    return nullptr;
}
