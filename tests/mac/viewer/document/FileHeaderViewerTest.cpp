// The header viewer over pydicom's corpus files: the copy button follows the selection and copies the
// first selected row's value, the filters narrow the list together, the export proposes the file's
// title and writes (BOM, CR LF) the elements dcmdump lists, and every way of closing answers 1.
#include "CDicomFile.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NSPasteboard.h"
#include "NSSegmentedControl.h"
#include "NSTableColumn.h"
#include "NSTableView.h"
#include "NSViewFileHeader.h"
#include "Utility.h"
#include "framework/HeaderDump.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace
{
// Corpus files are named relative to the corpus's test_files folder. The Latin-1 conversion leaves
// plain ASCII names such as rtplan.dcm unchanged.
QString CorpusFile(const char* name)
{
    return Corpus() + QStringLiteral("/test_files/") + QString::fromLatin1(name);
}

// Every element line of a dump, nested ones included, items and delimiters left out: "gggg,eeee".
QStringList DumpTags(const QString& path)
{
    // With no output from dcmdump the result is an empty list, so the export test checks that the
    // tool can be found before it compares anything with this.
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), path});
    p.waitForFinished(60000);
    QStringList tags;
    // The leading \s* admits nested elements, which dcmdump indents. "  (300a,00b0) SQ" gives the
    // captures 300a and 00b0.
    static const QRegularExpression line(QStringLiteral("^\\s*\\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\\)"));
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    {
        const QRegularExpressionMatch m = line.match(l);
        // Group FFFE holds items and delimiters. dcmdump prints hex digits in lower case, so the
        // group is raised before the comparison; otherwise "fffe" would slip through.
        if (m.hasMatch() && m.captured(1).toUpper() != QStringLiteral("FFFE"))
            tags << (m.captured(1) + QLatin1Char(',') + m.captured(2)).toUpper();
    }
    return tags;
}
} // namespace

