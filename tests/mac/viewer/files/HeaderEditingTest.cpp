// Header edits of open files through the header editor: what the editor is offered (the elements the
// files share, never pixel data), what reaches each file (only what the user changed), undo, the
// review window's two sides, the merge of the chosen-files editor, and the Part 10 form.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "FilesTestSupport.h"
#include "HeaderEditing.h"
#include "NSCompareFiles.h"
#include "NSDicomHeaderEditor.h"
#include "NSMacTestDriver.h"

#include <QAbstractButton>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace
{
// Works on an open file and on an editor's working copy alike. The tag is validated against the
// file before it is added. Setting an element the file already has replaces its value: the tests
// below turn Doe^Jane into Doe^Janet this way.
void Set(CDicomFile* file, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text);
    file->ValidateTag(&tag);
    file->AddTag(&tag);
}

// An absent element reads as "-", so it can be told from one that is present but empty, which
// gives "". The trim is needed because DICOM pads text to an even length: "1" may come back as "1
// ".
std::string Text(CDicomFile* file, unsigned short group, unsigned short element)
{
    CDicomTag* tag = file->GetTag(group, element);
    if (!tag) return "-";
    CStringA text = tag->GetAsciiString();
    text.Trim();
    return text.GetString();
}

// Queues answers for modal header editors. Answer has to be called before the HeaderEditing call
// that opens the editor, since that call returns only once the window is closed.
class Editing : public OpenedSeriesTest
{
  protected:
    // The next header editor: `edit` on its working copy (what the user sees), then OK or Cancel.
    void Answer(std::function<void(CDicomFile&)> edit, bool ok = true)
    {
        // Both values are captured by copy because the callback runs after Answer has returned.
        // Locals that a test's own edit captures by reference must still be alive then.
        driver.answerModal(
            [edit, ok](QWidget* w)
            {
                // The cast is not checked, so the window that takes this answer has to be a header
                // editor.
                auto* editor = static_cast<NSDicomHeaderEditor*>(NSWindowController::controllerOfWindow(w));
                ASSERT_TRUE(editor && editor->pFile);
                edit(*editor->pFile);
                // The edit goes straight into the working copy and not through the window's
                // controls, so the flag is set by hand.
                editor->isEdited = true;
                NSMacTestDriver::click(editor->outlet<QAbstractButton>(ok ? "buttonOK" : "buttonCancel"));
            });
    }
};

} // namespace

