// Template-driven header changes on fixture files, read back with pydicom and dcmdump.
#include "CDicom.h"
#include "CDicomFile.h"
#include "TemplateModification.h"
#include "TemplateTestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
QJsonObject Dump(const QString& path, const QStringList& tags)
{
    return QJsonDocument::fromJson(
               QByteArray::fromStdString(TemplateFixture(QStringList{"dump", path} + tags)))
        .object();
}

std::string Value(const QJsonObject& dump, const char* tag)
{
    const QJsonValue v = dump.value(QLatin1String(tag));
    return v.isNull() || v.isUndefined() ? "<absent>" : v.toString().toStdString();
}

std::unique_ptr<CDicomFile> Template(const QString& path, const QStringList& elements)
{
    TemplateFixture(QStringList{"kdt", path} + elements);
    auto t = std::make_unique<CDicomFile>();
    EXPECT_TRUE(t->ReadTemplate(CStringA(path.toUtf8().constData()))) << path.toStdString();
    return t;
}

std::string S(const QString& s)
{
    return s.toStdString();
}

class TemplateModificationTest : public ::testing::Test
{
  protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QString ct(const char* name, const QStringList& options = {})
    {
        TemplateFixture(QStringList{"ct", path(name)} + options);
        return path(name);
    }
    QTemporaryDir dir;
    TemplateModification work;
};
} // namespace

