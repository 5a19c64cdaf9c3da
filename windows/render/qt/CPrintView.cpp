/*
 * Lays out a series as printed pages, first the listing of header elements and then grids of
 * images, and draws them on a printer or as a preview. ReadPaper stores the sheet in millimetres,
 * CalculatePages derives the page counts from it, and DrawPage draws the page m_nCurrentPage
 * names. A PageDC carries canvas, resolution and target size, so the same drawing code serves both
 * outputs. DrawPageFrame has to run before the other drawing methods, because it sets the content
 * edges they all start from.
 */
#include "CPrintView.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CLocale.h"
#include "CWinApp.h"
#include "DicomUnicode.h"
#include "FrameComposition.h"
#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "MCBitmap.h"
#include "MCImage.h"
#include "RemoveFileExtension.h"
#include "StoredPixelDataHeld.h"
#include "ShellFolders.h"
#include "WinServices.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace
{
constexpr GfxColor kBlack{0, 0, 0, 255};
constexpr GfxColor kWhite{255, 255, 255, 255};

// Cuts towards zero; callers that want the nearest integer add 0.5 first.
int Trunc(double v)
{
    return static_cast<int>(v);
}

// An Arial font of n points at page scale s on a device of lpy pixels per inch.
GfxFont PageFont(double s, int points, int weight, int lpy)
{
    GfxFont f;
    f.face = u"Arial";
    // Both steps cut down, so a font never exceeds its nominal size: 11 points at scale 1 and 300
    // pixels per inch give 3300 / 72, a height of -45.
    f.height = -(Trunc(s * points * lpy) / 72);
    f.weight = weight;
    return f;
}

CSize Measure(std::u16string_view text, const GfxFont& font)
{
    // Without an installed measurer the layout still gets usable sizes from fixed ones, so callers
    // need no test for null.
    static FixedTextMeasurer fallback(7, 14);
    ITextMeasurer* m = GetTextMeasurer();
    return (m ? *m : fallback).MeasureText(text, font);
}

CString Narrow(const CStringA& text, const CStringA& charset)
{
    // Decodes with the data set's own character set and drops the padding, so that callers can
    // test for an empty value.
    CString s = DicomStringToUnicode(text, charset);
    s.Trim();
    return s;
}

// The pixel box of a w x h picture fitted into the cell with its own proportions, centred.
CRect FitIntoCell(int x, int y, int dw, int dh, int w, int h)
{
    // The smaller ratio makes both sides fit: 512 x 256 in a 300 x 300 cell gives k = 0.5859, a
    // box of 300 x 150 and 75 pixels free above it. Both w and h must be above zero, which the
    // callers check.
    const double k = std::min(double(dw) / w, double(dh) / h);
    // A very long or flat picture keeps at least one pixel on its short side. The max keeps the
    // upper bound of clamp from falling below the lower one when the cell is empty.
    const int rw = std::clamp(Trunc(w * k + 0.5), 1, std::max(dw, 1));
    const int rh = std::clamp(Trunc(h * k + 0.5), 1, std::max(dh, 1));
    const int left = x + (dw - rw) / 2, top = y + (dh - rh) / 2;
    return CRect(left, top, left + rw, top + rh);
}
// A small image is composed at the size its cell shows it (up to a bound on the pixels held), so that
// its texts and lines are drawn at the output's resolution, none below the readable size there.
AnnotatedOutput PrintedOutput(CDicomSeries* pSeries, unsigned long nFrame, const CRect& cell, int nLogPixels)
{
    constexpr double kLargestSide = 4096;
    AnnotatedOutput output;
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame(nFrame) : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    const double w = pImage ? pImage->GetWidth() : 0, h = pImage ? pImage->GetHeight() : 0;
    // Without a picture or a cell there is no ratio to work out, so the default output is returned
    // before the divisions below.
    if (w <= 0 || h <= 0 || cell.Width() <= 0 || cell.Height() <= 0) return output;
    const CRect dest = FitIntoCell(cell.left, cell.top, cell.Width(), cell.Height(), int(w), int(h));
    const double shown = dest.Width() / w;
    // "shown" is the number of output pixels per image pixel. An image 256 wide in a cell 1024
    // wide is composed at scale 4. One 2048 wide in a cell 6144 wide would need 3 but is held to
    // 4096 / 2048 = 2, and the cell stretches it by the remaining 1.5. An image shown smaller than
    // it is keeps scale 1.
    output.scale = std::min(shown, kLargestSide / std::max(w, h));
    if (output.scale <= 1.0) output.scale = 1.0;
    // The floor in pixels of the composed picture, which the cell then stretches by shown / scale.
    output.minTextPixels = ReadableTextPixels(nLogPixels) * output.scale / shown;
    return output;
}
} // namespace

CPrintView::CPrintView()
{
    // Both commands share one path; the flag only decides whether the print dialog is skipped.
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(false); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(true); });
}

