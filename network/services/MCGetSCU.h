// The retrieve service user (C-GET): asks a node for studies or series and takes the objects on
// the same association, filing each into the study database as it arrives; afterwards the
// retrieved series are reported to the application to be opened.
#pragma once

#include "MCNetFieldArray.h"
#include "MCServiceCU.h"

#include <vector>

class CDicomFile;
class MCNetData;
class MCNetJob;

class MCGetSCU : public MCServiceCU
{
  public:
    MCGetSCU(CStringA peerAETitle, bool tls);
    ~MCGetSCU() override;

    // The whole retrieve on a connected service: the C-GET context and the storage contexts
    // (offered with the SCP role); the request goes on the accepted C-GET context. True only when the final
    // response is a success, no sub-operation failed and every object received was filed.
    bool RequestCGet(std::vector<MCPresentationContext> contexts, MCNetFieldArray identifier);
    bool SendCGetRequest(MCNetFieldArray identifier, MCPresentationContext context);
    // Answers and files the C-STORE sub-operations and follows the C-GET responses to the final one.
    bool GetCGetResponse();
    // Answers one C-STORE-RQ on the context it came on.
    bool SendCStoreRSP(MCNetFieldArray request, unsigned char contextID, unsigned short status);
    bool WriteFile(MCNetData* data, CStringA transferSyntax, CDicomFile*& file);
    // Reports the retrieved series to the application, marked to be opened.
    bool UpdateDatabase();

    void DeleteFiles();
    unsigned long GetFileDataCount() const { return (unsigned long)m_vcFileData.size(); }
    CDicomFile* GetFileData(unsigned long index) const
    {
        return index < m_vcFileData.size() ? m_vcFileData[index] : nullptr;
    }
    std::vector<CDicomFile*>& GetFileDataArray() { return m_vcFileData; }

    // The job's retrieve on a new connection, published and removed from the pool at the end;
    // the retrieved series are reported (UpdateDatabase) only when report is set. An association
    // offers at most 127 storage classes: when sub-operations failed and classes remain that the
    // association did not offer, the same request goes out again on a further association offering
    // them, until every object arrived or no class is left. The retrieve succeeds when all the
    // objects the first answer counted arrived and were filed.
    static bool RequestCGet(MCNetJob& job, bool report = false);
    // The C-GET context (id 1; Patient Root when patientRoot, else Study Root) and a storage context
    // with the SCP role (ids 3, 5, ...) for each of sopClasses (the classes a query found in the
    // study) and then every other storage class this node files, within 128 contexts.
    static std::vector<MCPresentationContext> GetContexts(bool patientRoot = false,
                                                          const std::vector<CStringA>& sopClasses = {});
    // The contexts of a further association: the C-GET context and the storage classes not in
    // offered (in the order of GetContexts), within 128 contexts; the classes taken are added to
    // offered. Only the C-GET context when none is left.
    static std::vector<MCPresentationContext> GetFurtherContexts(bool patientRoot, std::vector<CStringA>& offered);
    // A Study or Patient Root C-GET abstract syntax.
    static bool IsGetSyntax(const CStringA& uid);

    unsigned int GetCompleted() const { return m_nCompleted; }
    unsigned int GetFailed() const { return m_nFailed; }
    unsigned int GetWarning() const { return m_nWarning; }
    unsigned short GetFinalStatus() const { return m_nFinalStatus; }
    unsigned int GetRemaining() const { return m_nRemaining; }
    unsigned int GetResponseCount() const { return m_nResponseCount; }
    unsigned int GetWriteFailures() const { return m_nWriteFailures; }

  private:
    // The abstract syntax the proposal gave a context id (empty for an id never proposed).
    CStringA ProposedSyntax(unsigned char contextID) const;

    std::vector<MCPresentationContext> m_vProposedContexts;
    unsigned char m_nTransferSyntax = 0;
    CStringA m_strTransferSyntax = "1.2.840.10008.1.2";
    unsigned int m_nRemaining = 0;
    unsigned int m_nCompleted = 0;
    unsigned int m_nResponseCount = 0;
    unsigned int m_nFailed = 0;
    unsigned int m_nWarning = 0;
    unsigned int m_nWriteFailures = 0;
    unsigned short m_nFinalStatus = 0xFFFF;
    std::vector<CDicomFile*> m_vcFileData;
};