// The insert and modify templates each have a second switch; the delete step runs last and the
// values in its template play no part.
TEST_F(TemplateModificationTest, InsertModifyAndDeleteFollowTheirSwitches)
{
    const QStringList both{"0010,0010=PN:NEW^NAME", "0008,1030=LO:NEW STUDY"};
    struct Case
    {
        const char* name;
        bool insert, modify, also;
        bool deleteName;
        const char* patient;
        const char* description;
    } cases[] = {
        {"insert keeps what the file has", true, false, false, false, "DOE^JANE", "NEW STUDY"},
        {"insert overwrites when asked", true, false, true, false, "NEW^NAME", "NEW STUDY"},
        {"modify adds nothing", false, true, false, false, "NEW^NAME", "<absent>"},
        {"modify adds when asked", false, true, true, false, "NEW^NAME", "NEW STUDY"},
        {"delete wins over insert", true, false, true, true, "<absent>", "NEW STUDY"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString source = ct("in.dcm");
        TemplateModification w;
        if (c.insert) w.insert = {Template(path("i.kdt"), both), true, c.also};
        if (c.modify) w.modify = {Template(path("m.kdt"), both), true, c.also};
        if (c.deleteName) w.remove = {Template(path("d.kdt"), {"0010,0010=PN:ANY"}), true, false};
        ASSERT_EQ(w.modifyPath(S(source), S(path("out.dcm")), 0, w.imagesMustBeReplaced()),
                  TemplateModification::Outcome::Written);
        const QJsonObject out = Dump(path("out.dcm"), {"0010,0010", "0008,1030", "0010,0020"});
        EXPECT_EQ(Value(out, "0010,0010"), c.patient);
        EXPECT_EQ(Value(out, "0008,1030"), c.description);
        EXPECT_EQ(Value(out, "0010,0020"), "ID1");
    }
}

// An unchecked slot, or a checked one without a template, changes nothing and writes nothing; so does a
// file that does not read.
TEST_F(TemplateModificationTest, WithoutACountingSlotOrAReadableFileNothingIsWritten)
{
    const QString source = ct("in.dcm");
    work.insert = {Template(path("i.kdt"), {"0008,1030=LO:X"}), false, false};
    work.modify.enabled = true;
    EXPECT_EQ(work.modifyPath(S(source), S(path("out.dcm")), 0, false),
              TemplateModification::Outcome::Unchanged);
    work.insert.enabled = true;
    ASSERT_TRUE(WriteFileBytes(path("junk.dcm"), "not a DICOM file at all"));
    EXPECT_EQ(work.modifyPath(S(path("junk.dcm")), S(path("out.dcm")), 0, false),
              TemplateModification::Outcome::NotRead);
    EXPECT_FALSE(QFile::exists(path("out.dcm")));
    EXPECT_FALSE(work.modifyFile(nullptr, 0));
}

// The files of a run are numbered by their place in the scan: V.1, V.2, ... in the data set and the meta
// group, and Instance Numbers k, k + 1, ...; a template UID with no room for its number gives each file a
// new UID instead.
TEST_F(TemplateModificationTest, InstanceUIDsAndNumbersCountByOrdinal)
{
    work.modify = {Template(path("m.kdt"), {"0008,0018=UI:1.2.3", "0020,0013=IS:10"}), true, true};
    const QString source = ct("in.dcm");
    for (unsigned long n : {0ul, 1ul, 3ul})
    {
        const QString out = path("out") + QString::number(n) + QStringLiteral(".dcm");
        ASSERT_EQ(work.modifyPath(S(source), S(out), n, false), TemplateModification::Outcome::Written);
        const QJsonObject d = Dump(out, {"0008,0018", "0002,0003", "0020,0013"});
        EXPECT_EQ(Value(d, "0008,0018"), "1.2.3." + std::to_string(n + 1));
        EXPECT_EQ(Value(d, "0002,0003"), "1.2.3." + std::to_string(n + 1));
        EXPECT_EQ(Value(d, "0020,0013"), std::to_string(10 + n));
    }

    const std::string root63 = "1.2.826.0.1.3680043.8.498.1234567890123456789012345678901234567";
    ASSERT_EQ(root63.size(), 63u);
    TemplateModification longer;
    longer.modify = {Template(path("l.kdt"), {QString::fromStdString("0008,0018=UI:" + root63)}), true,
                     false};
    std::set<std::string> seen;
    for (unsigned long n : {0ul, 1ul})
    {
        const QString out = path("long") + QString::number(n) + QStringLiteral(".dcm");
        ASSERT_EQ(longer.modifyPath(S(source), S(out), n, false), TemplateModification::Outcome::Written);
        const QJsonObject d = Dump(out, {"0008,0018", "0002,0003"});
        const std::string uid = Value(d, "0008,0018");
        EXPECT_LE(uid.size(), 64u);
        EXPECT_EQ(uid.rfind(CDicom::m_strSOPInstanceUIDRoot.GetString(), 0), 0u) << uid;
        EXPECT_EQ(Value(d, "0002,0003"), uid);
        seen.insert(uid);
    }
    EXPECT_EQ(seen.size(), 2u);
}

// The transfer syntax left by the templates decides the file form, and the pixels follow it: deleting it
// gives an ACR-NEMA file, inserting it into an ACR-NEMA file gives a Part 10 file, changing it encodes the
// pixels anew. dcmdump reads every output and the pixels stay the source's.
TEST_F(TemplateModificationTest, TheTransferSyntaxDecidesFileFormAndPixelCoding)
{
    const std::string sourcePixels = TemplateFixture({"pixels", ct("ref.dcm")});
    struct Case
    {
        const char* name;
        bool nemaSource;
        const char* slot;
        const char* syntax;   // template value
        bool preamble;        // of the output
        const char* expected; // (0002,0010) of the output
    } cases[] = {
        {"delete gives ACR-NEMA", false, "delete", "1.2.840.10008.1.2.1", false, "<absent>"},
        {"insert into ACR-NEMA gives Part 10", true, "insert", "1.2.840.10008.1.2.1", true,
         "1.2.840.10008.1.2.1"},
        {"modify to JPEG lossless", false, "modify", "1.2.840.10008.1.2.4.70", true,
         "1.2.840.10008.1.2.4.70"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString source = c.nemaSource ? ct("nema.dcm", {"nema=1"}) : ct("p10.dcm");
        TemplateModification w;
        TemplateModification::Slot& slot = std::string(c.slot) == "delete"   ? w.remove
                                           : std::string(c.slot) == "insert" ? w.insert
                                                                             : w.modify;
        slot = {Template(path("t.kdt"), {QStringLiteral("0002,0010=UI:") + QLatin1String(c.syntax)}), true,
                false};
        ASSERT_TRUE(w.imagesMustBeReplaced());
        const QString out = path("out.dcm");
        ASSERT_EQ(w.modifyPath(S(source), S(out), 0, true), TemplateModification::Outcome::Written);

        QProcess dcmdump;
        dcmdump.start(QStringLiteral("dcmdump"), {out});
        dcmdump.waitForFinished(30000);
        const std::string listing = dcmdump.readAllStandardOutput().toStdString();
        EXPECT_EQ(dcmdump.exitCode(), 0) << dcmdump.readAllStandardError().toStdString();
        EXPECT_NE(listing.find("(0010,0010) PN [DOE^JANE]"), std::string::npos) << listing;

        const QJsonObject d = Dump(out, {"0002,0010"});
        EXPECT_EQ(d.value(QStringLiteral("preamble")).toBool(), c.preamble);
        EXPECT_EQ(Value(d, "0002,0010"), c.expected);
        if (!c.preamble)
        {
            EXPECT_TRUE(d.value(QStringLiteral("meta")).toArray().isEmpty());
            EXPECT_EQ(listing.find("(0002,"), std::string::npos) << listing;
        }
        EXPECT_EQ(TemplateFixture({"pixels", out}), sourcePixels);
    }
}

// A write that fails in place leaves the source as it was and is reported as such.
TEST_F(TemplateModificationTest, AFailedWriteInPlaceKeepsTheSource)
{
    const QString source = ct("in.dcm");
    const QByteArray before = FileBytes(source);
    work.insert = {Template(path("i.kdt"), {"0008,1030=LO:X"}), true, false};
    const auto failing = [](CDicomFile&, const std::string&) { return false; };
    EXPECT_EQ(work.modifyPath(S(source), S(source), 0, false, failing),
              TemplateModification::Outcome::WriteFailed);
    EXPECT_EQ(FileBytes(source), before);
    // Through the core's writer into a folder that cannot be written.
    EXPECT_EQ(work.modifyPath(S(source), "/proc/h67d-no-such/in.dcm", 0, false),
              TemplateModification::Outcome::WriteFailed);
    EXPECT_EQ(FileBytes(source), before);
}
