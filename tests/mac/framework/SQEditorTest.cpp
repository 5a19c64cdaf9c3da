// The sequence item editor: lengths after appending items in both VR modes, an element two levels
// down edited through nested modal runs and read back by pydicom, each item's own character set,
// deletions that take effect at once, and OK after the last item went.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditTag.h"
#include "HeaderDump.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSIndexSet.h"
#include "NSInsertTag.h"
#include "NSMacTestDriver.h"
#include "PanelTestSupport.h"
#include "NSTableView.h"
#include "NSTagSQEditor.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <QTemporaryDir>

namespace
{
// The element is made on the heap because Item takes pointers and inserts exactly the objects it
// is given.
CDicomTag* Text(unsigned short g, unsigned short e, const char* vr, const char* value)
{
    return new CDicomTag(g, e, CStringA(vr), CStringA(value), CStringA());
}

// Builds one sequence item, tag FFFE,E000, and inserts the children in list order. Nothing is
// sorted here, so the tests list them by ascending tag, the order DICOM requires within a data
// set.
CDicomTag* Item(std::initializer_list<CDicomTag*> children)
{
    auto* item = new CDicomTag(0xFFFE, 0xE000);
    // With an undefined length the children's sizes need not be added up: in a file a delimiter
    // ends the item instead of a byte count.
    item->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    for (CDicomTag* c : children)
        item->InsertTag(c);
    return item;
}

// Returned by value, so a test can keep the sequence as a local and pass its address to a panel or
// to AddTag. The length starts out undefined; a test that needs a defined one overwrites it.
CDicomTag Sequence(unsigned short g, unsigned short e, std::initializer_list<CDicomTag*> items)
{
    CDicomTag sq(g, e);
    sq.SetVR("SQ");
    sq.SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    for (CDicomTag* i : items)
        sq.InsertTag(i);
    return sq;
}

} // namespace

// The panel works directly on the tag it is given, so sq shows the appended item without any OK.
// The first part runs once for explicit and once for implicit VR, because the sequence header
// differs in size between the two.
TEST(SQEditorTest, AppendedItemsSetTheDefinedLengthInEitherVRMode)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    for (const bool implicit : {false, true})
    {
        CDicomFile file;
        file.SetImplicitVR(implicit);
        CDicomTag sq = Sequence(0x0008, 0x1115, {Item({Text(0x0020, 0x000E, "UI", "1.2.3")})});
        // Zero is a defined length, and a wrong one for a sequence that already holds an item. The
        // check below can therefore pass only if the insertion works out the length anew.
        sq.SetLongSize(0);
        NSTagSQEditor panel;
        panel.setDicomTag_ofDicomFile_withCodePage(&sq, &file, CStringA());
        ASSERT_NE(panel.window(), nullptr);
        Press(panel.window(), "buttonInsertBlock");
        EXPECT_EQ(sq.GetSQTagCount(), 2u);
        // The length field counts the content without the sequence's own header. That header is 12
        // bytes in explicit VR (tag 4, VR 2, reserved 2, length 4) and 8 in implicit VR (tag 4,
        // length 4), so it is taken off the total size.
        EXPECT_EQ(uint64_t(sq.GetLongSize()), CDicomTag::CalculateTagSize(&sq, !implicit) - (implicit ? 8 : 12));
        // Index 1 is the second of two items: the panel moves on to the item just appended.
        EXPECT_EQ(Child<NSComboBox>(panel.window(), "comboBlock")->indexOfSelectedItem(), 1);
    }
    // An undefined length stays undefined.
    CDicomFile file;
    // With no item there is nothing to put an element into and nothing to delete, so both buttons
    // start disabled. The first appended item turns insertion on.
    CDicomTag sq = Sequence(0x0008, 0x1115, {});
    NSTagSQEditor panel;
    panel.setDicomTag_ofDicomFile_withCodePage(&sq, &file, CStringA());
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_FALSE(Child<QAbstractButton>(panel.window(), "buttonInsertTag")->isEnabled());
    EXPECT_FALSE(Child<QAbstractButton>(panel.window(), "buttonDeleteBlock")->isEnabled());
    Press(panel.window(), "buttonInsertBlock");
    EXPECT_TRUE(sq.IsUndefinedLength());
    EXPECT_TRUE(Child<QAbstractButton>(panel.window(), "buttonInsertTag")->isEnabled());
}

