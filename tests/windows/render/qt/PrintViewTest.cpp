// The page view printed into PDF files and read back with poppler's tools, and its page geometry drawn on
// the recording canvas.
#include "BitmapCanvas.h"
#include "BurnStyle.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "CPrintView.h"
#include "FakePrinters.h"
#include "FontFitting.h"
#include "FrameBitmaps.h"
#include "GuiTestSupport.h"
#include "OverlayTextModel.h"
#include "QPainterCanvas.h"
#include "RecordingCanvas.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace
{
// Gives back exit code, output and error text without judging them, so a caller that relies on
// success has to check exitCode.
testsupport::CommandResult Tool(const std::vector<std::string>& argv)
{
    return testsupport::Run(argv);
}

// Gives a test fake printers, a print view and the series it opens. A test adds its printer first,
// then opens series and calls Prepare, because the page layout depends on the printer.
struct PrintFixture : ::testing::Test
{
    void SetUp() override
    {
        // These services and options are global, so they are set anew here and a test does not
        // inherit what an earlier one left behind.
        InstallFrameBitmapServices();
        SetBitmapCanvasFactory(&QPainterCanvas::ForBitmap);
        SetFontFitOptions({});
        SetOverlayTextOptions({});
        SetBurnOptions({});
    }

    // A series of the test file, kept until the test ends.
    CDicomSeries* Open(const char* name)
    {
        auto series = std::make_unique<CDicomSeries>();
        CStringA path((ScriptFiles("tests/windows/render/qt/make_print_files.py") + "/" + name)
                          .toLocal8Bit()
                          .constData());
        // A failed open is recorded but does not stop the test; the pointer returned is still a
        // valid, though unloaded, series.
        EXPECT_TRUE(series->OpenFile(path)) << name;
        // The vector owns the series. Growing it moves only the smart pointers, so addresses
        // handed out earlier stay valid.
        m_series.push_back(std::move(series));
        return m_series.back().get();
    }

    // The view on the series with every frame of the given series in its print list.
    void Prepare(CDicomSeries* shown, std::initializer_list<CDicomSeries*> listed, int perPage, bool title,
                 bool header)
    {
        // The series shown and the series listed for printing are independent; one test shows one
        // and prints another.
        view.m_pSeries = shown;
        for (CDicomSeries* s : listed)
            for (unsigned long i = 0; i < s->GetFrameCount(); ++i)
            {
                // The two lists run in parallel: entry i of the frames is a frame index within
                // entry i of the series, so they must always grow together.
                view.m_vPrintSeries.push_back(s);
                view.m_vPrintFrames.push_back(int(i));
            }
        view.m_bPrintTitle = title;
        view.m_bPrintHeader = header;
        view.m_nImagesPerPage = perPage;
        // The options above go in before these calls, since the page counts that tests read
        // straight after Prepare are derived from them.
        view.OnInitialUpdate();
        view.SelectAllImages();
    }

    // Reads the number after "Pages:" in pdfinfo's output. Without that line the result is -1,
    // which fails a comparison instead of throwing from stoi.
    static int PdfPages(const QString& pdf)
    {
        const auto r = Tool({"pdfinfo", pdf.toStdString()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const size_t at = r.out.find("Pages:");
        // Six characters are the length of "Pages:"; stoi then skips the padding blanks before the
        // number.
        return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
    }

    // Images drawn on each page, by pdfimages' list.
    static std::map<int, int> ImagesPerPage(const QString& pdf)
    {
        const auto r = Tool({"pdfimages", "-list", pdf.toStdString()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::map<int, int> pages;
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            int page = 0;
            // The table's heading and rule do not begin with a number, so reading fails and they
            // are passed over. A page without images gets no entry at all, rather than a zero.
            if (fields >> page) ++pages[page];
        }
        return pages;
    }

    // Declared before the view so that the fake printers exist when the view is built and are
    // still there when it is destroyed.
    FakePrinters printers;
    CPrintView view;
    std::vector<std::unique_ptr<CDicomSeries>> m_series;
};
} // namespace

TEST_F(PrintFixture, FiveFramesAtFourAPageGiveTwoImagePagesWithTheTitleBlock)
{
    printers.Add(u"Office", FakePrinters::Metrics254(200, 287));
    CDicomSeries* ct5 = Open("ct5.dcm");
    Prepare(ct5, {ct5}, 4, true, false);
    EXPECT_EQ(view.m_nHeaderPages, 0);
    // Five frames at four a page need two pages, and the second holds the one left over.
    EXPECT_EQ(view.m_nImagePages, 2);
    EXPECT_EQ(view.m_nPageCount, 2);

    // Straight to the application's printer: no print dialog.
    ASSERT_TRUE(view.OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(printers.printDialogs.empty());
    // A print job creates a device of its own, so the last one in the list belongs to the job just
    // run.
    const QString pdf = printers.Pdf(int(printers.dcDevices.size()) - 1);
    EXPECT_EQ(PdfPages(pdf), 2);
    EXPECT_EQ(ImagesPerPage(pdf), (std::map<int, int>{{1, 4}, {2, 1}}));

    const auto text = Tool({"pdftotext", "-layout", pdf.toStdString(), "-"});
    EXPECT_NE(text.out.find("DOE JOHN (M)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("12/04/1965"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("02/01/2024"), std::string::npos) << text.out;
    // The page number is part of the title block, so finding 2 shows that the block is repeated on
    // the second page.
    EXPECT_NE(text.out.find("Page: 2"), std::string::npos) << text.out;
}

TEST_F(PrintFixture, HeaderPagesHoldTheLinesThatFitThePrintablePage)
{
    // With a fixed text size the line heights no longer depend on installed fonts, and the sums
    // below come out exactly.
    MeasurerScope measurer(10, 20);
    // At 254 dpi: margins 5 mm (50 dots), title 6 x 20, line 20 + 7; (1840 - 50 - 170) / 27 = 60 lines.
    printers.Add(u"Office", FakePrinters::Metrics254(150, 194, 5, 5));
    CDicomSeries* series = Open("elements130.dcm");
    Prepare(series, {series}, 1, true, true);
    ASSERT_EQ(view.GetDataSet()->GetTagCount(), 130u);
    EXPECT_EQ(view.m_nLinesPerPage, 60);
    // 130 elements at 60 lines a page split into 60 + 60 + 10, hence three header pages; one image
    // page follows and makes four.
    EXPECT_EQ(view.m_nHeaderPages, 3);
    EXPECT_EQ(view.m_nPageCount, 4);

    // A default range prints the whole job, header pages included.
    ASSERT_TRUE(view.PrintJob(*printers.CreateDC(*AfxGetApp()->m_printer), CPrintRange{}));
    EXPECT_EQ(PdfPages(printers.Pdf(int(printers.dcDevices.size()) - 1)), 4);
    // Printing walks through the pages but must not leave the view on another page than before.
    EXPECT_EQ(view.m_nCurrentPage, 0);

    // The third page lists the last 10 elements: the table is 10 lines high.
    RecordingCanvas canvas(measurer.Measurer());
    // The same sheet as the printer's, in dots: 254 dpi is 10 dots per mm, so 150 x 194 mm becomes
    // 1500 x 1940.
    CPrintView::PageDC dc{&canvas, 254, 254, true, CSize(1500, 1940)};
    ASSERT_TRUE(view.DrawPageFrame(dc));
    // Page indexes count from 0, so 2 is the third page.
    view.DrawHeaderPage(dc, 2);
    const auto& ops = canvas.Ops();
    const auto table = std::find_if(ops.begin(), ops.end(),
                                    [](const auto& op) { return op.kind == RecordingCanvas::Op::Rectangle; });
    ASSERT_NE(table, ops.end());
    // The table starts below the top margin of 50 dots and the title's six lines of 20.
    EXPECT_EQ(table->rect.top, 50 + 120);
    EXPECT_EQ(table->rect.Height(), 10 * 27);
    // A row is made of several texts; counting only those that begin at the left margin of 50
    // gives one per row.
    const auto rows = std::count_if(ops.begin(), ops.end(),
                                    [](const auto& op)
                                    { return op.kind == RecordingCanvas::Op::Text && op.rect.left == 50; });
    EXPECT_EQ(rows, 10);
}

TEST_F(PrintFixture, ThePageRangeChosenInThePrintDialogIsPrinted)
{
    printers.Add(u"Office", FakePrinters::Metrics254(200, 287));
    CDicomSeries* ct7 = Open("ct7.dcm");
    Prepare(ct7, {ct7}, 1, true, false);
    ASSERT_EQ(view.m_nPageCount, 7);
    // The queued function plays the user: it fills in the range and closes the dialog with OK.
    printers.printDialogAnswers.push_back(
        [](PrinterSettings&, CPrintRange& range)
        {
            range.bPageNums = true;
            range.nFromPage = 2;
            range.nToPage = 3;
            return IDOK;
        });
    ASSERT_TRUE(view.OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(printers.printDialogs.size(), 1u);
    // The dialog offers the whole job, pages 1 to 7, as the limits of the range.
    EXPECT_EQ(printers.printDialogs[0].nMinPage, 1);
    EXPECT_EQ(printers.printDialogs[0].nMaxPage, 7);
    const QString pdf = printers.Pdf(int(printers.dcDevices.size()) - 1);
    // Both ends of the range are included, so 2 to 3 is two pages.
    EXPECT_EQ(PdfPages(pdf), 2);
    const auto text = Tool({"pdftotext", pdf.toStdString(), "-"});
    // The printed pages keep their numbers within the whole job instead of starting again at 1.
    EXPECT_NE(text.out.find("Page: 2"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Page: 3"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Page: 4"), std::string::npos) << text.out;

    // Cancel prints nothing.
    const size_t made = printers.dcDevices.size();
    // The only queued answer was used up above, so this dialog counts as cancelled and no further
    // device may appear.
    view.OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(printers.dcDevices.size(), made);
}

TEST_F(PrintFixture, EachImageKeepsItsProportionsCentredInItsCell)
{
    printers.Add(u"Office", FakePrinters::Metrics254(200, 200));
    CDicomSeries* square = Open("square.dcm");
    CDicomSeries* wide = Open("wide.dcm");
    // The square series is only shown while the wide one is listed, so a 2:1 picture on paper also
    // proves that the print list decides what is printed.
    Prepare(square, {wide}, 1, false, false);
    view.m_fnLayers = [] { return std::array<int, 5>{0, 0, 0, 0, 0}; };
    ASSERT_EQ(view.m_nPageCount, 1);
    ASSERT_TRUE(view.PrintJob(*printers.CreateDC(*AfxGetApp()->m_printer), CPrintRange{}));
    const QString pdf = printers.Pdf(int(printers.dcDevices.size()) - 1);

    QTemporaryDir out;
    const std::string prefix = out.filePath(QStringLiteral("page")).toStdString();
    // With -singlefile the output is named prefix.pgm without a page number, which the reader
    // below relies on. At 40 dpi the 200 mm sheet is about 315 pixels wide.
    const auto r = Tool({"pdftoppm", "-gray", "-r", "40", "-singlefile", pdf.toStdString(), prefix});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The grey picture's box on the white sheet, by an independent reader of the raster.
    const auto box =
        Tool({testsupport::kPython, "-c",
              "import sys, numpy as np\n"
              "d = open(sys.argv[1], 'rb').read().split(b'\\n', 3)\n"
              "w, h = map(int, d[1].split())\n"
              "a = np.frombuffer(d[3], np.uint8)[:w * h].reshape(h, w)\n"
              "ys, xs = np.nonzero((a > 60) & (a < 200))\n"
              "print(xs.max() - xs.min() + 1, ys.max() - ys.min() + 1, xs.min() + xs.max(), w)\n",
              prefix + ".pgm"});
    // The script splits off the three header lines of the PGM file and keeps pixels between 60 and
    // 200, so neither the white sheet nor black counts. It prints the box's width and height, the
    // sum of its first and last column, and the sheet's width.
    ASSERT_EQ(box.exitCode, 0) << box.err;
    // The centre is carried doubled so that a box of even width, whose centre lies between two
    // pixels, still gives a whole number.
    int width = 0, height = 0, twiceCentre = 0, sheet = 0;
    std::istringstream(box.out) >> width >> height >> twiceCentre >> sheet;
    ASSERT_GT(height, 0) << box.out;
    // The tolerance leaves room for a pixel of rounding at the box's edges, which matters at this
    // low resolution.
    EXPECT_NEAR(double(width) / height, 2.0, 0.05) << box.out;
    // Centred on the (symmetric) sheet.
    EXPECT_NEAR(twiceCentre / 2.0, (sheet - 1) / 2.0, 2) << box.out;
}

TEST_F(PrintFixture, GridsFollowTheImagesPerPageAndThePaper)
{
    MeasurerScope measurer(10, 20);
    CDicomSeries* ct7 = Open("ct7.dcm");
    // The larger number of cells goes along the longer side of the paper: six images are 3 x 2 on
    // landscape and 2 x 3 on portrait. Four and one give the same grid either way.
    struct Case
    {
        int perPage;
        bool landscape;
        size_t columns, rows;
    } cases[] = {{6, true, 3, 2}, {6, false, 2, 3}, {8, true, 4, 2},  {8, false, 2, 4},
                 {2, true, 2, 1}, {2, false, 1, 2}, {4, false, 2, 2}, {1, true, 1, 1}};
    printers.Add(u"Portrait", FakePrinters::Metrics254(190, 277));
    printers.Add(u"Landscape", FakePrinters::Metrics254(277, 190), DMORIENT_LANDSCAPE);
    Prepare(ct7, {ct7}, 1, true, false);
    for (const Case& c : cases)
    {
        PrinterSettings settings;
        printers.GetPrinterSettings(c.landscape ? u"Landscape" : u"Portrait", settings);
        // The printer and the images per page have to be in place before RecalculatePages, or the
        // grid would still be that of the previous case.
        AfxGetApp()->m_printer = settings;
        view.m_nImagesPerPage = c.perPage;
        view.RecalculatePages();
        RecordingCanvas canvas(measurer.Measurer());
        // Must match the paper of the chosen printer, 277 x 190 mm or the reverse at 10 dots per
        // mm.
        const CSize sheet = c.landscape ? CSize(2770, 1900) : CSize(1900, 2770);
        CPrintView::PageDC dc{&canvas, 254, 254, true, sheet};
        ASSERT_TRUE(view.DrawPageFrame(dc));
        view.DrawImagePage(dc, 0);
        // Distinct left edges count the columns and distinct top edges the rows. Seven frames are
        // enough even for eight cells: in a 4 x 2 grid they fill the first row and three cells of
        // the second, so all columns and rows are still touched.
        std::set<int> lefts, tops;
        for (const auto& op : canvas.Ops())
            if (op.kind == RecordingCanvas::Op::Bitmap)
            {
                lefts.insert(op.rect.left);
                tops.insert(op.rect.top);
                // The square frames fill their square cells, inside the printable area.
                EXPECT_EQ(op.rect.Width(), op.rect.Height());
                EXPECT_GE(op.rect.left, view.m_nContentLeft);
                EXPECT_LE(op.rect.right, view.m_nContentRight);
            }
        EXPECT_EQ(lefts.size(), c.columns) << c.perPage << (c.landscape ? " landscape" : " portrait");
        EXPECT_EQ(tops.size(), c.rows) << c.perPage << (c.landscape ? " landscape" : " portrait");
    }
}

TEST_F(PrintFixture, FivesSecondPageShowsOneImageInTheTopLeftCell)
{
    MeasurerScope measurer(10, 20);
    printers.Add(u"Office", FakePrinters::Metrics254(190, 277));
    CDicomSeries* ct5 = Open("ct5.dcm");
    Prepare(ct5, {ct5}, 4, true, false);
    std::vector<CRect> cells[2];
    for (int page = 0; page < 2; ++page)
    {
        RecordingCanvas canvas(measurer.Measurer());
        CPrintView::PageDC dc{&canvas, 254, 254, true, CSize(1900, 2770)};
        ASSERT_TRUE(view.DrawPageFrame(dc));
        view.DrawImagePage(dc, page);
        for (const auto& op : canvas.Ops())
            if (op.kind == RecordingCanvas::Op::Bitmap) cells[page].push_back(op.rect);
    }
    ASSERT_EQ(cells[0].size(), 4u);
    ASSERT_EQ(cells[1].size(), 1u);
    // The single image keeps the size and place it would have on a full page; it is neither
    // enlarged nor centred.
    EXPECT_EQ(cells[1][0], cells[0][0]);
    // 2.5 mm between cells.
    EXPECT_EQ(cells[0][1].left - cells[0][0].right, 25);
    // Cells are filled row by row: index 1 is the right neighbour of index 0, and index 2 lies
    // below it. At 10 dots per mm the gap of 2.5 mm is 25 dots.
    EXPECT_EQ(cells[0][2].top - cells[0][0].bottom, 25);
}

TEST(PrintView, DatesAreDayMonthYearAndNoPrinterLaysThePagesOnA4ForAPdfFile)
{
    // A full date is turned round with or without dots; a value that is no full date, such as a
    // bare year or an empty text, comes back unchanged.
    const std::pair<const char16_t*, const char16_t*> dates[] = {
        {u"19650412", u"12/04/1965"}, {u"1965.04.12", u"12/04/1965"}, {u"1965", u"1965"}, {u"", u""}};
    for (const auto& [in, out] : dates)
        EXPECT_EQ(CPrintView::FormatDate(in), CString(out)) << CString(in).ToUtf8();

    // No printer is added to this one, which is what sends the layout to the PDF file's paper.
    FakePrinters none;
    CPrintView view;
    CDicomSeries series;
    CStringA path(
        (ScriptFiles("tests/windows/render/qt/make_print_files.py") + "/ct5.dcm").toLocal8Bit().constData());
    ASSERT_TRUE(series.OpenFile(path));
    view.m_pSeries = &series;
    // The lists are filled by hand here, again with one series entry for each frame entry.
    view.m_vPrintSeries.assign(5, &series);
    view.m_vPrintFrames = {0, 1, 2, 3, 4};
    // Selecting the images is enough to lay out the pages; the view was never given its initial
    // update.
    view.SelectAllImages();
    // Without a printer the pages are laid out on the PDF file printer's A4 sheet, less its margins.
    EXPECT_GE(view.m_nPageCount, 1);
    // A4 is 210 x 297 mm, and 10 mm go to the margins in each direction.
    EXPECT_EQ(view.m_rcPaper.Width(), 200);
    EXPECT_EQ(view.m_rcPaper.Height(), 287);
    view.m_vPrintSeries.clear();
    view.m_vPrintFrames.clear();
    view.SelectAllImages();
    // The last image's index is one less than the number listed, so an empty list gives -1.
    EXPECT_EQ(view.m_nImageTo, -1);
}

// On the preview's page, a small image is composed at the size its cell shows it, so that its texts and
// lines are drawn at the page's resolution instead of stretched from a few pixels; an image larger than
// its cell is composed at its own size and shrunk into it, as before.
TEST_F(PrintFixture, SmallImagesAreComposedAtTheSizeOfTheirCellLargeOnesAtTheirOwn)
{
    MeasurerScope measurer(10, 20);
    printers.Add(u"Office", FakePrinters::Metrics254(190, 277));
    CDicomSeries* ct7 = Open("ct7.dcm");
    CDicomSeries* wide = Open("wide.dcm");
    // Seven small frames and one wide one fill the eight cells of a single page.
    Prepare(ct7, {ct7, wide}, 8, false, false);
    RecordingCanvas canvas(measurer.Measurer());
    // The preview differs from the printer's page in its 96 dpi and in the false flag.
    CPrintView::PageDC dc{&canvas, 96, 96, false, CSize(400, 560)};
    ASSERT_TRUE(view.DrawPageFrame(dc));
    view.DrawImagePage(dc, 0);
    int small = 0, large = 0;
    for (const auto& op : canvas.Ops())
    {
        if (op.kind != RecordingCanvas::Op::Bitmap) continue;
        // The wide frame is told apart by its own pixel size, which its bitmap keeps; only the
        // rectangle it is drawn into is smaller.
        if (op.bitmapWidth == 512 && op.bitmapHeight == 256)
        {
            ++large;
            EXPECT_LT(op.rect.Width(), 512);
            continue;
        }
        // One of the 64 x 64 frames, drawn one to one into its cell, several times its size.
        ++small;
        // Eight to a portrait page are two columns of four, so a cell is less than 560 / 4 = 140
        // dots high, yet still at least twice the 64 pixels of the frame.
        EXPECT_GE(op.rect.Width(), 2 * 64);
        EXPECT_NEAR(op.bitmapWidth, op.rect.Width(), 1);
        EXPECT_NEAR(op.bitmapHeight, op.rect.Height(), 1);
    }
    EXPECT_EQ(small, 7);
    EXPECT_EQ(large, 1);
}

// The PDF holds a small image at its printed size, as poppler lists the images it embeds: a 64 x 64
// frame one to a page on 200 x 287 mm at 254 dpi is about 1900 dots wide, not 64 pixels stretched.
TEST_F(PrintFixture, ThePdfHoldsASmallImageAtThePagesResolution)
{
    printers.Add(u"Office", FakePrinters::Metrics254(200, 287));
    CDicomSeries* ct5 = Open("ct5.dcm");
    Prepare(ct5, {ct5}, 1, false, false);
    ASSERT_TRUE(view.PrintJob(*printers.CreateDC(*AfxGetApp()->m_printer), CPrintRange{}));
    const QString pdf = printers.Pdf(int(printers.dcDevices.size()) - 1);
    const auto r = Tool({"pdfimages", "-list", pdf.toStdString()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int images = 0;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        int page = 0, number = 0, width = 0, height = 0;
        std::string type;
        // The heading and the rule under it fail to parse as numbers and are skipped. Only the
        // first five columns are read; the rest of the line does not matter.
        if (!(fields >> page >> number >> type >> width >> height)) continue;
        ++images;
        EXPECT_GT(width, 1500) << line;
        EXPECT_EQ(width, height) << line;
    }
    // One entry per frame; without this count an empty list would pass the size checks above
    // unnoticed.
    EXPECT_EQ(images, 5);
}
