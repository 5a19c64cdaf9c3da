// The print view's job: its series and frame list, the shared print state, and the layout of the pages
// (title block fonts and height, element rows, page counts, view sizes and image cells).
#include "NSViewPrint.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "NSDicomString.h"
#include "NSFontManager.h"
#include "NSPrintInfo.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace
{
// While this is set, the title block is measured and drawn even if the stored choices turn it off.
// calculateTitleHeightOfSeries_printInfo and drawTitleOnPrinter both consult it, so it must not
// change between layout and drawing.
bool g_forcePrintTitle = false;
// Both bounds are zero-based positions in the print frame list, not frame numbers of one series,
// and both are inclusive: 0 and 0 mean one image.
NSInteger g_imageFrom = 0;
NSInteger g_imageTo = 0;

const NSString kArial = QStringLiteral("Arial");

double Width(const NSString& text, const NSFont& font)
{
    return NSStringDrawing::sizeAsDrawnWithFont(text, font).width();
}

double Height(const NSString& text, const NSFont& font)
{
    return NSStringDrawing::sizeAsDrawnWithFont(text, font).height();
}

// CurrentPage derives the page width with the same formula and the same narrowing to float. The
// two must stay alike, because the title fonts, and so the title height, depend on this width.
float PrintableWidth(const NSPrintInfo& info)
{
    return float(info.paperSize().width() - info.leftMargin() - info.rightMargin());
}

double PageHeight(const NSPrintInfo& info)
{
    return info.paperSize().height() - info.topMargin() - info.bottomMargin();
}

// A series the view prints anything of: a DICOM series with a current file.
CDicomFile* PrintedFile(CDicomSeries* series)
{
    if (!series || !(series->IsDicomFile() || series->IsDicomSeries())) return nullptr;
    return series->GetDicomFile();
}

NSInteger DivideUp(NSInteger count, NSInteger per)
{
    // Rounds up, so a part-filled page counts as a page: 13 images at 6 a page give (13 + 5) / 6 =
    // 3. A count of zero or less gives 0, never a negative page count.
    return count <= 0 || per <= 0 ? 0 : (count + per - 1) / per;
}

NSInteger ImagePages(NSInteger imagesPerPage)
{
    // The + 1 is there because the last position is printed too: positions 3 to 12 are 10 images,
    // which take 2 pages at 6 a page. A range whose end lies before its start has no pages.
    return DivideUp(g_imageTo - g_imageFrom + 1, imagesPerPage);
}
} // namespace

NSString NSViewPrint::patientNameOf(CDicomFile* file)
{
    if (!file) return {};
    CStringA name = file->GetPatientName();
    // DICOM separates the parts of a name with "^". Replacing comes before trimming so that empty
    // trailing parts vanish as well: "DOE^JOHN^^" becomes "DOE JOHN".
    name.Replace('^', ' ');
    name.Trim();
    const CStringA charset = file->GetCodePageString();
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(name.GetString(), charset.GetString(), "PN").GetString());
}

NSViewPrint::NSViewPrint(const NSRect& frame) : m_frame(0, 0, frame.width(), frame.height())
{
    // The widget keeps whole pixels; the print operation reads the exact height from printedHeight.
    const double limit = QWIDGETSIZE_MAX;
    // Rounding up keeps the widget from being shorter than a fractional frame; the limits stop a
    // negative size and one beyond what Qt accepts. A long job can exceed that limit, which is why
    // m_frame keeps the true size.
    resize(int(std::min(limit, std::ceil(std::max(0.0, frame.width())))),
           int(std::min(limit, std::ceil(std::max(0.0, frame.height())))));
    // Drawing uses this copy while the layout functions read the defaults again, so new company
    // lines must be stored before the view is made.
    companyLines = PaperPrintDefaults::readCompanyInfo();
}

NSViewPrint::~NSViewPrint() = default;

void NSViewPrint::setForcePrintTitle(bool force)
{
    g_forcePrintTitle = force;
}

void NSViewPrint::setImageFrom(NSInteger position)
{
    g_imageFrom = position;
}

void NSViewPrint::setImageTo(NSInteger position)
{
    g_imageTo = position;
}

bool NSViewPrint::forcePrintTitle()
{
    return g_forcePrintTitle;
}

NSInteger NSViewPrint::imageFrom()
{
    return g_imageFrom;
}

NSInteger NSViewPrint::imageTo()
{
    return g_imageTo;
}

