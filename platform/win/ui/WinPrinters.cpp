/*
 * Lists printers, shows the print and page-setup dialogs and runs print jobs through Qt.
 * QtPrinters keeps no printer between calls: each one that needs a printer builds a fresh QPrinter
 * from the PrinterSettings, and the dialogs write the user's choice back there. A job runs on a
 * CPrinterDC, which owns its printer: StartDoc opens the painter and canvas, StartPage moves to
 * the next sheet, and EndDoc closes both. CreatePrinterDC picks between the PDF file printer and
 * the printers in force, which SetPrinters can replace.
 */
#include "WinPrinters.h"

#include "CWnd.h"
#include "ITextMeasurer.h"
#include "QPainterCanvas.h"
#include "QtConvert.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace
{
short OrientationOf(const QPrinter& printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                        : DMORIENT_PORTRAIT;
}

// A printer of the settings' name and orientation; null when the system has no printer of that name.
std::unique_ptr<QPrinter> MakePrinter(const PrinterSettings& settings)
{
    // The printer is found by name alone; driver and port play no part.
    const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(settings.strDevice));
    if (info.isNull()) return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setPageOrientation(settings.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    return printer;
}

QWidget* OwnerWidget(CWnd* owner)
{
    return owner ? owner->GetWidget() : nullptr;
}

class QtPrinters : public IPrinters
{
  public:
    std::vector<PrinterInfo> EnumPrinters() override
    {
        std::vector<PrinterInfo> list;
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        {
            PrinterInfo entry;
            entry.strName = FromQString(info.printerName());
            entry.strLocation = FromQString(info.location());
            list.push_back(entry);
        }
        return list;
    }

    CString GetDefaultPrinter() override { return FromQString(QPrinterInfo::defaultPrinterName()); }

    bool GetPrinterSettings(const CString& name, PrinterSettings& settings) override
    {
        PrinterSettings probe;
        probe.strDevice = name;
        const std::unique_ptr<QPrinter> printer = MakePrinter(probe);
        if (!printer) return false;
        // Written only after the printer was found, so a failed call leaves the caller's settings
        // as they were. Driver and port are not filled in.
        settings.strDevice = name;
        settings.dmOrientation = OrientationOf(*printer);
        return true;
    }

    std::unique_ptr<CPrinterDC> CreateDC(const PrinterSettings& settings) override
    {
        std::unique_ptr<QPrinter> printer = MakePrinter(settings);
        if (!printer || !printer->isValid()) return nullptr;
        // A snapshot of the page at this moment: GetDeviceCaps answers from it and does not ask
        // the printer again.
        const PrintDeviceMetrics metrics = CPrinterDC::MetricsOf(*printer);
        return std::make_unique<CPrinterDC>(std::move(printer), metrics);
    }

    int PrintDialog(CWnd* owner, PrinterSettings& settings, CPrintRange& range) override
    {
        std::unique_ptr<QPrinter> printer = MakePrinter(settings);
        // When the named printer is gone, the dialog still opens, on Qt's default printer, so the
        // user can choose another.
        if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), OwnerWidget(owner));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setMinMax(range.nMinPage, range.nMaxPage);
        dialog.setFromTo(range.nFromPage, range.nToPage);
        // Cancelling returns before anything is written, so settings and range keep their old
        // values.
        if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
        settings.strDevice = FromQString(printer->printerName());
        settings.dmOrientation = OrientationOf(*printer);
        range.bPageNums = printer->printRange() == QPrinter::PageRange;
        // Without a chosen page range the caller's from and to pages stay as they were.
        if (range.bPageNums)
        {
            range.nFromPage = printer->fromPage();
            range.nToPage = printer->toPage();
        }
        return IDOK;
    }

    bool PageSetup(CWnd* owner, PrinterSettings& settings) override
    {
        std::unique_ptr<QPrinter> printer = MakePrinter(settings);
        // Unlike PrintDialog there is no substitute printer here: an unknown name gives false
        // without showing a dialog.
        if (!printer) return false;
        QPageSetupDialog dialog(printer.get(), OwnerWidget(owner));
        if (dialog.exec() != QDialog::Accepted) return false;
        // The orientation is the only choice of the dialog that PrinterSettings can carry back.
        settings.dmOrientation = OrientationOf(*printer);
        return true;
    }
};

