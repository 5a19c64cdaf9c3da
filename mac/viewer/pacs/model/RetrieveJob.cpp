#include "RetrieveJob.h"

#include "DICOMDefinitions.h"
#include "MCNetField.h"

#include <algorithm>

namespace
{
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";

bool IsOneOf(const CStringA& uid, std::initializer_list<const char*> uids)
{
    return std::any_of(uids.begin(), uids.end(), [&](const char* u) { return uid == u; });
}
} // namespace

MCNetFieldArray RetrieveIdentifier(const MCNetFieldArray& answer)
{
    MCNetFieldArray identifier;
    constexpr std::pair<unsigned short, unsigned short> kKeys[] = {
        {0x0008, 0x0052}, {0x0010, 0x0010}, {0x0010, 0x0020}, {0x0020, 0x000D}};
    for (const auto& [group, element] : kKeys)
        if (const MCNetField* field = answer.GetField(group, element)) identifier.Add(*field);
    return identifier;
}

std::vector<MCPresentationContext> RetrieveContexts(bool get)
{
    std::vector<MCPresentationContext> contexts;
    if (!get)
    {
        MCPresentationContext move;
        move.m_nID = 1;
        move.m_strAbstractSyntax = "1.2.840.10008.5.1.4.1.2.2.2";
        move.m_vTransferSyntaxes = {kExplicitLittle, kImplicitLittle, kExplicitBig};
        contexts.push_back(move);
        return contexts;
    }
    const int count = GetPresentationContextCount();
    for (int i = 0; i < count; ++i)
    {
        MCPresentationContext context;
        context.m_nID = (unsigned char)(2 * i + 1);
        context.m_strAbstractSyntax = g_vPresentationContexts[i];
        const CStringA& uid = context.m_strAbstractSyntax;
        if (IsOneOf(uid, {"1.2.840.10008.5.1.4.1.1.3.1", "1.2.840.10008.5.1.4.1.1.3", "1.2.840.10008.5.1.4.1.1.6.2"}))
            context.m_vTransferSyntaxes = {"1.2.840.10008.1.2.4.50", kExplicitLittle, kImplicitLittle, kExplicitBig};
        else if (IsOneOf(uid, {"1.2.840.10008.5.1.4.1.1.7.1", "1.2.840.10008.5.1.4.1.1.7.2",
                               "1.2.840.10008.5.1.4.1.1.7.3", "1.2.840.10008.5.1.4.1.1.7.4"}))
            context.m_vTransferSyntaxes = {kExplicitLittle, kImplicitLittle, kExplicitBig, "1.2.840.10008.1.2.4.70"};
        else
            context.m_vTransferSyntaxes = {kExplicitLittle, kImplicitLittle, kExplicitBig};
        contexts.push_back(context);
    }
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
    job->m_vContexts = RetrieveContexts(get);
    return job;
}
