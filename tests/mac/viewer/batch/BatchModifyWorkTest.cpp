// New or copied UIDs and replaced values in one file, read back by pydicom.
#include "BatchFixtures.h"
#include "BatchModifyWork.h"
#include "UIDRootsScope.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace batchtest;
using Choice = BatchModifyWork::UIDChoice;
using Condition = BatchModifyWork::Condition;

namespace
{
// Fixed identity handed to every modifyUIDs call here. Its UIDs share nothing with the 1.9 ones in
// the fixtures, so a value read back shows by itself whether it was kept or replaced.
const UIDRemapper::Identity kNew{"1.2.826.0.1.3680043.77.3.1", "1.2.826.0.1.3680043.77.2.1",
                                 "1.2.826.0.1.3680043.77.1.1.1"};
} // namespace

// Each choice on a file with and one without the file meta group: which identifiers the output carries.
TEST(BatchModifyWork, UIDChoicesAndWhereTheyApply)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("p10.dcm,study=1.9,series=1.9.1,sop=1.9.1.1,media=1.9.1.77"),
                      QStringLiteral("nema.dcm,study=1.9,series=1.9.1,sop=1.9.1.2,nometa=1")});
    struct Case
    {
        const char* name;
        // Filled by position: new study, new series, new instance, copy the SOP UID into the meta
        // group, copy the meta group's UID into the data set. Flags left out at the end are off,
        // so {false, true} means a new series and nothing else. Inserting a member in the middle
        // of UIDChoice would silently shift these cases.
        Choice choice;
        const char* file;
        // expected study, series, sop, media ("" = none)
        const char *study, *series, *sop, *media;
    } cases[] = {
        {"series only", {false, true}, "p10", "1.9", kNew.series, "1.9.1.1", "1.9.1.77"},
        {"all three", {true, true, true}, "p10", kNew.study, kNew.series, kNew.instance, kNew.instance},
        {"new SOP before copy",
         {false, false, true, true},
         "p10",
         "1.9",
         "1.9.1",
         kNew.instance,
         kNew.instance},
        {"copy into meta", {false, false, false, true}, "p10", "1.9", "1.9.1", "1.9.1.1", "1.9.1.1"},
        {"copy from meta", {false, false, false, false, true}, "p10", "1.9", "1.9.1", "1.9.1.77", "1.9.1.77"},
        {"nothing ticked", {}, "p10", "1.9", "1.9.1", "1.9.1.1", "1.9.1.77"},
        {"new SOP, no meta", {false, false, true}, "nema", "1.9", "1.9.1", kNew.instance, ""},
        {"copy into meta, no meta", {false, false, false, true}, "nema", "1.9", "1.9.1", "1.9.1.2", ""},
        {"copy from meta, no meta",
         {false, false, false, false, true},
         "nema",
         "1.9",
         "1.9.1",
         "1.9.1.2",
         ""},
    };
    QStringList outputs;
    int n = 0;
    for (const Case& c : cases)
    {
        // Each case writes to a file of its own (out1.dcm, out2.dcm and so on), so the fixtures
        // stay as they were for the cases after it.
        const QString out = dir.path() + QStringLiteral("/out%1.dcm").arg(++n);
        // Success is expected for "nothing ticked" and for the copies that have no meta group to
        // work with: the output is still written, with its UIDs unchanged.
        EXPECT_TRUE(BatchModifyWork::modifyUIDs(Narrow(dir.path() + u'/' + QLatin1String(c.file) + ".dcm"),
                                                Narrow(out), kNew, c.choice))
            << c.name;
        outputs << out;
    }
    // One call reads all outputs together; result i belongs to case i because the paths were
    // appended in table order.
    const auto read = Uids(outputs);
    // Must stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t i = 0; i < read.size(); ++i)
    {
        const Case& c = cases[i];
        EXPECT_TRUE(read[i].problems.isEmpty())
            << c.name << ": " << read[i].problems.join(u';').toStdString();
        EXPECT_EQ(read[i].study, c.study) << c.name;
        EXPECT_EQ(read[i].series, c.series) << c.name;
        EXPECT_EQ(read[i].sop, c.sop) << c.name;
        // A new instance UID also reaches the meta group without the copy flag, as "all three"
        // shows. The nema outputs expect "", so no meta group UID may appear where the source had
        // none.
        EXPECT_EQ(read[i].media, c.media) << c.name;
    }
}