CPrintView::~CPrintView() = default;

void CPrintView::SelectAllImages()
{
    // The range includes both ends. An empty list gives 0 to -1, which CalculatePages counts as no
    // images.
    m_nImageFrom = 0;
    m_nImageTo = static_cast<int>(m_vPrintSeries.size()) - 1;
    RecalculatePages();
}

void CPrintView::OnInitialUpdate()
{
    RecalculatePages();
}

bool CPrintView::HoldsDicomData() const
{
    return m_pSeries && (m_pSeries->IsDicomFile() || m_pSeries->IsDicomSeries());
}

CDicomHeader* CPrintView::GetDataSet() const
{
    if (!m_pSeries) return nullptr;
    // The current frame's own file comes first, so title and listing follow the frame the series
    // stands on. The first file is used only when there is no frame at all, not when the frame has
    // no file.
    if (CDicomFrame* pFrame = m_pSeries->GetFrame()) return pFrame->GetDicomFile();
    return m_pSeries->GetDicomFile(0);
}

void CPrintView::ReadPaper(const CPrinterDC& dc)
{
    // Device pixels become millimetres, which lets the preview show the printer's sheet at another
    // resolution: 2400 pixels at 300 per inch are 203 mm. A device that reports no resolution
    // leaves the previous paper in place.
    const double lpx = dc.GetDeviceCaps(LOGPIXELSX), lpy = dc.GetDeviceCaps(LOGPIXELSY);
    if (lpx <= 0 || lpy <= 0) return;
    const int width = Trunc(dc.GetDeviceCaps(HORZRES) * 25.4 / lpx + 0.5);
    const int height = Trunc(dc.GetDeviceCaps(VERTRES) * 25.4 / lpy + 0.5);
    m_rcPaper = CRect(0, 0, width, height);
    int mL = Trunc(dc.GetDeviceCaps(PHYSICALOFFSETX) * 25.4 / lpx + 0.5);
    int mT = Trunc(dc.GetDeviceCaps(PHYSICALOFFSETY) * 25.4 / lpy + 0.5);
    // Margins are at least 5 mm, even where the printer could print closer to the edge.
    if (mL <= 5) mL = 5;
    if (mT <= 5) mT = 5;
    // The last two values are a width and a height, not edges: with a 203 mm sheet and 5 mm
    // margins, right is 193. Use right and bottom directly; Width() and Height() would subtract
    // the margin once more.
    m_rcPrintable = CRect(mL, mT, width - 2 * mL, height - 2 * mT);
}

CPrintView::PageDC CPrintView::PrinterPageDC(CPrinterDC& dc) const
{
    PageDC page;
    page.pCanvas = dc.GetCanvas();
    page.nLogPixelsX = dc.GetDeviceCaps(LOGPIXELSX);
    page.nLogPixelsY = dc.GetDeviceCaps(LOGPIXELSY);
    page.bPrinting = true;
    CRect paper, printable;
    GetPaperRects(page, paper, printable);
    // GetPaperRects works from the stored paper, so ReadPaper must already have run for this
    // printer.
    page.szClient = CSize(paper.Width(), paper.Height());
    return page;
}

CPrintView::PageDC CPrintView::ScreenPageDC(ICanvas* pCanvas) const
{
    PageDC page;
    page.pCanvas = pCanvas;
    page.nLogPixelsX = page.nLogPixelsY = CWinServices::DesktopMetrics().LogicalPixelsPerInch();
    CRect client;
    GetClientRect(&client);
    page.szClient = CSize(client.Width(), client.Height());
    return page;
}

void CPrintView::RecalculatePages()
{
    // Without images the range shrinks to a single entry; SelectAllImages sets the full range
    // again.
    if (!m_bPrintImages) m_nImageFrom = m_nImageTo = 0;
    // Everything is cleared before the printer is asked, so without a printer the view has zero
    // pages rather than stale counts. It also returns the view to its first page.
    m_nPageCount = m_nCurrentPage = m_nLinesPerPage = m_nHeaderPages = m_nImagePages = 0;
    PrinterSettings settings;
    if (AfxGetApp()->GetPrinterDeviceDefaults(settings))
        if (std::unique_ptr<CPrinterDC> dc = CreatePrinterDC(settings))
        {
            ReadPaper(*dc);
            CalculatePages(PrinterPageDC(*dc));
        }
    // The pages can be worked out before the view has a window, and then there is nothing to
    // repaint.
    if (GetWidget()) Invalidate(TRUE);
}

void CPrintView::GetPaperRects(const PageDC& dc, CRect& rcPaper, CRect& rcPrintable) const
{
    const double fx = dc.nLogPixelsX / 25.4, fy = dc.nLogPixelsY / 25.4;
    rcPaper = CRect(0, 0, Trunc(m_rcPaper.Width() * fx), Trunc(m_rcPaper.Height() * fy));
    // The printable rectangle keeps its width and height in right and bottom.
    rcPrintable = CRect(Trunc(m_rcPrintable.left * fx), Trunc(m_rcPrintable.top * fy),
                        Trunc(m_rcPrintable.right * fx), Trunc(m_rcPrintable.bottom * fy));
}

