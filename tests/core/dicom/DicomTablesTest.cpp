/*
 * Pins the contents of the static DICOM lookup tables: presentation contexts, transfer syntaxes,
 * named UIDs and modalities. Expected counts, rows and ids are written out as literals, so adding,
 * removing or moving a row means updating the numbers here too. The cases share no state and can
 * run in any order.
 */
#include "CDicomModality.h"
#include "DICOMDefinitions.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(DicomTables, PresentationContextIds)
{
    // Ids are odd in DICOM: 69 rows numbered 1, 3, 5 and so on end at 2 * 68 + 1 = 137. The lookup
    // gives 0 for no match, and a trailing space is enough to miss.
    EXPECT_EQ(GetPresentationContextCount(), 69);
    struct
    {
        const char* uid;
        int id;
    } cases[] = {
        {"1.2.840.10008.5.1.4.1.1.1", 1},     {"1.2.840.10008.5.1.4.1.1.9.4.1", 137},
        {"1.2.840.10008.5.1.4.1.1.2", 43},    {"1.2.840.10008.5.1.4.1.1.2 ", 0},
        {"1.2.840.10008.5.1.4.1.1.88.22", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetContextID(c.uid), c.id) << c.uid;
    // Strictly rising strcmp order also rules out duplicates.
    for (int i = 1; i < GetPresentationContextCount(); ++i)
        EXPECT_LT(strcmp(g_vPresentationContexts[i - 1], g_vPresentationContexts[i]), 0);
}

TEST(DicomTables, TransferSyntaxAndUidTables)
{
    // Fatal checks, because the fixed indexes below reach rows 26 and 139.
    ASSERT_EQ(GetSyntaxTagsCount(), 27);
    ASSERT_EQ(GetUIDTagsCount(), 140);
    EXPECT_STREQ(syntax[0].UID, "1.2.840.10008.1.2");
    EXPECT_STREQ(syntax[26].name, "RLE Lossless");
    EXPECT_STREQ(syntax[24].UID, "1.2.840.10008.1.2.4.90");
    // Rows 1..25 of the named-UID table repeat the syntaxes without the two JPEG 2000 rows.
    for (int i = 0; i < 24; ++i)
        EXPECT_STREQ(uidtags[i + 1].UID, syntax[i].UID);
    // The loop ended at syntax[23] against row 24; skipping syntax rows 24 and 25 puts syntax[26]
    // at row 25.
    EXPECT_STREQ(uidtags[25].UID, syntax[26].UID);
    // The first match for Verification is row 0.
    for (int i = 0; i < GetUIDTagsCount(); ++i)
        if (strcmp(uidtags[i].UID, "1.2.840.10008.1.1") == 0)
        {
            EXPECT_STREQ(uidtags[i].name, "Verification SOP Class");
            break;
        }
    EXPECT_STREQ(uidtags[139].UID, "1.2.840.10008.5.1.4.32");
    EXPECT_STREQ(uidtags[86].name, "Secondary Capture Image Storage");
}

TEST(DicomTables, Modalities)
{
    using M = CDicomModality;
    EXPECT_EQ(M::GetModalityCount(), 55u);
    EXPECT_EQ(M::GetModality("ct"), 2);
    EXPECT_EQ(M::GetModality("CT"), 2);
    // Unknown, empty and null names all give 0, the row with the empty name.
    EXPECT_EQ(M::GetModality("XYZ"), 0);
    EXPECT_EQ(M::GetModality(""), 0);
    EXPECT_EQ(M::GetModality(static_cast<const char*>(nullptr)), 0);
    EXPECT_STREQ(M::GetModality(static_cast<M::Modality>(25)), "RTIMAGE");
    // Valid values run from 0 to 54, so 55 is the first past the end.
    EXPECT_EQ(M::GetModality(static_cast<M::Modality>(55)), nullptr);
    EXPECT_EQ(M::GetModality(static_cast<M::Modality>(-1)), nullptr);
    EXPECT_STREQ(M::GetModality(static_cast<M::Modality>(0)), "");
    EXPECT_STREQ(M::GetModalityDescription("mg"), "Mammography");
    EXPECT_STREQ(M::GetModalityDescription(""), "");
    // Unlike the lookup by name, descriptions tell an unknown name (null) from the empty one ("").
    EXPECT_EQ(M::GetModalityDescription("QQ"), nullptr);
    // Each row's enum value equals its index, which lets the checks below index the table with
    // GetModality's result.
    for (unsigned i = 0; i < M::GetModalityCount(); ++i)
        EXPECT_EQ(static_cast<unsigned>(M::clDicomModalities[i].m_nModality), i);
    const auto& rows = M::clDicomModalities;
    EXPECT_STREQ(rows[M::GetModality("OT")].m_szSOPClassUID, rows[M::GetModality("SC")].m_szSOPClassUID);
    EXPECT_STREQ(rows[M::GetModality("RT")].m_szDescription, rows[M::GetModality("RTIMAGE")].m_szDescription);
    EXPECT_STREQ(rows[M::GetModality("US")].m_szSOPClassUID, "1.2.840.10008.5.1.4.1.1.6.1");
    EXPECT_STREQ(rows[M::GetModality("MG")].m_szSOPClassUID, "1.2.840.10008.5.1.4.1.1.1.2.1");
}