// Layout calls this for the height and drawing calls it for the fonts. The same lines, name and
// width must go in both times, or the table and images would not start where the page count
// assumed.
NSViewPrint::TitleFonts NSViewPrint::titleFontsFor(const PaperPrintDefaults::CompanyInfo& lines,
                                                   const NSString& patientName, float width)
{
    const NSFontManager& fonts = NSFontManager::sharedFontManager();
    TitleFonts t;
    t.name = NSFont::fontWithName_size(kArial, 14);
    const NSString w = QStringLiteral("W");
    t.h14 = Height(w, t.name);
    t.wN = Width(w, t.name);
    const double wB = Width(w, fonts.fontWithFamily_traits_weight_size(kArial, NSBoldFontMask, 0, 11));
    // Half the page less one bold "W" at size 11. This margin stays fixed while the fonts shrink.
    const double limit = double(width) / 2 - wB;
    // As wide as the drawn line: the label in the user's language, the name, and room for the sex.
    const NSString nameLine = LoadLocaleText(QStringLiteral(" Patient Name: ")) + patientName + QStringLiteral(" (M)");
    double size = 11;
    for (;;)
    {
        t.regular = NSFont::fontWithName_size(kArial, size);
        t.bold = fonts.fontWithFamily_traits_weight_size(kArial, NSBoldFontMask, 0, size);
        // The patient line is measured entirely in bold, although drawTitleOnPrinter sets just its
        // label in bold and the value in the regular font.
        double widest = std::trunc(Width(nameLine, t.bold));
        for (const NSString& line : lines)
            widest = std::max(widest, std::trunc(Width(line, t.regular)));
        // Sizes 11, 10, 9, ... down to the smallest legible one, where the loop ends whatever fits.
        if (widest < limit || size <= kMinTitleSize) break;
        // The floor turns the five percent cut into a whole point: 11 gives 10.45 and so 10, 5
        // gives 4.75 and so 4. The lower bound makes the loop land on kMinTitleSize, where the
        // break above ends it.
        size = std::max(kMinTitleSize, std::floor(size * 0.95));
    }
    t.lineHeight = Height(w, t.regular);
    t.boldLineHeight = Height(w, t.bold);
    // The name line starts a quarter of h14 below the top and is h14 high, four regular lines
    // follow, and another quarter of h14 stays free at the bottom: 1.5 * h14 + 4 * lineHeight.
    t.height = float(1.5 * t.h14 + 4 * t.lineHeight);
    return t;
}

float NSViewPrint::calculateTitleHeightOfSeries_printInfo(CDicomSeries* series, const NSPrintInfo& info)
{
    CDicomFile* file = PrintedFile(series);
    if (!file) return 0;
    const PaperPrintDefaults::PrintContent content = PaperPrintDefaults::readPrintContent();
    // With nothing stored yet the block is printed. drawTitleOnPrinter makes the same test, and
    // the two must agree.
    if (!g_forcePrintTitle && content.stored && !content.printCompanyInfo) return 0;
    return titleFontsFor(PaperPrintDefaults::readCompanyInfo(), patientNameOf(file), PrintableWidth(info))
        .height;
}

float NSViewPrint::calculateTagHeight()
{
    // The row pitch of the element table: the text height at size 8 plus 4 points. Page count and
    // drawing both take it from here.
    return float(Height(QStringLiteral("0x0000,0x0000"), NSFont::fontWithName_size(kArial, 8)) + 4);
}

NSInteger NSViewPrint::rowsPerPage(double pageHeight, float titleHeight)
{
    const double pitch = calculateTagHeight();
    // The 2 points are the gap that drawTitleOnPrinter leaves below the block, or the empty strip
    // it reserves when no block is printed. With a page of 700, a title of 98 and a pitch of 13,
    // 600 / 13 gives 46 rows. The cap of 1e9 below keeps the conversion to an integer in range.
    const double rows = pitch > 0 ? std::floor((pageHeight - (double(titleHeight) + 2)) / pitch) : 0;
    // A title block that leaves no room still gets one row a page, so every element is printed.
    return rows >= 1 ? NSInteger(std::min(rows, 1e9)) : 1;
}

NSInteger NSViewPrint::calculatePagesForHeaderOfSeries_printInfo(CDicomSeries* series,
                                                                 const NSPrintInfo& info)
{
    CDicomFile* file = PrintedFile(series);
    if (!file) return 0;
    const NSInteger rows =
        rowsPerPage(PageHeight(info), calculateTitleHeightOfSeries_printInfo(series, info));
    // 100 elements at 46 rows make 3 pages. drawHeaderOnPrinter works out its rows through
    // rowsPerPage too, so that its last page is the last one counted here.
    return DivideUp(NSInteger(file->GetTagCount()), rows);
}

