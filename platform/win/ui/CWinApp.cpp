/*
 * Keeps the current application object behind a global pointer and serves its printer, its
 * INI-file profile and its help. The profile calls turn the section and entry names into one
 * QSettings key and go through Settings(), which opens the store on first use; the writes sync
 * before they report success. InitWinApplication is separate and installs the process-wide text
 * measurer and bitmap canvas factory.
 */
#include "CWinApp.h"

#include "BitmapCanvas.h"
#include "QPainterCanvas.h"
#include "QtConvert.h"
#include "QtTextMeasurer.h"
#include "WinServices.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <clocale>

CString g_strAppTitle(u"Tarnwick");

namespace
{
CWinApp* g_pApp = nullptr;

// QSettings reads '/' and '\' in a name as group separators; these stand-ins
// keep such names literal on disk (as %UFF0F / %UFF3C) and come back on reading.
QString KeyPart(LPCTSTR name)
{
    QString s = ToQString(name);
    s.replace(QLatin1Char('/'), QChar(0xFF0F));
    s.replace(QLatin1Char('\\'), QChar(0xFF3C));
    return s;
}

QString Key(LPCTSTR section, LPCTSTR entry)
{
    return KeyPart(section) + QLatin1Char('/') + KeyPart(entry);
}
} // namespace

CWinApp::CWinApp()
{
    // The object built last becomes the application.
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // An object that has been replaced must not clear the pointer of its successor.
    if (g_pApp == this) g_pApp = nullptr;
}

CWinApp* AfxGetApp()
{
    static std::unique_ptr<CWinApp> fallback;
    // The constructor sets g_pApp, so the assignment only keeps the object alive. The new object
    // exists before an older fallback is deleted, so that destructor finds another pointer and
    // leaves it alone.
    if (!g_pApp) fallback = std::make_unique<CWinApp>();
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

BOOL CWinApp::GetPrinterDeviceDefaults(PrinterSettings& settings)
{
    if (!m_printer)
    {
        IPrinters& printers = CWinPrinters::Printers();
        const CString name = printers.GetDefaultPrinter();
        PrinterSettings found;
        if (name.IsEmpty() || !printers.GetPrinterSettings(name, found))
        {
            // Without a printer the pages can still go into a PDF file; it is not kept as the
            // application's printer, so a printer installed meanwhile is found next time.
            settings = PdfFilePrinter();
            return TRUE;
        }
        found.strDevice = name;
        // The port comes from the printer list, matched by name; with no match the one
        // GetPrinterSettings gave stays.
        for (const PrinterInfo& info : printers.EnumPrinters())
            if (info.strName == name) found.strPort = info.strPort;
        m_printer = found;
    }
    settings = *m_printer;
    return TRUE;
}

CString CWinApp::GetProfilePath()
{
    const QByteArray home = qgetenv("TARNWICK_HOME");
    const QString base = home.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             : QString::fromLocal8Bit(home);
    return FromQString(QDir(base).filePath(QStringLiteral("Quillmere LTD/") + ToQString(g_strAppTitle) +
                                           QStringLiteral(".ini")));
}

QSettings& CWinApp::Settings()
{
    const CString path = GetProfilePath();
    // The path is worked out on each access, so a changed title or TARNWICK_HOME switches to
    // another file at the next read or write.
    if (!m_settings || path != m_settingsPath)
    {
        m_settings = std::make_unique<QSettings>(ToQString(path), QSettings::IniFormat);
        m_settingsPath = path;
    }
    return *m_settings;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    if (!section || !entry) return static_cast<UINT>(defaultValue);
    const QVariant v = Settings().value(Key(section, entry));
    if (!v.isValid()) return static_cast<UINT>(defaultValue);
    bool ok = false;
    // The whole trimmed text must be a decimal int: " 42 " reads as 42, while "42px" gives the
    // default. A stored -1 comes back as 0xFFFFFFFF and needs a cast to int.
    const int n = v.toString().trimmed().toInt(&ok, 10);
    return static_cast<UINT>(ok ? n : defaultValue);
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    const CString fallback(defaultValue ? defaultValue : u"");
    if (!section || !entry) return fallback;
    const QVariant v = Settings().value(Key(section, entry));
    return v.isValid() ? FromQString(v.toString()) : fallback;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    if (!section || !entry) return FALSE;
    // Numbers are stored as decimal text, the form GetProfileInt parses.
    QSettings& s = Settings();
    s.setValue(Key(section, entry), QString::number(value));
    s.sync();
    return s.status() == QSettings::NoError;
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!section) return FALSE;
    QSettings& s = Settings();
    if (!entry)
        s.remove(KeyPart(section));
    else if (!value)
        s.remove(Key(section, entry));
    else
        s.setValue(Key(section, entry), ToQString(value));
    s.sync();
    return s.status() == QSettings::NoError;
}

void CWinApp::HtmlHelp(UINT_PTR data, UINT command)
{
    CWinServices::HelpViewer().Show(static_cast<DWORD>(data), command);
}

void InitWinApplication()
{
    std::setlocale(LC_NUMERIC, "C");
    // Static because SetTextMeasurer is handed its address, which has to outlast this call.
    static QtTextMeasurer measurer;
    SetTextMeasurer(&measurer);
    SetBitmapCanvasFactory(&QPainterCanvas::ForBitmap);
}
