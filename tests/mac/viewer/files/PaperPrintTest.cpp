// Paper printing: the print view's layout under a fixed text measurer, and whole jobs written as PDF at
// 72 dpi and read back with poppler's pdfinfo, pdfimages and pdftotext.
#include "FilesTestSupport.h"

#include "DICOMSeries.h"
#include "DicomImage.h"
#include "NSPrintInfo.h"
#include "NSPrintOperation.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "NSViewPrint.h"
#include "PaperPrintDefaults.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Every character is half its point size wide and a line is its point size high.
class FixedMeasurerScope
{
  public:
    FixedMeasurerScope() { NSStringDrawing::setMeasurer(&m_measurer); }
    ~FixedMeasurerScope() { NSStringDrawing::setMeasurer(nullptr); }

  private:
    NSFixedTextMeasurer m_measurer{0.5, 1.0};
};

// The shared print settings of a test, saving jobs into a PDF file, put back afterwards.
class PrintScope
{
  public:
    PrintScope() : m_saved(NSPrintInfo::sharedPrintInfo())
    {
        NSPrintInfo::sharedPrintInfo().setJobSavingPath(pdf());
    }
    ~PrintScope() { NSPrintInfo::setSharedPrintInfo(m_saved); }
    QString pdf() const { return m_dir.filePath(QStringLiteral("job.pdf")); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Paper height chosen so that the printable height is exactly the given one (margins 90 + 90).
    static void setPrintableHeight(double height)
    {
        NSPrintInfo& info = NSPrintInfo::sharedPrintInfo();
        const QPageLayout old = info.pageLayout();
        info.setPageLayout(QPageLayout(
            QPageSize(QSizeF(old.fullRect(QPageLayout::Point).width(), height + 180), QPageSize::Point),
            QPageLayout::Portrait, old.margins(QPageLayout::Point), QPageLayout::Point));
    }

  private:
    QTemporaryDir m_dir;
    NSPrintInfo m_saved;
};

int PdfPages(const QString& pdf)
{
    if (!QFile::exists(pdf)) return 0;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(ToolOutput(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page of every picture in the file, in order.
std::vector<int> PdfImagePages(const QString& pdf)
{
    std::vector<int> pages;
    const QStringList lines =
        ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (const QStringList f = lines[i].simplified().split(' ');
            f.size() > 3 && f[2] == QStringLiteral("image"))
            pages.push_back(f[0].toInt());
    return pages;
}

// A job as the commands make it: range, view size, series, header pages, then print.
bool PrintJob(const std::vector<DICOMSeries*>& list, bool header, bool images)
{
    const NSPrintInfo& info = NSPrintInfo::sharedPrintInfo();
    CDicomSeries* reference = NSViewPrint::referenceSeriesOf(list);
    const NSRect frame =
        header && images
            ? NSViewPrint::calculateFrameForHeaderOfSeries_andImagesOfSeries_printInfo(reference, list, info)
        : header ? NSViewPrint::calculateFrameForHeaderOfSeries_printInfo(reference, info)
                 : NSViewPrint::calculateFrameForImagesOfSeries_printInfo(list, info);
    NSViewPrint view(frame);
    view.setSeries(list);
    if (header) view.setHeaderPages(NSViewPrint::calculatePagesForHeaderOfSeries_printInfo(reference, info));
    view.setPrintHeader(header);
    view.setPrintImages(images);
    return view.print(nullptr);
}

void StoreContent(bool companyInfo, NSInteger perPageIndex)
{
    PaperPrintDefaults::PrintContent content;
    content.printCompanyInfo = companyInfo;
    content.imagesPerPage = perPageIndex;
    PaperPrintDefaults::writePrintContent(content);
}

// Owns the wrappers and their series for a test.
struct OpenSeries
{
    std::vector<std::unique_ptr<DICOMSeries>> owned;
    std::vector<DICOMSeries*> list;
    DICOMSeries* add(const QStringList& paths)
    {
        DicomImage::installImageBridge();
        NSUserOptions::installFrontEndServices();
        owned.push_back(std::make_unique<DICOMSeries>(ReadSeries(paths).release()));
        list.push_back(owned.back().get());
        return list.back();
    }
    ~OpenSeries()
    {
        for (auto& s : owned)
            s->clear();
    }
};
} // namespace

TEST(PaperPrintLayout, TitleFontsShrinkTogetherAndStopAtTheSmallestSize)
{
    FixedMeasurerScope measurer;
    PaperPrintDefaults::CompanyInfo lines = PaperPrintDefaults::defaultCompanyInfo();
    // A4 less 72-point margins: W = 451.276, so lines must stay under W / 2 - wB = 225.638 - 5.5.
    const float width = float(595.276 - 144);
    const struct
    {
        int characters; // of the company name
        double size;    // the regular and bold size the loop ends at
    } cases[] = {{20, 11}, {60, 7}, {300, NSViewPrint::kMinTitleSize}};
    for (const auto& c : cases)
    {
        lines[0] = QString(c.characters, QLatin1Char('x'));
        const NSViewPrint::TitleFonts t =
            NSViewPrint::titleFontsFor(lines, QStringLiteral("Doe John"), width);
        EXPECT_EQ(t.regular.pointSize(), c.size) << c.characters;
        EXPECT_EQ(t.bold.pointSize(), c.size) << c.characters;
        EXPECT_TRUE(t.bold.isBold());
        EXPECT_EQ(t.name.pointSize(), 14);
        // 1.5 x H14 + 4 x L, L following the final regular size.
        EXPECT_FLOAT_EQ(t.height, float(1.5 * 14 + 4 * c.size)) << c.characters;
    }
}

TEST(PaperPrintLayout, HeaderRowsAndImageCells)
{
    FixedMeasurerScope measurer;
    EXPECT_FLOAT_EQ(NSViewPrint::calculateTagHeight(), 12);
    // (661.89 - 67) / 12 = 49.6 rows; a title block taller than the page still leaves one row.
    EXPECT_EQ(NSViewPrint::rowsPerPage(661.89, 65), 49);
    EXPECT_EQ(NSViewPrint::rowsPerPage(40, 65), 1);
    EXPECT_EQ(NSViewPrint::rowsPerPage(0, 0), 1);

    // A4 page under a title block of 65: W = 451.276, A = 594.89, base = 67; a square 100-pixel image.
    const float W = float(595.276 - 144), A = float(661.89 - 67);
    const auto cells4 = NSViewPrint::imageCells(4, W, A, 67, 100, 100);
    const std::vector<NSRect> expected4 = {NSRect(10, 125, 210, 210), NSRect(230, 125, 210, 210),
                                           NSRect(10, 393, 210, 210), NSRect(230, 393, 210, 210)};
    EXPECT_EQ(cells4, expected4);
    // One image: scale min(431.276 / 100, 574.89 / 100), centred 10 points in.
    EXPECT_EQ(NSViewPrint::imageCells(1, W, A, 67, 100, 100), std::vector<NSRect>{NSRect(10, 148, 431, 431)});
    // Two images share one column at twice the image width's scale.
    const auto cells2 = NSViewPrint::imageCells(2, W, A, 67, 100, 100);
    ASSERT_EQ(cells2.size(), 2u);
    // Rows trunc((594.89 - 430) / 3) = 54 apart.
    EXPECT_EQ(cells2[0], NSRect(118, 67 + 54, 215, 215));
    EXPECT_EQ(cells2[1], NSRect(118, 67 + 54 + 215 + 54, 215, 215));
    EXPECT_EQ(NSViewPrint::imageCells(6, W, A, 67, 100, 100).size(), 6u);
    EXPECT_EQ(NSViewPrint::imageCells(8, W, A, 67, 100, 100).size(), 8u);
    // Cells of less than a point, and images without size, give no cell and the layout ends.
    EXPECT_TRUE(NSViewPrint::imageCells(4, W, A, 67, 1, 1000000).empty());
    EXPECT_TRUE(NSViewPrint::imageCells(4, W, A, 67, 0, 100).empty());
    EXPECT_EQ(NSViewPrint::imageCells(1, W, A, 67, 1, 500).size(), 1u);
}

TEST(PaperPrintLayout, ShortenedTextsAndPrintedDates)
{
    FixedMeasurerScope measurer;
    const NSFont font = NSFont::fontWithName_size(QStringLiteral("Arial"), 8); // 4 points a character
    EXPECT_EQ(NSViewPrint::shortened(QStringLiteral("Short"), 40, font), QStringLiteral("Short"));
    // "Patient's Name" is 56 wide: the longest cut narrower than 40 is "Patien..." (36), "..." once.
    EXPECT_EQ(NSViewPrint::shortened(QStringLiteral("Patient's Name"), 40, font),
              QStringLiteral("Patien..."));
    EXPECT_EQ(NSViewPrint::shortened(QStringLiteral("Patient's Name"), 12, font), QString());
    EXPECT_EQ(NSViewPrint::shortened(QString(), 12, font), QString());

    const std::pair<const char*, const char*> dates[] = {{"19700131", "31/01/1970"},
                                                         {"1970.01.31", "31/01/1970"},
                                                         {" 20261219 ", "19/12/2026"},
                                                         {"1970", "1970"},
                                                         {"", ""},
                                                         {"197001", "197001"}};
    for (const auto& [stored, printed] : dates)
        EXPECT_EQ(NSViewPrint::printedDate(QString::fromLatin1(stored)), QString::fromLatin1(printed))
            << stored;
}

TEST(PaperPrintLayout, ImagesPerPageFromTheStoredContent)
{
    MacHomeScope home;
    EXPECT_EQ(PaperPrintDefaults::imagesPerPageOf(PaperPrintDefaults::readPrintContent()), 6);
    const NSInteger counts[] = {1, 2, 4, 6, 8, 6, 6};
    const NSInteger indexes[] = {0, 1, 2, 3, 4, 5, -1};
    for (size_t i = 0; i < std::size(indexes); ++i)
    {
        StoreContent(true, indexes[i]);
        EXPECT_EQ(PaperPrintDefaults::imagesPerPageOf(PaperPrintDefaults::readPrintContent()), counts[i]);
    }
    // A stored content short of items reads the missing ones as their defaults.
    NSUserDefaults::standardUserDefaults().setObject_forKey(QJsonArray{0}, QStringLiteral("Print Content"));
    const PaperPrintDefaults::PrintContent c = PaperPrintDefaults::readPrintContent();
    EXPECT_TRUE(c.stored);
    EXPECT_FALSE(c.printCompanyInfo);
    EXPECT_EQ(c.imagesPerPage, 0);
    NSUserDefaults::standardUserDefaults().setObject_forKey(QJsonArray{QStringLiteral("Acme")},
                                                            QStringLiteral("Company Info"));
    const PaperPrintDefaults::CompanyInfo info = PaperPrintDefaults::readCompanyInfo();
    EXPECT_EQ(info[0], QStringLiteral("Acme"));
    EXPECT_EQ(info[4], PaperPrintDefaults::defaultCompanyInfo()[4]);
}

TEST(PaperPrintJob, HeaderPagesFollowTheElementCount)
{
    MacHomeScope home;
    FixedMeasurerScope measurer;
    PrintScope print;
    WriteImage(print.path("A.dcm"), {"name=Doe^Jane", "frames=1"});
    OpenSeries open;
    DICOMSeries* series = open.add({print.path("A.dcm")});
    const NSInteger elements = NSInteger(series->getDICOMSeries()->GetDicomFile()->GetTagCount());
    ASSERT_GT(elements, 10);
    NSViewPrint::setForcePrintTitle(true);
    // Title block 65 + 2, rows 12 apart: a page of exactly `elements` rows, then one row short of it.
    const struct
    {
        double printable;
        int pages;
    } cases[] = {{67 + 12.0 * double(elements), 1}, {67 + 12.0 * double(elements - 1), 2}};
    for (const auto& c : cases)
    {
        PrintScope::setPrintableHeight(c.printable);
        QFile::remove(print.pdf());
        EXPECT_EQ(NSViewPrint::calculatePagesForHeaderOfSeries_printInfo(series->getDICOMSeries(),
                                                                         NSPrintInfo::sharedPrintInfo()),
                  c.pages);
        ASSERT_TRUE(PrintJob(open.list, true, false));
        EXPECT_EQ(PdfPages(print.pdf()), c.pages) << c.printable;
        EXPECT_TRUE(PdfImagePages(print.pdf()).empty());
    }
    NSViewPrint::setForcePrintTitle(false);
}

TEST(PaperPrintJob, FourImagesPerPageOverSeriesOfZeroToFiveFrames)
{
    MacHomeScope home;
    PrintScope print;
    StoreContent(true, 2);
    const std::vector<int> expected[] = {{}, {1}, {1, 1}, {1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1, 2}};
    for (int frames = 0; frames <= 5; ++frames)
    {
        OpenSeries open;
        if (frames > 0)
        {
            const QString file = print.path(QStringLiteral("F%1.dcm").arg(frames));
            WriteImage(file, {"rows=16", "cols=12", QStringLiteral("frames=%1").arg(frames)});
            open.add({file});
        }
        NSViewPrint::setImageFrom(0);
        NSViewPrint::setImageTo(frames - 1);
        QFile::remove(print.pdf());
        // A job without a page prints nothing at all.
        EXPECT_EQ(PrintJob(open.list, false, true), frames > 0) << frames;
        EXPECT_EQ(PdfPages(print.pdf()), frames == 0 ? 0 : (frames + 3) / 4) << frames;
        EXPECT_EQ(PdfImagePages(print.pdf()), expected[frames]) << frames;
    }
}

TEST(PaperPrintJob, TextShowsTheTitleBlockDatesAndLengths)
{
    MacHomeScope home;
    PrintScope print;
    WriteImage(print.path("A.dcm"), {"name=Doe^Jane", "id=ID-42", "sex=F", "birth=19700131",
                                     "stdate=20261219", "seq=1", "comments=first|second"});
    OpenSeries open;
    open.add({print.path("A.dcm")});
    StoreContent(true, 0);
    PaperPrintDefaults::CompanyInfo info = PaperPrintDefaults::defaultCompanyInfo();
    info[0] = QStringLiteral("Quiet Valley Imaging");
    PaperPrintDefaults::writeCompanyInfo(info);
    NSViewPrint::setImageFrom(0);
    NSViewPrint::setImageTo(0);
    ASSERT_TRUE(PrintJob(open.list, true, true));
    const int pages = PdfPages(print.pdf());
    ASSERT_GE(pages, 2);
    const QString text =
        ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), print.pdf(), QStringLiteral("-")});
    for (const char* expected :
         {"Quiet Valley Imaging", "1 Astreetname str., 10555, Acityname", "Patient Name:", "Doe Jane (F)",
          "Patient ID:", "ID-42", "31/01/1970", "19/12/2026", "Page:", "0010,0010", "Patient's Name", "PN",
          "FFFFFFFF", "first second"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // Every page has its own number; the image page is the last one.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page:\\s+%1\\b").arg(pages))));
    EXPECT_EQ(PdfImagePages(print.pdf()), std::vector<int>{pages});

    // With the company block switched off, no title is printed unless the command forces it.
    StoreContent(false, 0);
    QFile::remove(print.pdf());
    ASSERT_TRUE(PrintJob(open.list, false, true));
    EXPECT_FALSE(
        ToolOutput(QStringLiteral("pdftotext"), {print.pdf(), QStringLiteral("-")}).contains("Patient Name:"));
    NSViewPrint::setForcePrintTitle(true);
    QFile::remove(print.pdf());
    ASSERT_TRUE(PrintJob(open.list, true, false));
    EXPECT_TRUE(
        ToolOutput(QStringLiteral("pdftotext"), {print.pdf(), QStringLiteral("-")}).contains("Patient Name:"));
    NSViewPrint::setForcePrintTitle(false);
}

TEST(PaperPrintJob, LongTitleAndTinyCellsStillEndTheJob)
{
    MacHomeScope home;
    PrintScope print;
    PaperPrintDefaults::CompanyInfo info = PaperPrintDefaults::defaultCompanyInfo();
    info[0] = QString(300, QLatin1Char('M'));
    PaperPrintDefaults::writeCompanyInfo(info);
    StoreContent(true, 4);
    // One pixel wide and 3000 high: the cells of 8 to a page are less than a point wide.
    WriteImage(print.path("A.dcm"), {"rows=3000", "cols=1", "bits=8", "frames=2"});
    OpenSeries open;
    open.add({print.path("A.dcm")});
    NSViewPrint::setImageFrom(0);
    NSViewPrint::setImageTo(1);
    ASSERT_TRUE(PrintJob(open.list, true, true));
    const int pages = PdfPages(print.pdf());
    EXPECT_GE(pages, 2);
    EXPECT_TRUE(PdfImagePages(print.pdf()).empty());
}