TEST(FileHeaderViewerTest, CopyValueFollowsTheSelectionAndTheFiltersNarrowTogether)
{
    // The expected row counts come from dcmdump, so without it there is nothing to compare the
    // viewer with.
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(CorpusFile("rtplan.dcm").toUtf8().constData()), false));
    NSViewFileHeader viewer;
    // The viewer is given a pointer to the file. The file is declared first and so is destroyed
    // after the viewer.
    viewer.setDicomFile(&file);
    NSMacTestDriver driver;
    NSInteger allRows = 0;
    // The steps have to be handed over before runModal(), which returns only once they have closed
    // the window. They capture locals by reference, which holds because runModal() is called in
    // the same scope.
    driver.answerModal(
        [&](QWidget*)
        {
            NSTableView* table = viewer.tableView();
            QPushButton* copy = viewer.buttonCopyValue();
            allRows = table->numberOfRows();
            // The table has one row per top-level element; elements nested in sequences are not
            // counted here, unlike in the exported text.
            EXPECT_EQ(size_t(allRows), DcmdumpTopLevel(CorpusFile("rtplan.dcm")).size());
            EXPECT_FALSE(copy->isEnabled());
            // A real mouse click at the centre of a cell, sent to the viewport because the cell's
            // frame is in viewport coordinates. Rows and columns count from 0.
            NSMacTestDriver::click(table->viewport(), table->frameOfCellAtColumn_row(2, 4).center());
            EXPECT_TRUE(copy->isEnabled());
            // Rows 6 and 4 selected: the first selected index (4) is the one copied.
            table->selectRowIndexes_byExtendingSelection({6}, true);
            NSMacTestDriver::click(copy);
            // Column 5 is the value column. The copied text must equal what the table shows for
            // row 4, although row 6 was added to the selection last.
            EXPECT_EQ(NSPasteboard::generalPasteboard().stringForType(NSPasteboardTypeString),
                      table->textAtColumn_row(5, 4));
            table->deselectAll();
            EXPECT_FALSE(copy->isEnabled());

            NSMacTestDriver::click(viewer.hideZeroLengthFields());
            NSMacTestDriver::click(viewer.hidePrivateFields());
            NSInteger both = table->numberOfRows();
            NSInteger expected = 0;
            // The expected count is worked out independently of the viewer. An odd group is
            // private: 0x0029 is dropped and 0x300A stays, provided its length isn't 0.
            for (const DumpLine& d : DcmdumpTopLevel(CorpusFile("rtplan.dcm")))
                if (d.length != "0" && d.group % 2 == 0) ++expected;
            EXPECT_EQ(both, expected);
            // The count alone could match with the wrong rows hidden, so each remaining row is
            // checked as well: column 4 holds the length and column 0 the group. Base 16 parsing
            // accepts the 0x prefix the cells carry.
            for (NSInteger r = 0; r < both; ++r)
            {
                EXPECT_NE(table->textAtColumn_row(4, r), QStringLiteral("0"));
                EXPECT_EQ(table->textAtColumn_row(0, r).toUInt(nullptr, 16) % 2, 0u);
            }
            NSMacTestDriver::click(viewer.hidePrivateFields());
            // Not strictly greater, since private elements that are also empty stay hidden by the
            // zero length filter, which is still on.
            EXPECT_GE(table->numberOfRows(), both);
            NSMacTestDriver::click(viewer.hideZeroLengthFields());
            EXPECT_EQ(table->numberOfRows(), allRows);
            // The patient subset lists the patient elements only.
            NSMacTestDriver::click(viewer.tabContent()->buttonForSegment(1));
            EXPECT_LT(table->numberOfRows(), allRows);
            EXPECT_GT(table->numberOfRows(), 0);
            viewer.window()->close();
        });
    EXPECT_EQ(viewer.runModal(), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(FileHeaderViewerTest, ExportProposesTheTitleAndWritesTheElementsDcmdumpLists)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    QTemporaryDir dir;
    // The copy has no extension and a name of its own, so the proposed IM0001.txt can only come
    // from the path of the file that was read.
    const QString source = dir.filePath(QStringLiteral("IM0001"));
    ASSERT_TRUE(QFile::copy(CorpusFile("rtplan.dcm"), source));
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(source.toUtf8().constData()), false));
    HelpBookScope book;
    NSViewFileHeader viewer;
    viewer.setDicomFile(&file);
    NSMacTestDriver driver;
    const QString out = dir.filePath(QStringLiteral("header.txt"));
    // The answer to the save panel is queued ahead of the click on the export button, and the test
    // later reads the file at this same path.
    driver.panelAnswers.push_back(QStringList{out});
    driver.answerModal(
        [&](QWidget*)
        {
            NSMacTestDriver::click(viewer.outlet<QPushButton>("buttonHelp"));
            NSMacTestDriver::click(viewer.outlet<QPushButton>("buttonExport"));
            // OK comes last because it ends the modal run; the help and export buttons need the
            // window still open.
            NSMacTestDriver::click(viewer.outlet<QPushButton>("buttonOK"));
        });
    EXPECT_EQ(viewer.runModal(), 1);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, QStringLiteral("IM0001.txt"));
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("txt")});
    ASSERT_EQ(driver.helpPages.size(), 1u);
    // Only the end of the path is compared, so the location of the help book doesn't matter.
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/view_file_header.html")));

    QFile text(out);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Every line ends in CR LF and starts, after its tabs, with the element's tag.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    // Splitting "a\r\n" at the line feed gives "a\r" and an empty piece. An empty last piece
    // therefore proves that the text ends with a line feed, and the loop below leaves that piece
    // out.
    ASSERT_TRUE(lines.back().isEmpty());
    QStringList tags;
    for (qsizetype k = 0; k + 1 < lines.size(); ++k)
    {
        ASSERT_TRUE(lines[k].endsWith('\r')) << k;
        const QByteArray line = lines[k].trimmed();
        // A tag such as "(300A,0002)" takes 11 characters, so a longer line has something after
        // its tag.
        ASSERT_TRUE(line.startsWith('(') && line.size() > 11) << line.constData();
        // Nine characters from index 1 drop the parentheses: "(300A,0002)" becomes "300A,0002",
        // the form DumpTags returns.
        tags << QString::fromLatin1(line.mid(1, 9)).toUpper();
    }
    // Whole lists are compared, so a missing, repeated or reordered element fails, at any nesting
    // depth.
    EXPECT_EQ(tags, DumpTags(source));
}

TEST(FileHeaderViewerTest, AFileReadFromMemoryProposesAnonymous)
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ReadBinaryFile(CorpusFile("CT_small.dcm").toUtf8().constData(), data, size);
    ASSERT_NE(data, nullptr);
    CDicomFile file(data, size, false);
    // The buffer from ReadBinaryFile belongs to the caller and is released with free(). This
    // happens before the viewer opens, so the rest of the test runs without it.
    free(data);
    NSViewFileHeader viewer;
    viewer.setDicomFile(&file);
    NSMacTestDriver driver;
    // An empty optional answers the panel without a path. The panel is still recorded with its
    // proposed name, which is all this test looks at.
    driver.panelAnswers.push_back(std::nullopt);
    driver.answerModal(
        [&](QWidget* window)
        {
            NSMacTestDriver::click(viewer.outlet<QPushButton>("buttonExport"));
            window->close();
        });
    EXPECT_EQ(viewer.runModal(), 1);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, QStringLiteral("Anonymous.txt"));
}

