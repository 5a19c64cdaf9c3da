// The print view's pages: the title block, the element table of header pages and the image grid of
// image pages, drawn for the page the print operation is printing.
#include "NSViewPrint.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CompareRows.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSDicomString.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSPrintInfo.h"
#include "NSStringDrawing.h"

#include <cmath>
#include <memory>

namespace
{
NSStringAttributes Attributes(const NSFont& font)
{
    NSStringAttributes a;
    a.font = font;
    a.foregroundColor = NSColor::blackColor();
    return a;
}

void Draw(const NSString& text, double x, double y, const NSFont& font)
{
    NSStringDrawing::drawAtPoint_withAttributes(text, NSPoint(x, y), Attributes(font));
}

double Width(const NSString& text, const NSFont& font)
{
    return NSStringDrawing::sizeAsDrawnWithFont(text, font).width();
}

void StrokeLine(double x0, double y0, double x1, double y1)
{
    NSBezierPath path;
    path.setLineWidth(1);
    path.moveToPoint(NSPoint(x0, y0));
    path.lineToPoint(NSPoint(x1, y1));
    path.stroke();
}

NSString Decoded(const CStringA& bytes, const CStringA& charset)
{
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(bytes.GetString(), charset.GetString()).GetString());
}

// Takes the text by value, so trimming leaves the caller's string alone. The bytes are read as
// Latin-1, without the file's character set, unlike the patient name.
NSString Trimmed(CStringA text)
{
    text.Trim();
    return QString::fromLatin1(text.GetString());
}
} // namespace

// Outside a running print operation the page number stays 0, which drawRect and
// drawHeaderOnPrinter take as a reason to draw nothing. The top is cut to a whole point: page 3 at
// a height of 700.4 starts at 1400, not 1400.8.
NSViewPrint::Page NSViewPrint::CurrentPage() const
{
    Page page;
    NSPrintOperation* operation = NSPrintOperation::currentOperation();
    if (!operation) return page;
    const NSPrintInfo& info = operation->printInfo();
    page.number = operation->currentPage();
    page.width = float(info.paperSize().width() - info.leftMargin() - info.rightMargin());
    page.height = info.paperSize().height() - info.topMargin() - info.bottomMargin();
    page.top = std::trunc(double(page.number - 1) * page.height);
    return page;
}

bool NSViewPrint::print(NSObject* sender)
{
    (void)sender;
    // This function owns the operation until runOperation returns. The title has to be set before
    // the run, and it is left alone when no patient name is known.
    std::unique_ptr<NSPrintOperation> operation = NSPrintOperation::printOperationWithView(this);
    if (!sPatient.isEmpty()) operation->setJobTitle(sPatient);
    return operation->runOperation();
}

void NSViewPrint::drawRect(const NSRect& dirtyRect)
{
    NSView::drawRect(dirtyRect);
    // A repaint outside a print job ends here, after the base class has drawn.
    if (CurrentPage().number < 1) return;
    if (bPrintHeader && bPrintImages)
        printSeries();
    else if (bPrintHeader)
        printHeader();
    else if (bPrintImages)
        printImages();
}

void NSViewPrint::printSeries()
{
    const NSInteger n = PaperPrintDefaults::imagesPerPageOf(PaperPrintDefaults::readPrintContent());
    // The title comes first because it sets rectTitle, from which the table and the images take
    // their start. Both are then called on every page: the table returns after page nHeaderPages
    // and the images return up to it, so one page never carries both.
    drawTitleOnPrinter();
    drawHeaderOnPrinter();
    drawImagesOnPrinter(n);
}

void NSViewPrint::printHeader()
{
    drawTitleOnPrinter();
    drawHeaderOnPrinter();
}

void NSViewPrint::printImages()
{
    const NSInteger n = PaperPrintDefaults::imagesPerPageOf(PaperPrintDefaults::readPrintContent());
    drawTitleOnPrinter();
    // Image pages are counted from nHeaderPages, so a job of images alone needs that to be 0;
    // otherwise its first pages would carry just the title.
    drawImagesOnPrinter(n);
}