TEST_F(Editing, TheSeriesEditorOffersWhatTheFilesShareAndChangesOnlyWhatTheUserChanged)
{
    CDicomSeries* s = Open(2, kJane + QStringList{"series=1.2.3.100.1"});
    CDicomFile* a = s->GetDicomFile(0);
    CDicomFile* b = s->GetDicomFile(1);
    // Different instance numbers make this an element the two files do not share.
    Set(a, 0x0020, 0x0013, "1");
    Set(b, 0x0020, 0x0013, "2");
    // Each flag starts at the opposite of what is expected, so the checks fail if the editor never
    // opens.
    bool offeredNumber = true, offeredPixels = true, offeredName = false;
    Answer(
        [&](CDicomFile& shown)
        {
            offeredNumber = shown.GetTag((unsigned short)0x0020, (unsigned short)0x0013) != nullptr;
            offeredPixels = shown.GetTag((unsigned short)0x7FE0, (unsigned short)0x0010) != nullptr;
            offeredName = shown.GetTag((unsigned short)0x0010, (unsigned short)0x0010) != nullptr;
            Set(&shown, 0x0008, 0x0080, "Quiet Clinic");
            // A removal in the working copy counts as a change too: Patient ID has to vanish from
            // both files.
            shown.RemoveTag(0x0010, 0x0020);
        });
    ASSERT_TRUE(HeaderEditing::editSeries(s));
    EXPECT_FALSE(offeredNumber);
    EXPECT_FALSE(offeredPixels);
    EXPECT_TRUE(offeredName);
    for (CDicomFile* f : {a, b})
    {
        EXPECT_EQ(Text(f, 0x0008, 0x0080), "Quiet Clinic");
        EXPECT_EQ(Text(f, 0x0010, 0x0020), "-");
    }
    // Pixel data was not offered, and its absence from the working copy must not be taken for a
    // removal.
    EXPECT_NE(s->GetImage(1ul), nullptr);
    EXPECT_EQ(Text(a, 0x0020, 0x0013), "1");
    EXPECT_EQ(Text(b, 0x0020, 0x0013), "2");
    // The SOP Instance UID identifies one file, so a series edit must leave the second file its
    // own.
    EXPECT_EQ(Text(b, 0x0008, 0x0018), "1.2.826.0.1.99.0.1");

    // Undo gives both files their elements back; Cancel changes nothing.
    s->Undo();
    EXPECT_EQ(Text(a, 0x0010, 0x0020), "7");
    EXPECT_EQ(Text(b, 0x0008, 0x0080), "-");
    // The working copy is changed and flagged as edited here as well, so only the Cancel button
    // keeps the change from the files.
    Answer([](CDicomFile& shown) { Set(&shown, 0x0008, 0x0080, "Other"); }, false);
    EXPECT_FALSE(HeaderEditing::editSeries(s));
    EXPECT_EQ(Text(a, 0x0008, 0x0080), "-");
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(Editing, TheStudyEditorReachesEveryFileOfTheStudyAndTheReviewShowsBothSides)
{
    CDicomSeries* s1 = Open(2, kJane + QStringList{"series=1.2.3.100.1"});
    CDicomSeries* s2 = Open(1, kJane + QStringList{"series=1.2.3.100.2"});
    CDicomSeries* other = Open(1, {"name=Roe^Rick", "id=8", "study=1.2.3.200", "series=1.2.3.200.1"});
    // One series: every element but the pixel data, with its group length.
    std::unique_ptr<CDicomFile> copy = HeaderEditing::editCopy(other->GetDicomFile());
    // Counts the elements of the pixel group, so that the copy's count plus this one must equal
    // the file's full count.
    unsigned long pixels = 0;
    for (CDicomTag* tag : *other->GetDicomFile())
        if (tag && tag->GetGroup() == 0x7FE0) ++pixels;
    EXPECT_EQ(copy->GetTagCount() + pixels, other->GetDicomFile()->GetTagCount());
    ASSERT_EQ(copy->GetTag((unsigned short)0x7FE0, (unsigned short)0x0010), nullptr);

    bool offeredSeriesUID = true;
    Answer(
        [&](CDicomFile& shown)
        {
            offeredSeriesUID = shown.GetTag((unsigned short)0x0020, (unsigned short)0x000E) != nullptr;
            Set(&shown, 0x0008, 0x1030, "Follow-up");
        });
    // Started from s2, the edit has to reach s1 through the list of open series, as both belong to
    // one study. Their series UIDs differ, so that element is withheld and must survive in each
    // file.
    ASSERT_TRUE(HeaderEditing::editGroup(open, s2, SeriesScope::Study));
    EXPECT_FALSE(offeredSeriesUID);
    for (CDicomSeries* s : {s1, s2})
        for (unsigned long i = 0; i < s->GetDicomFileCount(); ++i)
        {
            EXPECT_EQ(Text(s->GetDicomFile(i), 0x0008, 0x1030), "Follow-up");
            EXPECT_NE(Text(s->GetDicomFile(i), 0x0020, 0x000E), "-");
        }
    EXPECT_EQ(Text(other->GetDicomFile(), 0x0008, 0x1030), "-");

    // The current file edited, then reviewed: the element with its value as opened and as it is now.
    Answer([](CDicomFile& shown) { Set(&shown, 0x0010, 0x0010, "Doe^Joan"); });
    ASSERT_TRUE(HeaderEditing::editCurrentFile(s1));
    EXPECT_EQ(Text(s1->GetDicomFile(), 0x0010, 0x0010), "Doe^Joan");
    std::string before, after;
    driver.answerModal(
        [&](QWidget* w)
        {
            auto* review = static_cast<NSReviewModifications*>(NSWindowController::controllerOfWindow(w));
            ASSERT_TRUE(review && review->firstFile() && review->secondFile());
            // Both sides name the same path: one file is compared with itself, as opened and as it
            // is now.
            EXPECT_EQ(review->firstFile()->GetPathFileName(), review->secondFile()->GetPathFileName());
            TableCompareFiles& table = review->tableCompareFiles();
            // If no row carries the tag, both strings stay empty and the searches after the window
            // closes fail.
            for (NSInteger row = 0; row < table.numberOfRowsInTableView(nullptr); ++row)
                if (NSCompareItem* item = table.getSelectedItem(row);
                    item && item->tag == QStringLiteral("0010, 0010"))
                {
                    before = item->firstValue.toStdString();
                    after = item->secondValue.toStdString();
                    EXPECT_EQ(item->result, int(TagMergeResult::Differ));
                }
            w->close();
        });
    HeaderEditing::reviewModifications(s1);
    EXPECT_NE(before.find("Doe^Jane"), std::string::npos) << before;
    EXPECT_NE(after.find("Doe^Joan"), std::string::npos) << after;
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(Editing, TheChosenFilesEditorMergesAdditionsAndRemovesNothing)
{
    CDicomSeries* s = Open(2, kJane + QStringList{"series=1.2.3.100.1"});
    std::vector<CDicomFile*> files{s->GetDicomFile(0), s->GetDicomFile(1)};
    Set(files[1], 0x0010, 0x0010, "Doe^Janet");
    bool offeredName = true;
    Answer(
        [&](CDicomFile& shown)
        {
            offeredName = shown.GetTag((unsigned short)0x0010, (unsigned short)0x0010) != nullptr;
            Set(&shown, 0x0008, 0x0080, "Quiet Clinic");
            // Unlike in the series editor, this removal is not carried over: both files must still
            // read "7" afterwards.
            shown.RemoveTag(0x0010, 0x0020);
        });
    ASSERT_TRUE(HeaderEditing::editFiles(files));
    EXPECT_FALSE(offeredName);
    EXPECT_EQ(Text(files[0], 0x0010, 0x0010), "Doe^Jane");
    EXPECT_EQ(Text(files[1], 0x0010, 0x0010), "Doe^Janet");
    for (CDicomFile* f : files)
    {
        EXPECT_EQ(Text(f, 0x0008, 0x0080), "Quiet Clinic");
        EXPECT_EQ(Text(f, 0x0010, 0x0020), "7");
    }
    // With no files there is nothing to edit: the result is false, and the zero count below shows
    // that no editor was left waiting.
    EXPECT_FALSE(HeaderEditing::editFiles({}));
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(Editing, ConvertingToPart10GivesAnOldFileItsPreambleAndMetaInformation)
{
    CDicomSeries* s = Open(1, kJane + QStringList{"series=1.2.3.100.1"});
    QTemporaryDir acr;
    const QString folder = acr.path() + QLatin1Char('/');
    CStringA target(folder.toUtf8().constData());
    // Writes the file in the old form, without a preamble. The folder ends in a slash because the
    // file is then looked for as File0001.dcm directly inside it.
    ASSERT_TRUE(s->WriteTempFile(target, 0, true));
    std::unique_ptr<CDicomSeries> old = ReadSeries({folder + QStringLiteral("File0001.dcm")});
    CDicomFile* file = old->GetDicomFile();
    ASSERT_TRUE(file);
    // Checks the starting point: with a preamble already there, the conversion would prove
    // nothing.
    ASSERT_FALSE(file->GetHasPreable());
    old->ConvertToPart10();
    EXPECT_TRUE(file->GetHasPreable());
    // Transfer Syntax UID belongs to group 0002, the meta information an old file lacks.
    EXPECT_NE(Text(file, 0x0002, 0x0010), "-");
    // Written, the file is a Part 10 file to DCMTK.
    ASSERT_TRUE(old->WriteFile(0ul));
    QProcess p;
    p.start(QStringLiteral("dcmftest"), {folder + QStringLiteral("File0001.dcm")});
    p.waitForFinished(30000);
    // dcmftest starts its line with "yes" for a Part 10 file. If the tool cannot be started, the
    // output is empty and the check fails.
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("yes")) << p.readAllStandardError().toStdString();
}
