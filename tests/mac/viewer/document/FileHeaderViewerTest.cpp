// The header viewer over pydicom's corpus files: the copy button follows the selection and copies the
// first selected row's value, the filters narrow the list together, the export proposes the file's
// title and writes (BOM, CR LF) the elements dcmdump lists, and every way of closing answers 1.
#include "CDicomFile.h"
#include "NSMacTestDriver.h"
#include "NSPasteboard.h"
#include "NSSegmentedControl.h"
#include "NSTableView.h"
#include "NSViewFileHeader.h"
#include "Utility.h"
#include "framework/HeaderDump.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

namespace
{
QString CorpusFile(const char* name)
{
    return Corpus() + QStringLiteral("/test_files/") + QString::fromLatin1(name);
}

// Every element line of a dump, nested ones included, items and delimiters left out: "gggg,eeee".
QStringList DumpTags(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), path});
    p.waitForFinished(60000);
    QStringList tags;
    static const QRegularExpression line(QStringLiteral("^\\s*\\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\\)"));
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch() && m.captured(1).toUpper() != QStringLiteral("FFFE"))
            tags << (m.captured(1) + QLatin1Char(',') + m.captured(2)).toUpper();
    }
    return tags;
}
} // namespace

TEST(FileHeaderViewerTest, CopyValueFollowsTheSelectionAndTheFiltersNarrowTogether)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(CorpusFile("rtplan.dcm").toUtf8().constData()), false));
    NSViewFileHeader viewer;
    viewer.setDicomFile(&file);
    NSMacTestDriver driver;
    NSInteger allRows = 0;
    driver.answerModal(
        [&](QWidget*)
        {
            NSTableView* table = viewer.tableView();
            QPushButton* copy = viewer.buttonCopyValue();
            allRows = table->numberOfRows();
            EXPECT_EQ(size_t(allRows), DcmdumpTopLevel(CorpusFile("rtplan.dcm")).size());
            EXPECT_FALSE(copy->isEnabled());
            NSMacTestDriver::click(table->viewport(), table->frameOfCellAtColumn_row(2, 4).center());
            EXPECT_TRUE(copy->isEnabled());
            // Rows 6 and 4 selected: the first selected index (4) is the one copied.
            table->selectRowIndexes_byExtendingSelection({6}, true);
            NSMacTestDriver::click(copy);
            EXPECT_EQ(NSPasteboard::generalPasteboard().stringForType(NSPasteboardTypeString),
                      table->textAtColumn_row(5, 4));
            table->deselectAll();
            EXPECT_FALSE(copy->isEnabled());

            NSMacTestDriver::click(viewer.hideZeroLengthFields());
            NSMacTestDriver::click(viewer.hidePrivateFields());
            NSInteger both = table->numberOfRows();
            NSInteger expected = 0;
            for (const DumpLine& d : DcmdumpTopLevel(CorpusFile("rtplan.dcm")))
                if (d.length != "0" && d.group % 2 == 0) ++expected;
            EXPECT_EQ(both, expected);
            for (NSInteger r = 0; r < both; ++r)
            {
                EXPECT_NE(table->textAtColumn_row(4, r), QStringLiteral("0"));
                EXPECT_EQ(table->textAtColumn_row(0, r).toUInt(nullptr, 16) % 2, 0u);
            }
            NSMacTestDriver::click(viewer.hidePrivateFields());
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
    const QString source = dir.filePath(QStringLiteral("IM0001"));
    ASSERT_TRUE(QFile::copy(CorpusFile("rtplan.dcm"), source));
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(source.toUtf8().constData()), false));
    HelpBookScope book;
    NSViewFileHeader viewer;
    viewer.setDicomFile(&file);
    NSMacTestDriver driver;
    const QString out = dir.filePath(QStringLiteral("header.txt"));
    driver.panelAnswers.push_back(QStringList{out});
    driver.answerModal(
        [&](QWidget*)
        {
            NSMacTestDriver::click(viewer.outlet<QPushButton>("buttonHelp"));
            NSMacTestDriver::click(viewer.outlet<QPushButton>("buttonExport"));
            NSMacTestDriver::click(viewer.outlet<QPushButton>("buttonOK"));
        });
    EXPECT_EQ(viewer.runModal(), 1);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, QStringLiteral("IM0001.txt"));
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("txt")});
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/view_file_header.html")));

    QFile text(out);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Every line ends in CR LF and starts, after its tabs, with the element's tag.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    ASSERT_TRUE(lines.back().isEmpty());
    QStringList tags;
    for (qsizetype k = 0; k + 1 < lines.size(); ++k)
    {
        ASSERT_TRUE(lines[k].endsWith('\r')) << k;
        const QByteArray line = lines[k].trimmed();
        ASSERT_TRUE(line.startsWith('(') && line.size() > 11) << line.constData();
        tags << QString::fromLatin1(line.mid(1, 9)).toUpper();
    }
    EXPECT_EQ(tags, DumpTags(source));
}

TEST(FileHeaderViewerTest, AFileReadFromMemoryProposesAnonymous)
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ReadBinaryFile(CorpusFile("CT_small.dcm").toUtf8().constData(), data, size);
    ASSERT_NE(data, nullptr);
    CDicomFile file(data, size, false);
    free(data);
    NSViewFileHeader viewer;
    viewer.setDicomFile(&file);
    NSMacTestDriver driver;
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
