// The print preview driven like a user, the direct print of a series, and the printer list over fake
// printers.
#include "CWinApp.h"
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CDlgPrintPreview.h"
#include "CPrintView.h"
#include "CWinTestDriver.h"
#include "FakePrinters.h"
#include "FrameBitmaps.h"
#include "GuiTestSupport.h"
#include "MCEnumPrinters.h"
#include "QtConvert.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <sstream>

namespace
{
CDicomSeries* OpenPrintSeries(const char* name)
{
    auto* series = new CDicomSeries;
    CStringA path(
        (ScriptFiles("tests/windows/render/qt/make_print_files.py") + "/" + name).toLocal8Bit().constData());
    EXPECT_TRUE(series->OpenFile(path)) << name;
    return series;
}

QString Counter(CDialog& d)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(7035)->GetWidget())->text();
}

void Select(CDialog& d, CComboBox& combo, int index)
{
    combo.SetCurSel(index);
    d.SendMessage(WM_COMMAND, (CBN_SELCHANGE << 16) | unsigned(combo.GetDlgCtrlID()), 0);
}

// A click near the control's left edge, where a radio button's mark is.
void Press(CDialog& d, int id)
{
    QWidget* w = d.GetDlgItem(id)->GetWidget();
    CWinTestDriver::Click(w, QPoint(4, w->height() / 2));
}

struct PrintPreviewFixture : ::testing::Test
{
    PrintPreviewFixture()
    {
        InstallFrameBitmapServices();
        printers.Add(u"Office", FakePrinters::Metrics254(190, 277));
        printers.Add(u"Plotter", FakePrinters::Metrics254(277, 190), DMORIENT_LANDSCAPE);
    }

    ProfileScope profile;
    CWinTestDriver driver;
    FakePrinters printers;
    CDicomDoc doc;
};

// Pages of the PDF and the images on each, by poppler's tools.
std::pair<int, std::map<int, int>> ReadPdf(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("Pages:"));
    const int pages = at < 0 ? -1 : out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    images.waitForFinished(30000);
    std::map<int, int> perPage;
    std::istringstream lines(images.readAllStandardOutput().toStdString());
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        int page = 0;
        if (fields >> page) ++perPage[page];
    }
    return {pages, perPage};
}
} // namespace