NSRect NSViewPrint::calculateFrameForHeaderOfSeries_printInfo(CDicomSeries* series, const NSPrintInfo& info)
{
    if (!PrintedFile(series)) return NSRect(0, 0, info.paperSize().width(), info.paperSize().height());
    // The width is that of the whole paper, but the height is a multiple of the printable height,
    // because the print operation cuts the view at that interval.
    return NSRect(0, 0, info.paperSize().width(),
                  double(calculatePagesForHeaderOfSeries_printInfo(series, info)) * PageHeight(info));
}

NSRect NSViewPrint::calculateFrameForImagesOfSeries_printInfo(const std::vector<DICOMSeries*>& series,
                                                              const NSPrintInfo& info)
{
    (void)series;
    // The page count comes from the shared image range and the stored images per page, so
    // setImageFrom and setImageTo have to be called first.
    const NSInteger n = PaperPrintDefaults::imagesPerPageOf(PaperPrintDefaults::readPrintContent());
    return NSRect(0, 0, info.paperSize().width(), double(ImagePages(n)) * PageHeight(info));
}

NSRect NSViewPrint::calculateFrameForHeaderOfSeries_andImagesOfSeries_printInfo(
    CDicomSeries* header, const std::vector<DICOMSeries*>& series, const NSPrintInfo& info)
{
    (void)series;
    const NSInteger n = PaperPrintDefaults::imagesPerPageOf(PaperPrintDefaults::readPrintContent());
    // The two counts are rounded up separately, so the images start on a fresh page after the last
    // header page.
    const NSInteger pages = ImagePages(n) + calculatePagesForHeaderOfSeries_printInfo(header, info);
    return NSRect(0, 0, info.paperSize().width(), double(pages) * PageHeight(info));
}

// Skips the same entries as FrameList, so the result is the model behind the first entry of the
// frame list, the one ReferenceModel returns once setSeries has run with the same series.
CDicomSeries* NSViewPrint::referenceSeriesOf(const std::vector<DICOMSeries*>& series)
{
    for (DICOMSeries* s : series)
    {
        CDicomSeries* model = s ? s->getDICOMSeries() : nullptr;
        if (!model) continue;
        const unsigned long frames = model->GetFrameCount();
        for (unsigned long j = 0; j < frames; ++j)
            if (model->GetFrame(j)) return model;
    }
    return nullptr;
}

NSInteger NSViewPrint::frameListLengthOf(const std::vector<DICOMSeries*>& series)
{
    std::vector<DICOMSeries*> entries;
    std::vector<int> frames;
    FrameList(series, entries, frames);
    return NSInteger(entries.size());
}

// Fills two parallel lists: the same index in both names one image. Missing frames take no
// position, so a series with frames 0 and 2 followed by a series with frame 0 gives positions 0,
// 1, 2 with frame numbers 0, 2, 0.
void NSViewPrint::FrameList(const std::vector<DICOMSeries*>& series, std::vector<DICOMSeries*>& entries,
                            std::vector<int>& frames)
{
    entries.clear();
    frames.clear();
    for (DICOMSeries* s : series)
    {
        CDicomSeries* model = s ? s->getDICOMSeries() : nullptr;
        if (!model) continue;
        const unsigned long count = model->GetFrameCount();
        for (unsigned long j = 0; j < count; ++j)
            if (model->GetFrame(j))
            {
                entries.push_back(s);
                frames.push_back(int(j));
            }
    }
}

