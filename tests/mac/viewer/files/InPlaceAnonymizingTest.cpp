// Anonymising open series in memory: the checks before anything changes, the UIDs each scope shares or
// keeps apart, the automatic names of the all-series command, and undo.
#include "CDicomFile.h"
#include "FilesTestSupport.h"
#include "InPlaceAnonymizing.h"
#include "NSAutoNames.h"
#include "NSMacTestDriver.h"

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <set>

namespace
{
using Scope = EditScope;

class Anonymizing : public OpenedSeriesTest
{
  protected:
    void SetUp() override
    {
        std::copy(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), saved.begin());
        std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
        g_uAnonOptions[36] = 0; // automatic names only where a test asks
        g_uAnonOptions[39] = 0; // no attention window unless a test asks
    }
    void TearDown() override { std::copy(saved.begin(), saved.end(), std::begin(g_uAnonOptions)); }

    std::vector<CDicomFile*> Files(CDicomSeries* s)
    {
        std::vector<CDicomFile*> files;
        for (unsigned long i = 0; i < s->GetDicomFileCount(); ++i)
            files.push_back(s->GetDicomFile(i));
        return files;
    }
    static std::string Study(CDicomSeries* s, unsigned long i = 0)
    {
        return s->GetDicomFile(i)->GetStudyInstanceUID().GetString();
    }
    static std::string Series(CDicomSeries* s, unsigned long i = 0)
    {
        return s->GetDicomFile(i)->GetSeriesInstanceUID().GetString();
    }
    static std::string Name(CDicomSeries* s, unsigned long i = 0)
    {
        return s->GetDicomFile(i)->GetPatientName().GetString();
    }
    static std::string Sop(CDicomSeries* s, unsigned long i = 0)
    {
        return s->GetDicomFile(i)->GetSOPInstanceUID().GetString();
    }

    std::array<unsigned char, kAnonOptionCount> saved{};
};

const QStringList kRick = {"name=Roe^Rick", "id=8", "stdate=20190101", "study=1.2.3.200"};
} // namespace

TEST_F(Anonymizing, TheChecksComeFirstAndStopWithoutChanges)
{
    CDicomSeries* series = Open(1, kJane + QStringList{"series=1.2.3.100.1"});
    // No attribute switch: the warning for every scope, even with automatic names and new UIDs on.
    std::fill(std::begin(g_uAnonOptions), std::begin(g_uAnonOptions) + 36, 0);
    g_uAnonOptions[36] = g_uAnonOptions[37] = 1;
    for (Scope scope : {Scope::File, Scope::Series, Scope::Study, Scope::Patient, Scope::All})
    {
        driver.alerts.clear();
        EXPECT_FALSE(InPlaceAnonymizing::anonymize(open, series, scope));
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_EQ(driver.alerts[0].messageText, "Nothing to do.\nPlease check the anonymizing options");
    }
    EXPECT_EQ(Name(series), "Doe^Jane");
    EXPECT_EQ(NSAutoNames::readStore(), NSAutoNames::defaultStore()); // no pair drawn

    // Switches on, no active series: nothing and no message; the all-series command shows the attention
    // window first (its rule: switch 39 on and the patient's name switch off).
    std::fill(std::begin(g_uAnonOptions), std::begin(g_uAnonOptions) + 36, 1);
    g_uAnonOptions[39] = 1;
    g_uAnonOptions[22] = 0;
    driver.alerts.clear();
    EXPECT_FALSE(InPlaceAnonymizing::anonymize(open, nullptr, Scope::Series));
    int attention = 0;
    driver.answerModal(
        [&](QWidget* w)
        {
            ++attention;
            w->close();
        });
    EXPECT_FALSE(InPlaceAnonymizing::anonymize(open, nullptr, Scope::All));
    EXPECT_EQ(attention, 1);
    EXPECT_TRUE(driver.alerts.empty());
    EXPECT_EQ(Name(series), "Doe^Jane");

    // Every one of the name, address and telephone switches on: no attention window, the series changes.
    g_uAnonOptions[22] = 1;
    EXPECT_TRUE(InPlaceAnonymizing::anonymize(open, series, Scope::Series));
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_NE(Name(series), "Doe^Jane");
}

