// New UIDs for open files by scope: what the choice window ticks, base.n SOP Instance UIDs by file
// position, Series and Study UIDs shared where files belong together, and the files pydicom reads
// back once they are written.
#include "CDicom.h"
#include "CDicomFile.h"
#include "FilesTestSupport.h"
#include "NSChangeUIDs.h"
#include "NSMacTestDriver.h"
#include "UIDChanging.h"
#include "UIDRootsScope.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <set>

namespace
{
using Scope = EditScope;

bool Under(const CStringA& uid, const char* root)
{
    const std::string u = uid.GetString(), r = std::string(root) + ".";
    return u.compare(0, r.size(), r) == 0;
}

class ChangingUIDs : public OpenedSeriesTest
{
  protected:
    // The next choice window: the boxes set as given, then OK (or Cancel).
    void Choose(bool sop, bool series, bool study, bool ok = true)
    {
        driver.answerModal(
            [=](QWidget* w)
            {
                auto* panel = static_cast<NSChangeUIDs*>(NSWindowController::controllerOfWindow(w));
                panel->outlet<QCheckBox>("checkSOPInstanceUID")->setChecked(sop);
                panel->outlet<QCheckBox>("checkSeriesInstanceUID")->setChecked(series);
                panel->outlet<QCheckBox>("checkStudyInstanceUID")->setChecked(study);
                NSMacTestDriver::click(panel->outlet<QAbstractButton>(ok ? "buttonOK" : "buttonCancel"));
            });
    }
    static CStringA Study(CDicomSeries* s, unsigned long i = 0)
    {
        return s->GetDicomFile(i)->GetStudyInstanceUID();
    }
    static CStringA Series(CDicomSeries* s, unsigned long i = 0)
    {
        return s->GetDicomFile(i)->GetSeriesInstanceUID();
    }
    static CStringA Sop(CDicomSeries* s, unsigned long i = 0)
    {
        return s->GetDicomFile(i)->GetSOPInstanceUID();
    }
    static CStringA MediaSop(CDicomSeries* s, unsigned long i)
    {
        CDicomTag* tag = s->GetDicomFile(i)->GetTag((unsigned short)0x0002, (unsigned short)0x0003);
        if (!tag) return CStringA("-");
        CStringA text = tag->GetAsciiString();
        text.Trim();
        return text;
    }

    UIDRootsScope roots;
};

} // namespace

TEST_F(ChangingUIDs, ASeriesGetsNumberedSOPUIDsAndOneSeriesAndStudyUID)
{
    CDicomSeries* s = Open(3, kJane + QStringList{"series=1.2.3.100.1"});
    // The second file has no Media Storage SOP Instance UID: it gets none.
    s->GetDicomFile(1)->RemoveTag(0x0002, 0x0003);
    Choose(true, true, true);
    ASSERT_TRUE(UIDChanging::changeUIDs(open, s, Scope::Series));
    EXPECT_EQ(driver.unansweredModals, 0);
    const std::string first = Sop(s).GetString();
    const std::string base = first.substr(0, first.rfind('.'));
    EXPECT_TRUE(Under(CStringA(base.c_str()), "1.2.826.0.1.3680043.77.1")) << base;
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::string(Sop(s, i).GetString()), base + "." + std::to_string(i + 1));
        EXPECT_EQ(Series(s, i), Series(s));
        EXPECT_EQ(Study(s, i), Study(s));
        EXPECT_EQ(MediaSop(s, i), i == 1 ? CStringA("-") : Sop(s, i));
    }
    EXPECT_TRUE(Under(Series(s), "1.2.826.0.1.3680043.77.2"));
    EXPECT_TRUE(Under(Study(s), "1.2.826.0.1.3680043.77.3"));

    // Only the Study UID ticked: the others stay; undo takes the step back.
    const CStringA sop = Sop(s, 2), series = Series(s), study = Study(s);
    Choose(false, false, true);
    ASSERT_TRUE(UIDChanging::changeUIDs(open, s, Scope::Series));
    EXPECT_EQ(Sop(s, 2), sop);
    EXPECT_EQ(Series(s), series);
    EXPECT_NE(Study(s), study);
    s->Undo();
    EXPECT_EQ(Study(s, 2), study);

    // Cancel, and a choice with nothing ticked, change nothing; the latter says so.
    Choose(true, true, true, false);
    EXPECT_FALSE(UIDChanging::changeUIDs(open, s, Scope::Series));
    Choose(false, false, false);
    EXPECT_FALSE(UIDChanging::changeUIDs(open, s, Scope::Series));
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "Nothing to do!");
    EXPECT_EQ(Sop(s, 2), sop);
    EXPECT_EQ(Study(s), study);
    EXPECT_FALSE(UIDChanging::changeUIDs(open, nullptr, Scope::Series)); // no window without a series
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(ChangingUIDs, TheFileCommandChangesOnlyTheFileOfTheActiveFrame)
{
    CDicomSeries* s = Open(1, kJane + QStringList{"series=1.2.3.100.1"});
    QTemporaryDir more;
    WriteImage(more.filePath("m.dcm"),
               kJane + QStringList{"series=1.2.3.100.1", "frames=2", "sop=1.2.826.0.1.99.9"});
    auto* multi = new CDicomFile();
    ASSERT_TRUE(multi->ReadFile(CStringA(more.filePath("m.dcm").toUtf8().constData()), true));
    s->InsertFile(multi);
    ASSERT_EQ(s->GetFrameCount(), 3u);
    s->SetActiveFrame(2);
    CDicomFile* active = s->GetDicomFileFromFrame(2);
    ASSERT_EQ(active, multi);
    const CStringA other = s->GetDicomFile(0) == multi ? Sop(s, 1) : Sop(s, 0);
    Choose(true, true, true);
    ASSERT_TRUE(UIDChanging::changeUIDs(open, s, Scope::File));
    EXPECT_NE(multi->GetSOPInstanceUID(), CStringA("1.2.826.0.1.99.9"));
    EXPECT_NE(multi->GetStudyInstanceUID(), CStringA("1.2.3.100"));
    EXPECT_TRUE(Under(multi->GetSeriesInstanceUID(), "1.2.826.0.1.3680043.77.2"));
    CDicomFile* single = s->GetDicomFile(0) == multi ? s->GetDicomFile(1) : s->GetDicomFile(0);
    EXPECT_EQ(single->GetSOPInstanceUID(), other);
    EXPECT_EQ(single->GetStudyInstanceUID(), CStringA("1.2.3.100"));
}

