/*
 * Opens generated structured reports in the report dialog and compares what it shows and copies
 * with what the report builder gives for the same file. The dialog borrows the series through a
 * pointer, so each test keeps the series alive longer than the dialog. The box is read while the
 * dialog is open; the clipboard and the recorded listing call are checked afterwards.
 */
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDlgSR.h"
#include "QtConvert.h"
#include "RtfWriter.h"
#include "SRReportBuilder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

namespace
{
QString ReportFiles()
{
    return ScriptFiles("tests/windows/adapters/make_sr_files.py");
}

std::unique_ptr<CDicomSeries> OpenSeries(const char* name)
{
    auto series = std::make_unique<CDicomSeries>();
    CStringA path((ReportFiles() + QLatin1Char('/') + QLatin1String(name)).toUtf8().constData());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The name is printed to tell which file failed.
    EXPECT_TRUE(series->OpenFile(path)) << name;
    return series;
}
} // namespace

TEST(MCDlgSR, ShowsTheFormattedReportCopiesItAndOpensTheListing)
{
    CWinTestDriver driver;
    auto series = OpenSeries("report.dcm");
    MCDlgSR dlg;
    dlg.m_pSeries = series.get();
    dlg.m_nHelpContext = 0x180A7;
    std::vector<std::tuple<CDicomSeries*, int, CWnd*>> listings;
    // Stands in for the file listing and keeps its three arguments, so the test can check that
    // series, help context and owner are passed on.
    dlg.m_fnViewFileContents = [&](CDicomSeries* s, int help, CWnd* owner)
    { listings.emplace_back(s, help, owner); };
    QString shown;
    bool titleCentred = false;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            // The box shows its text once the event loop has turned.
            QCoreApplication::processEvents();
            auto* box = qobject_cast<QTextEdit*>(d.GetDlgItem(2300)->GetWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isReadOnly());
            shown = box->toPlainText();
            // Walks the paragraphs, because the alignment is a property of the paragraph and is
            // lost in the plain text.
            for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
                if (b.text() == QStringLiteral("Radiology Report"))
                    titleCentred = b.blockFormat().alignment() & Qt::AlignHCenter;
            // These two commands fill the clipboard and call the listing hook; the dialog stays
            // open until IDCANCEL.
            d.SendMessage(WM_COMMAND, 3373);
            d.SendMessage(WM_COMMAND, 3355);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    dlg.DoModal();

    CDicomFile* file = series->GetDicomFile();
    // Built from the same file with the builder itself, so the checks below cover how the runs are
    // displayed and copied, not the wording of the report.
    const RichTextRuns runs = SRReportBuilder(*file).Build();
    CString plain = RtfWriter::PlainText(runs);
    // The text box separates lines with a bare LF, while the builder's plain text, and so the
    // clipboard, has CR LF.
    plain.Replace(u"\r\n", u"\n");
    EXPECT_EQ(FromQString(shown), plain);
    EXPECT_TRUE(titleCentred);
    // The whole text, formatted and plain; the selection is gone afterwards.
    EXPECT_EQ(driver.clipboard, RtfWriter::PlainText(runs));
    EXPECT_EQ(driver.clipboardRtf, RtfWriter::Write(runs));
    long start = -1, end = -1;
    dlg.m_richEdit.GetSel(start, end);
    EXPECT_EQ(start, end);
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(std::get<0>(listings[0]), series.get());
    EXPECT_EQ(std::get<1>(listings[0]), 0x180A7);
    EXPECT_EQ(std::get<2>(listings[0]), &dlg);
}

TEST(MCDlgSR, EndsAtOnceWithoutAReport)
{
    CWinTestDriver driver;
    auto other = OpenSeries("other.dcm");
    // Two ways to have no report: a series whose file holds none, and no series at all. The cast
    // gives both list entries the same type, which the loop's list needs.
    for (CDicomSeries* series : {other.get(), static_cast<CDicomSeries*>(nullptr)})
    {
        MCDlgSR dlg;
        dlg.m_pSeries = series;
        // No answer is queued, so the dialog has to end by itself, and -1 tells the caller that it
        // did not run.
        EXPECT_EQ(dlg.DoModal(), -1);
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}
