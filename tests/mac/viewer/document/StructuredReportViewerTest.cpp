// The structured report window over reports the Windows viewer's tests also read: a report passed
// through DCMTK's xml2dsr shows dsrdump's items in its order with the window's styles, copies its text
// and opens its header; another modality shows nothing; deep content is cut and marked, and a report
// nested 10,000 deep is refused by the reader with a message instead of crashing.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NSPasteboard.h"
#include "NSStructuredReport.h"
#include "NSTextView.h"
#include "NSViewFileHeader.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{
const QString kScripts = QStringLiteral(QM_SOURCE_DIR "/tests/windows/adapters");

// The report files of the Windows viewer's tests, a copy of the report passed through dsr2xml and
// xml2dsr (with the content date those need), and a report nested 40 levels deep.
struct Reports
{
    Reports()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {kScripts + QStringLiteral("/make_sr_files.py"), dir.path()});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        RunPython("import sys, pydicom\n"
                  "sys.path.insert(0, '" + kScripts.toStdString() + "')\n"
                  "import make_sr_files\n"
                  "d = sys.argv[1]\n"
                  "ds = pydicom.dcmread(d + '/report.dcm')\n"
                  "ds.ContentDate = '20240102'; ds.ContentTime = '030405'\n"
                  "ds.Manufacturer = 'Maker'; ds.ReferringPhysicianName = 'DR^WHO'\n"
                  "ds.save_as(d + '/dated.dcm')\n"
                  "make_sr_files.nested(d + '/deep.dcm', 40)\n",
                  dir.path());
        QProcess toXml;
        toXml.setStandardOutputFile(file("report.xml"));
        toXml.start(QStringLiteral("dsr2xml"), {file("dated.dcm")});
        toXml.waitForFinished(60000);
        EXPECT_EQ(toXml.exitCode(), 0);
        QProcess back;
        back.start(QStringLiteral("xml2dsr"), {file("report.xml"), file("xml2dsr.dcm")});
        back.waitForFinished(60000);
        EXPECT_EQ(back.exitCode(), 0) << back.readAllStandardError().toStdString();
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

const Reports& Files()
{
    static Reports reports;
    return reports;
}

bool HaveDcmtk()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xml2dsr")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("dsrdump")).isEmpty();
}