bool CPrintView::GetScale(const PageDC& dc, double& s, CRect& rcPaper, CRect& rcPrintable) const
{
    GetPaperRects(dc, rcPaper, rcPrintable);
    if (rcPaper.Width() <= 0 || rcPaper.Height() <= 0) return false;
    // When printing, the reference is the paper itself and the scale comes out as 1. On screen the
    // tighter side decides: a page of 793 x 1122 pixels in a window of 800 x 561 gets 0.5, so the
    // whole sheet is visible.
    const CSize reference = dc.bPrinting ? CSize(rcPaper.Width(), rcPaper.Height()) : dc.szClient;
    s = std::min(double(reference.cx) / rcPaper.Width(), double(reference.cy) / rcPaper.Height());
    return s > 0;
}

int CPrintView::GetTitleHeight(const PageDC& dc) const
{
    // DrawPageFrame moves the content down by this height and DrawTitle goes back up by it, so
    // both must get the same value for the same PageDC. It covers five normal lines and one larger
    // bold line.
    if (!m_bPrintTitle) return 0;
    double s = 1;
    CRect paper, printable;
    if (!GetScale(dc, s, paper, printable)) s = 1;
    const int normal = Measure(u"W", PageFont(s, 11, 400, dc.nLogPixelsY)).cy;
    const int bold = Measure(u"W", PageFont(s, 14, 700, dc.nLogPixelsY)).cy;
    return 5 * normal + bold;
}

bool CPrintView::DrawPageFrame(const PageDC& dc)
{
    double s = 1;
    CRect paper, printable;
    if (!GetScale(dc, s, paper, printable)) return false;
    const CSize reference = dc.bPrinting ? CSize(paper.Width(), paper.Height()) : dc.szClient;
    // Centres the sheet in the window. When printing, the difference is only the added 0.5, which
    // is cut to an offset of 0.
    const int offX = Trunc((reference.cx - paper.Width() * s + 0.5) * 0.5);
    const int offY = Trunc((reference.cy - paper.Height() * s + 0.5) * 0.5);
    m_nContentLeft = offX + Trunc(printable.left * s + 0.5);
    m_nContentTop = offY + Trunc(printable.top * s + 0.5);
    m_nContentRight = m_nContentLeft + Trunc(printable.right * s + 0.5);
    // The sheet's edge and the dashed margin line belong to the preview and never reach the paper.
    if (!dc.bPrinting && dc.pCanvas)
    {
        const GfxColor frame{128, 0, 0, 255};
        const int pen = Trunc(dc.nLogPixelsY / 72.0);
        dc.pCanvas->Rectangle(
            CRect(offX, offY, offX + Trunc(paper.Width() * s + 0.5), offY + Trunc(paper.Height() * s + 0.5)),
            frame, pen, kWhite);
        // The dashes of a thin dashed pen: 18 pixels on, 6 off.
        dc.pCanvas->SetDash(GfxDash{{18.0, 6.0}, 0});
        dc.pCanvas->Rectangle(CRect(m_nContentLeft, m_nContentTop, m_nContentRight,
                                    m_nContentTop + Trunc(printable.bottom * s + 0.5)),
                              frame, pen, kWhite);
        // The dash belongs to the canvas and would otherwise carry over to the table lines drawn
        // later.
        dc.pCanvas->SetDash(GfxDash{});
    }
    // Done after the margin line is drawn, so that the line encloses the title as well. From here
    // on m_nContentTop is where the listing or the images begin.
    m_nContentTop += GetTitleHeight(dc);
    return true;
}

CString CPrintView::FormatDate(const CString& date)
{
    // The length alone picks the form: YYYYMMDD and YYYY-MM-DD both become DD/MM/YYYY, with
    // positions 4 and 7 of the longer form skipped as separators. Other lengths, the empty text
    // included, pass unchanged.
    const auto at = [&](int i) { return date.GetAt(i); };
    CString out;
    if (date.GetLength() == 10)
        out.Format(u"%c%c/%c%c/%c%c%c%c", at(8), at(9), at(5), at(6), at(0), at(1), at(2), at(3));
    else if (date.GetLength() == 8)
        out.Format(u"%c%c/%c%c/%c%c%c%c", at(6), at(7), at(4), at(5), at(0), at(1), at(2), at(3));
    else
        out = date;
    return out;
}

