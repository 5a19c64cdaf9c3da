// Printers of the tests: a list of printers with their settings and page metrics, device contexts that
// print into a PDF file, and print and page-setup dialogs answered by the test.
#pragma once

#include "CWinApp.h"
#include "WinPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

class FakePrinters : public IPrinters
{
  public:
    struct Printer
    {
        PrinterInfo info;
        short orientation = DMORIENT_PORTRAIT;
        PrintDeviceMetrics metrics;
        bool opens = true;
    };

    // Installs itself and forgets the application's printer; both are put back at the end.
    FakePrinters()
    {
        CWinPrinters::SetPrinters(this);
        AfxGetApp()->m_printer.reset();
    }
    ~FakePrinters() override
    {
        CWinPrinters::SetPrinters(nullptr);
        AfxGetApp()->m_printer.reset();
    }

    // A printer of 254 dots per inch (10 dots a millimetre) with the printable area w x h millimetres
    // and the given margins.
    static PrintDeviceMetrics Metrics254(int w, int h, int marginX = 3, int marginY = 3)
    {
        PrintDeviceMetrics m;
        m.logPixelsX = m.logPixelsY = 254;
        m.horzRes = w * 10;
        m.vertRes = h * 10;
        m.physicalOffsetX = marginX * 10;
        m.physicalOffsetY = marginY * 10;
        return m;
    }

    Printer& Add(const char16_t* name, const PrintDeviceMetrics& metrics,
                 short orientation = DMORIENT_PORTRAIT)
    {
        Printer p;
        p.info.strName = name;
        p.info.strPort = CString(name) + u":";
        p.info.strLocation = u"here";
        p.metrics = metrics;
        p.orientation = orientation;
        printers.push_back(p);
        if (defaultName.IsEmpty()) defaultName = name;
        return printers.back();
    }

    // The PDF file that the n-th device context made printed into (each context writes its own).
    QString Pdf(int n) const { return m_dir.filePath(QStringLiteral("job%1.pdf").arg(n)); }

    std::vector<PrinterInfo> EnumPrinters() override
    {
        std::vector<PrinterInfo> list;
        for (const Printer& p : printers)
            list.push_back(p.info);
        return list;
    }
    CString GetDefaultPrinter() override { return defaultName; }
    bool GetPrinterSettings(const CString& name, PrinterSettings& settings) override
    {
        const Printer* p = Find(name);
        if (!p || !p->opens) return false;
        settings.strDevice = name;
        settings.dmOrientation = p->orientation;
        return true;
    }
    std::unique_ptr<CPrinterDC> CreateDC(const PrinterSettings& settings) override
    {
        const Printer* p = Find(settings.strDevice);
        if (!p) return nullptr;
        dcDevices.push_back(settings.strDevice);
        return CPrinterDC::CreatePdf(CString::FromUtf8(Pdf(int(dcDevices.size()) - 1).toStdString()),
                                     p->metrics);
    }
    int PrintDialog(CWnd* owner, PrinterSettings& settings, CPrintRange& range) override
    {
        printDialogs.push_back(range);
        if (printDialogAnswers.empty()) return IDCANCEL;
        auto answer = std::move(printDialogAnswers.front());
        printDialogAnswers.pop_front();
        return answer(settings, range);
    }
    bool PageSetup(CWnd* owner, PrinterSettings& settings) override
    {
        pageSetups.push_back(settings);
        return pageSetupAnswer ? pageSetupAnswer(settings) : false;
    }

    std::vector<Printer> printers;
    CString defaultName;
    std::vector<CString> dcDevices; // the printer of every device context made, in order
    std::vector<CPrintRange> printDialogs;
    std::deque<std::function<int(PrinterSettings&, CPrintRange&)>> printDialogAnswers;
    std::vector<PrinterSettings> pageSetups;
    std::function<bool(PrinterSettings&)> pageSetupAnswer;

  private:
    const Printer* Find(const CString& name) const
    {
        for (const Printer& p : printers)
            if (p.info.strName == name) return &p;
        return nullptr;
    }
    QTemporaryDir m_dir;
};
