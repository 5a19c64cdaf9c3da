// The retrieve jobs of a study answer: the identifier's elements and the contexts of each protocol.
#include "RetrieveJob.h"

#include "MCNetField.h"
#include "ServerListFile.h"

#include <gtest/gtest.h>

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

    const auto get = RetrieveContexts(true);
    ASSERT_EQ(get.size(), 69u);
    EXPECT_EQ(get.front().m_nID, 1);
    EXPECT_EQ(get.back().m_nID, 137);
    for (const MCPresentationContext& c : get)
    {
        if (c.m_strAbstractSyntax == "1.2.840.10008.5.1.4.1.1.3.1")
        {
            EXPECT_EQ(c.m_vTransferSyntaxes.front(), "1.2.840.10008.1.2.4.50");
        }
        else if (c.m_strAbstractSyntax == "1.2.840.10008.5.1.4.1.1.7.2")
        {
            EXPECT_EQ(c.m_vTransferSyntaxes.back(), "1.2.840.10008.1.2.4.70");
        }
        else if (c.m_strAbstractSyntax == "1.2.840.10008.5.1.4.1.1.2")
        {
            EXPECT_EQ(c.m_vTransferSyntaxes.size(), 3u);
        }
    }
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