// Three ways to fail: a waveform object, a source that does not exist and a destination that
// cannot be created. Each must return false and leave nothing behind.
TEST(BatchModifyWork, UIDsOfWaveformsUnreadableFilesAndFailedWritesAreNotDone)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("wave.dcm,waveform=1"), QStringLiteral("ok.dcm")});
    const Choice all{true, true, true};
    EXPECT_FALSE(BatchModifyWork::modifyUIDs(Narrow(dir.path() + "/wave.dcm"), Narrow(dir.path() + "/w.dcm"),
                                             kNew, all));
    EXPECT_FALSE(BatchModifyWork::modifyUIDs(Narrow(dir.path() + "/none.dcm"), Narrow(dir.path() + "/n.dcm"),
                                             kNew, all));
    const QByteArray before = FileBytes(dir.path() + "/ok.dcm");
    // The destination lies "inside" ok.dcm, which is a regular file and not a folder, so it cannot
    // be created whatever permissions the test runs with.
    EXPECT_FALSE(BatchModifyWork::modifyUIDs(Narrow(dir.path() + "/ok.dcm"),
                                             Narrow(dir.path() + "/ok.dcm/x.dcm"), kNew, all));
    EXPECT_EQ(FileBytes(dir.path() + "/ok.dcm"), before);
    // The two entries are the fixtures themselves; a third would be an output left by one of the
    // failed calls.
    EXPECT_EQ(FilesIn(dir.path()).size(), 2);
}

// Follows a typed group or element through both steps: hexDigitsOnly cleans the text, then
// hexNumber parses what was kept. "00x8" loses its x and gives 8, while "zz" stays as typed and
// gives no number. "12345" is kept whole, but its first four digits alone count, giving 0x1234.
TEST(BatchModifyWork, GroupAndElementTexts)
{
    struct
    {
        const char* typed;
        const char* kept;
        int number; // -1: none
    } cases[] = {{"00x8", "008", 8},         {"zz", "zz", -1},   {"", "", -1},
                 {"0010", "0010", 0x10},     {"18", "18", 0x18}, {"7fe0", "7fe0", 0x7FE0},
                 {"12345", "12345", 0x1234}, {" 8 ", "8", 8}};
    for (const auto& c : cases)
    {
        EXPECT_STREQ(BatchModifyWork::hexDigitsOnly(c.typed).GetString(), c.kept) << c.typed;
        const auto number = BatchModifyWork::hexNumber(c.kept);
        // -1 can stand for "no number" because four hex digits give at most 0xFFFF and no negative
        // value; 0 would be ambiguous, being a valid group.
        EXPECT_EQ(number ? int(*number) : -1, c.number) << c.typed;
    }
}

TEST(BatchModifyWork, LogLinesSaySingularUpToOne)
{
    // Zero takes the singular as well, so the wording changes between 1 and 2.
    EXPECT_STREQ(BatchModifyWork::tagValueLogLine("/a.dcm", 0).GetString(), "/a.dcm (0 occurrence replaced)");
    EXPECT_STREQ(BatchModifyWork::tagValueLogLine("/a.dcm", 1).GetString(), "/a.dcm (1 occurrence replaced)");
    EXPECT_STREQ(BatchModifyWork::tagValueLogLine("/a.dcm", 2).GetString(),
                 "/a.dcm (2 occurrences replaced)");
}

// Patient's Name at the top level, in a sequence item and one level deeper: all three replaced.
TEST(BatchModifyWork, NestedOccurrencesAreReplacedAtEveryDepth)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("n.dcm,name=DOE^JOHN,nested=DOE^JOHN")});
    const QString out = dir.path() + QStringLiteral("/n_mod.dcm");
    // The old text is left empty because AnyValue replaces DOE^JOHN without comparing it with
    // anything.
    const auto r = BatchModifyWork::modifyTagValue(Narrow(dir.path() + "/n.dcm"), Narrow(out), 0x0010, 0x0010,
                                                   "ANONYMOUS", "", Condition::AnyValue);
    EXPECT_TRUE(r.read);
    // The count covers the whole data set: one at the top level, one in the item and one in the
    // item below it.
    EXPECT_EQ(r.replaced, 3);
    EXPECT_TRUE(r.written);
    // Stored with the PN padding to even length.
    EXPECT_EQ(Values(out, "00100010"),
              QStringList({QStringLiteral("ANONYMOUS "), QStringLiteral("ANONYMOUS "),
                           QStringLiteral("ANONYMOUS ")}));
    const auto read = Uids({out});
    EXPECT_TRUE(read.front().problems.isEmpty()) << read.front().problems.join(u';').toStdString();
}

