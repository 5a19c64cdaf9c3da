// The editable header table's rights and cell colours on a small header, in the header editor's and the
// file editor's setting and in both appearances; a selected row; rows under the filters; the character
// set of a sequence item.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "MacTestSupport.h"
#include "NSTableView.h"
#include "TableEditHeader.h"

#include <QApplication>
#include <cstring>

namespace
{
// A void helper, because ASSERT macros return from the function they stand in. A failure here ends
// only this call; the test goes on, with the failure recorded.
void Add(CDicomHeader& h, CDicomTag* tag)
{
    ASSERT_TRUE(h.InsertTag(tag, false));
}

// For elements whose value is given as text together with its VR.
CDicomTag* Text(unsigned short g, unsigned short e, const char* vr, const char* value)
{
    return new CDicomTag(g, e, CStringA(vr), CStringA(value), CStringA());
}

// For values given as raw bytes. This constructor takes no VR, so it is set afterwards; an empty
// one yields the element without a VR that the tests need.
CDicomTag* Bytes(unsigned short g, unsigned short e, const char* vr,
                 std::initializer_list<unsigned char> bytes)
{
    std::vector<unsigned char> b(bytes);
    auto* tag = new CDicomTag(g, e, (unsigned)b.size(), b.data());
    tag->SetVR(CStringA(vr));
    return tag;
}

// Meta elements, a group length, a private element without a VR, and pixel description elements.
void Fixture(CDicomHeader& h)
{
    // Nine elements in ascending tag order, which is also the row order of the unfiltered table.
    // Binary numbers are little endian: {4, 0, 0, 0} is 4 and {0, 2} is 512.
    Add(h, Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1"));
    Add(h, Text(0x0002, 0x0012, "UI", "1.2.3.4"));
    Add(h, Bytes(0x0008, 0x0000, "UL", {4, 0, 0, 0}));
    Add(h, Text(0x0008, 0x0060, "CS", "CT"));
    Add(h, Bytes(0x0009, 0x1010, "", {'A', 'B', 'C', 'D'}));
    Add(h, Text(0x0010, 0x0010, "PN", "Doe^Jane"));
    Add(h, Text(0x0028, 0x0008, "IS", "1"));
    Add(h, Bytes(0x0028, 0x0010, "US", {0, 2}));
    Add(h, Text(0x0028, 0x0030, "DS", "0.5\\0.5"));
}

// A header, a view and the edit table wired together as one fixture, with all nine rows loaded
// once it is constructed.
struct Table
{
    Table()
    {
        // Cells are found by these identifiers, but RowOf reads columns 0 and 1 directly, so Group
        // and Element have to stay the first two.
        for (const char* id : {"Group", "Element", "Description", "VR", "Size", "Value"})
            view.addTableColumn(new NSTableColumn(QString::fromLatin1(id)));
        Fixture(header);
        table.setTableView(&view);
        table.setHeader(&header);
        // The view takes up its rows on a reload, so this comes after the table has both its view
        // and its header.
        view.reloadData();
    }
    // Asks the view's model as painting does, so the colours tested are those that reach the cell
    // and not just what the table would answer.
    QVariant Role(NSInteger row, const char* id, int role)
    {
        return view.model()->data(
            view.model()->index(int(row), int(view.columnWithIdentifier(QString::fromLatin1(id)))), role);
    }
    // Finds a row by its displayed tag. It returns the first match when a tag occurs twice, and -1
    // when the tag is absent or filtered out, so callers check for a row of at least 0.
    NSInteger RowOf(unsigned short g, unsigned short e)
    {
        for (NSInteger r = 0; r < view.numberOfRows(); ++r)
            if (view.textAtColumn_row(0, r) == QString::asprintf("0x%04X", g) &&
                view.textAtColumn_row(1, r) == QString::asprintf("0x%04X", e))
                return r;
        return -1;
    }
    // Declared before the table, which holds pointers to both. Members are destroyed in reverse
    // order, so the table goes first.
    CDicomHeader header;
    NSTableView view;
    TableEditHeader table;
};

// Wanted colours take the same way from fractions to 8 bits a channel as a QColor does, so
// comparing them exactly is not upset by rounding.
QRgb Rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b)).rgba();
}
} // namespace