// Three panels are open at the same time: the outer sequence, the inner one and the text value.
// The answers are taken in the order they were queued, each while the handler before it is still
// inside its Edit press, so they must be queued from the outside in.
TEST(SQEditorTest, AnElementTwoLevelsDownIsEditedThroughNestedRuns)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    QTemporaryDir dir;
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA((Corpus() + QStringLiteral("/test_files/CT_small.dcm")).toUtf8().constData()), false));
    // The inner sequence is a local, so the outer item gets a heap copy of it. The finished tree
    // is 0040,0275, then an item with 0040,0008 and 0040,1001, then an item with the two code
    // elements.
    CDicomTag codes = Sequence(0x0040, 0x0008, {Item({Text(0x0008, 0x0100, "SH", "A1"), Text(0x0008, 0x0104, "LO", "Old")})});
    CDicomTag request = Sequence(0x0040, 0x0275, {Item({new CDicomTag(codes), Text(0x0040, 0x1001, "SH", "R7")})});
    file.AddTag(&request);

    // Starts at a value other than the expected 1, so the check after the run also shows that the
    // outer handler really ran.
    unsigned char keyState = 9;
    driver.answerModal(
        [&](QWidget* outer)
        {
            EXPECT_EQ(outer->objectName(), QLatin1String("NSTagSQEditor"));
            // The modifier is held only while nKeyState is read. It is cleared before the button
            // presses, which would otherwise run with Control down.
            NSMacTestDriver::setModifierFlags(NSEventModifierFlagControl);
            keyState = static_cast<NSTagSQEditor*>(NSWindowController::controllerOfWindow(outer))->nKeyState;
            NSMacTestDriver::setModifierFlags(0);
            SelectElement(outer, 0x0040, 0x0008);
            Press(outer, "buttonEditTag");
            Press(outer, "buttonOK");
        });
    driver.answerModal(
        [](QWidget* inner)
        {
            EXPECT_EQ(inner->objectName(), QLatin1String("NSTagSQEditor"));
            SelectElement(inner, 0x0008, 0x0104);
            Press(inner, "buttonEditTag");
            Press(inner, "buttonOK");
        });
    driver.answerModal(
        [](QWidget* text)
        {
            EXPECT_EQ(text->objectName(), QLatin1String("NSTagValue"));
            Child<NSTextField>(text, "textFieldValue")->typeStringValue(QStringLiteral("New meaning"));
            Press(text, "buttonOK");
        });
    // Returns once the nested panels have closed again from the inside out. Each OK has to hand
    // its result to the panel below, or the new text would not reach the file's own sequence.
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0040, 0x0275), CStringA(), 0));
    EXPECT_EQ(keyState, 1);
    EXPECT_EQ(driver.unansweredModals, 0);

    const QString out = dir.filePath(QStringLiteral("nested.dcm"));
    ASSERT_TRUE(file.WriteFile(CStringA(out.toUtf8().constData())));
    // An independent reader confirms the result. A1 and R7 were not touched and must come through
    // next to the new meaning, so a lost sibling at either level would show up.
    EXPECT_EQ(RunPython("import pydicom, sys\n"
                        "d = pydicom.dcmread(sys.argv[1])\n"
                        "r = d.RequestAttributesSequence[0]\n"
                        "c = r.ScheduledProtocolCodeSequence[0]\n"
                        "print(c.CodeValue, '|', c.CodeMeaning, '|', r.RequestedProcedureID)",
                        out),
              "A1 | New meaning | R7");
}

// The first item names its own character set, UTF-8 as ISO_IR 192. The second has no 0008,0005 and
// falls back to ISO_IR 100, the one passed in by the caller.
TEST(SQEditorTest, EachItemIsReadInItsOwnCharacterSetElseTheCallers)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CDicomFile file;
    CDicomTag sq = Sequence(0x0040, 0x0275,
                            {Item({Text(0x0008, 0x0005, "CS", "ISO_IR 192"), Text(0x0040, 0x1001, "SH", "A")}),
                             Item({Text(0x0040, 0x1001, "SH", "B")})});
    NSTagSQEditor panel;
    panel.setDicomTag_ofDicomFile_withCodePage(&sq, &file, CStringA("ISO_IR 100"));
    ASSERT_NE(panel.window(), nullptr);
    auto* combo = Child<NSComboBox>(panel.window(), "comboBlock");
    EXPECT_EQ(combo->numberOfItems(), 2);
    EXPECT_EQ(panel.codePage(), CStringA("ISO_IR 192"));
    combo->clickItemAtIndex(1);
    EXPECT_EQ(panel.codePage(), CStringA("ISO_IR 100"));
    // Going back shows that the code page follows the chosen item in both directions; a fallback
    // that stuck after the second item would fail here.
    combo->clickItemAtIndex(0);
    EXPECT_EQ(panel.codePage(), CStringA("ISO_IR 192"));
}

