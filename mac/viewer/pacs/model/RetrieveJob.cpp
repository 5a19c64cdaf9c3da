/*
 * Builds the network job that fetches a study found by a query. MakeRetrieveJob takes the peer
 * from the node, the identifier from RetrieveIdentifier and the proposed contexts from
 * RetrieveContexts. The get flag must be the same for the job's kind and its contexts, so one
 * argument steers both.
 */
#include "RetrieveJob.h"

#include "DICOMDefinitions.h"
#include "MCGetSCU.h"
#include "MCNetField.h"

#include <algorithm>

namespace
{
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";
} // namespace

MCNetFieldArray RetrieveIdentifier(const MCNetFieldArray& answer)
{
    MCNetFieldArray identifier;
    constexpr std::pair<unsigned short, unsigned short> kKeys[] = {
        {0x0008, 0x0052}, {0x0010, 0x0010}, {0x0010, 0x0020}, {0x0020, 0x000D}};
    for (const auto& [group, element] : kKeys)
        if (const MCNetField* field = answer.GetField(group, element)) identifier.Add(*field);
    // A key the answer lacks is left out rather than sent empty.
    return identifier;
}

std::vector<MCPresentationContext> RetrieveContexts(bool get, bool patientRoot,
                                                    const std::vector<CStringA>& sopClasses)
{
    if (get) return MCGetSCU::GetContexts(patientRoot, sopClasses);
    std::vector<MCPresentationContext> contexts;
    MCPresentationContext move;
    // Presentation context IDs are odd numbers from 1 to 255 in DICOM.
    move.m_nID = 1;
    move.m_strAbstractSyntax = "1.2.840.10008.5.1.4.1.2.2.2";
    move.m_vTransferSyntaxes = {kExplicitLittle, kImplicitLittle, kExplicitBig};
    contexts.push_back(move);
    return contexts;
}

std::unique_ptr<MCNetJob> MakeRetrieveJob(const _SERVERLIST& node, const MCNetFieldArray& answer, bool get)
{
    auto job = std::make_unique<MCNetJob>();
    job->m_strPeerAETitle = node.m_szAETitle;
    job->m_strHost = node.m_szHost;
    job->m_nPort = node.m_nPort;
    // A node marked for TLS is retrieved from over TLS, never in the clear.
    job->m_bTLS = node.m_bTLS != 0;
    job->m_nKind = get ? MCNetJob::kGet : MCNetJob::kMove;
    job->m_Query = RetrieveIdentifier(answer);
    // A query that listed the study's SOP classes lets a C-GET propose those first.
    std::vector<CStringA> sopClasses;
    CStringA listed = answer.GetText(0x0008, 0x0062);
    // Splits the multi-valued text at its backslashes. For "1.2\1.3" the first pass takes 0 to 3
    // and the second starts at 4, finds no backslash and ends at 7; start is then 8 and the loop
    // stops. An empty text makes one pass and adds nothing.
    for (int start = 0; start <= listed.GetLength();)
    {
        int end = listed.Find('\\', start);
        if (end < 0) end = listed.GetLength();
        CStringA uid = listed.Mid(start, end - start);
        uid.Trim();
        if (!uid.IsEmpty()) sopClasses.push_back(uid);
        start = end + 1;
    }
    CStringA level = answer.GetText(0x0008, 0x0052);
    // DICOM pads values to an even length, so "PATIENT" arrives with a trailing space and would
    // not compare equal untrimmed.
    level.Trim();
    job->m_vContexts = RetrieveContexts(get, level == "PATIENT", sopClasses);
    return job;
}