TEST(TableEditHeaderTest, RightsAndColoursOfEachRowInBothEditorsAndAppearances)
{
    MacHomeScope home;
    // kind: N not editable, B editable but kept, E editable and deletable without a VR, K the rest.
    struct Case
    {
        unsigned short g, e;
        bool editHeader, editFile, deletable, unknownVR, groupLength;
        char kindHeader, kindFile;
    };
    // The columns and rows of (0028,0010) are where the editors part: editable but not deletable
    // in the header editor, not editable at all in the file editor.
    const Case cases[] = {
        {0x0002, 0x0010, false, false, false, false, false, 'N', 'N'},
        {0x0002, 0x0012, true, true, false, false, false, 'B', 'B'},
        {0x0008, 0x0000, false, false, false, false, true, 'N', 'N'},
        {0x0008, 0x0060, true, true, true, false, false, 'K', 'K'},
        {0x0009, 0x1010, true, true, true, true, false, 'E', 'E'},
        {0x0010, 0x0010, true, true, true, false, false, 'K', 'K'},
        {0x0028, 0x0008, false, false, false, false, false, 'N', 'N'},
        {0x0028, 0x0010, true, false, false, false, false, 'B', 'N'},
        {0x0028, 0x0030, true, true, true, false, false, 'K', 'K'},
    };
    Table t;
    // Ties the cases to the fixture: an element added to one and not to the other fails here.
    ASSERT_EQ(t.table.count(), std::size(cases));
    const QRgb red = Rgb(1, 0, 0);
    for (bool fileEditor : {false, true})
        for (bool dark : {false, true})
        {
            // The table is switched without a reload between the four passes, so rights and
            // colours have to be worked out when asked for and not kept from loading.
            t.table.setImageNonEditable(fileEditor);
            NSUserDefaults::standardUserDefaults().setObject_forKey(dark ? QStringLiteral("Dark")
                                                                         : QStringLiteral("Light"),
                                                                    QStringLiteral("AppleInterfaceStyle"));
            for (const Case& c : cases)
            {
                SCOPED_TRACE(QString::asprintf("(%04X,%04X)%s%s", c.g, c.e, fileEditor ? " file" : " header",
                                               dark ? " dark" : " light")
                                 .toStdString());
                const NSInteger row = t.RowOf(c.g, c.e);
                ASSERT_GE(row, 0);
                EXPECT_EQ(t.table.isEditableTag(row), fileEditor ? c.editFile : c.editHeader);
                EXPECT_EQ(t.table.canTagDeleted(row), c.deletable);
                EXPECT_EQ(t.table.isUnknownVRTag(row), c.unknownVR);
                EXPECT_EQ(t.table.isGroupLengthTag(row), c.groupLength);
                const char kind = fileEditor ? c.kindFile : c.kindHeader;
                for (const char* id : {"Group", "Description", "VR", "Value"})
                {
                    SCOPED_TRACE(id);
                    const QVariant bg = t.Role(row, id, Qt::BackgroundRole);
                    const QVariant fg = t.Role(row, id, Qt::ForegroundRole);
                    // Asserted first, because an invalid variant would still convert to a colour
                    // and only give a puzzling mismatch below.
                    ASSERT_TRUE(bg.isValid());
                    ASSERT_TRUE(fg.isValid());
                    const bool vrCell = std::strcmp(id, "VR") == 0;
                    // The plain colours of the appearance. Kind K keeps them in all cells, kind E
                    // in all but the VR cell.
                    QRgb wantBg = dark ? Rgb(0.14, 0.16, 0.18) : Rgb(1, 1, 1);
                    QRgb wantFg = dark ? Rgb(1, 1, 1) : Rgb(0, 0, 0);
                    if (kind == 'N')
                    {
                        // The grey ground marks locked rows in the light appearance only; in the
                        // dark one the red text alone does it.
                        if (!dark) wantBg = Rgb(0.9, 0.9, 0.9);
                        wantFg = red;
                    }
                    else if (kind == 'B')
                        wantFg = dark ? Rgb(0.3, 0.5, 1.0) : Rgb(0, 0, 0.8);
                    else if (kind == 'E' && vrCell)
                        wantFg = red;
                    EXPECT_EQ(bg.value<QColor>().rgba(), wantBg);
                    EXPECT_EQ(fg.value<QColor>().rgba(), wantFg);
                }
            }
        }

    // A selected row draws white text and no background of its own, whatever its rights.
    for (unsigned short e : {0x0010, 0x0012})
    {
        // The loop above ended in the dark appearance, where these two rows are red and blue.
        // White text can therefore only come from the selection.
        const NSInteger row = t.RowOf(0x0002, e);
        t.view.selectRowIndexes_byExtendingSelection({NSUInteger(row)}, false);
        EXPECT_FALSE(t.Role(row, "Value", Qt::BackgroundRole).isValid());
        EXPECT_EQ(t.Role(row, "Value", Qt::ForegroundRole).value<QColor>().rgba(), Rgb(1, 1, 1));
    }
    // Outside the rows, and without a header, nothing may be done.
    EXPECT_FALSE(t.table.isEditableTag(99));
    // The largest unsigned value is also what a row of -1 turns into, so the range check must hold
    // for it without adding to it first.
    EXPECT_FALSE(t.table.canTagDeleted(ULONG_MAX));
    t.table.setHeader(nullptr);
    t.view.reloadData();
    // Row 0 was valid a moment ago; with no header the count is 0 and each question about it is
    // answered with no.
    EXPECT_EQ(t.table.count(), 0u);
    EXPECT_FALSE(t.table.isEditableTag(0));
    EXPECT_FALSE(t.table.isGroupLengthTag(0));
}