// The three conditions; a file without a match is not written; new text in the file's character set.
TEST(BatchModifyWork, ConditionsDecideWhichOccurrencesChange)
{
    QTemporaryDir dir;
    Make(dir.path(),
         {QStringLiteral("empty.dcm,birth="), QStringLiteral("dated.dcm,birth=19700101"),
          QStringLiteral("none.dcm"), QStringLiteral("ct.dcm,modality=CT"),
          QStringLiteral("lower.dcm,modality=ct"), QStringLiteral("latin.dcm,charset=ISO_IR 100,name=X")});
    struct Case
    {
        const char* file;
        unsigned short group, element;
        // The old text matters for TheValue, where the comparison is case-sensitive: "CT" does not
        // match a stored "ct". New text is passed as UTF-8, so the two bytes C3 BC of the latin
        // case must end up as the single byte FC of ISO_IR 100.
        const char *newText, *oldText;
        Condition condition;
        long replaced;
        const char* value; // stored afterwards, read as Latin-1
    } cases[] = {
        {"empty", 0x0010, 0x0030, "20000101", "", Condition::NoValue, 1, "20000101"},
        {"dated", 0x0010, 0x0030, "20000101", "", Condition::NoValue, 0, "19700101"},
        {"none", 0x0010, 0x0030, "20000101", "", Condition::AnyValue, 0, nullptr},
        {"ct", 0x0008, 0x0060, "MR", "CT", Condition::TheValue, 1, "MR"},
        {"lower", 0x0008, 0x0060, "MR", "CT", Condition::TheValue, 0, "ct"},
        {"latin", 0x0010, 0x0010, "M\xc3\xbcller^J\xc3\xa9r\xc3\xb4me", "", Condition::AnyValue, 1,
         "M\xfcller^J\xe9r\xf4me"},
    };
    for (const Case& c : cases)
    {
        const QString out = dir.path() + u'/' + QLatin1String(c.file) + QStringLiteral("_mod.dcm");
        const auto r = BatchModifyWork::modifyTagValue(
            Narrow(dir.path() + u'/' + QLatin1String(c.file) + ".dcm"), Narrow(out), c.group, c.element,
            c.newText, c.oldText, c.condition);
        // Finding no match is not a read error: read stays true while replaced is 0.
        EXPECT_TRUE(r.read) << c.file;
        EXPECT_EQ(r.replaced, c.replaced) << c.file;
        EXPECT_EQ(r.written, c.replaced > 0) << c.file;
        EXPECT_EQ(QFile::exists(out), c.replaced > 0) << c.file;
        if (!c.value) continue;
        // Without a replacement there is no output file, so the source is read instead to show
        // that its value is still the old one.
        const QString read = c.replaced ? out : dir.path() + u'/' + QLatin1String(c.file) + ".dcm";
        // Eight hex digits and the terminating zero; group 0x0010 with element 0x0030 becomes
        // "00100030".
        char tag[9];
        snprintf(tag, sizeof tag, "%04x%04x", c.group, c.element);
        const QStringList values = Values(read, tag);
        ASSERT_EQ(values.size(), 1) << c.file;
        // Trimming removes the padding to even length: the 13 characters of the latin name are
        // stored as 14 bytes.
        EXPECT_EQ(values.front().trimmed(), QString::fromLatin1(c.value)) << c.file;
    }
}

// A new value the file's character set cannot hold replaces nothing rather than blanking the values; an
// old value it cannot hold matches nothing.
TEST(BatchModifyWork, ValuesTheCharacterSetCannotHold)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("ascii.dcm,name=DOE^JOHN"), QStringLiteral("blank.dcm,name=")});
    const QString out = dir.path() + QStringLiteral("/ascii_mod.dcm");
    auto r = BatchModifyWork::modifyTagValue(Narrow(dir.path() + "/ascii.dcm"), Narrow(out), 0x0010, 0x0010,
                                             "M\xc3\xbcller", "", Condition::AnyValue);
    // The file was readable, so read is true; unencodable is what tells this result from a plain
    // lack of matches, which also has nothing replaced and nothing written.
    EXPECT_TRUE(r.read && r.unencodable && !r.written);
    EXPECT_EQ(r.replaced, 0);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_STREQ(BatchModifyWork::unencodableLogLine("/a.dcm").GetString(),
                 "/a.dcm (the new value has characters the file's character set lacks; nothing replaced)");
    // The stored name is empty here on purpose: if the old value turned into empty text when its
    // conversion failed, it would match this name and "X" would be written.
    r = BatchModifyWork::modifyTagValue(Narrow(dir.path() + "/blank.dcm"),
                                        Narrow(dir.path() + "/blank_mod.dcm"), 0x0010, 0x0010, "X",
                                        "M\xc3\xbcller", Condition::TheValue);
    EXPECT_EQ(r.replaced, 0);
}

TEST(BatchModifyWork, TagValueOfUnreadableFilesAndFailedWrites)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("ok.dcm,modality=CT")});
    EXPECT_FALSE(BatchModifyWork::modifyTagValue(Narrow(dir.path() + "/none.dcm"),
                                                 Narrow(dir.path() + "/x.dcm"), 8, 0x60, "MR", "",
                                                 Condition::AnyValue)
                     .read);
    const QByteArray before = FileBytes(dir.path() + "/ok.dcm");
    const auto r =
        BatchModifyWork::modifyTagValue(Narrow(dir.path() + "/ok.dcm"), Narrow(dir.path() + "/ok.dcm/x.dcm"),
                                        8, 0x60, "MR", "", Condition::AnyValue);
    EXPECT_TRUE(r.read);
    // The replacement is counted although the write then fails, so a caller has to look at
    // written, not at replaced, to know whether an output exists.
    EXPECT_EQ(r.replaced, 1);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(FileBytes(dir.path() + "/ok.dcm"), before);
}
