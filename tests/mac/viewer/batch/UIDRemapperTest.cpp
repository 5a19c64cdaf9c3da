// The grouping of new UIDs by study and series, on files written by pydicom.
#include "BatchFixtures.h"
#include "CDicomDir.h"
#include "UIDRemapper.h"
#include "UIDRootsScope.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace batchtest;

namespace
{
std::vector<CStringA> Paths(const QStringList& files)
{
    std::vector<CStringA> out;
    for (const QString& f : files)
        out.push_back(Narrow(f));
    return out;
}

bool IsUID(const CStringA& uid)
{
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*))+$"));
    return uid.GetLength() <= 64 && form.match(QString::fromLatin1(uid.GetString())).hasMatch();
}

std::string Text(const CStringA& s)
{
    return s.GetString();
}
} // namespace

// Two studies of one patient with two series of three files each; one series lies in a second folder,
// and the scan order puts the highest Instance Number first.
TEST(UIDRemapper, OneNewStudyUIDPerStudyAndOneSeriesUIDAndBasePerSeries)
{
    UIDRootsScope roots;
    QTemporaryDir dir;
    QStringList specs;
    const char* layout[][3] = {{"one", "1.5.1", "1.5.1.1"},
                               {"one", "1.5.1", "1.5.1.2"},
                               {"one", "1.5.2", "1.5.2.1"},
                               {"two", "1.5.2", "1.5.2.2"}};
    int n = 0;
    for (const auto& l : layout)
        for (int instance : {3, 1, 2})
            specs << QStringLiteral("%1/f%2.dcm,name=DOE^JANE,id=7,study=%3,series=%4,instance=%5")
                         .arg(QLatin1String(l[0]))
                         .arg(++n)
                         .arg(QLatin1String(l[1]), QLatin1String(l[2]))
                         .arg(instance);
    Make(dir.path(), specs);

    UIDRemapper remapper;
    const auto plan = remapper.planFiles(Paths(FilesIn(dir.path())));
    ASSERT_EQ(plan.size(), 12u);

    std::set<std::string> studies, series, sops;
    std::map<std::string, std::set<std::string>> seriesOfStudy;
    for (size_t i = 0; i < plan.size(); ++i)
    {
        const auto& u = plan[i].uids;
        EXPECT_TRUE(IsUID(u.study) && IsUID(u.series) && IsUID(u.instance)) << u.instance.GetString();
        EXPECT_TRUE(Text(u.study).starts_with("1.2.826.0.1.3680043.77.3."));
        EXPECT_TRUE(Text(u.series).starts_with("1.2.826.0.1.3680043.77.2."));
        EXPECT_TRUE(Text(u.instance).starts_with("1.2.826.0.1.3680043.77.1."));
        studies.insert(Text(u.study));
        series.insert(Text(u.series));
        sops.insert(Text(u.instance));
        seriesOfStudy[Text(u.study)].insert(Text(u.series));
        // Files of a series come together, ordered by Instance Number: base.1, base.2, base.3.
        const size_t k = i % 3 + 1;
        EXPECT_TRUE(Text(u.instance).ends_with("." + std::to_string(k))) << u.instance.GetString();
        if (k > 1)
        {
            EXPECT_EQ(Text(plan[i - 1].uids.series), Text(u.series));
            const std::string base = Text(plan[i - 1].uids.instance);
            EXPECT_EQ(base.substr(0, base.rfind('.')),
                      Text(u.instance).substr(0, Text(u.instance).rfind('.')));
        }
    }
    EXPECT_EQ(studies.size(), 2u);
    EXPECT_EQ(series.size(), 4u);
    EXPECT_EQ(sops.size(), 12u);
    for (const auto& [study, members] : seriesOfStudy)
        EXPECT_EQ(members.size(), 2u) << study;

    // Instance Number 1 is the first of its series whichever file the scan met first.
    for (size_t i = 0; i < plan.size(); i += 3)
        EXPECT_EQ(Uids({QString::fromUtf8(plan[i].path.GetString())}).front().instance, 1);
}