TEST(FileHeaderViewerTest, ALongUIDIsShownWholeWhereTheWindowHasRoomAndTheOtherColumnsGiveWayFirst)
{
    // A file pydicom writes with a 46-character (0002,0003), the longest a UID of 64 characters leaves
    // many real ones at.
    const QString uid = QStringLiteral("1.2.826.0.1.3680043.8.498.10000000000000000001");
    // A prefix of 26 characters and 20 digits. The width checks below need a text this long.
    ASSERT_EQ(uid.size(), 46);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long-uid.dcm"));
    const std::string code = "import sys\n"
                             "from pydicom.dataset import Dataset, FileMetaDataset\n"
                             "from pydicom.uid import ExplicitVRLittleEndian\n"
                             "m = FileMetaDataset()\n"
                             "m.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
                             "m.MediaStorageSOPInstanceUID = '" + uid.toStdString() + "'\n"
                             "m.TransferSyntaxUID = ExplicitVRLittleEndian\n"
                             "d = Dataset()\n"
                             "d.file_meta = m\n"
                             "d.SOPClassUID = m.MediaStorageSOPClassUID\n"
                             "d.SOPInstanceUID = m.MediaStorageSOPInstanceUID\n"
                             "d.PatientName = 'Long^Uid'\n"
                             "d.is_little_endian = True\n"
                             "d.is_implicit_VR = False\n"
                             "d.save_as(sys.argv[1], write_like_original=False)\n";
    // The path reaches the script as sys.argv[1]. The UID is written both to the file meta
    // information and to the data set, so the row is looked up by its tag and not by its value.
    RunPython(code, path);
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(path.toUtf8().constData()), false));
    NSViewFileHeader viewer;
    viewer.setDicomFile(&file);
    NSMacTestDriver driver;
    driver.answerModal(
        [&](QWidget* window)
        {
            NSTableView* table = viewer.tableView();
            NSInteger row = -1;
            for (NSInteger r = 0; r < table->numberOfRows() && row < 0; ++r)
                if (table->textAtColumn_row(0, r) == QStringLiteral("0x0002") &&
                    table->textAtColumn_row(1, r) == QStringLiteral("0x0003"))
                    row = r;
            ASSERT_GE(row, 0);
            const NSInteger value = table->columnWithIdentifier(QStringLiteral("Value"));
            // The loops below treat columns 0 to 4 as all the others, which holds only while the
            // value column is at index 5.
            ASSERT_EQ(value, 5);
            EXPECT_EQ(table->textAtColumn_row(value, row), uid);
            // Measured with the table's own font, so that the widths compare with the text as it
            // is drawn.
            const QFontMetrics metrics(table->font());
            const int uidWidth = metrics.horizontalAdvance(uid);
            struct Case
            {
                int width;
                bool room; // whether every column can have what it needs
            };
            // The window as it opens, narrower (the description gives way) and too narrow for the UID.
            for (const Case c : {Case{760, true}, Case{560, false}, Case{330, false}})
            {
                window->resize(c.width, window->height());
                // Lets the pending resize and layout events run, so the columns are measured at
                // the new width.
                QApplication::processEvents();
                const std::string name = std::to_string(c.width) + " px";
                const int room = table->viewport()->width();
                int others = 0;
                for (int i = 0; i < 5; ++i)
                {
                    const int title = metrics.horizontalAdvance(table->tableColumns()[size_t(i)]->title());
                    // However narrow the window, a column keeps at least the width of its title.
                    EXPECT_GE(table->columnWidth(i), title) << name << " column " << i;
                    others += table->columnWidth(i);
                }
                const QRect cell = table->frameOfCellAtColumn_row(value, row);
                // The 8 pixels are a margin around the text. With made-up widths, room 500, others
                // 150 and a UID of 330 give 488, so it must show whole; a UID of 345 gives 503,
                // and the cell then only has to reach 349.
                if (c.room || others + uidWidth + 8 <= room)
                {
                    // Whole: the cell is wider than the text and lies inside the visible width.
                    EXPECT_GT(cell.width(), uidWidth) << name;
                    EXPECT_LE(cell.right(), room) << name;
                }
                else
                    // Short of room the UID still gets all the width the titles of the others leave.
                    EXPECT_GE(cell.width(), room - others - 1) << name;
                if (c.room)
                {
                    // The wide window must also fit the contents of the other columns, not just
                    // their titles. The cast reaches sizeHintForColumn through the base class,
                    // where Qt declares it public.
                    for (int i = 0; i < 5; ++i)
                        EXPECT_GE(table->columnWidth(i),
                                  static_cast<QAbstractItemView*>(table)->sizeHintForColumn(i))
                            << name << " column " << i;
                }
            }
            viewer.window()->close();
        });
    EXPECT_EQ(viewer.runModal(), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
}