void CPrintView::DrawTitle(const PageDC& dc, int nPage)
{
    CDicomHeader* pDataSet = GetDataSet();
    if (!HoldsDicomData() || !m_bPrintTitle || !pDataSet || !dc.pCanvas) return;
    double s = 1;
    CRect paper, printable;
    if (!GetScale(dc, s, paper, printable)) return;
    ICanvas& canvas = *dc.pCanvas;

    const int lpy = dc.nLogPixelsY;
    // DrawPageFrame has already moved the content top below the title, so the title's own top lies
    // that much higher.
    const int top = m_nContentTop - GetTitleHeight(dc);
    const CRect block(m_nContentLeft, top, m_nContentRight,
                      top + Measure(u"W", PageFont(s, 14, 700, lpy)).cy +
                          5 * Measure(u"W", PageFont(s, 11, 400, lpy)).cy);
    canvas.FillRect(block, GfxColor{255, 255, 222, 255});

    const GfxFont normal = PageFont(s, 11, 400, lpy), bold = PageFont(s, 11, 700, lpy);
    const int h = Measure(u"W", bold).cy;
    const CStringA charset = pDataSet->GetCodePageString();
    // Carets separate the parts of a DICOM name. Replacing them before the trim also removes empty
    // parts at the end: "DOE^JANE^^" becomes "DOE JANE", and with a sex "DOE JANE (F)".
    CString name = DicomStringToUnicode(pDataSet->GetPatientName(), charset);
    name.Replace(u'^', u' ');
    name.Trim();
    const CString sex = Narrow(pDataSet->GetPatientSex(), charset);
    if (!sex.IsEmpty())
    {
        CString both;
        both.Format(u"%s (%s)", name.GetString(), sex.GetString());
        name = both;
    }
    CString page;
    page.Format(u"%d", nPage + 1);
    const CString values[5] = {name, Narrow(pDataSet->GetPatientID(), charset),
                               FormatDate(Narrow(pDataSet->GetPatientBirthDate(), charset)),
                               FormatDate(Narrow(pDataSet->GetStudyDate(), charset)), page};
    const char16_t* labels[5] = {u" Patient Name: ", u" Patient ID: ", u" Birth Date: ", u" Study Date: ",
                                 u" Page: "};
    for (int i = 0; i < 5; ++i)
    {
        const std::u16string label = CLocale::LoadText(labels[i]);
        // The rows start half a line below the block's top; with h = 20 they lie 10, 30, 50, 70
        // and 90 pixels down.
        const double y = top + Trunc(h * 0.5) + i * h;
        canvas.DrawTextAt(label, GfxPointF{double(block.left), y}, bold, kBlack, 0);
        // The value follows the measured width of the translated label, so it moves with the
        // language.
        const double x = block.left + Measure(label, bold).cx;
        canvas.DrawTextAt(std::u16string_view(values[i]), GfxPointF{x, y}, normal, kBlack, 0);
    }

    // Draws the outline as four filled strips one pixel thick. Right and bottom lie just outside
    // the rectangle, hence the - 1 on those two sides.
    const auto frame = [&](const CRect& r)
    {
        canvas.FillRect(CRect(r.left, r.top, r.right, r.top + 1), kBlack);
        canvas.FillRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), kBlack);
        canvas.FillRect(CRect(r.left, r.top, r.left + 1, r.bottom), kBlack);
        canvas.FillRect(CRect(r.right - 1, r.top, r.right, r.bottom), kBlack);
    };
    frame(block);
    // A second outline one pixel further in doubles the line on paper, where a single device pixel
    // is very thin.
    if (dc.bPrinting) frame(CRect(block.left + 1, block.top + 1, block.right - 1, block.bottom - 1));
}