IPrinters* g_printers = nullptr;
} // namespace

CPrinterDC::CPrinterDC(std::unique_ptr<QPrinter> printer, const PrintDeviceMetrics& metrics)
    : m_printer(std::move(printer)), m_metrics(metrics)
{
}

CPrinterDC::~CPrinterDC()
{
    // Closes a document left open while the printer is still alive, since the painter draws on it.
    // Does nothing when EndDoc has already run.
    EndDoc();
}

std::unique_ptr<CPrinterDC> CPrinterDC::CreatePdf(const CString& path, const PrintDeviceMetrics& metrics)
{
    // The resolutions are divisors further down, and a page without a printable area cannot be
    // laid out.
    if (metrics.logPixelsX <= 0 || metrics.logPixelsY <= 0 || metrics.horzRes <= 0 || metrics.vertRes <= 0)
        return nullptr;
    PrintDeviceMetrics m = metrics;
    // A missing sheet size is taken as symmetric: a printable width of 2362 with an offset of 59
    // gives 2480.
    if (m.physicalWidth <= 0) m.physicalWidth = m.horzRes + 2 * m.physicalOffsetX;
    if (m.physicalHeight <= 0) m.physicalHeight = m.vertRes + 2 * m.physicalOffsetY;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(ToQString(path));
    printer->setResolution(m.logPixelsY);
    // Millimetres per dot, about 0.085 at 300 dots per inch.
    const double mmX = 25.4 / m.logPixelsX, mmY = 25.4 / m.logPixelsY;
    // The sheet's own orientation stays portrait: its sides are given as they are.
    const QPageSize size(QSizeF(m.physicalWidth * mmX, m.physicalHeight * mmY), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    // The right and bottom margins are what the sheet has left after offset and printable area:
    // 2480 - 2362 - 59 = 59 dots, about 5 mm.
    const QMarginsF margins(m.physicalOffsetX * mmX, m.physicalOffsetY * mmY,
                            (m.physicalWidth - m.horzRes - m.physicalOffsetX) * mmX,
                            (m.physicalHeight - m.vertRes - m.physicalOffsetY) * mmY);
    printer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, margins, QPageLayout::Millimeter));
    return std::make_unique<CPrinterDC>(std::move(printer), m);
}

PrintDeviceMetrics CPrinterDC::MetricsOf(QPrinter& printer)
{
    PrintDeviceMetrics m;
    // Qt gives one resolution, which serves both axes.
    m.logPixelsX = m.logPixelsY = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paint = layout.paintRectPixels(printer.resolution());
    const QRect full = layout.fullRectPixels(printer.resolution());
    m.horzRes = paint.width();
    m.vertRes = paint.height();
    m.physicalOffsetX = paint.left();
    m.physicalOffsetY = paint.top();
    m.physicalWidth = full.width();
    m.physicalHeight = full.height();
    return m;
}

int CPrinterDC::GetDeviceCaps(int index) const
{
    switch (index)
    {
    case HORZRES:
        return m_metrics.horzRes;
    case VERTRES:
        return m_metrics.vertRes;
    case LOGPIXELSX:
        return m_metrics.logPixelsX;
    case LOGPIXELSY:
        return m_metrics.logPixelsY;
    case PHYSICALWIDTH:
        return m_metrics.physicalWidth;
    case PHYSICALHEIGHT:
        return m_metrics.physicalHeight;
    case PHYSICALOFFSETX:
        return m_metrics.physicalOffsetX;
    case PHYSICALOFFSETY:
        return m_metrics.physicalOffsetY;
    default:
        // An index not listed above gives 0, which a caller cannot tell from a real zero such as
        // an offset.
        return 0;
    }
}

