// The DICOM print user: one print job on one association with a printer, from the printer's
// status through film session, film boxes and their image boxes to the printed and deleted films.
#pragma once

#include "MCNGetPrintData.h"
#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCServiceCU.h"

#include <vector>

class CDicomFile;

// How long the printer may take to answer a print request (N-ACTION), in seconds; then the
// association is aborted and the job fails. 30 unless the application sets it.
int DNL_GetPrintActionTimeOut();
void DNL_SetPrintActionTimeOut(int seconds);

// The print window's request: the files (the caller's) printed on the node with the settings,
// on the caller's thread. True when the whole job succeeded.
bool DNL_RequestDICOMPrint(CStringA calledAETitle, CStringA host, unsigned port, bool tls,
                           std::vector<CDicomFile*>& files, MCNGetPrintData& settings);

class MCPrintSCU : public MCServiceCU, public MCNGetPrintData
{
  public:
    MCPrintSCU(CStringA calledAETitle, bool tls);
    ~MCPrintSCU() override;

    // Connects, prints the files (which stay the caller's) with the settings, closes. False when
    // the connection or any step of the job failed.
    static bool RequestPrint(CStringA calledAETitle, CStringA host, unsigned port, bool tls,
                             std::vector<CDicomFile*>& files, MCNGetPrintData& settings);
    // The print job on an open connection.
    bool RequestPrint(std::vector<MCPresentationContext> contexts, std::vector<CDicomFile*>& files);

    bool SendNGetRequest();
    bool SendNCreateBasicFilmSessionRequest();
    bool SendNCreateBasicFilmBoxRequest();
    bool SendNSetRequest(unsigned char presentationContextID, CStringA imageBoxClassUID,
                         CStringA imageBoxInstanceUID, CDicomFile* file, int imagePosition);
    bool SendNActionRequest(CStringA sopClassUID, CStringA sopInstanceUID);
    bool SendNDeleteBasicFilmBoxRequest(CStringA sopClassUID, CStringA sopInstanceUID);
    bool SendNDeleteBasicFilmSessionRequest();

    // Each true once the response arrived whole; its status is GetLastStatus().
    bool GetNGetResponse(std::vector<MCNetFieldArray>& dataSets);
    bool GetNCreateBasicFilmSessionResponse(std::vector<MCNetFieldArray>& dataSets);
    bool GetNCreateBasicFilmBoxResponse(CStringA& filmBoxUID, std::vector<MCNetFieldArray>& dataSets);
    bool GetNSetResponse(std::vector<MCNetFieldArray>& dataSets);
    bool GetNActionResponse(std::vector<MCNetFieldArray>& dataSets);
    bool GetNActionResponse();
    bool GetNDeleteBasicFilmBoxResponse(std::vector<MCNetFieldArray>& dataSets);
    bool GetNDeleteBasicFilmSessionResponse(std::vector<MCNetFieldArray>& dataSets);

    unsigned short GetLastStatus() const { return m_nLastStatus; }
    CStringA GetFilmSessionUID() const { return m_strFilmSessionUID; }
    // Whether a response status lets the job go on: success and the warnings.
    static bool IsAcceptableStatus(unsigned short status);

  private:
    enum class Reader
    {
        NGet,
        NCreateSession,
        NCreateFilmBox,
        NSet,
        NAction,
        NDeleteFilmBox,
        NDeleteSession
    };
    static AbortText AbortTextOf(Reader reader);
    bool ReadResponse(Reader reader, std::vector<MCNetFieldArray>& dataSets, MCNetFieldArray& command);
    bool SendRequest(const char* requestText, const char* answerText, MCNetData* message, MCNetFieldArray& command,
                     MCNetFieldArray* data);
    void TakeNextMessageID();
    void UpdateTransferSyntax();
    // Waits until the printer's answer starts to arrive, at most until the deadline (ms ticks).
    bool WaitForAnswer(uint64_t deadline);
    // A failed job: the text logged, the association released when the printer is still
    // talking (or aborted when it is not), result "Failed".
    bool FailJob(const char* text, bool release);

    unsigned char m_nTransferSyntax = 0;
    CStringA m_strFilmSessionUID;
    std::vector<CStringA> m_vImageBoxClassUIDs;
    std::vector<CStringA> m_vImageBoxInstanceUIDs;
    unsigned short m_nLastStatus = 0;
};
