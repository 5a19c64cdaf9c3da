// The system's printers as the viewer uses them: the record of a chosen printer, the list of installed
// printers, printer device contexts that paint through QPainter, and the print and page-setup dialogs,
// all behind one interface that tests replace.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <memory>
#include <vector>

class CWnd;
class ICanvas;
class QPainter;
class QPainterCanvas;
class QPrinter;

// The framework's print commands: through the print dialog, straight to the application's printer, and
// the preview.
enum : UINT
{
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609
};

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// The printer of the application, as the system's device-mode and device-names blocks describe it.
struct PrinterSettings
{
    CString strDriver = CString(u"winspool");
    CString strDevice; // the printer's name
    CString strPort;
    short dmOrientation = DMORIENT_PORTRAIT;
};

// One installed or connected printer, in the spooler's words.
struct PrinterInfo
{
    CString strName;
    CString strShare;
    CString strLocation;
    CString strPort;
};

// Device-capability indices of a device context.
enum : int
{
    HORZRES = 8,
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113
};

// What a printer reports of its page, in device pixels: resolution, the printable area and where it lies
// on the sheet. Drawing starts at the printable area's top-left corner.
struct PrintDeviceMetrics
{
    int logPixelsX = 300;
    int logPixelsY = 300;
    int horzRes = 0;
    int vertRes = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
    // 0: the printable area plus the offset on both sides.
    int physicalWidth = 0;
    int physicalHeight = 0;
};

// A print job's device context: its capabilities, and a canvas over the printer between StartDoc and
// EndDoc. Pages after the first start on a new sheet.
class CPrinterDC
{
  public:
    CPrinterDC(std::unique_ptr<QPrinter> printer, const PrintDeviceMetrics& metrics);
    ~CPrinterDC();
    CPrinterDC(const CPrinterDC&) = delete;
    CPrinterDC& operator=(const CPrinterDC&) = delete;

    // A PDF file of the metrics' page size and resolution in place of a printer.
    static std::unique_ptr<CPrinterDC> CreatePdf(const CString& path, const PrintDeviceMetrics& metrics);
    // The metrics a printer reports for its current page.
    static PrintDeviceMetrics MetricsOf(QPrinter& printer);

    int GetDeviceCaps(int index) const;
    const PrintDeviceMetrics& GetMetrics() const { return m_metrics; }

    // Each returns a positive number on success and 0 (SP_ERROR's stand-in) on failure.
    int StartDoc(const CString& docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    // The canvas of the open document; null outside StartDoc .. EndDoc.
    ICanvas* GetCanvas();
    int GetPagesStarted() const { return m_nPages; }

  private:
    std::unique_ptr<QPrinter> m_printer;
    PrintDeviceMetrics m_metrics;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QPainterCanvas> m_canvas;
    int m_nPages = 0;
};

// The page range of a print dialog: the pages a job can have and the pages chosen.
struct CPrintRange
{
    int nMinPage = 1;
    int nMaxPage = 1;
    int nFromPage = 1;
    int nToPage = 1;
    // The user chose pages (else all pages print).
    bool bPageNums = false;
};

class IPrinters
{
  public:
    virtual ~IPrinters() = default;
    // Installed and connected printers, in the system's order.
    virtual std::vector<PrinterInfo> EnumPrinters() = 0;
    // The system's default printer's name, empty when there is none.
    virtual CString GetDefaultPrinter() = 0;
    // The named printer's current settings; false when it cannot be opened.
    virtual bool GetPrinterSettings(const CString& name, PrinterSettings& settings) = 0;
    // A device context of the printer; null when it cannot be made.
    virtual std::unique_ptr<CPrinterDC> CreateDC(const PrinterSettings& settings) = 0;
    // The print dialog on the printer and range; on IDOK both hold the choice, else IDCANCEL.
    virtual int PrintDialog(CWnd* owner, PrinterSettings& settings, CPrintRange& range) = 0;
    // The page setup on the printer's settings; true when accepted, with the settings changed.
    virtual bool PageSetup(CWnd* owner, PrinterSettings& settings) = 0;
};

// The printer of a system that has none: pages go into a PDF file that the user names when printing, on
// an A4 sheet at 300 dots per inch. Its settings carry the file's path in strPort (empty until named).
PrinterSettings PdfFilePrinter();
bool IsPdfFilePrinter(const PrinterSettings& settings);
// A device context of the settings' printer: the PDF file printer's own, else the system's (null when
// it cannot be made). The PDF file printer's context without a file still gives its page's metrics.
std::unique_ptr<CPrinterDC> CreatePrinterDC(const PrinterSettings& settings);

// The printers in force: Qt's unless a test installed others (null puts them back).
class CWinPrinters
{
  public:
    static IPrinters& Printers();
    static void SetPrinters(IPrinters* printers);
};