TEST_F(PrintPreviewFixture, PagesRangesAndContentAreDrivenFromTheDialog)
{
    doc.AddSeries(OpenPrintSeries("ct5.dcm"));
    doc.AddSeries(OpenPrintSeries("ct7.dcm"));
    doc.AddSeries(OpenPrintSeries("square.dcm"));
    doc.SetActiveSeries(0, false);

    CDlgPrintPreview dlg(&doc);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            CPrintView& view = *dlg.m_pPrintView;
            // A fresh profile starts at one image a page; the preview lists no header pages.
            EXPECT_EQ(dlg.m_comboImagesPerPage.GetCurSel(), 0);
            EXPECT_FALSE(view.m_bPrintHeader);
            EXPECT_EQ(Counter(d), "1/5");
            EXPECT_EQ(dlg.m_comboPrinters.GetCount(), 2);
            EXPECT_EQ(dlg.m_comboPrinters.GetCurSel(), 0);
            // The sheet on the grey of the view, its title block light yellow.
            const QImage shot = view.GetWidget()->grab().toImage();
            ASSERT_GT(shot.width(), 100);
            EXPECT_EQ(shot.pixelColor(1, 1), QColor(128, 128, 128));
            EXPECT_EQ(shot.pixelColor(shot.width() / 2, 12), QColor(255, 255, 222));

            Select(d, dlg.m_comboImagesPerPage, 1); // "2"
            EXPECT_EQ(view.m_nImagesPerPage, 2);
            EXPECT_EQ(Counter(d), "1/3");
            Press(d, 8033);
            EXPECT_EQ(Counter(d), "2/3");
            Press(d, 8034);
            EXPECT_EQ(Counter(d), "3/3");
            Press(d, 8033); // "Next" on the last page
            EXPECT_EQ(Counter(d), "3/3");
            Press(d, 8032);
            Press(d, 8035); // "Previous" on the first
            EXPECT_EQ(Counter(d), "1/3");

            // From 5 while "to" shows 3: "to" follows to 5, the range is the 5th item alone.
            Select(d, dlg.m_comboTo, 2);
            EXPECT_EQ(view.m_nImageTo, 2);
            Select(d, dlg.m_comboFrom, 4);
            EXPECT_EQ(dlg.m_comboTo.GetCurSel(), 4);
            EXPECT_EQ(view.m_nImageFrom, 4);
            EXPECT_EQ(view.m_nImageTo, 4);
            EXPECT_EQ(Counter(d), "1/1");

            // The study: every frame of its three series, the image choices greyed out.
            Press(d, 1552);
            EXPECT_EQ(view.m_vPrintSeries.size(), 13u);
            EXPECT_EQ(view.m_nImageTo, 12);
            EXPECT_FALSE(d.GetDlgItem(1539)->IsWindowEnabled());
            EXPECT_EQ(Counter(d), "1/7");
            Press(d, 1551);
            EXPECT_TRUE(d.GetDlgItem(1539)->IsWindowEnabled());
            EXPECT_EQ(view.m_vPrintSeries.size(), 5u);
            EXPECT_EQ(view.m_nImageFrom, 0);
            EXPECT_EQ(view.m_nImageTo, 4);

            // "Print": straight to the application's printer, 5 frames 2 a page.
            Press(d, 8050);
            EXPECT_TRUE(printers.printDialogs.empty());
            const auto [pages, images] = ReadPdf(printers.Pdf(int(printers.dcDevices.size()) - 1));
            EXPECT_EQ(pages, 3);
            EXPECT_EQ(images, (std::map<int, int>{{1, 2}, {2, 2}, {3, 1}}));
            Press(d, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    // Reopened: the images per page come back.
    CDlgPrintPreview again(&doc);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(again.m_comboImagesPerPage.GetCurSel(), 1);
            EXPECT_EQ(again.m_pPrintView->m_nImagesPerPage, 2);
            EXPECT_EQ(Counter(d), "1/3");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(again.DoModal(), IDOK);
}

TEST_F(PrintPreviewFixture, ThePrinterChosenAndItsPropertiesBecomeTheApplicationsPrinter)
{
    doc.AddSeries(OpenPrintSeries("ct5.dcm"));
    CDlgPrintPreview dlg(&doc);
    printers.pageSetupAnswer = [](PrinterSettings& s)
    {
        s.dmOrientation = DMORIENT_PORTRAIT;
        return true;
    };
    driver.AnswerModal(
        [&](CDialog& d)
        {
            Select(d, dlg.m_comboPrinters, 1);
            ASSERT_TRUE(AfxGetApp()->m_printer);
            EXPECT_EQ(AfxGetApp()->m_printer->strDevice, u"Plotter");
            EXPECT_EQ(AfxGetApp()->m_printer->dmOrientation, DMORIENT_LANDSCAPE);
            // The view follows at its next recalculation: "Properties..." runs one.
            Press(d, 8049);
            ASSERT_EQ(printers.pageSetups.size(), 1u);
            EXPECT_EQ(printers.pageSetups[0].strDevice, u"Plotter");
            EXPECT_EQ(AfxGetApp()->m_printer->dmOrientation, DMORIENT_PORTRAIT);
            EXPECT_EQ(dlg.m_pPrintView->m_rcPaper.Width(), 277);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    dlg.DoModal();
    const std::string ini = ReadIniWithPython(profile.IniPath());
    EXPECT_NE(ini.find("\"PrinterName\": \"Plotter\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("\"Landscape\": \"2\""), std::string::npos) << ini;
}

TEST_F(PrintPreviewFixture, FilePrintPutsTheHeaderListingBeforeSevenFramesSixAPage)
{
    CDicomSeries* ct7 = OpenPrintSeries("ct7.dcm");
    doc.AddSeries(ct7);
    CDlgPrintPreview dlg(&doc);
    printers.printDialogAnswers.push_back([](PrinterSettings&, CPrintRange&) { return IDOK; });
    dlg.PrintSeriesDirect(nullptr, ct7);
    ASSERT_EQ(printers.printDialogs.size(), 1u);
    const int total = printers.printDialogs[0].nMaxPage;
    const auto [pages, images] = ReadPdf(printers.Pdf(int(printers.dcDevices.size()) - 1));
    EXPECT_EQ(pages, total);
    ASSERT_GE(total, 3);
    EXPECT_EQ(images, (std::map<int, int>{{total - 1, 6}, {total, 1}}));

    // The direct command prints without the dialog.
    dlg.PrintSeriesDirect(nullptr, ct7, ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(printers.printDialogs.size(), 1u);
    EXPECT_EQ(ReadPdf(printers.Pdf(int(printers.dcDevices.size()) - 1)).first, total);

    dlg.PrintSeriesDirect(nullptr, nullptr);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"Please select a file/series first");
}

TEST_F(PrintPreviewFixture, WithoutASeriesTheDialogEndsWithItsMessage)
{
    CDlgPrintPreview noSeries(&doc);
    EXPECT_EQ(noSeries.DoModal(), -1);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"Please select a file/series first");
    EXPECT_EQ(driver.unansweredModals, 0);
}

// With no printer installed the preview still opens, on an A4 sheet, and Print Series and the preview's
// Print write the pages into the PDF file the user names, as poppler's tools read it.
TEST_F(PrintPreviewFixture, WithoutAPrinterThePagesGoIntoAPdfFile)
{
    FakePrinters none;
    CDicomSeries* ct7 = OpenPrintSeries("ct7.dcm");
    doc.AddSeries(ct7);
    QTemporaryDir out;
    const auto text = [](const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };

    // Print Series: the user is told once that no printer is installed, then the file dialog offers a PDF
    // named after the series' file; a name without the extension gets it.
    AfxGetApp()->m_bToldNoPrinter = false;
    CDlgPrintPreview direct(&doc);
    driver.fileAnswers.push_back(FromQString(out.filePath(QStringLiteral("series"))));
    direct.PrintSeriesDirect(nullptr, ct7);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"Please install a printer first");
    driver.messages.clear();
    ASSERT_EQ(driver.fileRequests.size(), 1u);
    EXPECT_FALSE(driver.fileRequests[0].open);
    EXPECT_TRUE(ToQString(driver.fileRequests[0].filter).contains(QStringLiteral("*.pdf")));
    EXPECT_EQ(ToQString(driver.fileRequests[0].proposed), QStringLiteral("ct7.pdf"));
    const QString series = out.filePath(QStringLiteral("series.pdf"));
    const auto [pages, images] = ReadPdf(series);
    ASSERT_GE(pages, 3);
    EXPECT_EQ(images, (std::map<int, int>{{pages - 1, 6}, {pages, 1}}));
    EXPECT_TRUE(text(series).contains(QStringLiteral("Page: 2")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {series});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("(A4)")));
    EXPECT_TRUE(printers.dcDevices.empty() && none.dcDevices.empty()); // no printer was asked for

    // Cancel at the file dialog writes nothing.
    direct.PrintSeriesDirect(nullptr, ct7);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);

    // The preview opens; its Print goes to a PDF file too.
    CDlgPrintPreview preview(&doc);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(preview.m_comboPrinters.GetCount(), 0);
            EXPECT_EQ(preview.m_pPrintView->m_rcPaper.Width(), 200); // A4 less its 5 mm margins
            driver.fileAnswers.push_back(FromQString(out.filePath(QStringLiteral("preview.pdf"))));
            Press(d, 8050);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(preview.DoModal(), IDOK);
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_TRUE(driver.messages.empty()) << driver.messages[0].text.ToUtf8();
    EXPECT_GE(ReadPdf(out.filePath(QStringLiteral("preview.pdf"))).first, 1);
}

TEST_F(PrintPreviewFixture, SelectingAPrinterOutsideTheListChangesNothing)
{
    MCEnumPrinters list;
    ASSERT_EQ(list.m_nCount, 2);
    EXPECT_EQ(list.m_listPorts[1], u"Plotter:");
    std::optional<PrinterSettings> app;
    EXPECT_FALSE(list.SelectPrinter(app, 2));
    EXPECT_FALSE(app);
    EXPECT_EQ(list.GetPrinterName(app, 2), u"Error");
    EXPECT_FALSE(app);
    if (QFile::exists(profile.IniPath()))
    {
        EXPECT_EQ(ReadIniWithPython(profile.IniPath()).find("PrinterConfig"), std::string::npos);
    }

    EXPECT_EQ(list.GetPrinterName(app, 1), u"Plotter");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->strDriver, u"winspool");
    EXPECT_EQ(app->strPort, u"Plotter:");
    const std::string ini = ReadIniWithPython(profile.IniPath());
    EXPECT_NE(ini.find("\"Landscape\": \"2\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("\"Spooler\": \"winspool\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("\"Port\": \"Plotter:\""), std::string::npos) << ini;
}