// Here height is what remains below the title and base is where that area starts. All cells have
// one size in the proportions of the given image. The result is empty for an n other than 1, 2, 4,
// 6 or 8, for an image without size and for cells under one point.
std::vector<NSRect> NSViewPrint::imageCells(NSInteger n, float width, float height, double base,
                                            double imageWidth, double imageHeight)
{
    std::vector<NSRect> cells;
    if (imageWidth <= 0 || imageHeight <= 0) return cells;
    const double W = width, A = height, w = imageWidth, h = imageHeight;
    const auto trunc = [](double v) { return std::trunc(v); };
    NSInteger rows = 1;
    double scale = 0;
    // The smaller ratio makes the grid fit both ways after taking off 10 points for each gap,
    // outer ones included. Six images have three gaps across and four down: an area of 530 by 700
    // with 512 by 512 images gives min(500 / 1024, 660 / 1536), so cells of 220.
    switch (n)
    {
    case 1:
        scale = std::min((W - 20) / w, (A - 20) / h);
        break;
    case 2:
        scale = std::min((W - 20) / (2 * w), (A - 30) / (2 * h)), rows = 2;
        break;
    case 4:
        scale = std::min((W - 30) / (2 * w), (A - 30) / (2 * h)), rows = 2;
        break;
    case 6:
        scale = std::min((W - 30) / (2 * w), (A - 40) / (3 * h)), rows = 3;
        break;
    case 8:
        scale = std::min((W - 30) / (2 * w), (A - 50) / (4 * h)), rows = 4;
        break;
    default:
        return cells;
    }
    const double cw = trunc(w * scale), ch = trunc(h * scale);
    if (cw < 1 || ch < 1) return cells;
    if (n == 1)
    {
        cells.emplace_back(trunc(((W - 20) - cw) * 0.5 + 10), trunc(base + ((A - 20) - ch) * 0.5 + 10), cw,
                           ch);
        return cells;
    }
    // Rows share the height left below the title reserve in equal gaps; pages too small for gaps
    // put the rows 10 points apart, centred.
    double gap = 0;
    double fallback = 0;
    switch (rows)
    {
    case 2:
        gap = trunc((A - 2 * ch) / 3);
        fallback = trunc(((A - 30) - 2 * ch) * 0.5 + 10);
        break;
    case 3:
        gap = trunc((A - 3 * ch) * 0.25);
        fallback = trunc(((A - 40) - 3 * ch) / 3 + 10);
        break;
    default:
        gap = trunc((A - 4 * ch) / 5);
        fallback = trunc(((A - 50) - 4 * ch) * 0.25 + 10);
        break;
    }
    // In the example of six 220-point cells on 530 by 700, the row gap is (700 - 660) / 4 = 10 and
    // the rows start at base + 10, + 240 and + 470.
    const double start = gap > 0 ? gap : fallback;
    const double rowGap = gap > 0 ? gap : 10;
    double left = trunc((W - cw) * 0.5);
    double columnGap = 0;
    // From four images up there are two columns with equal gaps left, between and right: (530 -
    // 440) / 3 = 30 puts them at 30 and 280. One or two images stay in a single centred column.
    if (n > 2)
    {
        const double c = trunc((W - 2 * cw) / 3);
        left = c >= 1 ? c : trunc((W - (2 * cw + 20)) * 0.5);
        columnGap = c >= 1 ? c : 10;
    }
    double y = trunc(base + start);
    for (NSInteger r = 0; r < rows; ++r, y += ch + rowGap)
    {
        cells.emplace_back(left, y, cw, ch);
        if (n > 2) cells.emplace_back(left + cw + columnGap, y, cw, ch);
    }
    return cells;
}

// Tries "Patient", then "Patien...", "Patie..." and so on, measuring each candidate. The
// comparison is strict, so text exactly as wide as the limit is cut too.
NSString NSViewPrint::shortened(const NSString& text, double limit, const NSFont& font)
{
    if (Width(text, font) < limit) return text;
    // Each round cuts one more character of the original and puts "..." after what is left once.
    for (qsizetype keep = text.size() - 1; keep >= 0; --keep)
    {
        const NSString candidate = text.left(keep) + QStringLiteral("...");
        if (Width(candidate, font) < limit) return candidate;
    }
    return {};
}

NSString NSViewPrint::printedDate(const NSString& date)
{
    const NSString d = date.trimmed();
    // The length alone decides; the characters are not checked. Ten are read as YYYY.MM.DD with
    // any separators, eight as YYYYMMDD.
    if (d.size() == 10) return QStringLiteral("%1/%2/%3").arg(d.mid(8, 2), d.mid(5, 2), d.left(4));
    if (d.size() == 8) return QStringLiteral("%1/%2/%3").arg(d.mid(6, 2), d.mid(4, 2), d.left(4));
    return d;
}

void NSViewPrint::setSeries(const std::vector<DICOMSeries*>& series)
{
    vcSeries = series;
    // The frame list must be rebuilt before ReferenceFile is asked, since that reads its first
    // entry. The name is cleared first so that a list without a printable file does not keep the
    // previous patient. The view stores plain pointers, so the series must outlive the job.
    getFramesForPrint();
    sPatient.clear();
    if (CDicomFile* file = ReferenceFile()) sPatient = patientNameOf(file);
}

void NSViewPrint::getFramesForPrint()
{
    FrameList(vcSeries, vcDicomSeries, vcDicomFrameNumber);
}

CDicomSeries* NSViewPrint::ReferenceModel() const
{
    return vcDicomSeries.empty() ? nullptr : vcDicomSeries.front()->getDICOMSeries();
}

CDicomFile* NSViewPrint::ReferenceFile() const
{
    return PrintedFile(ReferenceModel());
}