// Works through one editor run that ends with OK on a sequence without items, then a second run
// that ends with Cancel. The order inside the first handler matters, since each step counts on
// what the earlier ones left.
TEST(SQEditorTest, DeletionsTakeEffectAtOnceAndOkCommitsAnEmptiedSequence)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CDicomFile file;
    CDicomTag request = Sequence(
        0x0040, 0x0275,
        {Item({Text(0x0008, 0x0050, "SH", "ACC"), Text(0x0020, 0x0010, "SH", "S1"), Text(0x0028, 0x0008, "IS", "1"),
               Text(0x0032, 0x1060, "LO", "Proc"), Text(0x0040, 0x1001, "SH", "R1")}),
         Item({Text(0x0040, 0x1001, "SH", "R2")})});
    file.AddTag(&request);

    driver.answerModal(
        [&](QWidget* w)
        {
            auto* editor = static_cast<NSTagSQEditor*>(NSWindowController::controllerOfWindow(w));
            auto* table = Child<NSTableView>(w, "tableView");
            // Two adjacent rows go, confirmed, from the item itself.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet({0, 1}), false);
            Press(w, "buttonDeleteTag");
            // Points into the sequence the editor holds, not into the file. It is used again after
            // the two insert attempts, but not once the items have been deleted.
            CDicomTag* first = editor->pSQTag->GetSQTag(0ul);
            // Five elements less rows 0 and 1 (0008,0050 and 0020,0010) leave three, and 0028,0008
            // moves up to the front.
            ASSERT_EQ(first->GetSQTagCount(), 3u);
            EXPECT_EQ(first->GetSQTag(0ul)->GetGroup(), 0x0028);
            // Another edit rebuilds the list: the deleted elements stay deleted.
            Child<NSComboBox>(w, "comboBlock")->clickItemAtIndex(1);
            Child<NSComboBox>(w, "comboBlock")->clickItemAtIndex(0);
            EXPECT_EQ(table->numberOfRows(), 3);

            // Insert on an existing element that Edit may not change opens nothing; 0,0 does nothing.
            for (const char* tag : {"0028,0008,IS", "0000,0000,UL"})
            {
                // The answer has to be queued before Insert is pressed, because that press returns
                // only after the insert panel has closed.
                driver.answerModal(
                    [tag](QWidget* insert)
                    {
                        // For example "0028,0008,IS" gives group 0028, element 0008 and VR IS, one
                        // part for each field. That element is still in the item from the setup
                        // above.
                        const QStringList parts = QString::fromLatin1(tag).split(QLatin1Char(','));
                        Child<NSTextField>(insert, "textFieldGroup")->typeStringValue(parts[0]);
                        Child<NSTextField>(insert, "textFieldElement")->typeStringValue(parts[1]);
                        Child<NSTextField>(insert, "textFieldVR")->typeStringValue(parts[2]);
                        Press(insert, "buttonOK");
                    });
                Press(w, "buttonInsertTag");
            }
            EXPECT_EQ(first->GetSQTagCount(), 3u);

            // Both items go; OK still hands the sequence back.
            Press(w, "buttonDeleteBlock");
            Press(w, "buttonDeleteBlock");
            EXPECT_EQ(Child<NSComboBox>(w, "comboBlock")->numberOfItems(), 0);
            EXPECT_FALSE(Child<QAbstractButton>(w, "buttonDeleteBlock")->isEnabled());
            Press(w, "buttonOK");
        });
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0040, 0x0275), CStringA(), 0));
    // The sequence element itself stays in the file; only its items are gone.
    EXPECT_EQ(file.GetTag(0x0040, 0x0275)->GetSQTagCount(), 0u);
    EXPECT_EQ(driver.alerts.size(), 3u);
    EXPECT_EQ(driver.unansweredModals, 0);

    // Cancel leaves the data set as it was.
    driver.answerModal([](QWidget* w) { Press(w, "buttonInsertBlock"); Press(w, "buttonCancel"); });
    // The item added before Cancel must not reach the file, so the count stays at the zero left by
    // the first run.
    EXPECT_FALSE(EditTag(&file, file.GetTag(0x0040, 0x0275), CStringA(), 0));
    EXPECT_EQ(file.GetTag(0x0040, 0x0275)->GetSQTagCount(), 0u);
}
