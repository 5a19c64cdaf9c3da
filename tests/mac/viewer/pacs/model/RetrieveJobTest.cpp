// The retrieve jobs of a study answer: the identifier's elements and the contexts of each protocol.
#include "RetrieveJob.h"

#include "MCGetSCU.h"
#include "MCNetField.h"
#include "ServerListFile.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
MCNetFieldArray Answer(bool withPatientID)
{
    MCNetFieldArray a;
    const std::tuple<unsigned short, unsigned short, const char*> elements[] = {
        {0x0008, 0x0020, "20240101"}, {0x0008, 0x0052, "STUDY"}, {0x0010, 0x0010, "DOE^J"},
        {0x0010, 0x0020, "P1"},       {0x0020, 0x000D, "1.2.3"}, {0x0020, 0x1208, "4"}};
    for (const auto& [group, element, text] : elements)
    {
        if (element == 0x0020 && group == 0x0010 && !withPatientID) continue;
        MCNetField f;
        f.AddText(group, element, text);
        a.Add(f);
    }
    return a;
}
} // namespace

TEST(RetrieveJob, IdentifierAndContexts)
{
    const MCNetFieldArray id = RetrieveIdentifier(Answer(true));
    ASSERT_EQ(id.GetFieldCount(), 4u);
    EXPECT_EQ(id.GetField(0ul)->GetElement(), 0x0052);
    EXPECT_EQ(id.GetText(0x0020, 0x000D), "1.2.3");
    EXPECT_EQ(RetrieveIdentifier(Answer(false)).GetFieldCount(), 3u);

    const auto move = RetrieveContexts(false);
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0].m_strAbstractSyntax, "1.2.840.10008.5.1.4.1.2.2.2");
    EXPECT_EQ(move[0].m_vTransferSyntaxes.size(), 3u);

    // C-GET: the Study Root GET context, then a storage context with the SCP role for every class
    // this node files (structured reports among them), all within one association's 128 contexts.
    const auto get = RetrieveContexts(true);
    ASSERT_GT(get.size(), 69u);
    EXPECT_LE(get.size(), 128u);
    EXPECT_EQ(get.front().m_nID, 1);
    EXPECT_EQ(get.front().m_strAbstractSyntax, "1.2.840.10008.5.1.4.1.2.2.3");
    std::set<CStringA> classes;
    std::set<int> ids;
    for (size_t i = 1; i < get.size(); ++i)
    {
        const MCPresentationContext& c = get[i];
        EXPECT_EQ(c.m_nID % 2, 1);
        EXPECT_TRUE(c.m_bHasRole && c.m_nSCURole == 0 && c.m_nSCPRole == 1) << c.m_strAbstractSyntax;
        EXPECT_FALSE(MCGetSCU::IsGetSyntax(c.m_strAbstractSyntax));
        // Uncompressed first: a peer that takes the first syntax it can send keeps the quality.
        ASSERT_FALSE(c.m_vTransferSyntaxes.empty());
        EXPECT_EQ(c.m_vTransferSyntaxes.front(), "1.2.840.10008.1.2.1");
        classes.insert(c.m_strAbstractSyntax);
        ids.insert(c.m_nID);
    }
    EXPECT_EQ(classes.size(), get.size() - 1);
    EXPECT_EQ(ids.size(), get.size() - 1);
    for (const char* uid : {"1.2.840.10008.5.1.4.1.1.1", "1.2.840.10008.5.1.4.1.1.88.11",
                            "1.2.840.10008.5.1.4.1.1.88.33", "1.2.840.10008.5.1.4.1.1.3.1"})
        EXPECT_EQ(classes.count(uid), 1u) << uid;

    // The SOP classes a study answer lists come first, the rest follow; a patient-level answer is
    // retrieved in the Patient Root model.
    MCNetFieldArray listed = Answer(true);
    MCNetField sopClasses;
    sopClasses.AddText(0x0008, 0x0062, "1.2.840.10008.5.1.4.1.1.88.11\\1.2.840.10008.5.1.4.1.1.1 ");
    listed.Add(sopClasses);
    const auto chosen =
        MakeRetrieveJob(MakeServerRecord("ARCHIVE", "127.0.0.1", 104), listed, true)->m_vContexts;
    ASSERT_EQ(chosen.size(), get.size());
    EXPECT_EQ(chosen[1].m_strAbstractSyntax, "1.2.840.10008.5.1.4.1.1.88.11");
    EXPECT_EQ(chosen[2].m_strAbstractSyntax, "1.2.840.10008.5.1.4.1.1.1");
    EXPECT_EQ(RetrieveContexts(true, true).front().m_strAbstractSyntax, "1.2.840.10008.5.1.4.1.2.1.3");
    const auto job = MakeRetrieveJob(MakeServerRecord("ARCHIVE", "127.0.0.1", 104), Answer(true), true);
    EXPECT_EQ(job->m_nKind, MCNetJob::kGet);
    EXPECT_EQ(job->m_strPeerAETitle, "ARCHIVE");
    EXPECT_EQ(job->m_nPort, 104u);
    EXPECT_EQ(job->m_Query.GetFieldCount(), 4u);
    EXPECT_FALSE(job->m_bTLS);
    // A TLS node is retrieved from over TLS, by C-GET and C-MOVE alike.
    for (const bool get : {true, false})
        EXPECT_TRUE(
            MakeRetrieveJob(MakeServerRecord("SECURE", "127.0.0.1", 2762, true), Answer(true), get)->m_bTLS);
}
