/*
 * Prints a view by cutting its height into page-high strips and having it draw each one. A run
 * goes to a PDF file if a saving path is set, otherwise to a printer after the hook or the panel
 * agrees. Both ways end in the same page loop, differing only in device, scale and page range.
 * While pages are drawn, the operation is current and knows its page number.
 */
#include "NSPrintOperation.h"

#include "ITextMeasurer.h"
#include "NSApplication.h"
#include "NSGraphicsContext.h"
#include "NSView.h"
#include "QPainterCanvas.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace
{
NSPrintOperation* g_current = nullptr;
NSPrintOperation::PanelHook g_panelHook;

// Makes the operation current for the time of its run, and puts the previous one back.
class CurrentOperation
{
  public:
    // Keeping the previous operation lets a run started inside another hand back to the outer one
    // when it ends.
    explicit CurrentOperation(NSPrintOperation* operation) : m_previous(g_current) { g_current = operation; }
    ~CurrentOperation() { g_current = m_previous; }
    CurrentOperation(const CurrentOperation&) = delete;
    CurrentOperation& operator=(const CurrentOperation&) = delete;

  private:
    NSPrintOperation* m_previous;
};
} // namespace

void NSPrintOperation::setPrintPanelHook(PanelHook hook)
{
    g_panelHook = std::move(hook);
}

std::unique_ptr<NSPrintOperation> NSPrintOperation::printOperationWithView_printInfo(NSView* view,
                                                                                     const NSPrintInfo& info)
{
    return std::unique_ptr<NSPrintOperation>(new NSPrintOperation(view, info));
}

std::unique_ptr<NSPrintOperation> NSPrintOperation::printOperationWithView(NSView* view)
{
    return printOperationWithView_printInfo(view, NSPrintInfo::sharedPrintInfo());
}

NSPrintOperation* NSPrintOperation::currentOperation()
{
    return g_current;
}

// The height comes from the view's printed height if it offers one, otherwise from its bounds. No
// view, no height or margins that use up the paper give 0 pages.
NSInteger NSPrintOperation::pageCount() const
{
    if (!m_view) return 0;
    const auto* printable = dynamic_cast<const NSPrintableView*>(m_view);
    const double height = printable ? printable->printedHeight() : m_view->bounds().height();
    const double page = m_info.paperSize().height() - m_info.topMargin() - m_info.bottomMargin();
    // With 662 points per page, a height of 1324.0001 gives 2.00000015, which the small deduction
    // brings down to 2 pages; 1325 gives 2.0015 and still becomes 3.
    if (height <= 0 || page <= 0) return 0;
    // A view sized as whole pages may lose a trace to rounding: that trace is no page of its own.
    return NSInteger(std::ceil(height / page - 1e-6));
}

bool NSPrintOperation::PrintPages(QPagedPaintDevice& device, double dotsPerPoint, NSInteger first,
                                  NSInteger last)
{
    const NSInteger pages = pageCount();
    first = std::max<NSInteger>(first, 1);
    // A last page of 0 means up to the end, and a larger one is cut to the page count. With 3
    // pages, 0 to 0 prints 1 to 3, and 2 to 9 prints 2 to 3.
    last = last > 0 ? std::min(last, pages) : pages;
    if (pages <= 0 || first > last) return false;
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const CurrentOperation current(this);
    const double width = m_info.paperSize().width() - m_info.leftMargin() - m_info.rightMargin();
    const double page = m_info.paperSize().height() - m_info.topMargin() - m_info.bottomMargin();
    for (NSInteger k = first; k <= last; ++k)
    {
        // The device starts with a page open, so a new one is asked for only from the second
        // printed page on.
        if (k > first && !device.newPage()) break;
        m_page = k;
        painter.save();
        // From here on the painter works in points, the unit of the strip and the view. The save
        // and restore around each page keep scale, shift and clip from adding up.
        painter.scale(dotsPerPoint, dotsPerPoint);
        // The page shows the view's strip from (k - 1) × page to k × page.
        const NSRect strip(0, double(k - 1) * page, width, page);
        // For page 2 of 662 points the strip runs from 662 to 1324; the shift brings its top to 0
        // on the paper. The view draws in its own coordinates, and the clip keeps neighbouring
        // strips off the page.
        painter.translate(0, -strip.y());
        painter.setClipRect(strip);
        QPainterCanvas canvas(painter, *GetTextMeasurer());
        NSGraphicsContext context(canvas, &painter);
        const NSGraphicsContextScope scope(context);
        m_view->drawRect(strip);
        painter.restore();
    }
    m_page = 0;
    return painter.end();
}

bool NSPrintOperation::runOperation()
{
    if (!m_view || pageCount() <= 0) return false;
    if (!m_info.jobSavingPath().isEmpty())
    {
        QPdfWriter writer(m_info.jobSavingPath());
        writer.setResolution(72);
        writer.setPageLayout(m_info.pageLayout());
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("Pellucor"));
        // At 72 dots per inch one dot is one point, hence the scale of 1.
        return PrintPages(writer, 1.0);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_info.pageLayout());
    printer.setDocName(m_title);
    // A hook takes the panel's place whether or not the panel is to be shown; a refusal by either
    // ends the run before anything is printed.
    if (g_panelHook)
    {
        if (!g_panelHook(printer)) return false;
    }
    else if (m_showsPanel)
    {
        // The panel writes the chosen printer and pages into the printer when its own run ends with OK.
        QPrintDialog panel(&printer, NSApp->modalWindow());
        panel.setMinMax(1, int(std::min<NSInteger>(pageCount(), 9999)));
        if (panel.exec() != QDialog::Accepted) return false;
    }
    // A printer at 600 dots per inch gives 8.33 dots per point.
    const double dotsPerPoint = printer.resolution() / 72.0;
    // A page range chosen in the panel; none prints every page.
    return PrintPages(printer, dotsPerPoint, printer.fromPage(), printer.toPage());
}