// One remapper given the folders one at a time, as a folder-by-folder run does: a study and a series
// that span two folders keep one new UID, and the series' numbering goes on.
TEST(UIDRemapper, StudyAndSeriesSpanningFoldersKeepTheirNewUIDs)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("a/1.dcm,study=1.6,series=1.6.1,instance=1"),
                      QStringLiteral("b/2.dcm,study=1.6,series=1.6.1,instance=2"),
                      QStringLiteral("b/3.dcm,study=1.6,series=1.6.2,instance=1")});
    UIDRemapper remapper;
    const auto a = remapper.planFiles(Paths(FilesIn(dir.path() + QStringLiteral("/a"))));
    const auto b = remapper.planFiles(Paths(FilesIn(dir.path() + QStringLiteral("/b"))));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 2u);
    const auto lookup = UIDRemapper::byPath(b);
    const auto& second = lookup.at((dir.path() + QStringLiteral("/b/2.dcm")).toStdString());
    const auto& other = lookup.at((dir.path() + QStringLiteral("/b/3.dcm")).toStdString());
    EXPECT_EQ(Text(second.study), Text(a[0].uids.study));
    EXPECT_EQ(Text(other.study), Text(a[0].uids.study));
    EXPECT_EQ(Text(second.series), Text(a[0].uids.series));
    EXPECT_NE(Text(other.series), Text(a[0].uids.series));
    const std::string first = Text(a[0].uids.instance);
    EXPECT_EQ(Text(second.instance), first.substr(0, first.size() - 1) + "2");
}

// Where the user's options make each ultrasound file a series, each gets a Series UID of its own;
// unreadable files stay out of the plan.
TEST(UIDRemapper, SeriesSplitByTheTreeGetSeriesUIDsOfTheirOwn)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("u1.dcm,modality=US,study=1.7,series=1.7.1,instance=1"),
                      QStringLiteral("u2.dcm,modality=US,study=1.7,series=1.7.1,instance=2")});
    ASSERT_TRUE(WriteFileBytes(dir.path() + QStringLiteral("/junk.dcm"), "not a DICOM file"));

    const bool kept = CDicomDir::m_bOneSeriesPerUSFile;
    CDicomDir::m_bOneSeriesPerUSFile = true;
    UIDRemapper remapper;
    const auto plan = remapper.planFiles(Paths(FilesIn(dir.path())));
    CDicomDir::m_bOneSeriesPerUSFile = kept;
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(Text(plan[0].uids.study), Text(plan[1].uids.study));
    EXPECT_NE(Text(plan[0].uids.series), Text(plan[1].uids.series));
    // The builder's working switches are back at rest.
    EXPECT_FALSE(CDicomDir::m_bSeriesPerUSFile);
    EXPECT_TRUE(CDicomDir::m_bSeriesPerMGFile);
}

// Keyed by the files' own UIDs, without a tree: the same keys share, empty keys share nothing.
TEST(UIDRemapper, KeysGroupAndEmptyKeysStandAlone)
{
    UIDRemapper remapper;
    const auto a1 = remapper.next("1.1", "1.1.1"), b1 = remapper.next("1.1", "1.1.2"),
               a2 = remapper.next("1.1", "1.1.1");
    EXPECT_EQ(Text(a1.study), Text(b1.study));
    EXPECT_EQ(Text(a1.series), Text(a2.series));
    EXPECT_NE(Text(a1.series), Text(b1.series));
    EXPECT_TRUE(Text(a1.instance).ends_with(".1") && Text(a2.instance).ends_with(".2") &&
                Text(b1.instance).ends_with(".1"));
    // The same Series UID under another study is another series.
    EXPECT_NE(Text(remapper.next("1.2", "1.1.1").series), Text(a1.series));

    const auto lone1 = remapper.next("", ""), lone2 = remapper.next("", "");
    EXPECT_NE(Text(lone1.study), Text(lone2.study));
    EXPECT_NE(Text(lone1.series), Text(lone2.series));
    EXPECT_NE(Text(lone1.instance), Text(lone2.instance));
    EXPECT_NE(Text(remapper.next("1.1", "").series), Text(remapper.next("1.1", "").series));
}