int CPrinterDC::StartDoc(const CString& docName)
{
    // One document at a time: a second StartDoc before EndDoc fails and leaves the open one alone.
    if (m_painter || !m_printer) return 0;
    m_printer->setDocName(ToQString(docName));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get()))
    {
        // A painter that is set means an open document to the other methods, so a failed begin
        // must not leave one behind.
        m_painter.reset();
        return 0;
    }
    ITextMeasurer* measurer = GetTextMeasurer();
    // Used when no text measurer is installed. It is static so that it outlives this call, as the
    // canvas does.
    static FixedTextMeasurer fallback(7, 14);
    m_canvas = std::make_unique<QPainterCanvas>(*m_painter, measurer ? *measurer : fallback);
    m_nPages = 0;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_painter) return 0;
    // Opening the painter already began the first sheet, so a new one is asked for only from the
    // second page on: three StartPage calls turn the sheet twice. On failure the count stays
    // unchanged.
    if (m_nPages > 0 && !m_printer->newPage()) return 0;
    ++m_nPages;
    return 1;
}

int CPrinterDC::EndPage()
{
    // Nothing is ejected here; the sheet changes at the next StartPage, so the last page is not
    // followed by a blank one.
    return m_painter ? 1 : 0;
}

int CPrinterDC::EndDoc()
{
    if (!m_painter) return 0;
    // The canvas draws through the painter, so it goes first.
    m_canvas.reset();
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok ? 1 : 0;
}

ICanvas* CPrinterDC::GetCanvas()
{
    return m_canvas.get();
}

PrinterSettings PdfFilePrinter()
{
    PrinterSettings settings;
    settings.strDriver = CString(u"pdf");
    settings.strDevice = CString(u"PDF");
    return settings;
}

bool IsPdfFilePrinter(const PrinterSettings& settings)
{
    // The driver marks the PDF file printer, not the device name, so a system printer that happens
    // to be called PDF is not mistaken for it.
    return settings.strDriver == CString(u"pdf");
}

std::unique_ptr<CPrinterDC> CreatePrinterDC(const PrinterSettings& settings)
{
    if (!IsPdfFilePrinter(settings)) return CWinPrinters::Printers().CreateDC(settings);
    // A4 at 300 dots per inch with 5 mm margins, turned as the settings say.
    PrintDeviceMetrics m;
    m.logPixelsX = m.logPixelsY = 300;
    // Rounds to the nearest dot: 210 mm gives 2480, 297 mm gives 3508 and 5 mm gives 59.
    const auto dots = [](double mm) { return static_cast<int>(mm * 300 / 25.4 + 0.5); };
    const bool landscape = settings.dmOrientation == DMORIENT_LANDSCAPE;
    // Landscape swaps the sides here, because CreatePdf takes the sheet as given and does not turn
    // it.
    m.physicalWidth = dots(landscape ? 297 : 210);
    m.physicalHeight = dots(landscape ? 210 : 297);
    m.physicalOffsetX = m.physicalOffsetY = dots(5);
    // In portrait this leaves 2480 - 118 = 2362 by 3508 - 118 = 3390 printable dots.
    m.horzRes = m.physicalWidth - 2 * m.physicalOffsetX;
    m.vertRes = m.physicalHeight - 2 * m.physicalOffsetY;
    return CPrinterDC::CreatePdf(settings.strPort, m);
}

IPrinters& CWinPrinters::Printers()
{
    static QtPrinters fallback;
    return g_printers ? *g_printers : fallback;
}

void CWinPrinters::SetPrinters(IPrinters* printers)
{
    // Only the pointer is kept, so the installed object must outlive its use here and stays the
    // caller's to delete.
    g_printers = printers;
}