void NSViewPrint::drawTitleOnPrinter()
{
    const Page page = CurrentPage();
    const PaperPrintDefaults::PrintContent content = PaperPrintDefaults::readPrintContent();
    if (!forcePrintTitle() && content.stored && !content.printCompanyInfo)
    {
        // Even without a block the rectangle is set for this page, 2 points high, so that the code
        // below it finds the page top and, after taking off the 2, a title height of 0.
        rectTitle = NSRect(0, page.top, page.width, 2);
        return;
    }
    CDicomFile* file = ReferenceFile();
    // rectTitle keeps its old value here, which does no harm because the table and the images also
    // return when there is no reference file.
    if (!file) return;
    const CStringA charset = file->GetCodePageString();
    const TitleFonts t = titleFontsFor(companyLines, patientNameOf(file), page.width);
    const double half = double(page.width) / 2;
    const double height = t.height;

    NSColor::colorWithCalibratedRed_green_blue_alpha(196.0 / 255, 1, 1, 1).setFill();
    NSRectFill(NSRect(0, page.top, half, height));
    NSColor::colorWithCalibratedRed_green_blue_alpha(1, 1, 196.0 / 255, 1).setFill();
    NSRectFill(NSRect(half, page.top, half, height));
    rectTitle = NSRect(0, page.top, page.width, height);
    NSColor::blackColor().setFill();
    NSFrameRect(rectTitle);
    // Grown after the border is drawn, so the border encloses the block alone and the 2 points
    // become the gap beneath it. drawHeaderOnPrinter subtracts the same 2 again.
    rectTitle.setHeight(rectTitle.height() + 2);

    // Lines still too wide at the smallest size stay inside their half of the block.
    const double y1 = page.top + std::trunc(t.h14 / 4);
    NSGraphicsContext::saveGraphicsState();
    NSRectClip(NSRect(0, page.top, half, height));
    Draw(companyLines[0], t.wN, y1, t.name);
    for (size_t i = 1; i < companyLines.size(); ++i)
        Draw(companyLines[i], t.wN, y1 + t.h14 + double(i - 1) * t.lineHeight, t.regular);
    // The clip must be undone before the right half sets its own: clips intersect, and the two
    // halves have no area in common.
    NSGraphicsContext::restoreGraphicsState();

    CStringA sex = file->GetPatientSex();
    sex.Trim();
    NSString name = patientNameOf(file);
    // titleFontsFor reserved room for " (M)"; a longer value may run past that and is then cut by
    // the clip.
    if (!sex.IsEmpty()) name += QStringLiteral(" (%1)").arg(QString::fromLatin1(sex.GetString()));
    const NSString labels[] = {QStringLiteral(" Patient Name: "), QStringLiteral(" Patient ID: "),
                               QStringLiteral(" Birth Date: "), QStringLiteral(" Study Date: "),
                               QStringLiteral(" Page: ")};
    const NSString values[] = {name, Trimmed(file->GetPatientID()),
                               printedDate(Trimmed(file->GetPatientBirthDate())),
                               printedDate(Trimmed(file->GetStudyDate())), QString::number(page.number)};
    NSGraphicsContext::saveGraphicsState();
    NSRectClip(NSRect(half, page.top, half, height));
    for (size_t i = 0; i < std::size(labels); ++i)
    {
        const double y = y1 + double(i) * t.boldLineHeight;
        Draw(labels[i], half, y, t.bold);
        // The value starts where its label ends, as measured in the bold font, so the values do
        // not line up in a column.
        Draw(values[i], half + Width(labels[i], t.bold), y, t.regular);
    }
    NSGraphicsContext::restoreGraphicsState();
}