TEST_F(Anonymizing, AllSeriesKeepStudiesTogetherAndGiveEachPatientThePairOfItsFirstSeries)
{
    g_uAnonOptions[36] = 1;
    // Jane: two series of one study, then a series of her second study after Rick's series.
    CDicomSeries* a1 = Open(2, kJane + QStringList{"series=1.2.3.100.1"});
    CDicomSeries* b1 = Open(1, kRick + QStringList{"series=1.2.3.200.1"});
    CDicomSeries* a2 = Open(1, kJane + QStringList{"series=1.2.3.100.2"});
    CDicomSeries* a3 = Open(
        1, QStringList{"name=Doe^Jane", "id=7", "stdate=20210101", "study=1.2.3.101", "series=1.2.3.101.1"});
    ASSERT_TRUE(InPlaceAnonymizing::anonymize(open, b1, Scope::All));

    // Four pairs drawn in document order: Jane keeps the first, Rick the second.
    for (CDicomSeries* s : {a1, a2, a3})
        for (CDicomFile* f : Files(s))
        {
            EXPECT_STREQ(f->GetPatientName().GetString(), "ANONYMOUS^000001");
            EXPECT_STREQ(f->GetPatientID().GetString(), "OPERATOR1^000001");
        }
    EXPECT_EQ(Name(b1), "ANONYMOUS^000002");
    EXPECT_STREQ(b1->GetDicomFile(0)->GetPatientID().GetString(), "OPERATOR1^000002");
    CStringA next, nextID;
    NSAutoNames::getNextAutoName_andID(next, nextID);
    EXPECT_STREQ(next.GetString(), "ANONYMOUS^000005");

    // One new Study UID per source study, shared by its series; new Series UIDs everywhere; every file
    // its own SOP Instance UID.
    EXPECT_EQ(Study(a1), Study(a1, 1));
    EXPECT_EQ(Study(a1), Study(a2));
    const std::set<std::string> studies{Study(a1),   Study(a3),   Study(b1),
                                        "1.2.3.100", "1.2.3.101", "1.2.3.200"};
    EXPECT_EQ(studies.size(), 6u);
    const std::set<std::string> series{Series(a1), Series(a1, 1), Series(a2), Series(a3), Series(b1)};
    EXPECT_EQ(series.size(), 4u);
    EXPECT_EQ(Series(a1), Series(a1, 1));
    const std::set<std::string> sops{Sop(a1), Sop(a1, 1), Sop(a2), Sop(a3), Sop(b1)};
    EXPECT_EQ(sops.size(), 5u);

    // Undo gives every series its header back.
    for (CDicomSeries* s : open)
        s->Undo();
    EXPECT_EQ(Name(a1), "Doe^Jane");
    EXPECT_EQ(Name(b1), "Roe^Rick");
    EXPECT_EQ(Study(a1), "1.2.3.100");
    EXPECT_EQ(Series(a3), "1.2.3.101.1");
    EXPECT_EQ(Sop(a1, 1), "1.2.826.0.1.99.0.1");
}

TEST_F(Anonymizing, EachScopeChangesItsSeriesAndSharesOrKeepsItsStudies)
{
    CDicomSeries* a1 = Open(2, kJane + QStringList{"series=1.2.3.100.1"});
    CDicomSeries* a2 = Open(1, kJane + QStringList{"series=1.2.3.100.2"});
    CDicomSeries* a3 = Open(
        1, QStringList{"name=Doe^Jane", "id=7", "stdate=20210101", "study=1.2.3.101", "series=1.2.3.101.1"});
    CDicomSeries* b1 = Open(1, kRick + QStringList{"series=1.2.3.200.1"});

    // Study: the active series' study only, one new Study UID for both of its series.
    ASSERT_TRUE(InPlaceAnonymizing::anonymize(open, a1, Scope::Study));
    EXPECT_EQ(Study(a1), Study(a2));
    EXPECT_NE(Study(a1), "1.2.3.100");
    EXPECT_NE(Series(a1), Series(a2));
    EXPECT_EQ(Study(a3), "1.2.3.101");
    EXPECT_EQ(Name(b1), "Roe^Rick");
    for (CDicomSeries* s : open)
        s->Undo();

    // Patient: Jane's two studies stay apart, each shared by its series; Rick is untouched.
    ASSERT_TRUE(InPlaceAnonymizing::anonymize(open, a3, Scope::Patient));
    EXPECT_EQ(Study(a1), Study(a2));
    EXPECT_NE(Study(a1), Study(a3));
    EXPECT_NE(Study(a3), "1.2.3.101");
    EXPECT_EQ(Study(b1), "1.2.3.200");
    EXPECT_EQ(Name(b1), "Roe^Rick");
    for (CDicomSeries* s : open)
        s->Undo();

    // Without new UIDs the current file keeps its SOP Instance UID; the series-wide commands still give
    // each file one of its own, numbered from one base.
    g_uAnonOptions[37] = 0;
    ASSERT_TRUE(InPlaceAnonymizing::anonymize(open, a1, Scope::File));
    EXPECT_EQ(Sop(a1), "1.2.826.0.1.99.0.0");
    EXPECT_EQ(Study(a1), "1.2.3.100");
    EXPECT_NE(Name(a1), "Doe^Jane");
    EXPECT_EQ(Name(a1, 1), "Doe^Jane"); // the other file of the series
    ASSERT_TRUE(InPlaceAnonymizing::anonymize(open, a1, Scope::Series));
    const std::string base = Sop(a1).substr(0, Sop(a1).rfind('.'));
    EXPECT_EQ(Sop(a1), base + ".1");
    EXPECT_EQ(Sop(a1, 1), base + ".2");
    EXPECT_EQ(Study(a1), "1.2.3.100");
    EXPECT_EQ(Series(a1), "1.2.3.100.1");
    // Two steps back: the file command's and the series command's.
    a1->Undo();
    a1->Undo();
    EXPECT_EQ(Name(a1), "Doe^Jane");
    EXPECT_EQ(Sop(a1, 1), "1.2.826.0.1.99.0.1");
}