TEST(TableEditHeaderTest, QuestionsFollowTheFilteredRowsAndTheFirstOfTwoEqualElementsAnswers)
{
    Table t;
    // A second (0009,1010) with a VR: both rows still count as without one, as the first answers.
    Add(t.header, Bytes(0x0009, 0x1010, "LO", {'X', ' '}));
    // Private elements are those of odd groups, so this hides both (0009,1010) rows.
    t.table.setHidePrivateFields(true);
    t.table.setHeaderContent(TableHeader::Image);
    t.view.reloadData();
    // Image elements of even groups: the pixel description rows, in list order.
    ASSERT_EQ(t.table.count(), 3u);
    EXPECT_EQ(t.view.textAtColumn_row(1, 0), QStringLiteral("0x0008"));
    // Row numbers now mean filtered rows. Row 2 tells the two apart: here it is (0028,0030), which
    // may be deleted, while in the full list it is the group length (0008,0000), which may not.
    EXPECT_FALSE(t.table.isEditableTag(0));
    EXPECT_TRUE(t.table.isEditableTag(1));
    EXPECT_FALSE(t.table.canTagDeleted(1));
    EXPECT_TRUE(t.table.canTagDeleted(2));

    t.table.setHidePrivateFields(false);
    t.table.setHeaderContent(TableHeader::All);
    t.view.reloadData();
    // Counted, because a loop that found no such row would otherwise pass without checking
    // anything.
    int unknown = 0;
    for (NSInteger r = 0; r < t.view.numberOfRows(); ++r)
        if (t.view.textAtColumn_row(1, r) == QStringLiteral("0x1010"))
        {
            // True for the LO row as well: the question goes by group and element, and the first
            // element with that tag has no VR.
            EXPECT_TRUE(t.table.isUnknownVRTag((unsigned long)r));
            ++unknown;
        }
    EXPECT_EQ(unknown, 2);
}

TEST(TableEditHeaderTest, ValuesShowUnderTheFilesOrTheGivenCharacterSet)
{
    Table t;
    // "Müller" in ISO 8859-1 bytes.
    Add(t.header, Bytes(0x0010, 0x0020, "LO", {'M', 0xFC, 'l', 'l', 'e', 'r'}));
    Add(t.header, Text(0x0008, 0x0005, "CS", "ISO_IR 100"));
    // Given again because the character set element was added after the fixture had handed the
    // header over.
    t.table.setHeader(&t.header);
    t.view.reloadData();
    const NSInteger row = t.RowOf(0x0010, 0x0020);
    ASSERT_GE(row, 0);
    NSTableColumn* value = t.view.tableColumnWithIdentifier(QStringLiteral("Value"));
    // Asked of the table directly, so no text held by the view can stand in for a fresh decoding.
    EXPECT_EQ(t.table.objectValueForTableColumn_row(value, long(row)).toString(),
              QStringLiteral("M\u00fcller"));
    // A sequence item's own character set replaces the file's until the next header is given.
    t.table.setCodePage(CStringA("ISO_IR 144"));
    EXPECT_EQ(t.table.objectValueForTableColumn_row(value, long(row)).toString(),
              QStringLiteral("M\u045Cller"));
    t.table.setHeader(nullptr);
    // Taking the header away does not count as giving the next one, so the code page stays.
    EXPECT_EQ(t.table.getCodePage(), CStringA("ISO_IR 144"));
}