// The concept names dsrdump prints, in its content order (the document title first).
QStringList DsrdumpConceptNames(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dsrdump"), {path});
    p.waitForFinished(60000);
    QStringList names;
    static const QRegularExpression name(QStringLiteral(R"re(^\s*<(?:\w+ )?[A-Z]+:\([^,]*,[^,]*,"([^"]*)"\))re"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = name.match(line); m.hasMatch()) names << m.captured(1);
    return names;
}

std::unique_ptr<CDicomSeries> Series(const QString& path)
{
    auto series = std::make_unique<CDicomSeries>();
    CStringA name(path.toUtf8().constData());
    EXPECT_TRUE(series->OpenFile(name)) << path.toStdString();
    return series;
}
} // namespace

TEST(StructuredReportViewerTest, AReportMadeByXml2dsrShowsDsrdumpsItemsWithTheWindowsStyles)
{
    if (!HaveDcmtk()) GTEST_SKIP() << "no DCMTK";
    const QString path = Files().file("xml2dsr.dcm");
    std::unique_ptr<CDicomSeries> series = Series(path);
    HelpBookScope book;
    NSStructuredReport report;
    report.setDicomSeries(series.get());
    NSMacTestDriver driver;
    QString shown;
    driver.answerModal(
        [&](QWidget*)
        {
            shown = report.textViewSR()->string();
            EXPECT_TRUE(report.buttonCopyToPasteboard()->isEnabled());
            NSMacTestDriver::click(report.buttonCopyToPasteboard());
            EXPECT_EQ(NSPasteboard::generalPasteboard().stringForType(NSPasteboardTypeString), shown);
            NSMacTestDriver::click(report.outlet<QPushButton>("buttonHelp"));
            // The header button opens the header window on the same file, modally.
            NSMacTestDriver::click(report.buttonViewFileHeader());
            NSMacTestDriver::click(report.outlet<QPushButton>("buttonOK"));
        });
    bool headerShown = false;
    driver.answerModal(
        [&](QWidget* window)
        {
            headerShown = window->objectName() == QStringLiteral("NSViewFileHeader");
            window->close();
        });
    // The header window runs inside the report's run: its handler is the second one.
    EXPECT_EQ(report.runModal(), 1);
    EXPECT_TRUE(headerShown);
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/view_file_header.html")));

    const QStringList expected = {
        QStringLiteral("PATIENT INFORMATION"),
        QStringLiteral("Patient Name: DOE^JOHN"),
        QString(),
        QStringLiteral("STUDY INFORMATION"),
        QStringLiteral("Study Instance UID: 1.2.3.4"),
        QStringLiteral("Study ID: S1"),
        QStringLiteral("Study Date: 2024/01/02, 03:04:05"),
        QStringLiteral("Model / Manufacturer: Model 7 / Maker"),
        QStringLiteral("Referring Physician: DR^WHO"),
        QString(),
        QStringLiteral("STRUCTURED REPORT INFORMATION"),
        QStringLiteral("Completion Flag: COMPLETE"),
        QStringLiteral("Verification Flag: UNVERIFIED"),
        QString(),
        QString(),
        QStringLiteral("Radiology Report"),
        QString(),
        QStringLiteral("Diameter: 12.5 mm"),
        QString(),
        QStringLiteral("Findings"),
        QStringLiteral("\tFinding Site: Lung"),
        QStringLiteral("\tNote: First line"),
        QStringLiteral("\tSecond line"),
        QString(),
        QStringLiteral("Observed: 2024/01/02, 03:04:05"),
        QString(),
        QString(),
    };
    EXPECT_EQ(shown.split(QLatin1Char('\n')), expected);

    // The bold pieces after the blocks are the concept names, in dsrdump's content order.
    QStringList names;
    bool afterTitle = false;
    for (const NSStructuredReport::Piece& piece : report.pieces())
    {
        if (piece.style == NSStructuredReport::Style::BoldCentered && !afterTitle)
        {
            names << QString::fromUtf8(piece.text.GetString());
            afterTitle = true;
        }
        else if (afterTitle && piece.style == NSStructuredReport::Style::Bold)
            names << QString::fromUtf8(piece.text.GetString());
    }
    EXPECT_EQ(names, DsrdumpConceptNames(path));

    const auto styleOf = [&](const char* text)
    {
        for (const NSStructuredReport::Piece& piece : report.pieces())
            if (piece.text == text) return int(piece.style);
        return -1;
    };
    EXPECT_EQ(styleOf("PATIENT INFORMATION"), int(NSStructuredReport::Style::BoldBlue));
    EXPECT_EQ(styleOf("Patient Name: "), int(NSStructuredReport::Style::Bold));
    EXPECT_EQ(styleOf("DOE^JOHN"), int(NSStructuredReport::Style::Plain));
    EXPECT_EQ(styleOf("Radiology Report"), int(NSStructuredReport::Style::BoldCentered));
    EXPECT_EQ(styleOf(": 12.5 mm\r\n"), int(NSStructuredReport::Style::Plain));
    // The pieces carry the window's line breaks.
    CStringA all;
    for (const NSStructuredReport::Piece& piece : report.pieces())
        all += piece.text;
    EXPECT_GE(all.Find("\r\n\tNote: First line\r\n\tSecond line\r\n"), 0);
}

TEST(StructuredReportViewerTest, AnotherModalityShowsNothingAndTheCloseBoxAnswersZero)
{
    std::unique_ptr<CDicomSeries> series = Series(Files().file("other.dcm"));
    NSStructuredReport report;
    report.setDicomSeries(series.get());
    NSMacTestDriver driver;
    driver.answerModal(
        [&](QWidget* window)
        {
            EXPECT_TRUE(report.textViewSR()->string().isEmpty());
            EXPECT_FALSE(report.buttonCopyToPasteboard()->isEnabled());
            EXPECT_FALSE(report.buttonViewFileHeader()->isEnabled());
            window->close();
        });
    EXPECT_EQ(report.runModal(), 0);
    EXPECT_TRUE(report.pieces().empty());
}

TEST(StructuredReportViewerTest, DeepContentIsCutAndAReportNested10000DeepIsRefusedWithAMessage)
{
    std::unique_ptr<CDicomSeries> series = Series(Files().file("deep.dcm"));
    NSStructuredReport report;
    report.setDicomSeries(series.get());
    NSMacTestDriver driver;
    QStringList lines;
    driver.answerModal(
        [&](QWidget* window)
        {
            lines = report.textViewSR()->string().split(QLatin1Char('\n'));
            window->close();
        });
    report.runModal();
    // Levels 0 to 32 are shown, then one line says the rest is left out.
    const QString cut = QString::fromLatin1(NSStructuredReport::kCutText);
    const qsizetype first = lines.indexOf(QStringLiteral("Level"));
    ASSERT_GE(first, 0);
    ASSERT_GT(lines.size(), first + 33);
    EXPECT_EQ(lines[first + 32], QString(32, QLatin1Char('\t')) + QStringLiteral("Level"));
    EXPECT_EQ(lines[first + 33], QString(33, QLatin1Char('\t')) + cut);
    EXPECT_EQ(lines.count(QString(33, QLatin1Char('\t')) + cut), 1);

    // The reader refuses the file before any viewer sees it: the open warns and opens nothing.
    NSMacTestDriver warned;
    DICOMSeries deep;
    EXPECT_FALSE(deep.openFile(Files().file("nested.dcm")));
    ASSERT_EQ(warned.alerts.size(), 1u);
    EXPECT_EQ(warned.alerts[0].messageText, QStringLiteral("Invalid DICOM file: nested.dcm"));
    EXPECT_EQ(deep.getDICOMSeries(), nullptr);
}