TEST_F(ChangingUIDs, StudyAndPatientScopesShareStudyUIDsAndPydicomReadsValidUIDs)
{
    CDicomSeries* a1 = Open(2, kJane + QStringList{"series=1.2.3.100.1"});
    CDicomSeries* a2 = Open(2, kJane + QStringList{"series=1.2.3.100.2"});
    CDicomSeries* a3 =
        Open(1, {"name=Doe^Jane", "id=7", "stdate=20210101", "study=1.2.3.101", "series=1.2.3.101.1"});
    CDicomSeries* b = Open(1, {"name=Roe^Rick", "id=8", "study=1.2.3.200", "series=1.2.3.200.1"});

    // Study: both series of the study share one new Study UID; each has its own Series UID and SOP base.
    Choose(true, true, true);
    ASSERT_TRUE(UIDChanging::changeUIDs(open, a2, Scope::Study));
    EXPECT_EQ(Study(a1), Study(a2));
    EXPECT_EQ(Study(a1, 1), Study(a2));
    EXPECT_NE(Study(a1), CStringA("1.2.3.100"));
    EXPECT_NE(Series(a1), Series(a2));
    EXPECT_EQ(Study(a3), CStringA("1.2.3.101"));
    EXPECT_EQ(Study(b), CStringA("1.2.3.200"));

    // Written out, pydicom finds one Study UID over the study, distinct Series UIDs, base.n SOP UIDs with
    // distinct bases, all valid.
    for (CDicomSeries* s : {a1, a2})
        for (unsigned long i = 0; i < s->GetDicomFileCount(); ++i)
            ASSERT_TRUE(s->WriteFile(i));
    const std::string out = RunPython(R"(
import sys, glob, pydicom
from pydicom.uid import UID
ds = [pydicom.dcmread(p) for p in sorted(glob.glob(sys.argv[1] + '/s[01]-*.dcm'))]
ok = all(UID(str(u)).is_valid and len(str(u)) <= 64 for d in ds for u in
         (d.StudyInstanceUID, d.SeriesInstanceUID, d.SOPInstanceUID, d.file_meta.MediaStorageSOPInstanceUID))
bases = {str(d.SeriesInstanceUID): str(d.SOPInstanceUID).rsplit('.', 1)[0] for d in ds}
numbers = sorted(str(d.SOPInstanceUID).rsplit('.', 1)[1] for d in ds)
print(len({str(d.StudyInstanceUID) for d in ds}), len(bases), len(set(bases.values())), ''.join(numbers), ok,
      all(d.SOPInstanceUID == d.file_meta.MediaStorageSOPInstanceUID for d in ds))
)",
                                      opened.dir.path());
    EXPECT_EQ(out, "1 2 2 1122 True True");

    // Patient: Jane's two studies each get a new Study UID of their own; Rick stays.
    const CStringA before = Study(a1);
    Choose(true, true, true);
    ASSERT_TRUE(UIDChanging::changeUIDs(open, a3, Scope::Patient));
    EXPECT_EQ(Study(a1), Study(a2));
    EXPECT_NE(Study(a1), before);
    EXPECT_NE(Study(a3), CStringA("1.2.3.101"));
    EXPECT_NE(Study(a3), Study(a1));
    EXPECT_EQ(Study(b), CStringA("1.2.3.200"));
    const std::set<std::string> series{Series(a1).GetString(), Series(a2).GetString(),
                                       Series(a3).GetString()};
    EXPECT_EQ(series.size(), 3u);
    EXPECT_EQ(driver.unansweredModals, 0);
}