void CPrintView::DrawHeaderPage(const PageDC& dc, int nPage)
{
    CDicomHeader* pDataSet = GetDataSet();
    // DrawPage calls this for every page; a page number from m_nHeaderPages on is an image page
    // and is left to DrawImagePage.
    if (!HoldsDicomData() || !m_bPrintHeader || !pDataSet || nPage >= m_nHeaderPages || nPage < 0 ||
        !dc.pCanvas || m_nLinesPerPage <= 0)
        return;
    // Every element is printed, the pixel data of a file whose pixels stayed on disc too.
    const StoredPixelDataHeld pixels(pDataSet);
    double s = 1;
    CRect paper, printable;
    if (!GetScale(dc, s, paper, printable)) return;
    ICanvas& canvas = *dc.pCanvas;
    const GfxFont font = PageFont(s, 9, 400, dc.nLogPixelsY);
    // Column edges are running sums of the widths of sample texts, counted from the left content
    // edge. The last column has no sample and takes the rest up to the right edge.
    const int c1 = Measure(u"0x0000,0x0000", font).cx;
    const int c2 = c1 + Measure(u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", font).cx;
    const int c3 = c2 + Measure(u" WW", font).cx;
    const int c4 = c3 + Measure(u" 000000000", font).cx;
    // Text height plus two points of space. CalculatePages computes the same sum at scale 1 to
    // find the lines per page, so a change here has to be made there too.
    const int lh = Measure(u" 000000000", font).cy + Trunc(2.0 * dc.nLogPixelsY / 72);
    const int pw = Trunc(dc.nLogPixelsY / 72.0);

    const int count = static_cast<int>(pDataSet->GetTagCount());
    // With 50 lines a page and 120 elements, page index 2 lists elements 100 to 119.
    const int first = m_nLinesPerPage * nPage;
    const int last = std::min(first + m_nLinesPerPage, count);
    if (first >= last) return;
    const int left = m_nContentLeft, right = m_nContentRight, y0 = m_nContentTop;
    // The table ends with its last row, so the box on the last page of the listing may be shorter.
    const int bottom = y0 + (last - first) * lh;
    canvas.Rectangle(CRect(left, y0, right, bottom), kBlack, pw, kWhite);
    for (int i = first; i < last; ++i)
        canvas.Line(CPoint(left, y0 + (i - first) * lh), CPoint(right, y0 + (i - first) * lh), kBlack, pw);
    for (int c : {c1, c2, c3, c4})
        canvas.Line(CPoint(left + c, y0), CPoint(left + c, bottom), kBlack, pw);

    const CStringA charset = pDataSet->GetCodePageString();
    for (int i = first; i < last; ++i)
    {
        CDicomTag* pTag = pDataSet->GetTag(static_cast<unsigned long>(i));
        if (!pTag) continue;
        const int r = i - first;
        const int rowTop = y0 + pw + r * lh, rowBottom = y0 + pw + (r + 1) * lh;
        CString cells[5];
        cells[0].Format(u"%04X,%04X", unsigned(pTag->GetGroup()), unsigned(pTag->GetElement()));
        const CStringA description = pTag->GetDescription();
        cells[1] = CString(u" ") + CString::FromUtf8(std::string_view(description.GetString(),
                                                                      size_t(description.GetLength())));
        const CStringA vr = pTag->GetVR();
        cells[2] = CString::FromUtf8(std::string_view(vr.GetString(), size_t(vr.GetLength())));
        // The long size is printed unless it is zero; then the short one is.
        cells[3].Format(u" %u", pTag->GetLongSize() ? pTag->GetLongSize() : unsigned(pTag->GetShortSize()));
        const CStringA value = pTag->DataToCString(charset);
        const CString text =
            CString::FromUtf8(std::string_view(value.GetString(), size_t(value.GetLength())));
        // A value of 256 or more characters leaves its cell blank, while one of 255 is still
        // printed, cut off at the cell's edge by the clip.
        cells[4] = text.GetLength() < 256 ? CString(u" ") + text : CString(u" ");
        // Six edges bound five cells: cell c runs from borders[c] to borders[c + 1].
        const int borders[6] = {left, left + c1, left + c2, left + c3, left + c4, right};
        for (int c = 0; c < 5; ++c)
        {
            const CRect box(borders[c], rowTop, borders[c + 1], rowBottom);
            const unsigned format = (c == 0 || c == 2 ? GFX_CENTER : GFX_LEFT) | GFX_NOPREFIX;
            // Each cell's text stays inside its cell.
            canvas.PushClip(box);
            canvas.DrawText(std::u16string_view(cells[c]), box, format, font, kBlack, std::nullopt);
            canvas.PopClip();
        }
    }
}

void CPrintView::DrawImagePage(const PageDC& dc, int nPage)
{
    // Pages before m_nHeaderPages belong to the listing, so for each page number at most one of
    // the two methods draws.
    if (!m_bPrintImages || nPage < m_nHeaderPages || !dc.pCanvas || !m_pSeries) return;
    double s = 1;
    CRect paper, printable;
    if (!GetScale(dc, s, paper, printable)) return;
    // The content top already lies below the title, so the title's height comes off the space for
    // the grid. The printable right and bottom are a width and a height here.
    const int cw = Trunc(printable.right * s + 0.5);
    const int ch = Trunc(printable.bottom * s + 0.5) - GetTitleHeight(dc);
    // Gaps of a quarter centimetre: 29 pixels at 300 per inch.
    const int gx = Trunc(dc.nLogPixelsX * 0.25 / 2.54), gy = Trunc(dc.nLogPixelsY * 0.25 / 2.54);

    // The cell follows the image of the series' current frame; without one no cell can be sized.
    CDicomFrame* pCurrent = m_pSeries->GetFrame();
    MCImage* pImage = pCurrent ? pCurrent->GetImage() : nullptr;
    if (!pImage || pImage->GetWidth() == 0 || pImage->GetHeight() == 0) return;
    const double w = pImage->GetWidth(), h = pImage->GetHeight();
    const bool landscape = m_rcPaper.Width() > m_rcPaper.Height();

    int columns = 2, rows = 4;
    double fx = 0, fy = 0;
    // fx and fy are the largest scales at which the columns and the rows fit: the available length
    // less the gaps, divided by the image size times their number. Two, six and the default turn
    // their grid with the paper; one and four do not.
    switch (m_nImagesPerPage)
    {
    case 1:
        columns = 1, rows = 1;
        fx = cw / w, fy = (ch - gy) / h;
        break;
    case 2:
        if (landscape)
            columns = 2, rows = 1, fx = (cw - 2.0 * gx) / (2 * w), fy = ch / h;
        else
            columns = 1, rows = 2, fx = cw / w, fy = (ch - 2.0 * gy) / (2 * h);
        break;
    case 4:
        columns = 2, rows = 2;
        fx = (cw - double(gx)) / (2 * w), fy = (ch - 2.0 * gy) / (2 * h);
        break;
    case 6:
        if (landscape)
            columns = 3, rows = 2, fx = (cw - 3.0 * gx) / (3 * w), fy = (ch - 2.0 * gy) / (2 * h);
        else
            columns = 2, rows = 3, fx = (cw - 2.0 * gx) / (2 * w), fy = (ch - 3.0 * gy) / (3 * h);
        break;
    // Takes every count not named above and lays out a grid of eight cells.
    default:
        if (landscape)
            columns = 4, rows = 2, fx = (cw - 3.0 * gx) / (4 * w), fy = (ch - double(gy)) / (2 * h);
        else
            columns = 2, rows = 4, fx = (cw - double(gx)) / (2 * w), fy = (ch - 3.0 * gy) / (4 * h);
        break;
    }
    // One scale for both directions keeps the proportions. With four images of 512 x 512, cw =
    // 2000, ch = 2600 and gaps of 29, fx = 1971 / 1024 and fy = 2542 / 1024, so k is 1.925 and a
    // cell is 985 pixels square.
    const double k = std::min(fx, fy);
    const int dw = Trunc(w * k), dh = Trunc(h * k);
    if (dw <= 0 || dh <= 0) return;
    // The grid's offsets, each with the gaps the table of layouts gives its grid.
    int xo = 0, yo = 0;
    // Half of what the cells and the gaps between them leave free goes before the grid. In that
    // example xo is (2000 - 1970 - 29) / 2 = 0 and yo is (2600 - 1970 - 29) / 2 = 300.
    switch (m_nImagesPerPage)
    {
    case 1:
        xo = (cw - dw) / 2, yo = (ch - dh) / 2;
        break;
    case 2:
        if (landscape)
            xo = (cw - 2 * dw - gx) / 2, yo = (ch - dh) / 2;
        else
            xo = (cw - dw) / 2, yo = (ch - 2 * dh - gy) / 2;
        break;
    case 4:
        xo = (cw - 2 * dw - gx) / 2, yo = (ch - 2 * dh - gy) / 2;
        break;
    case 6:
        if (landscape)
            xo = (cw - 3 * dw - 2 * gx) / 2, yo = (ch - 2 * dh - gy) / 2;
        else
            xo = (cw - 2 * dw - gx) / 2, yo = (ch - 3 * dh - 2 * gy) / 2;
        break;
    default:
        if (landscape)
            xo = (cw - 4 * dw - 3 * gx) / 2, yo = (ch - 2 * dh - gy) / 2;
        else
            xo = (cw - 2 * dw - gx) / 2, yo = (ch - 4 * dh - 3 * gy) / 2;
        break;
    }
    const int x0 = m_nContentLeft + xo, y0 = m_nContentTop + yo;

    const int perPage = m_nImagesPerPage;
    // With 3 header pages and 6 images a page, page index 4 is the second image page and starts 6
    // entries after m_nImageFrom. Both first and last are included.
    const int first = (nPage - m_nHeaderPages) * perPage + m_nImageFrom;
    const int last = std::min(m_nImageTo, first + perPage - 1);
    // Series and frame numbers are parallel lists; the shorter one bounds the index into both.
    const int listed = static_cast<int>(std::min(m_vPrintSeries.size(), m_vPrintFrames.size()));
    // Without a callback all five layer flags are 1.
    const std::array<int, 5> layers = m_fnLayers ? m_fnLayers() : std::array<int, 5>{1, 1, 1, 1, 1};
    int item = first;
    // Fills row by row. A skipped entry still uses up its cell, so later pictures keep their
    // places.
    for (int r = 0; r < rows && item <= last; ++r)
        for (int j = 0; j < columns && item <= last; ++j, ++item)
        {
            if (item < 0 || item >= listed) continue;
            CDicomSeries* pSeries = m_vPrintSeries[size_t(item)];
            const int frame = m_vPrintFrames[size_t(item)];
            if (!pSeries || frame < 0) continue;
            // A frame decoded only to be printed is let go once its picture is on the page: a long series
            // prints page by page, never holding its frames decoded.
            CDicomFrame* pFrame = pSeries->GetFrame(static_cast<unsigned long>(frame));
            // Must be asked before the picture is composed, since composing decodes the frame and
            // the answer would then be true for each one.
            const bool bWasDecoded = pFrame && pFrame->HasImage();
            // The destructor also runs when the loop body is left by continue. Being declared
            // before the picture and the bitmap, it runs after both are destroyed.
            struct LetGo
            {
                CDicomFrame* pFrame;
                bool bKeep;
                ~LetGo()
                {
                    if (pFrame && !bKeep) pFrame->DropDecodedImage();
                }
            } letGo{pFrame, bWasDecoded};
            const CRect cell(x0 + j * (dw + gx), y0 + r * (dh + gy), x0 + j * (dw + gx) + dw,
                             y0 + r * (dh + gy) + dh);
            std::unique_ptr<GfxBitmap> picture = CreateAnnotatedImage(
                pSeries, static_cast<unsigned long>(frame), layers[0], layers[1], layers[2], layers[3],
                layers[4],
                // The page as printed: on a preview drawn s times the paper's size, its texts are too.
                PrintedOutput(pSeries, static_cast<unsigned long>(frame), cell,
                              Trunc(dc.nLogPixelsY * s + 0.5)));
            const MCBitmap bitmap(picture.get());
            picture.reset();
            // Leaves the cell empty and keeps a zero width or height away from the division in
            // FitIntoCell.
            if (!bitmap.IsValid() || bitmap.GetImageSize() == 0) continue;
            // Each picture keeps its own proportions, centred in its cell.
            const CRect dest = FitIntoCell(x0 + j * (dw + gx), y0 + r * (dh + gy), dw, dh, bitmap.GetWidth(),
                                           bitmap.GetHeight());
            dc.pCanvas->DrawBitmap(*bitmap.GetBitmap(), dest,
                                   CRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
        }
}

void CPrintView::CalculatePages(const PageDC& dc)
{
    m_nPageCount = 0;
    if (!m_pSeries) return;
    // A series without DICOM data has no elements to list, so it counts as a single image page.
    if (!HoldsDicomData())
    {
        m_nPageCount = 1;
        m_nCurrentPage = 0;
        m_nLinesPerPage = 0;
        m_nHeaderPages = 0;
        m_nImagePages = 1;
        return;
    }
    CDicomHeader* pDataSet = GetDataSet();
    if (!pDataSet) return;
    // Held while the elements are counted, as DrawHeaderPage holds it while drawing them, so that
    // both work on the data set in the same state. Without a listing nothing needs to be held.
    const StoredPixelDataHeld pixels(m_bPrintHeader ? pDataSet : nullptr);

    // Lines of a header page at the printer's own scale: the table leaves one top margin free below it.
    CRect paper, printable;
    GetPaperRects(dc, paper, printable);
    const int mT = printable.top;
    // The same sum as GetTitleHeight at scale 1, which is the scale of a printed page.
    const int title = m_bPrintTitle ? 5 * Measure(u"W", PageFont(1, 11, 400, dc.nLogPixelsY)).cy +
                                          Measure(u"W", PageFont(1, 14, 700, dc.nLogPixelsY)).cy
                                    : 0;
    const int lh =
        Measure(u" 000000000", PageFont(1, 9, 400, dc.nLogPixelsY)).cy + Trunc(2.0 * dc.nLogPixelsY / 72);
    // With a printable height of 3200, a margin of 59, a title of 300 and lines of 50 pixels, 2782
    // / 50 = 55.64 rounds to 56 lines. Rounding up can take as much as half a line more than was
    // reckoned, which comes out of the margin left free below.
    m_nLinesPerPage = lh > 0 ? Trunc(double(printable.bottom - mT - (mT + title)) / lh + 0.5) : 0;

    // Rounds up to whole pages: 10 items at 4 a page need 3, 8 need 2. No items, or no room for
    // any, gives 0 and avoids the division.
    const auto ceilOf = [](int count, int per)
    {
        if (count <= 0 || per <= 0) return 0;
        const double q = double(count) / per;
        const int t = Trunc(q);
        return q > t ? t + 1 : t;
    };
    const int elements = m_bPrintHeader ? static_cast<int>(pDataSet->GetTagCount()) : 0;
    // A sheet too short for one line of the listing still lists one element a page.
    m_nHeaderPages = ceilOf(elements, std::max(m_nLinesPerPage, 1));
    // The + 1 is there because the range includes both ends; the range 0 to -1 of an empty list
    // gives no pages.
    m_nImagePages = m_bPrintImages ? ceilOf(m_nImageTo - m_nImageFrom + 1, m_nImagesPerPage) : 0;
    m_nPageCount = m_nHeaderPages + m_nImagePages;
}

void CPrintView::DrawPage(const PageDC& dc)
{
    // The frame comes first for two reasons: it sets the content edges, and on screen it fills the
    // sheet with white, which would cover anything drawn before it.
    if (!DrawPageFrame(dc)) return;
    DrawTitle(dc, m_nCurrentPage);
    DrawHeaderPage(dc, m_nCurrentPage);
    DrawImagePage(dc, m_nCurrentPage);
}

void CPrintView::OnDraw(ICanvas& canvas)
{
    CRect client;
    GetClientRect(&client);
    canvas.FillRect(client, GfxColor{128, 128, 128, 255});
    DrawPage(ScreenPageDC(&canvas));
}

void CPrintView::OnFilePrint(bool bDirect)
{
    PrinterSettings settings;
    CWinApp* app = AfxGetApp();
    if (!app->GetPrinterDeviceDefaults(settings)) return;
    CPrintRange range;
    range.nMinPage = 1;
    range.nMaxPage = std::max(m_nPageCount, 1);
    range.nFromPage = 1;
    range.nToPage = range.nMaxPage;
    // In this case strPort carries the path of the file to write. The settings are a local copy,
    // so the chosen path is not kept for the next job.
    if (IsPdfFilePrinter(settings))
    {
        // No printer: the user hears it once, then every page goes into the PDF file the user names.
        if (!app->m_bToldNoPrinter)
        {
            app->m_bToldNoPrinter = true;
            AfxMessageBox(CString(CLocale::LoadText(u"Please install a printer first")), MB_ICONINFORMATION);
        }
        if (!ChoosePdfFile(settings.strPort)) return;
    }
    else if (!bDirect)
    {
        if (CWinPrinters::Printers().PrintDialog(this, settings, range) != IDOK) return;
        // The printer chosen in the dialog stays the application's printer.
        app->m_printer = settings;
    }
    std::unique_ptr<CPrinterDC> dc = CreatePrinterDC(settings);
    // Only the PDF case reports a failure, naming the file; a failed job on a real printer ends
    // without a message here.
    if (dc && !PrintJob(*dc, range) && IsPdfFilePrinter(settings))
        AfxMessageBox(CString(CLocale::LoadText(u"The file could not be written")) + u"\n" + settings.strPort,
                      MB_ICONERROR);
}

bool CPrintView::ChoosePdfFile(CString& path)
{
    CString name =
        m_pSeries && m_pSeries->GetDicomFile()
            ? RemoveFileExtension(CString::FromUtf8(m_pSeries->GetDicomFile()->GetPathFileName().GetString()))
            : CString();
    if (const int nSlash = name.ReverseFind(u'/'); nSlash >= 0) name = name.Mid(nSlash + 1);
    // Without a DICOM file to name it after, the PDF takes the application's title.
    if (name.IsEmpty()) name = g_strAppTitle;
    CString folder;
    GetDesktopFolder(folder);
    path = name + u".pdf";
    // The list has no translation-table entry: it is shown as written.
    if (CWinServices::FileDialogs().ChooseFile(this, false, folder, CString(u"PDF Files (*.pdf)|*.pdf||"),
                                               path) != IDOK ||
        path.IsEmpty())
        return false;
    // The ending is added before the check for an existing file, so the question concerns the name
    // that will really be written. Upper and lower case both count as the ending.
    if (path.Right(4).CompareNoCase(u".pdf") != 0) path += u".pdf";
    struct stat st = {};
    // lstat looks at a link itself, so even a link whose target is gone counts as existing and
    // brings up the question.
    if (::lstat(path.ToUtf8().c_str(), &st) == 0)
    {
        // The question has no entry in the translation tables: it is shown as written.
        CString question;
        question.Format(u"Overwrite the existing file\n%s?\n", path.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    }
    return true;
}

bool CPrintView::PrintJob(CPrinterDC& dc, const CPrintRange& range)
{
    // The pages are laid out on the paper of the printer that prints them.
    ReadPaper(dc);
    CalculatePages(PrinterPageDC(dc));
    int first = 1, last = m_nPageCount;
    if (range.bPageNums)
    {
        first = std::max(first, range.nFromPage);
        last = std::min(last, range.nToPage);
    }
    // A chosen range that lies outside the pages counted for this printer ends here, before a
    // document is started.
    if (first > last) return false;
    if (dc.StartDoc(g_strAppTitle) <= 0) return false;
    // DrawPage takes its page from m_nCurrentPage, so the loop has to change it; saving it lets
    // the preview return to the page it was showing.
    m_nSavedPage = m_nCurrentPage;
    for (int n = first; n <= last; ++n)
    {
        // A page that cannot be started ends the loop but not the method: the preview's page is
        // still restored and the document closed. The result is then that of EndDoc.
        if (dc.StartPage() <= 0) break;
        m_nCurrentPage = n - 1;
        DrawPage(PrinterPageDC(dc));
        dc.EndPage();
    }
    m_nCurrentPage = m_nSavedPage;
    m_nSavedPage = 0;
    return dc.EndDoc() > 0;
}