void NSViewPrint::drawHeaderOnPrinter()
{
    const Page page = CurrentPage();
    if (page.number < 1 || page.number > nHeaderPages) return;
    CDicomFile* file = ReferenceFile();
    if (!file) return;
    const NSFont font = NSFont::fontWithName_size(QStringLiteral("Arial"), 8);
    // c1 to c4 are running offsets of the column edges from the left of the table, each measured
    // from sample text. The value column has no width of its own and takes what is left up to the
    // right edge.
    const double c1 = std::trunc(Width(QStringLiteral(" 0000,0000 "), font));
    const double c2 = std::trunc(c1 + Width(QString(26, QLatin1Char('A')), font));
    const double c3 = std::trunc(c2 + Width(QStringLiteral(" WW"), font));
    const double c4 = std::trunc(c3 + Width(QStringLiteral(" FFFFFFFF "), font));
    const double x = rectTitle.x();
    const double top = std::trunc(rectTitle.y() + rectTitle.height());
    const double right = x + double(page.width);
    const double pitch = calculateTagHeight();
    // The same rows as the page count: the title block's height as the layout measured it.
    const float titleHeight = float(rectTitle.height() - 2);
    const NSInteger rows = rowsPerPage(page.height, titleHeight);
    const NSInteger count = NSInteger(file->GetTagCount());
    // Pages count from 1, elements from 0. With 46 rows and 100 elements, page 3 has first = 92
    // and end = min(138, 100) = 100, so the table shrinks to 8 rows.
    const NSInteger first = (page.number - 1) * rows;
    const NSInteger end = std::min(page.number * rows, count);
    if (end <= first) return;
    const double tableHeight = std::trunc(double(end - first) * pitch);

    NSColor::blackColor().setFill();
    NSColor::blackColor().setStroke();
    NSFrameRect(NSRect(x, top, page.width, tableHeight));
    for (NSInteger i = 0; i < end - first; ++i)
        StrokeLine(x, top + double(i) * pitch, right, top + double(i) * pitch);
    for (double c : {c1, c2, c3, c4})
        StrokeLine(x + c, top, x + c, top + tableHeight);

    const CStringA charset = file->GetCodePageString();
    for (NSInteger e = first; e < end; ++e)
    {
        const CDicomTag* tag = file->GetTag((unsigned long)e);
        // The row position follows from e, so a missing element leaves its row blank and those
        // after it keep their places.
        if (!tag) continue;
        const double y = top + double(e - first) * pitch;
        Draw(QString::asprintf("%04X,%04X", tag->GetGroup(), tag->GetElement()), x + 2, y, font);
        const NSString description =
            QStringLiteral(" ") + QString::fromLatin1(tag->GetDescription().GetString());
        // The 4 points are 2 on each side of the text, matching the + 2 of the drawing position.
        Draw(shortened(description, c2 - c1 - 4, font), x + c1 + 2, y, font);
        Draw(QString::fromLatin1(tag->GetVR().GetString()), x + c2 + 2, y, font);
        Draw(QString::fromStdString(CompareRows::LengthText(tag)), x + c3 + 2, y, font);
        CStringA value = tag->DataToCString(CStringA("ISO_IR 100"));
        // The pair must go first: replacing the single characters first would turn one line break
        // into two blanks. Without breaks the value is measured and cut as a single line.
        value.Replace("\r\n", " ");
        value.Replace('\n', ' ');
        value.Replace('\r', ' ');
        Draw(shortened(Decoded(value, charset), right - c4 - 4, font), x + c4 + 2, y, font);
    }
}

void NSViewPrint::drawImagesOnPrinter(NSInteger imagesPerPage)
{
    const Page page = CurrentPage();
    // Header pages come first, so page nHeaderPages + 1 is image page 1.
    if (page.number <= nHeaderPages) return;
    CDicomSeries* reference = ReferenceModel();
    // ReferenceFile gives null for a missing model, so this test also covers the use of reference
    // on the next line.
    if (!ReferenceFile()) return;
    MCImage* image = reference->GetImage();
    if (!image) return;
    const NSInteger imagePage = page.number - nHeaderPages;
    // With 2 header pages, 6 images a page and positions 3 to 12, page 4 is image page 2: first =
    // 6 + 3 = 9 and last = min(14, 12) = 12, so four of its six cells are filled.
    const NSInteger first = (imagePage - 1) * imagesPerPage + imageFrom();
    const NSInteger last = std::min(first + imagesPerPage - 1, imageTo());
    const double reserve = rectTitle.height();
    // The reference image sets the cell proportions for the whole job, so the grid is the same on
    // each image page.
    const std::vector<NSRect> cells =
        imageCells(imagesPerPage, page.width, float(page.height - reserve), page.top + reserve,
                   double(image->GetWidth()), double(image->GetHeight()));
    for (NSInteger entry = first, cell = 0; entry <= last && cell < NSInteger(cells.size()); ++entry, ++cell)
    {
        // A position outside the frame list leaves its cell empty; the cell counter still
        // advances, so later images keep their places.
        if (entry < 0 || entry >= NSInteger(vcDicomSeries.size())) continue;
        // The picture belongs to the caller and is released at the end of each round, so one
        // full-size picture is held at a time.
        std::unique_ptr<NSImage> picture(
            getImageOfSeries_andFrame(vcDicomSeries[size_t(entry)], vcDicomFrameNumber[size_t(entry)]));
        // A frame of another size than the reference image is stretched whole over the cell.
        if (picture)
            picture->drawInRect_fromRect_operation_fraction_respectFlipped_hints(
                cells[size_t(cell)], NSRect(0, 0, picture->pixelsWide(), picture->pixelsHigh()),
                NSCompositingOperationCopy, 1.0, true, nullptr);
    }
}

NSImage* NSViewPrint::getImageOfSeries_andFrame(DICOMSeries* series, int frame)
{
    CDicomSeries* model = series ? series->getDICOMSeries() : nullptr;
    // The sign is tested before the cast, because -1 would turn into a huge unsigned index.
    if (!model || frame < 0 || !model->GetFrame((unsigned long)frame)) return nullptr;
    return series->getBurntInImageOfFrame((unsigned long)frame);
}
